#include "app/data_sets.h"
#include "app/data_sets_window.h"
#include "app/main_frame.h"
#include "app/menu_table.h"
#include "app/program.h"
#include "app/program_help.h"
#include "app/program_services.h"
#include "app/set_title.h"
#include "app/translator_hooks.h"
#include "app/window_font.h"
#include "app/window_font_settings.h"
#include "app_test_support.h"
#include "data/data_version.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/testing/library_reset.h"
#include "masters/library.h"
#include "masters/testing/library_reset.h"
#include "platform/access/access_control.h"
#include "platform/base/date_time.h"
#include "platform/base/ini_file.h"
#include "platform/base/program_locale.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/test_stores.h"
#include "platform/reporting/report.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/testing/print_dialog_check.h"
#include "platform/windows/window_registry.h"
#include "reports/print_report.h"
#include "started_program_fixture.h"
#include "tablebrowser/guard/password_check.h"
#include "ui/translator_windows.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <thread>

using namespace ptl;
using ptl::test::click;
using ptl::test::screenshot;
using ptl::test::whenModal;
namespace fs = std::filesystem;

namespace {

// Answers the log-in without windows.
class FakePrompter : public AccessPrompter {
public:
  std::optional<std::pair<std::string, std::string>> login;
  std::optional<std::pair<std::string, std::string>> supervisor;
  int rightsEditorOpened = 0;

  std::optional<std::pair<std::string, std::string>> askLogin(const std::string&, int) override {
    return login;
  }
  std::optional<std::pair<std::string, std::string>> setUpSupervisor() override {
    return supervisor;
  }
  void editRights(AccessEditor&) override { ++rightsEditorOpened; }
};

class MainFrameTest : public test::StartedProgramTest<FakePrompter> {
protected:
  MainFrameTest() : StartedProgramTest("ptl-frame") {}

  void SetUp() override {
    prompter.supervisor = {{"boss", "pw"}};
    prompter.login = {{"boss", "pw"}};
    startProgram(exe);
  }

  // The installation with its supervisor and a clerk whose rights the test sets.
  void addClerk(std::vector<std::pair<std::string, bool>> rights) {
    ASSERT_NE(access.loginWithPassword("boss", "pw"), 0) << "set up the supervisor first";
    AccessEditor editor(access);
    ASSERT_TRUE(editor.addUser("clerk", "pw2", false));
    for (const auto& [procedure, allowed] : rights)
      ASSERT_TRUE(editor.setRight("clerk", procedure, allowed));
    prompter.login = {{"clerk", "pw2"}};
  }
  void setUpSupervisor() {
    LONG h = access.ds_LoginText("x", "", "", 1);
    ASSERT_NE(h, 0);
    access.ds_Logout(h);
  }

  // The table browser's access code, as the supervisor sets it on first use: without it (as on a
  // new installation) the browser's menu item asks the supervisor to set one instead of opening
  // its password window.
  void setAccessCode() {
    CodeAttemptThrottle throttle;
    ASSERT_TRUE(AccessCodeCheck(prog.string(), throttle).setFirstCode("20240101"));
  }

  MainFrame& openFrame() {
    frame = std::make_unique<MainFrame>(*program);
    EXPECT_TRUE(frame->open());
    frame->show();
    QApplication::setActiveWindow(frame.get());
    return *frame;
  }
  // Chooses a data set without the data-sets window.
  void chooseSet(const char* name) {
    OVS90 set;
    set.clear();
    set.DataSetNumber = 1;
    set.SetName = name;
    set.SetDirectory = (prog / "DATA001").string();
    ASSERT_TRUE(makeNewDataSet(set.SetDirectory.str()));
    DataSetChoice choice(dataSetServices());
    ASSERT_TRUE(choice.choose(set).chosen());
  }
  ProcedureWindow* dataSetsWindow() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QMdiSubWindow* sub : frame->workspace()->subWindowList())
      if (sub->isVisible() && sub->widget() && sub->widget()->objectName() == "DataSets")
        return qobject_cast<ProcedureWindow*>(sub->widget());
    return nullptr;
  }
  bool shown(const std::string& caption, const std::string& textPart = "") {
    for (const auto& s : port.shown)
      if (s.caption == caption && s.text.find(textPart) != std::string::npos)
        return true;
    return false;
  }
  IniFile settings() { return IniFile((prog / "Orvan.ini").string()); }

  // A program beside the program file: a shell script of `body`.
  void writeCompanion(const char* name, const std::string& body) {
    std::ofstream(exe / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(exe / name, fs::perms::owner_all);
  }

  fs::path exe = dir / "exe"; // the program file's folder
};

} // namespace

TEST_F(MainFrameTest, ARefusedLogInEndsWithoutTheFrame) {
  prompter.supervisor.reset();
  MainFrame::Main(*program);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == "Main" && w->isVisible());
  EXPECT_EQ(globals().snapshot().APPNUM, 0);
  // Only the closing's two settings are written.
  EXPECT_EQ(settings().sections(), std::vector<std::string>{"USER"});
  EXPECT_EQ(settings().keys("USER"), std::vector<std::string>{"Prog"});
  EXPECT_EQ(IniFile((prog / "Secwin.Ini").string()).get("Secwin", "LanguageFile", ""), "Eng.Irf");
  program->shutDown();
  EXPECT_EQ(settings().get("Language", "No_YARD-PC_anna", ""), "1");
}

TEST_F(MainFrameTest, ADeniedUserIsToldAndLoggedOut) {
  setUpSupervisor();
  addClerk({{"Main", false}});
  MainFrame f(*program);
  EXPECT_FALSE(f.open());
  EXPECT_TRUE(shown("Access Restricted"));
  EXPECT_TRUE(globals().snapshot().AppNumQueue.empty());
  EXPECT_EQ(globals().snapshot().APPNUM, 0);
}

TEST_F(MainFrameTest, TheFirstRunChoosesASetAndShowsItInTheTitle) {
  MainFrame& f = openFrame();
  f.opened();
  QApplication::processEvents();
  ProcedureWindow* sets = dataSetsWindow();
  ASSERT_NE(sets, nullptr) << "the data-sets window opens with the frame";
  sets->parentWidget()->resize(560, 300);
  screenshot(&f, "app_frame_with_data_sets");

  click(sets, "?Close");
  QApplication::processEvents();
  EXPECT_EQ(dataSetsWindow(), nullptr);
  EXPECT_TRUE(shown("Warning! No Data Set selected",
                    "You did not select a Data Set ...|Now automatically selecting the "
                    "highlighted set"));
  const fs::path folder = prog / "DATA001";
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(settings().get("USER", "Datadrive", ""), folder.string());
  EXPECT_EQ(settings().get("USER", "LastUsed", ""), "1");
  EXPECT_EQ(settings().get("USER", "Prog", ""), "Ptl");
  EXPECT_EQ(IniFile((folder / "Orvan.ini").string()).get("SPECS", "Path", ""), prog.string());
  EXPECT_EQ(globals().snapshot().DATADIR.str(), folder.string());

  Session s;
  s.dataDir = folder.string();
  EXPECT_EQ(s.access<FLU01>().records(), 3) << "the default units";

  std::string name = settings().get("USER", "Name", "");
  EXPECT_EQ(f.windowTitle().toStdString(),
            "Pastrel v2.0c-[ " + name + " - " + folder.string() + " ]");
  tellUserLanguage(2);
  f.afterEvent();
  EXPECT_EQ(f.windowTitle().toStdString(),
            "Velmoraan w2.0c-[ " + name + " - " + folder.string() + " ]");
  EXPECT_EQ(globals().snapshot().HELPFILE.str(), (prog / "Velmorn.Hlp").string());
  EXPECT_TRUE(access.afrikaans()) << "the access component speaks the user's language";

  // The frame's place goes back where it was read from when the frame opened: the program
  // directory's window file, since no set is chosen at that moment.
  f.close();
  EXPECT_TRUE(IniFile((prog / "PTLAPP.INI").string()).get("Main", "Width", 0) > 0);
  EXPECT_EQ(IniFile((folder / "PTLAPP.INI").string()).get("Main", "Width", 0), 0);
  EXPECT_EQ(IniFile((prog / "Secwin.Ini").string()).get("Secwin", "LanguageFile", ""), "Afrik.Irf");
  EXPECT_TRUE(globals().snapshot().AppNumQueue.empty()) << "logged out";
}

TEST_F(MainFrameTest, StartedFromAnotherFolderItFindsTheProgramsBesideItsFile) {
  const fs::path checked = dir / "checker-ran";
  const fs::path backedUp = dir / "backup-ran";
  writeCompanion("ptlconv", "pwd >> \"" + checked.string() + "\"");
  writeCompanion("ptlback", "pwd > \"" + backedUp.string() + ".part\"; echo \"$1\" >> \"" +
                                backedUp.string() + ".part\"; mv \"" + backedUp.string() +
                                ".part\" \"" + backedUp.string() + "\"");
  MainFrame& f = openFrame();
  chooseSet("North yard");
  const fs::path folder = prog / "DATA001";
  std::string line;
  std::getline(std::ifstream(checked), line);
  EXPECT_EQ(line, folder.string()) << "the integrity checker ran on the set";
  EXPECT_EQ(IniFile((folder / "Orvan.ini").string()).get("SPECS", "Version", ""), FCVERSION());
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;

  // A second main program from the same program folder has chosen another set since: the
  // program folder's settings name that one, and this program's backup still works on its own.
  settings().put("USER", "Datadrive", (prog / "DATA004").string());
  f.command(-8);
  for (int i = 0; i < 500 && !fs::exists(backedUp); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream started(backedUp);
  line.clear();
  std::getline(started, line);
  EXPECT_EQ(line, folder.string()) << "the backup program started in the set's folder";
  line.clear();
  std::getline(started, line);
  EXPECT_EQ(line, folder.string()) << "and handed the set";
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;

  // The settings stay in the folder the program was started from.
  f.close();
  for (const char* file : {"Orvan.ini", "Secwin.Ini", "PTLAPP.INI"}) {
    EXPECT_TRUE(fs::exists(prog / file)) << file;
    EXPECT_FALSE(fs::exists(exe / file)) << file;
  }
}

TEST_F(MainFrameTest, HelpOpensAtTheWindowsTopicInTheLanguagesHelpFile) {
  MainFrame& f = openFrame();
  ProcedureWindow* sets = f.openDataSets();
  ASSERT_NE(sets, nullptr);
  QApplication::processEvents();
  click(sets, "?Help");
  ASSERT_NE(helpViewer(), nullptr);
  EXPECT_TRUE(helpViewer()->isVisible());
  EXPECT_EQ(helpViewer()->topic(), "datasets");
  EXPECT_TRUE(helpViewer()->browser()->toPlainText().contains("Pastrel help"));
  helpViewer()->close();

  QTest::keyClick(sets->findChild<QWidget*>("?List"), Qt::Key_F1);
  EXPECT_TRUE(helpViewer()->isVisible());
  EXPECT_EQ(helpViewer()->topic(), "datasets");
  screenshot(helpViewer(), "app_help");

  // The Afrikaans help file, shipped with the program when the program directory has none.
  tellUserLanguage(2);
  f.afterEvent();
  f.command(-122);
  EXPECT_EQ(helpViewer()->topic(), "contents");
  EXPECT_TRUE(helpViewer()->browser()->toPlainText().contains("Velmoraan hulp"));
  EXPECT_TRUE(helpViewer()->search("kampe"));
}

TEST_F(MainFrameTest, TheMenuFollowsItsTable) {
  MainFrame& f = openFrame();
  for (const MenuItem& item : menuItems()) {
    SCOPED_TRACE(item.text);
    QAction* a = f.action(item.number);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text().toStdString(), item.text);
    EXPECT_EQ(a->statusTip().toStdString(), item.hint);
    QMenu* menu = f.menu(item.menu);
    ASSERT_NE(menu, nullptr);
    QList<QAction*> actions = menu->actions();
    qsizetype at = actions.indexOf(a);
    ASSERT_GE(at, 0) << "in its menu";
    EXPECT_EQ(at > 0 && actions[at - 1]->isSeparator(), item.line);
  }
  for (const MenuDef& d : menuDefs()) {
    QMenu* m = f.menu(d.number);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title().toStdString(), d.text);
    if (d.parent != 0) {
      EXPECT_TRUE(f.menu(d.parent)->actions().contains(m->menuAction()));
    }
  }
}

TEST_F(MainFrameTest, EveryMenuItemOpensAWindowRunsAReportOrDoesItsCommand) {
  MainFrame& f = openFrame();
  chooseSet("North yard");
  setAccessCode();
  ProcedureRegistry& registry = services.procedures();
  // A report runs through the frame's hook, which the windows connect: here the hook notes it.
  std::string reportRan;
  services.set(ReportFrameHooks{[&](Session&, const reporting::Report& r) {
    reportRan = r.procedureName();
    return kReportCompleted;
  }});
  for (const MenuItem& item : menuItems()) {
    if (item.command != MenuCommand::Start)
      continue;
    SCOPED_TRACE(item.procedure);
    port.shown.clear();
    reportRan.clear();
    QPointer<QWidget> opened;
    bool procedureWindow = false;
    auto closer = whenModal("", [&](QWidget* w) {
      opened = w;
      procedureWindow = qobject_cast<ProcedureWindow*>(w) != nullptr;
      w->close();
    });
    f.command(item.number);
    QApplication::processEvents();
    // An item that answers "not defined" (or anything else instead of its work) fails here.
    for (const auto& s : port.shown)
      ADD_FAILURE() << "the item answered \"" << s.caption << ": " << s.text << "\"";
    if (std::string(item.procedure) == "DataSets") {
      ProcedureWindow* sets = dataSetsWindow();
      ASSERT_NE(sets, nullptr);
      sets->parentWidget()->close();
      QApplication::processEvents();
    } else if (windowRegistry(services).find(item.procedure)) {
      // A window from the menu opens in the workspace beside the others.
      auto* workspace = f.findChild<QMdiArea*>("?Workspace");
      ASSERT_NE(workspace, nullptr);
      QMdiSubWindow* sub = workspace->activeSubWindow();
      ASSERT_NE(sub, nullptr);
      EXPECT_NE(qobject_cast<ProcedureWindow*>(sub->widget()), nullptr);
      EXPECT_EQ(opened, nullptr) << "it does not wait";
      sub->close();
      QApplication::processEvents();
    } else if (!reportRan.empty()) {
      EXPECT_EQ(QString::fromStdString(reportRan).toUpper().toStdString(), item.procedure)
          << "its own report ran";
    } else {
      EXPECT_TRUE(registry.has(item.procedure)) << "the procedure is known by name";
      EXPECT_TRUE(procedureWindow) << "a window of the procedure opened";
    }
  }

  // The frame's own commands.
  port.shown.clear();
  f.command(-8);
  EXPECT_TRUE(shown("Pastrel", "could not be started"));
  for (int number : {-11, -15}) {
    bool dialog = false;
    auto closer = whenModal("", [&](QWidget* w) {
      dialog = true;
      w->close();
    });
    f.command(number);
    EXPECT_TRUE(dialog) << number;
  }
  f.command(-124);
  ASSERT_NE(helpViewer(), nullptr);
  EXPECT_TRUE(helpViewer()->isVisible());
  EXPECT_EQ(helpViewer()->topic(), "howtousehelp");
  QSignalSpy closed(&f, &MainFrame::frameClosed);
  f.command(-16);
  EXPECT_EQ(closed.count(), 1);
}

// At the least and the largest size the font dialog offers, the forms of the lists a clerk adds
// to stand below the frame's menu bar, and every group of choices keeps its choices apart, whole
// and inside its box.
TEST_F(MainFrameTest, AtEveryOfferedFontSizeFormsStandBelowTheMenuWithTheirChoicesApart) {
  const AnyFontSettings kept = anyFont();
  MainFrame& f = openFrame();
  chooseSet("North yard");
  const QList<int> sizes = QFontDatabase::standardSizes();
  ASSERT_FALSE(sizes.isEmpty());
  // Purchases, Feeding, Animals out and Buyers: a form of each shape the lists open.
  const int items[] = {-40, -42, -53, -18};
  for (const int points : {*std::min_element(sizes.begin(), sizes.end()),
                           *std::max_element(sizes.begin(), sizes.end())}) {
    anyFont().fontName = "DejaVu Sans";
    anyFont().fontSize = points;
    applyAnyFont(&f);
    const int menuFoot = f.menuBar()->mapToGlobal(QPoint(0, f.menuBar()->height())).y();
    EXPECT_EQ(f.menuBar()->font().pointSize(), QApplication::font(f.menuBar()).pointSize());
    for (const int item : items) {
      SCOPED_TRACE(std::to_string(points) + " points, menu item " + std::to_string(item));
      f.command(item);
      QApplication::processEvents();
      QMdiSubWindow* sub = f.workspace()->activeSubWindow();
      ASSERT_NE(sub, nullptr);
      // The list's Insert, or the window's own where it replaces the list's.
      QAbstractButton* insert = nullptr;
      for (const char* name : {"?OwnInsert", "?Insert"})
        if (auto* b = sub->widget()->findChild<QAbstractButton*>(name);
            b && !insert && b->isVisible())
          insert = b;
      ASSERT_NE(insert, nullptr);
      int formsSeen = 0;
      auto closer = whenModal("", [&](QWidget* form) {
        ++formsSeen;
        SCOPED_TRACE(form->objectName().toStdString());
        EXPECT_GE(form->frameGeometry().top(), menuFoot) << "the menu's titles stay in sight";
        int boxes = 0;
        for (QGroupBox* box : form->findChildren<QGroupBox*>()) {
          std::vector<QAbstractButton*> choices;
          for (QAbstractButton* b : box->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (b->isVisible())
              choices.push_back(b);
          if (choices.size() < 2)
            continue;
          ++boxes;
          for (std::size_t i = 0; i < choices.size(); ++i) {
            const std::string name = choices[i]->objectName().toStdString();
            EXPECT_TRUE(box->rect().contains(choices[i]->geometry())) << name;
            EXPECT_GE(choices[i]->height(), choices[i]->minimumSizeHint().height()) << name;
            for (std::size_t j = i + 1; j < choices.size(); ++j)
              EXPECT_FALSE(choices[i]->geometry().intersects(choices[j]->geometry()))
                  << name << " and " << choices[j]->objectName().toStdString();
          }
        }
        if (item == -40) {
          EXPECT_GE(boxes, 2) << "the split of the price and the sex";
        }
        screenshot(form, "form_at_" + std::to_string(points) + "_points_" +
                             form->objectName().toStdString());
        form->close();
      });
      insert->click();
      // A list may open its form once the click has been handled.
      for (QDeadlineTimer wait(5000); formsSeen == 0 && !wait.hasExpired();)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
      EXPECT_EQ(formsSeen, 1);
      sub->close();
      QApplication::processEvents();
    }
  }
  anyFont() = kept;
}

// File > Print Setup sets up printers only: nothing in it writes or lists a file.
TEST_F(MainFrameTest, PrintSetupOffersNoFile) {
  MainFrame& f = openFrame();
  std::vector<std::string> offers = {"no print dialog came"};
  auto closer = whenModal("PrintSetup", [&offers](QWidget* w) {
    if (auto* d = qobject_cast<QPrintDialog*>(w))
      offers = test::fileOffersOf(*d);
    w->close();
  });
  f.command(-11);
  EXPECT_EQ(offers, std::vector<std::string>{});
}

TEST_F(MainFrameTest, EachCommandChecksTheRightToItsProcedure) {
  setUpSupervisor();
  addClerk({{"CAMPS", false}, {"DataSets", false}, {kBackupProcedure, false}});
  MainFrame& f = openFrame();
  chooseSet("North yard");
  // The backup program too, which can replace the data set: refused before it is started.
  for (int number : {-30, -3, -8}) {
    port.shown.clear();
    f.command(number);
    QApplication::processEvents();
    EXPECT_TRUE(shown("Access Restricted")) << number;
    EXPECT_FALSE(shown("Pastrel", "could not be started")) << number;
    EXPECT_EQ(dataSetsWindow(), nullptr);
  }
  port.shown.clear();
  f.command(-38);
  QApplication::processEvents();
  auto* workspace = f.findChild<QMdiArea*>("?Workspace");
  ASSERT_NE(workspace, nullptr);
  ASSERT_NE(workspace->activeSubWindow(), nullptr);
  EXPECT_EQ(workspace->activeSubWindow()->widget()->objectName(), "Grades");
  EXPECT_FALSE(shown("Access Restricted"));
}

// A procedure started by name, from a window or a picker rather than the menu, asks the logged-in
// user's right too: refused as restricted, or opened for choosing only.
TEST_F(MainFrameTest, AProcedureStartedByNameAsksTheUsersRight) {
  setUpSupervisor();
  addClerk({{"FEEDS", false}});
  openFrame();
  chooseSet("North yard");
  ProcedureRegistry& procedures = program->services()->procedures();
  EXPECT_EQ(procedures.startFor("feeds", SelectRecord), ProcedureStart::ChooseOnly);
  EXPECT_EQ(procedures.startFor("GRADES", SelectRecord), ProcedureStart::Run);
  EXPECT_EQ(procedures.startFor("GRADES", NoRequest), ProcedureStart::Run);
  port.shown.clear();
  Session session(&port, program->services());
  EXPECT_FALSE(callProcedure("FEEDS", session, nullptr));
  EXPECT_TRUE(shown("Access Restricted"));
}

TEST_F(MainFrameTest, NoWindowOpensOnTheDataFilesBeforeASetIsChosen) {
  MainFrame& f = openFrame();
  bool opened = false;
  auto closer = whenModal("", [&](QWidget* w) {
    opened = true;
    w->close();
  });
  f.command(-30);
  QApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_TRUE(shown("Pastrel", "Please choose a data set first."));
  EXPECT_NE(dataSetsWindow(), nullptr);
}

TEST_F(MainFrameTest, CtrlF8OpensTheRightsEditorForSupervisorsOnly) {
  MainFrame& f = openFrame();
  QTest::keyClick(&f, Qt::Key_F8, Qt::ControlModifier);
  EXPECT_EQ(prompter.rightsEditorOpened, 1);
  f.close();
  frame.reset();

  addClerk({});
  port.shown.clear();
  MainFrame& clerk = openFrame();
  QTest::keyClick(&clerk, Qt::Key_F8, Qt::ControlModifier);
  EXPECT_EQ(prompter.rightsEditorOpened, 1);
  EXPECT_TRUE(shown("Access Restricted"));
}

namespace {

struct LanguageMenuCase {
  const char* what;
  BYTE mode;
  int languages;
  bool shown;
  int items;
  bool tooMany;
};

const LanguageMenuCase kLanguageMenuCases[] = {
    {"two languages", 1, 2, true, 2, false},
    {"one language", 1, 1, false, 0, false},
    {"capture mode", 2, 2, false, 0, false},
    {"twelve languages", 1, 12, true, 10, true},
};

} // namespace

TEST_F(MainFrameTest, TheLanguageMenuOffersUpToTenLanguages) {
  for (const LanguageMenuCase& c : kLanguageMenuCases) {
    SCOPED_TRACE(c.what);
    translator().hooks.mode = [&] { return c.mode; };
    translator().hooks.language = [] { return SHORT(1); };
    translator().hooks.languages = [&] {
      std::vector<std::string> list;
      for (int i = 1; i <= c.languages; ++i)
        list.push_back((i < 10 ? "0" : "") + std::to_string(i) + "-Language " + std::to_string(i));
      return list;
    };
    port.shown.clear();
    MainFrame& f = openFrame();
    ASSERT_EQ(f.languageMenu() != nullptr, c.shown);
    if (c.shown) {
      // Each language gets a letter of its own as its access key.
      EXPECT_EQ(f.languageMenu()->title(), "Language");
      QList<QAction*> items = f.languageMenu()->actions();
      EXPECT_EQ(items.size(), c.items);
      EXPECT_TRUE(items[0]->isChecked());
      EXPECT_EQ(items[0]->text(), "&Language 1");
      EXPECT_EQ(items[1]->text(), "L&anguage 2");
      std::set<QKeySequence> keys;
      for (QAction* a : items)
        EXPECT_TRUE(keys.insert(QKeySequence::mnemonic(a->text())).second)
            << a->text().toStdString();
      EXPECT_EQ(keys.count(QKeySequence()), 0u);
    }
    EXPECT_EQ(shown("No Of Languages: 12", "More than 10 languages"), c.tooMany);
    f.close();
    frame.reset();
  }
}

TEST_F(MainFrameTest, ChoosingALanguageTranslatesTheFrameAndKeepsTheChoice) {
  std::vector<SHORT> steltaal;
  std::vector<int> translatedIn;
  SHORT current = 1;
  translator().hooks.mode = [] { return BYTE(1); };
  translator().hooks.language = [&] { return current; };
  translator().hooks.setLanguage = [&](SHORT l) {
    steltaal.push_back(l);
    current = l;
  };
  translator().hooks.languages = [] {
    return std::vector<std::string>{"01-English", "02-Afrikaans"};
  };
  translator().hooks.translateWindow = [&](QWidget* w, const std::string& structure,
                                           const std::string& procedure, const std::string& app,
                                           int last, SHORT language) {
    EXPECT_EQ(structure + procedure + app, "AppFrameMainPTLAPP");
    // The walk ends at the last item of the menu table, before the Language menu.
    auto* frame = static_cast<MainFrame*>(w);
    EXPECT_EQ(QtWindowControls(w).object(last), frame->action(kLastMenuControl));
    translatedIn.push_back(language);
  };
  MainFrame& f = openFrame();
  EXPECT_EQ(translatedIn, std::vector<int>{0});

  // The language in force: its mark stays and nothing changes.
  QAction* english = f.languageMenu()->actions()[0];
  english->trigger();
  EXPECT_TRUE(english->isChecked());
  EXPECT_TRUE(steltaal.empty());

  f.languageMenu()->actions()[1]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(steltaal, std::vector<SHORT>{2});
  EXPECT_EQ(translatedIn, (std::vector<int>{0, 2}));
  EXPECT_EQ(userLanguage(), 2);
  EXPECT_EQ(settings().get("Language", "No", ""), "2");
  ASSERT_NE(f.languageMenu(), nullptr);
  EXPECT_TRUE(f.languageMenu()->actions()[1]->isChecked());
  EXPECT_FALSE(f.languageMenu()->actions()[0]->isChecked());
  EXPECT_TRUE(f.windowTitle().startsWith("Velmoraan w2.0c-[ "));
}

TEST_F(MainFrameTest, TheStatusBarShowsTheDayDateAndClock) {
  FixedClock fixed(dateFromYmd(2024, 3, 4), timeFromHms(14, 5, 0));
  ScopedClock useIt(fixed);
  MainFrame& f = openFrame();
  const QLocale before;
  // The day first where the locale's long date writes it first, as South Africa's does.
  QLocale::setDefault(programLocale(1, "C.UTF-8"));
  f.showStatus();
  EXPECT_EQ(f.dateZone()->text(), "Monday, 4 March 2024");
  // The clock as South Africans read it, in either language.
  EXPECT_EQ(f.timeZone()->text(), "14:05");
  tellUserLanguage(2);
  QLocale::setDefault(programLocale(2, "af_ZA.UTF-8"));
  fixed.setNow(timeFromHms(20, 22, 0));
  f.showStatus();
  EXPECT_EQ(f.dateZone()->text(), "Maandag, 4 Maart 2024");
  EXPECT_EQ(f.timeZone()->text(), "20:22");
  // In the United States, as Americans read it.
  QLocale::setDefault(programLocale(1, "en_US.UTF-8"));
  f.showStatus();
  EXPECT_EQ(f.dateZone()->text(), "Maandag, Maart 4, 2024");
  EXPECT_TRUE(f.timeZone()->text().startsWith("8:22")) << f.timeZone()->text().toStdString();
  EXPECT_TRUE(f.timeZone()->text().endsWith("PM")) << f.timeZone()->text().toStdString();
  QLocale::setDefault(before);
}

TEST_F(MainFrameTest, OnlyLaterActivationsAskForTheAccessAgain) {
  MainFrame& f = openFrame();
  ASSERT_TRUE(f.isActiveWindow());
  // The opening asked; the activation that followed it did not.
  EXPECT_EQ(f.logic().accessChecks(), 1);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::setActiveWindow(&f);
  EXPECT_EQ(f.logic().accessChecks(), 2);
}

TEST_F(MainFrameTest, TheFrameComesBackAsLargeAsItWasLeftAfterASetWasChosen) {
  MainFrame& f = openFrame();
  f.showNormal();
  f.setGeometry(60, 40, 700, 520); // on the screen, whole
  const QSize left = f.size();
  const QPoint leftAt = f.pos();
  chooseSet("North yard");
  program->setWorkingFolder((prog / "DATA001").string());
  f.close();
  frame.reset();

  // The next start: the program directory again, until a set is chosen.
  program->setWorkingFolder(prog.string());
  MainFrame& again = openFrame();
  EXPECT_EQ(again.size(), left);
  EXPECT_EQ(again.pos(), leftAt);
}

// The first start, with no place kept, uses a small screen whole (the windows in the frame fit
// it on a laptop's screen: the walk over every window checks that).
TEST_F(MainFrameTest, TheFrameOpensToFitTheScreenAtTheFirstStart) {
  ASSERT_LE(QApplication::primaryScreen()->availableGeometry().width(), 1440);
  EXPECT_TRUE(openFrame().isMaximized());
}

// A frame left where no screen is now (a larger screen, one since removed) opens wholly on the
// screen, as large as it was left.
TEST_F(MainFrameTest, TheFrameLeftOffTheScreenOpensWhollyOnIt) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  IniManager((prog / "PTLAPP.INI").string())
      .updateWindow("Main", {screen.right() + 900, screen.bottom() + 500, screen.width() - 100,
                             screen.height() - 100});
  MainFrame& f = openFrame();
  EXPECT_TRUE(screen.contains(f.frameGeometry()))
      << f.frameGeometry().x() << "," << f.frameGeometry().y();
  EXPECT_EQ(f.size(), QSize(screen.width() - 100, screen.height() - 100)) << "a size that fits";
}

TEST_F(MainFrameTest, AWindowFromTheMenuComesToTheFrontWithTheFocusAndEscClosesIt) {
  MainFrame& f = openFrame();
  chooseSet("North yard");
  setAccessCode();
  QMdiArea* workspace = f.workspace();
  f.command(-30); // Camps: stays open behind the others
  QApplication::processEvents();
  QMdiSubWindow* camps = workspace->activeSubWindow();
  ASSERT_NE(camps, nullptr);
  for (const MenuItem& item : menuItems()) {
    if (item.command != MenuCommand::Start || std::string(item.procedure) == "DataSets" ||
        !windowRegistry(services).find(item.procedure))
      continue;
    SCOPED_TRACE(item.procedure);
    port.shown.clear();
    auto answer = whenModal("", [](QWidget* w) { w->close(); });
    f.command(item.number);
    QApplication::processEvents();
    QMdiSubWindow* sub = workspace->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub, camps) << "the new window is in front";
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(sub->isAncestorOf(focus)) << "and has the focus";
    if (item.number == -56)
      screenshot(&f, "app_frame_new_window_in_front");
    QPointer<QMdiSubWindow> open = sub;
    QTest::keyClick(focus, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull() || !open->isVisible()) << "Esc closed it";
    EXPECT_EQ(workspace->activeSubWindow(), camps) << "and the window before it is in front again";
  }
}

TEST_F(MainFrameTest, ABrowseReopenedFromTheMenuComesBackWhereItWasLeft) {
  MainFrame& f = openFrame();
  chooseSet("North yard");
  program->setWorkingFolder((prog / "DATA001").string());
  f.command(-30); // Camps
  QApplication::processEvents();
  QPointer<QMdiSubWindow> camps = f.workspace()->activeSubWindow();
  ASSERT_TRUE(camps);
  const QRect left(220, 90, 430, 260);
  camps->setGeometry(left);
  camps->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  f.command(-30);
  QApplication::processEvents();
  QMdiSubWindow* again = f.workspace()->activeSubWindow();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->geometry(), left);
  screenshot(&f, "app_frame_browse_reopened");
}

namespace {

// Two registered data sets the frame switches between, each with the animal X of sex 1, and the
// Animals list in the workspace.
class SetSwitchTest : public MainFrameTest {
protected:
  // Registers set `number` in its own folder, kept in a store file or on the test server, brought
  // up to this version so that choosing it asks nothing.
  fs::path addSet(int number, const std::string& name, test::StoreKind kind) {
    const fs::path folder = prog / ("SET" + std::to_string(number));
    fs::create_directories(folder);
    if (auto schema = test::makeTestDataSet(folder.string(), kind, nullptr))
      schemas.push_back(std::move(schema));
    EXPECT_TRUE(makeNewDataSet(folder.string()));
    IniFile((folder / "Orvan.ini").string()).put("SPECS", "Version", FCVERSION());
    Session s(&port);
    s.errors = &program->errors();
    s.dataDir = folder.string();
    auto& a = s.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "X";
    a.record.Sex = "1";
    EXPECT_EQ(a.insert(), Level::Benign);
    auto& sets = s.access<OVS90>();
    sets.record.clear();
    sets.record.DataSetNumber = static_cast<USHORT>(number);
    sets.record.SetName = name;
    sets.record.SetDirectory = folder.string();
    EXPECT_EQ(sets.insert(), Level::Benign);
    return folder;
  }
  // Chooses the set in the data-sets window's row as the user does, with Select.
  void chooseInWindow(int row) {
    auto* sets = static_cast<DataSetsWindow*>(frame->openDataSets());
    ASSERT_NE(sets, nullptr);
    QApplication::processEvents();
    sets->selectRow(row);
    click(sets, "?Select");
    QApplication::processEvents();
  }
  BrowseWindow* openAnimals() {
    frame->command(-56);
    QApplication::processEvents();
    QMdiSubWindow* sub = frame->workspace()->activeSubWindow();
    auto* list = sub ? qobject_cast<BrowseWindow*>(sub->widget()) : nullptr;
    EXPECT_TRUE(list && list->objectName() == "ViewAnimals");
    return list;
  }
  // Types the sex of the list's animal; Enter leaves the row, else it stays in edit.
  static void typeSex(BrowseWindow& list, const char* sex, bool enter) {
    list.selectRow(0);
    list.changeRecord();
    auto* editor = list.findChild<QLineEdit*>("?EditInPlace");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    editor->selectAll();
    QTest::keyClicks(editor, sex);
    if (enter)
      QTest::keyClick(editor, Qt::Key_Return);
  }
  std::string sexIn(const fs::path& folder) {
    Session s(&port);
    s.dataDir = folder.string();
    auto& a = s.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "X";
    return a.tryFetch(FLA01::AnimalCodeKey) == Level::Benign ? a.record.Sex.str() : "<none>";
  }
  int openWindows() {
    int n = 0;
    for (QMdiSubWindow* sub : frame->workspace()->subWindowList())
      n += sub->isVisible() ? 1 : 0;
    return n;
  }

  std::vector<std::unique_ptr<test::ServerSchema>> schemas;
};

} // namespace

// The windows open on a data set keep working on its files: choosing another set closes them
// first, so that no change made afterwards reaches the set left. Both ways between a set in a
// store file and one on a server.
TEST_F(SetSwitchTest, ChoosingAnotherSetClosesTheListsOpenOnTheSetBefore) {
  if (const auto& unavailable = test::ServerSchema::unavailable())
    GTEST_SKIP() << *unavailable;
  using test::StoreKind;
  struct Case {
    StoreKind from, to;
  };
  int number = 0;
  for (const Case c :
       {Case{StoreKind::File, StoreKind::Server}, Case{StoreKind::Server, StoreKind::File}}) {
    SCOPED_TRACE(std::string(test::storeKindName(c.from)) + " to " + test::storeKindName(c.to));
    openFrame();
    const std::string fromName =
        test::storeKindName(c.from) + std::string(" yard ") + std::to_string(++number);
    const fs::path from = addSet(number, fromName, c.from);
    const std::string toName =
        test::storeKindName(c.to) + std::string(" yard ") + std::to_string(++number);
    const fs::path to = addSet(number, toName, c.to);
    chooseInWindow(number - 2);
    ASSERT_EQ(globals().snapshot().DATADIR.str(), from.string());
    QPointer<BrowseWindow> before = openAnimals();
    ASSERT_TRUE(before);
    frame->afterEvent();
    screenshot(frame.get(),
               std::string("app_frame_before_switch_from_") + test::storeKindName(c.from));

    chooseInWindow(number - 1);
    EXPECT_EQ(globals().snapshot().DATADIR.str(), to.string());
    EXPECT_EQ(setTitle(), toName + " - " + to.string());
    EXPECT_TRUE(before.isNull() || !before->isVisible()) << "the list on the set left closed";
    EXPECT_EQ(openWindows(), 0);
    screenshot(frame.get(), std::string("app_frame_after_switch_to_") + test::storeKindName(c.to));

    // The list opened now works on the chosen set alone.
    BrowseWindow* after = openAnimals();
    ASSERT_NE(after, nullptr);
    typeSex(*after, "2", true);
    EXPECT_EQ(sexIn(to), "2");
    EXPECT_EQ(sexIn(from), "1");
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
    frame->close();
    frame.reset();
  }
}

// A list with a row typed and not yet saved asks before it closes. Cancel keeps it open, and the
// set it works on stays chosen: the title, the working folder and the settings as they were; the
// frame then closes no window either. Yes saves the row in the set it was typed in, and the
// other set is chosen. The set chosen again keeps its windows, which work on the files it names.
TEST_F(SetSwitchTest, AListKeptOpenWithItsTypedRowKeepsItsSetChosen) {
  openFrame();
  const fs::path north = addSet(1, "North yard", test::StoreKind::File);
  const fs::path south = addSet(2, "South yard", test::StoreKind::File);
  chooseInWindow(0);
  QPointer<BrowseWindow> animals = openAnimals();
  ASSERT_TRUE(animals);
  typeSex(*animals, "2", false);
  chooseInWindow(0);
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
  ASSERT_TRUE(animals);
  EXPECT_TRUE(animals->editing()) << "the same set chosen again";
  frame->afterEvent();
  const QString title = frame->windowTitle();
  const std::string windowFile = program->ini().path();
  auto settingsText = [&] {
    std::ifstream in(prog / "Orvan.ini");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string settingsBefore = settingsText();

  port.answerButton(ButtonCancel);
  chooseInWindow(1);
  frame->afterEvent();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Save the changes?");
  EXPECT_EQ(globals().snapshot().DATADIR.str(), north.string());
  EXPECT_EQ(setTitle(), "North yard - " + north.string());
  EXPECT_EQ(frame->windowTitle(), title);
  EXPECT_EQ(program->ini().path(), windowFile);
  EXPECT_EQ(settingsText(), settingsBefore);
  ASSERT_TRUE(animals);
  EXPECT_TRUE(animals->isVisible());
  EXPECT_TRUE(animals->editing()) << "the row stays as typed";
  EXPECT_EQ(frame->workspace()->activeSubWindow(), animals->parentWidget()) << "in front";
  EXPECT_NE(dataSetsWindow(), nullptr) << "for another choice";
  EXPECT_EQ(sexIn(north), "1");
  screenshot(frame.get(), "app_frame_switch_kept_by_a_typed_row");

  // Closing the frame asks once, and Cancel keeps everything open.
  port.shown.clear();
  port.answerButton(ButtonCancel);
  QSignalSpy closed(frame.get(), &MainFrame::frameClosed);
  frame->close();
  EXPECT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(closed.count(), 0);
  EXPECT_TRUE(animals && animals->isVisible());
  EXPECT_NE(dataSetsWindow(), nullptr);
  EXPECT_EQ(globals().snapshot().DATADIR.str(), north.string());

  port.shown.clear();
  port.answerButton(ButtonYes);
  chooseInWindow(1);
  EXPECT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(sexIn(north), "2") << "saved where it was typed";
  EXPECT_EQ(sexIn(south), "1");
  EXPECT_EQ(globals().snapshot().DATADIR.str(), south.string());
  EXPECT_TRUE(animals.isNull() || !animals->isVisible());
}

// Every window and menu item of the program has a topic of its own in both help files, and the
// help files hold the same topics, reachable from their contents.

#include "app/data_sets.h"
#include "app/help_topics.h"
#include "app/main_frame.h"
#include "app/menu_table.h"
#include "app/program.h"
#include "app/program_help.h"
#include "app/program_services.h"
#include "app/shipped_data.h"
#include "app/translator_hooks.h"
#include "app_test_support.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/testing/library_reset.h"
#include "masters/library.h"
#include "masters/testing/library_reset.h"
#include "platform/access/access_control.h"
#include "platform/base/message_texts.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/procedure_window.h"
#include "started_program_fixture.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/charges/additional.h"
#include "transactions/out/grading.h"
#include "transactions/treatments/single_treatments.h"
#include "transactions/weighing/scale_import.h"
#include "transactions/weighing/weighings.h"
#include "transactions/year_end/year_end.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

const char* const kHelpFiles[] = {"Pastrel.Hlp", "Velmorn.Hlp"};

// The shipped copy of a help file.
HelpFile shipped(const char* name) {
  return HelpFile(helpFileText("/no/such/folder/" + std::string(name)));
}

// Windows that open only in the middle of a posting or another window's work, so that opening
// every registered procedure on an empty data set does not show them.
const std::vector<WindowIdentity> kInnerWindows = {
    {"PurchaseForm", "Purchase form animal", "Window", "PTL08", "PurchaseForm"},
    {"AskAmount", "Enter cost", "Window", "PTL08", ""},
    {"OutPriceForm", "Enter cost", "Window", "PTL08", ""},
    {"Calendar", "Calendar", "CalWindow", "PTL01", ""},
    {"fcBackupRestore", "Backup / Restore", "Window", "PTLAPP", "BackupRestore"},
    {"EditImportedMasses", "Changing a FLW01 Record", "QuickWindow", "PTL08", "EditImportedMasses"},
    {"OldEditImportedMasses", "Edit Imported Masses", "QuickWindow", "PTL05", "EditImportedMasses"},
};

class NoPrompter : public AccessPrompter {
public:
  std::optional<std::pair<std::string, std::string>> askLogin(const std::string&, int) override {
    return std::pair<std::string, std::string>{"boss", "pw"};
  }
  std::optional<std::pair<std::string, std::string>> setUpSupervisor() override {
    return std::pair<std::string, std::string>{"boss", "pw"};
  }
  void editRights(AccessEditor&) override {}
};

// Notes every procedure window as it shows and closes it again, with whatever dialog it opens
// first (a file choice, a picker).
class WindowCatcher : public QObject {
public:
  std::map<std::string, WindowIdentity> seen;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show)
      return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
      return false;
    if (auto* p = qobject_cast<ProcedureWindow*>(w))
      seen[helpAnchor(p->identity().procedure).toStdString()] = p->identity();
    else if (!w->isWindow() || !qobject_cast<QDialog*>(w))
      return false;
    QPointer<QWidget> window(w);
    QTimer::singleShot(0, w, [window] {
      if (window)
        window->close();
    });
    return false;
  }
};

class HelpFilesTest : public test::StartedProgramTest<NoPrompter> {
protected:
  HelpFilesTest() : StartedProgramTest("ptl-help-files") {}

  void SetUp() override {
    startProgram(prog);
    frame = std::make_unique<MainFrame>(*program);
    ASSERT_TRUE(frame->open());
    frame->show();
    OVS90 set;
    set.clear();
    set.DataSetNumber = 1;
    set.SetName = "North yard";
    set.SetDirectory = (prog / "DATA001").string();
    ASSERT_TRUE(makeNewDataSet(set.SetDirectory.str()));
    DataSetChoice choice(dataSetServices());
    ASSERT_TRUE(choice.choose(set).chosen());
  }
  // Every window the menu and the registered procedures open, by its procedure's anchor.
  std::map<std::string, WindowIdentity> everyWindow() {
    WindowCatcher catcher;
    qApp->installEventFilter(&catcher);
    for (const MenuItem& item : menuItems()) {
      if (item.command != MenuCommand::Start)
        continue;
      frame->command(item.number);
      QApplication::processEvents();
      for (QMdiSubWindow* sub : frame->workspace()->subWindowList())
        sub->close();
      QApplication::processEvents();
    }
    // A form opens on an insert request; a list on none.
    for (const std::string& name : services.procedures().names()) {
      for (BYTE request : {BYTE(0), BYTE(InsertRecord)}) {
        std::size_t before = catcher.seen.size();
        Session session(&port, &services);
        session.errors = &program->errors();
        session.dataDir = (prog / "DATA001").string();
        session.GLOBALREQUEST = request;
        callProcedure(name, session, &program->errors());
        QApplication::processEvents();
        if (catcher.seen.size() != before)
          break;
      }
    }
    qApp->removeEventFilter(&catcher);
    for (const WindowIdentity& w : kInnerWindows)
      catcher.seen[helpAnchor(w.procedure).toStdString()] = w;
    return catcher.seen;
  }
};

} // namespace

TEST_F(HelpFilesTest, EveryWindowHasATopicOfItsOwnInBothHelpFiles) {
  std::map<std::string, WindowIdentity> windows = everyWindow();
  ASSERT_GE(windows.size(), 80u) << "the walk opened the program's windows";
  for (const char* name : kHelpFiles) {
    SCOPED_TRACE(name);
    HelpFile help = shipped(name);
    std::map<const HelpFile::Topic*, std::string> owner;
    for (const auto& [anchor, w] : windows) {
      SCOPED_TRACE(w.procedure);
      const HelpFile::Topic* own = help.find(QString::fromStdString(anchor));
      EXPECT_NE(own, nullptr) << "no topic \"" << anchor << "\"";
      if (!w.helpTopic.empty()) {
        EXPECT_NE(help.find(helpAnchor(w.helpTopic)), nullptr)
            << "no topic for the help topic \"" << w.helpTopic << "\"";
      }
      if (!own)
        continue;
      auto [it, fresh] = owner.emplace(own, w.procedure);
      EXPECT_TRUE(fresh) << "shares its topic with " << it->second;
    }
  }
}

TEST_F(HelpFilesTest, EveryMenuItemOpensATopicInBothHelpFiles) {
  for (const char* name : kHelpFiles) {
    SCOPED_TRACE(name);
    HelpFile help = shipped(name);
    for (const MenuItem& item : menuItems()) {
      std::string topic = menuItemTopic(item);
      if (topic != kContentsTopic) {
        EXPECT_NE(help.find(QString::fromStdString(topic)), nullptr)
            << item.text << ": no topic \"" << topic << "\"";
      }
    }
    for (const char* topic : {kMainTopic, kHowToUseHelpTopic, "language"})
      EXPECT_NE(help.find(topic), nullptr) << topic;
  }
}

TEST(HelpFileContentsTest, BothFilesHoldTheSameTopicsReachableFromTheirContents) {
  std::map<std::string, std::set<std::string>> anchors;
  for (const char* name : kHelpFiles) {
    SCOPED_TRACE(name);
    HelpFile help = shipped(name);
    ASSERT_FALSE(help.empty());
    std::set<QString> linked;
    for (const QString& l : help.contentsLinks())
      linked.insert(l);
    for (const QString& l : help.links())
      EXPECT_TRUE(l == kContentsTopic || help.find(l))
          << "a link to \"#" << l.toStdString() << "\" leads nowhere";
    std::set<std::string>& all = anchors[name];
    for (const HelpFile::Topic& t : help.topics()) {
      ASSERT_FALSE(t.anchors.empty()) << t.heading.toStdString();
      EXPECT_TRUE(linked.count(t.anchors.front()))
          << "the contents do not lead to \"" << t.heading.toStdString() << "\"";
      EXPECT_TRUE(t.html.contains("href=\"#contents\""))
          << "no way back from \"" << t.heading.toStdString() << "\"";
      for (const QString& a : t.anchors)
        EXPECT_TRUE(all.insert(a.toStdString()).second)
            << "two topics hold \"" << a.toStdString() << "\"";
    }
  }
  EXPECT_EQ(anchors["Pastrel.Hlp"], anchors["Velmorn.Hlp"]);
  EXPECT_EQ(shipped("Pastrel.Hlp").language().toStdString(), "en");
  EXPECT_EQ(shipped("Velmorn.Hlp").language().toStdString(), "af");
}

TEST_F(HelpFilesTest, HelpOpensTheTopicInTheLanguageOfTheWindows) {
  showHelp(windowTopics({"FeedTrans", "Feeding number : 1", "Window", "PTL08", ""}));
  HelpViewer* v = helpViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->topic(), "feedtrans");
  EXPECT_TRUE(v->browser()->toPlainText().contains("Feed spesification"));
  v->resize(680, 620);
  test::screenshot(v, "app_help_en_feedtrans");

  tellUserLanguage(2);
  frame->afterEvent();
  showHelp(windowTopics({"Grading", "Sales Group Gradings", "QuickWindow", "PTL08", ""}));
  EXPECT_EQ(v->topic(), "grading");
  EXPECT_EQ(v->file().language().toStdString(), "af");
  EXPECT_TRUE(v->windowTitle().startsWith("Velmoraan hulp"));
  test::screenshot(v, "app_help_af_grading");
}

TEST_F(HelpFilesTest, F1OnAnItemOfTheFramesMenuOpensWhatTheItemOpens) {
  struct Case {
    int menu;
    int item;
    const char* topic;
  };
  for (const Case& c : {Case{-17, -30, "camps"}, Case{-39, -42, "feeding"}, Case{-2, -8, "backup"},
                        Case{-118, -120, "checkpassword"}}) {
    QMenu* menu = frame->menu(c.menu);
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(frame->action(c.item));
    QTest::keyClick(menu, Qt::Key_F1);
    ASSERT_NE(helpViewer(), nullptr);
    EXPECT_EQ(helpViewer()->topic(), c.topic) << c.item;
    menu->close();
  }
}

// A clerk who works in Afrikaans sees the Afrikaans captions, so the Afrikaans help names each
// control of a window as the window shows it: no English caption of the topic's window may stand
// in bold where the control reads otherwise in Afrikaans. A topic belongs to the windows whose
// procedure is one of its anchors; the frame's menus are those of "Main".
TEST(HelpFileContentsTest, TheAfrikaansHelpNamesTheControlsAsTheAfrikaansWindowsShowThem) {
  ShippedSources sources = readShippedSources(kShippedSources);
  ASSERT_TRUE(sources.errors.empty()) << sources.errors.front();
  // A caption as it reads in a sentence: no accelerator marker, no prompt's colon, one space
  // between words; case aside.
  auto caption = [](QString text) {
    QString c = text.remove('&').simplified();
    while (c.endsWith(':') || c.endsWith('.'))
      c = c.chopped(1).trimmed();
    return c.toLower();
  };
  // Per topic anchor, each English caption whose control reads otherwise in Afrikaans.
  std::map<QString, std::map<QString, QString>> english;
  for (const SourceStructure& s : sources.structures) {
    for (const SourceControl& c : s.controls) {
      const std::optional<SourceText>& t = c.parts[static_cast<std::size_t>(SourcePart::Text)];
      if (!t || t->live || t->texts.size() < 2)
        continue;
      // A list's text holds its column headers.
      QStringList en = QString::fromStdString(t->texts[0]).split('~', Qt::SkipEmptyParts);
      QStringList af = QString::fromStdString(t->texts[1]).split('~', Qt::SkipEmptyParts);
      for (qsizetype i = 0; i < en.size() && i < af.size(); ++i) {
        if (caption(en[i]) != caption(af[i]))
          english[helpAnchor(s.procedure)][caption(en[i])] = QString(af[i]).remove('&');
      }
    }
  }
  ASSERT_TRUE(english.count("main") && english.count("feeding"));

  static const QRegularExpression bold("<b>(.*?)</b>",
                                       QRegularExpression::DotMatchesEverythingOption);
  HelpFile help = shipped("Velmorn.Hlp");
  for (const HelpFile::Topic& t : help.topics()) {
    for (const QString& anchor : t.anchors) {
      auto window = english.find(anchor);
      if (window == english.end())
        continue;
      for (auto it = bold.globalMatch(t.html); it.hasNext();) {
        QString named = QTextDocumentFragment::fromHtml(it.next().captured(1)).toPlainText();
        auto control = window->second.find(caption(named));
        if (control != window->second.end())
          ADD_FAILURE() << "\"" << t.heading.toStdString() << "\" names \"" << named.toStdString()
                        << "\", which the window shows as \"" << control->second.toStdString()
                        << "\"";
      }
    }
  }
}

// The Afrikaans help quotes a message as the Afrikaans program shows it: no quotation of a
// message's English where the program says it in Afrikaans (the texts of their own of the language
// files, and the postings' own messages). Values in a message stand as "..." in a quotation.
TEST(HelpFileContentsTest, TheAfrikaansHelpQuotesMessagesAsTheAfrikaansProgramShowsThem) {
  // A message as far as its first value, in lower case, its lines and words one space apart.
  auto key = [](QString text) {
    static const QRegularExpression value("%\\w+|\\.\\.\\.");
    text.replace('|', ' ');
    // A value in front ("... id inconsistent") is left off; one further on ends the message.
    text = text.trimmed();
    while (text.startsWith("...") || text.startsWith('%'))
      text = text.mid(text.startsWith("...") ? 3 : text.indexOf(' ') < 0 ? text.size()
                                                                          : text.indexOf(' '))
                 .trimmed();
    if (const QRegularExpressionMatch m = value.match(text); m.hasMatch())
      text.truncate(m.capturedStart());
    QString k = text.simplified().toLower();
    while (k.endsWith('!') || k.endsWith('.') || k.endsWith('?') || k.endsWith(':'))
      k = k.chopped(1).trimmed();
    return k;
  };
  std::map<QString, QString> english; // key -> the Afrikaans the program shows
  auto add = [&](const std::string& en, const std::string& af) {
    const QString k = key(QString::fromStdString(en));
    if (k.size() >= 12 && k != key(QString::fromStdString(af)))
      english.emplace(k, QString::fromStdString(af));
  };
  ShippedSources sources = readShippedSources(kShippedSources);
  ASSERT_TRUE(sources.errors.empty()) << sources.errors.front();
  for (const SourceStructure& s : sources.structures)
    if (s.single && s.singleText.texts.size() >= 2)
      add(s.singleText.texts[0], s.singleText.texts[1]);
  // The postings' messages that choose their language themselves.
  const std::pair<std::string, std::string> postings[] = {
      {kYearEndBackupFirst, "Maak asseblief 'n rugsteun van u data voordat u voortgaan!"},
      {kYearEndActiveAnimals, "Nog aktiewe diere met transaksies tussen die datums!"},
      {kYearEndNotGraded, "Daar is diere wat nog nie gegradeer is nie!"},
      {kNoDateOrWeight, "Geen datum of massa ingevoer nie"},
      {kNoDateAccountDosage, "Geen datum/rekening/dosis ingevoer nie. Aksie gekanselleer"},
      {kClearGradingQuestion, "Is jy seker jy wil die gradering skoonmaak?"},
      {kGradeDateBeforeOutText, "Graderingsdatum kan nie voor die uitdatum wees nie!"},
      {kFillDateBeforeOutText, "Graderingsdatum moet ná die uitdatum wees."},
      {kMoveToHistoricQuestion, "Is jy seker jy wil die diere na geskiedenis skuif?"},
      {kNoCampChangeText, textIn(kAfrikaans, kNoCampChangeText)},
      {kLinesAfterCampChangeText, "Transaksies is ná die kampverandering gepos.|Kan nie skrap nie!"},
      {kNoAdditionalPostedText, "Waarskuwing! Geen diere gekies of geen transaksie gepos nie"},
      {kIdInconsistent, textIn(kAfrikaans, kIdInconsistent)},
      {kNoMass, textIn(kAfrikaans, kNoMass)},
      {"Transactions on animal ", "Transaksies op dier "},
      {"Number is smaller than last animal number with this prefix",
       "Die nommer is kleiner as die laaste diernommer met hierdie voorvoegsel"},
      {"Every animal of the group must be entered", "Elke dier van die groep moet ingevoer word"},
      {"You already entered that number", "U het daardie nommer reeds ingevoer"},
      {"That number already exists!", "Daardie nommer bestaan reeds!"},
      {"The backup program could not be started", "Die rugsteunprogram kon nie begin word nie"},
  };
  for (const auto& [en, af] : postings)
    add(en, af);
  ASSERT_GT(english.size(), 100u);

  static const QRegularExpression quoted("<i>(.*?)</i>",
                                         QRegularExpression::DotMatchesEverythingOption);
  HelpFile help = shipped("Velmorn.Hlp");
  int quotations = 0;
  for (const HelpFile::Topic& t : help.topics())
    for (auto it = quoted.globalMatch(t.html); it.hasNext(); ++quotations) {
      const QString text = QTextDocumentFragment::fromHtml(it.next().captured(1)).toPlainText();
      if (auto found = english.find(key(text)); found != english.end())
        ADD_FAILURE() << "\"" << t.heading.toStdString() << "\" quotes \"" << text.toStdString()
                      << "\", which the program shows as \"" << found->second.toStdString()
                      << "\"";
    }
  EXPECT_GT(quotations, 100);
}

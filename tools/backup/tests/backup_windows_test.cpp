/*
 * Tests for the backup program's Qt windows: the busy runner and waiter, the make-backup and
 * restore windows, and the frame with its menus, printer set-up, help and translation from an
 * installed language file. Each test builds its windows from the fixture's settings and services.
 * A scripted user port records every message, and the folder chooser always answers the usb
 * folder. Every command is recorded before it is passed on to runBackupCommand, so a test can
 * check both what the user was told and whether anything ran. Pictures of windows go to
 * PTL_ARTIFACT_DIR when it is set, else to the test's temporary folder.
 */
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/records/store.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/testing/print_dialog_check.h"
#include "platform/windows/window_services.h"
#include "tools/backup/backup_windows.h"
#include "ui/control_types.h"
#include "ui/language_file.h"
#include "ui/language_install.h"
#include "ui/language_source.h"
#include "ui/testing/language_file_reset.h"

#include <memory>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

// A data set with its store opened, an empty folder that stands for an outside drive, and services
// wired to the fixture's own members.
class BackupWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadLibrary();
    fs::create_directories(data());
    fs::create_directories(usb());
    ASSERT_TRUE(Database::open(data().string()));
    // The settings file lies in the data set, so a backup takes it;
    // ARestoreNotConfirmedLeavesTheWindowOpen rewrites it with XPos=2 after backing up and expects
    // XPos=1 again after the restore.
    std::ofstream(data() / "PTLAPP.INI") << "[Main]\nXPos=1\n";
    settings.dataDir = data().string();
    settings.baseName = "Ptl";
    services.port = &port;
    // The chooser answers usb() whichever window asks, so pressing Drive (?BUTTON3) fills the
    // target without a dialog.
    services.folder = [this](QWidget*) { return usb().string(); };
    // Each command is recorded before it runs, so a test expecting nothing to have run checks that
    // commands stays empty.
    services.run = [this](const std::vector<std::string>& command, const std::string& cwd) {
      commands.push_back(command);
      return runBackupCommand(command, cwd);
    };
  }
  fs::path data() const { return dir.path() / "data"; }
  fs::path usb() const { return dir.path() / "usb"; }
  // The folder is made on each call, so saving a picture does not depend on it already existing.
  static fs::path artifacts(const fs::path& fallback) {
    const char* env = std::getenv("PTL_ARTIFACT_DIR");
    fs::path out = env ? fs::path(env) : fallback;
    fs::create_directories(out);
    return out;
  }
  void shoot(QWidget* w, const char* name) {
    w->grab().save(QString::fromStdString((artifacts(dir.path()) / name).string()));
  }
  // The frame with one of its menus pulled down, as the user sees it.
  void shootMenu(QMainWindow& frame, QMenu* menu, const char* name) {
    // Making the menu's action active on the bar pulls the menu down; the wait ensures it is
    // mapped before its place and picture are taken.
    frame.menuBar()->setActiveAction(menu->menuAction());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The menu's offset from the frame's corner, from both global positions: a frame at (100,100)
    // and a menu at (110,125) give (10,25).
    const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - frame.mapToGlobal(QPoint(0, 0));
    // The picture grows to hold a menu that reaches past the frame's edge; the white fill shows
    // wherever neither grab covers.
    QPixmap picture(std::max(frame.width(), at.x() + menu->width()),
                    std::max(frame.height(), at.y() + menu->height()));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, frame.grab());
    painter.drawPixmap(at, menu->grab());
    painter.end();
    picture.save(QString::fromStdString((artifacts(dir.path()) / name).string()));
    // Hidden again, so the next picture starts with no menu pulled down.
    menu->hide();
  }
  // A missing child records a failed expectation naming it, but the caller still gets nullptr.
  template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  test::TempDir dir{"ptl-backwin"};
  // Records each message with its text, caption and icon in shown; answerButton sets the answer it
  // gives.
  ScriptedUserPort port;
  BackupSettings settings;
  BackupWindowServices services;
  // Every command passed to services.run, in order.
  std::vector<std::vector<std::string>> commands;
};

// The busy window of a long command (the test or unpacking of a large archive) stops it at its
// Cancel button: the command answers as cancelled, and one left alone answers its own code.
TEST_F(BackupWindowsTest, TheBusyWindowsCancelStopsItsCommand) {
  // A runner with no owner: true answers 0, false 1, and a program that cannot be found any
  // nonzero code.
  const BackupRunner run = busyRunner(nullptr);
  EXPECT_EQ(run({"true"}, dir.str()), 0);
  EXPECT_EQ(run({"false"}, dir.str()), 1);
  EXPECT_NE(run({"ptl-no-such-program"}, dir.str()), 0);
  bool clicked = false;
  QTimer press;
  // Every 100 ms the timer looks for the visible busy window and presses its Cancel; it stops
  // itself so the button is pressed only once.
  QObject::connect(&press, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "fcBackupRestore" && w->isVisible())
        if (auto* cancel = w->findChild<QPushButton*>("?Cancel")) {
          shoot(w, "backup_busy_cancel.png");
          cancel->click();
          clicked = true;
          press.stop();
        }
  });
  press.start(100);
  // Sleeping 600 seconds would outlast the test; the timer can fire only if the runner handles
  // events while it waits, and kCommandCancelled shows the click stopped the command.
  EXPECT_EQ(run({"sleep", "600"}, dir.str()), kCommandCancelled);
  EXPECT_TRUE(clicked);
}

// A step that cannot be stopped halfway (the load of a server's backup) runs beside a busy
// window that offers no Cancel and that Esc does not close, while the windows go on being drawn.
TEST_F(BackupWindowsTest, AStepThatCannotBeStoppedShowsNoCancelAndKeepsTheWindowsDrawn) {
  QWidget owner;
  owner.show();
  const BackupWaiter wait = busyWaiter(&owner);
  int ticks = 0;
  bool boxShown = false, cancelShown = false, boxHidden = false;
  QTimer tick;
  // Each 20 ms tick counts itself, notes whether the busy window is up, whether it shows a Cancel,
  // and whether it went away after showing, and presses Esc on it.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "fcBackupRestore")
        continue;
      if (!w->isVisible()) {
        // A hidden window counts only after it was shown, so ticks before it first appears do not
        // count as hidden.
        boxHidden |= boxShown;
        continue;
      }
      boxShown = true;
      if (auto* cancel = w->findChild<QPushButton*>("?Cancel"); cancel && cancel->isVisible())
        cancelShown = true;
      QTest::keyClick(w, Qt::Key_Escape);
    }
  });
  tick.start(20);
  // Atomic, because the step may run on a thread other than the one handling the windows.
  std::atomic<bool> ran = false;
  wait([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ran = true;
  });
  tick.stop();
  EXPECT_TRUE(ran);
  // 600 ms at one tick per 20 ms allows up to 30 ticks; at least 5 shows the event loop kept
  // turning while the step ran.
  EXPECT_GE(ticks, 5) << "the windows' events are handled while the step runs";
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(cancelShown);
  EXPECT_FALSE(boxHidden) << "Esc leaves it up";
}

TEST_F(BackupWindowsTest, BackupWindowNeedsATargetThenBacksUp) {
  MakeBackupWindow w(settings, services);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Make a Backup");
  EXPECT_EQ(child<QLineEdit>(&w, "?GLO:DATADIR")->text().toStdString(), data().string());

  // Without a target nothing runs, the user is told, and the focus goes to the target's field.
  QTest::mouseClick(child<QPushButton>(&w, "?BACKUP"), Qt::LeftButton);
  // The window stays up, nothing was run, and exactly one message explains why.
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "?LOC:BACKUPTODRIVE:2"));
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Backup To: type the drive or folder, or choose it (Drive).");
  EXPECT_EQ(port.shown[0].caption, "Backup");
  // Cleared so later checks see only messages from the backup itself.
  port.shown.clear();

  // The fixture's chooser answers usb(), which must appear in the target field.
  QTest::mouseClick(child<QPushButton>(&w, "?BUTTON3"), Qt::LeftButton);
  EXPECT_EQ(child<QLineEdit>(&w, "?LOC:BACKUPTODRIVE:2")->text().toStdString(), usb().string());
  shoot(&w, "make_backup.png");

  QTest::mouseClick(child<QPushButton>(&w, "?BACKUP"), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.outcome(), BackupOutcome::Done);
  // With baseName "Ptl", a backup leaves the generation Ptl01.Zip in the data set and the copy
  // Ptl.Zip in the target.
  EXPECT_TRUE(fs::exists(data() / "Ptl01.Zip"));
  EXPECT_TRUE(fs::exists(usb() / "Ptl.Zip"));
}

// The target may be typed: the backup goes to the folder typed, without choosing it.
TEST_F(BackupWindowsTest, TheBackupsTargetCanBeTyped) {
  MakeBackupWindow w(settings, services);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* target = child<QLineEdit>(&w, "?LOC:BACKUPTODRIVE:2");
  // The target field must accept typing, not only the chooser's answer.
  EXPECT_FALSE(target->isReadOnly());
  target->setFocus();
  QTest::keyClicks(target, QString::fromStdString(usb().string()));
  QTest::mouseClick(child<QPushButton>(&w, "?BACKUP"), Qt::LeftButton);
  // rfind(prefix, 0) tests for a leading prefix; no message starting "Backup To:" means the typed
  // target was accepted.
  for (const auto& m : port.shown)
    EXPECT_EQ(m.text.rfind("Backup To:", 0), std::string::npos) << m.text;
  EXPECT_EQ(w.outcome(), BackupOutcome::Done);
  EXPECT_TRUE(fs::exists(usb() / "Ptl.Zip"));
}

TEST_F(BackupWindowsTest, RestoreWindowListsArchivesAndAsksForADriveOnTheOutsideRow) {
  // Two generations made by hand: one byte, and 22507 bytes to show how the size is grouped.
  std::ofstream(data() / "Ptl01.Zip") << "x";
  std::ofstream(data() / "Ptl02.Zip") << std::string(22507, 'x');
  // A locale that groups digits with a space: the sizes are grouped as the number fields group.
  const QLocale before;
  // The locale is changed only while the window is built, when it formats the sizes, and restored
  // before anything else runs.
  QLocale::setDefault(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
  RestoreBackupWindow w(settings, services);
  QLocale::setDefault(before);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  shoot(&w, "restore_backup.png");
  auto* list = child<QTreeWidget>(&w, "?LIST");
  auto* drive = child<QPushButton>(&w, "?BUTTON3");
  // The two generations, then an outside row named "Ext drive" with an empty size.
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(4), "1");
  EXPECT_EQ(list->topLevelItem(1)->text(4), "22,507");
  EXPECT_EQ(list->topLevelItem(2)->text(1), "Ext drive");
  EXPECT_EQ(list->topLevelItem(2)->text(4), "");

  struct Case {
    int row;
    bool driveEnabled;
  };
  // Drive is enabled only on the outside row; the order 0, 2, 1 shows it switch on and off again.
  for (Case c : {Case{0, false}, Case{2, true}, Case{1, false}}) {
    list->setCurrentItem(list->topLevelItem(c.row));
    EXPECT_EQ(drive->isEnabled(), c.driveEnabled) << "row " << c.row;
  }

  // The outside row without a drive: nothing runs, the user is told, the focus goes to "Drive".
  list->setCurrentItem(list->topLevelItem(2));
  // Cleared so the refusal's message is the only one.
  port.shown.clear();
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(QApplication::focusWidget(), drive);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Backup To: choose the drive or folder first (Drive).");
  EXPECT_EQ(port.shown[0].caption, "Restore");

  // A drive chosen there stays when another row is highlighted, but the restore reads the row
  // highlighted: the generation, not the drive's copy.
  QTest::mouseClick(drive, Qt::LeftButton);
  // The drive chosen on row 2 remains, but row 0 is highlighted, so the restore must take
  // data()/Ptl01.Zip.
  list->setCurrentItem(list->topLevelItem(0));
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  // Ptl01.Zip holds only the byte "x".
  EXPECT_EQ(w.outcome(), RestoreOutcome::Refused); // "Ptl01.Zip" is no archive
  // Refused from its listing, before its test would have read it whole.
  EXPECT_TRUE(commands.empty());
  // A comparison with 0 checks that the message begins with this sentence, whatever follows.
  EXPECT_EQ(port.shown.back().text.rfind("The archive " + (data() / "Ptl01.Zip").string() +
                                             " cannot be restored: it is not a zip archive.",
                                         0),
            0u)
      << port.shown.back().text;
  // No message starting with the drive prompt, so the drive's copy was never asked for.
  for (const auto& shown : port.shown)
    EXPECT_NE(shown.text.rfind("If not internal drive", 0), 0u) << "no drive is asked for";

  // On the outside row the restore reads the drive's copy.
  RestoreBackupWindow outside(settings, services);
  // A new window on the outside row, with the drive then chosen; this test made no backup, so
  // usb() holds no Ptl.Zip.
  outside.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&outside));
  auto* outsideList = child<QTreeWidget>(&outside, "?LIST");
  outsideList->setCurrentItem(outsideList->topLevelItem(2));
  QTest::mouseClick(child<QPushButton>(&outside, "?BUTTON3"), Qt::LeftButton);
  // Cleared so only commands from this restore count.
  commands.clear();
  QTest::mouseClick(child<QPushButton>(&outside, "?RESTORE"), Qt::LeftButton);
  // There is no archive on the drive: nothing is run, and the user is told why.
  EXPECT_EQ(outside.outcome(), RestoreOutcome::Failed);
  EXPECT_TRUE(commands.empty());
  // Caption and reason are joined by '|', and the reason is the system's text for a file that does
  // not exist.
  EXPECT_EQ(port.shown.back().text, "Error - Restore was unsuccessful|" +
                                        (usb() / "Ptl.Zip").string() +
                                        ": No such file or directory");
}

TEST_F(BackupWindowsTest, FrameOpensWindowsAndKeepsTheirPlaces) {
  // The frame keeps window places through services.ini, in PTLBACK.INI in the temporary folder.
  IniManager ini((dir.path() / "PTLBACK.INI").string());
  services.ini = &ini;
  BackupFrame frame(settings, services);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  EXPECT_EQ(frame.windowTitle(), "Orvanta Backup / Restore");
  shoot(&frame, "backup_frame.png");

  struct Case {
    const char* action;
    const char* window;
  };
  // The two actions of each pair open the same window, named as the place is stored.
  for (Case c : {Case{"?FILEBACKUP", "MakeBackups"}, Case{"?BACKUP", "MakeBackups"},
                 Case{"?FILERESTORE", "RestoreBackups"}, Case{"?RESTORE", "RestoreBackups"}}) {
    SCOPED_TRACE(c.action);
    auto* action = frame.findChild<QAction*>(c.action);
    ASSERT_NE(action, nullptr);
    action->trigger();
    QDialog* opened = nullptr;
    for (QDialog* d : frame.findChildren<QDialog*>())
      if (d->objectName() == c.window && d->isVisible())
        opened = d;
    ASSERT_NE(opened, nullptr);
    // Moved and then rejected: the stored x must equal the new x, so the place is saved when the
    // window is rejected.
    opened->move(40, 50);
    opened->reject();
    WindowPlace place;
    ASSERT_TRUE(ini.fetchWindow(c.window, place));
    EXPECT_EQ(place.x, opened->x());
    // Pending deferred deletions run before the next case, so a window deleted on closing is gone
    // before the next search.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The frame runs until it closes, however it closes: by "E&xit", or by another program
// destroying its window, of which the window system tells only that it is gone. The windows it
// opened close with it, and it keeps its place.
TEST_F(BackupWindowsTest, TheFrameRunsUntilItClosesHoweverItCloses) {
  // One IniManager serves both cases and outlives each case's frame.
  auto kept = std::make_unique<IniManager>((dir.path() / "PTLBACK.INI").string());
  IniManager& ini = *kept;
  services.ini = kept.get();
  struct Case {
    const char* how;
    std::function<void(BackupFrame&)> close;
  };
  const Case cases[] = {
      {"Exit", [](BackupFrame& f) { f.findChild<QAction*>("?EXIT")->trigger(); }},
      {"its window destroyed",
       [](BackupFrame& f) {
         // As the window system tells it.
         xcb_destroy_notify_event_t gone{};
         // A DestroyNotify for the frame's own window, passed to the dispatcher's native event
         // filter as the xcb platform would pass it; the window itself stays.
         gone.response_type = XCB_DESTROY_NOTIFY;
         gone.event = gone.window = static_cast<xcb_window_t>(f.internalWinId());
         qintptr result = 0;
         QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &gone,
                                                                 &result);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Removed at each case's start, so the Main place found afterwards was written by this case.
    fs::remove(dir.path() / "PTLBACK.INI");
    BackupFrame frame(settings, services);
    QPointer<MakeBackupWindow> make;
    // A zero-delay timer, so the open and close happen only once frame.run() is handling events.
    QTimer::singleShot(0, &frame, [&] {
      make = frame.openBackup();
      c.close(frame);
    });
    // A run that does not end fails instead of hanging.
    bool stillRunning = false;
    // After 5 seconds the frame is closed anyway and the flag marks the failure, so run() returns
    // either way.
    QTimer::singleShot(5000, &frame, [&] {
      stillRunning = true;
      frame.close();
    });
    EXPECT_EQ(frame.run(), 0);
    EXPECT_FALSE(stillRunning) << "the frame's run went on after it was closed";
    EXPECT_FALSE(frame.isVisible());
    // The QPointer becomes null if the backup window was deleted; deleted or merely hidden both
    // pass.
    EXPECT_TRUE(!make || !make->isVisible());
    WindowPlace place;
    EXPECT_TRUE(ini.fetchWindow("Main", place));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(BackupWindowsTest, ARestoreNotConfirmedLeavesTheWindowOpen) {
  {
    // The data set gets a table before it is backed up; the handle goes out of scope before the
    // backup runs.
    auto db = Database::open(data().string());
    ASSERT_TRUE(Table(db, FLW01::desc(), FLW01::desc().diskName).create());
  }
  {
    MakeBackupWindow make(settings, services);
    QTest::mouseClick(child<QPushButton>(&make, "?BUTTON3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&make, "?BACKUP"), Qt::LeftButton);
    ASSERT_EQ(make.outcome(), BackupOutcome::Done);
  }
  // Changed after the backup, so reading XPos=1 afterwards shows that the restore wrote the
  // backed-up copy back.
  std::ofstream(data() / "PTLAPP.INI") << "[Main]\nXPos=2\n";
  RestoreBackupWindow w(settings, services);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* list = child<QTreeWidget>(&w, "?LIST");
  ASSERT_EQ(list->topLevelItem(0)->text(1), "Ptl01.Zip");
  list->setCurrentItem(list->topLevelItem(0));

  port.shown.clear();
  // The scripted port answers No to the confirmation: the window stays, the outcome is Cancelled,
  // and one Question message names the archive.
  port.answerButton(ButtonNo);
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.outcome(), RestoreOutcome::Cancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].icon, Icon::Question);
  EXPECT_NE(port.shown[0].text.find("Ptl01.Zip"), std::string::npos);

  port.answerButton(ButtonYes);
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.outcome(), RestoreOutcome::Done);
  EXPECT_EQ(port.shown.back().text, "Restore was successful");
  std::ifstream in(data() / "PTLAPP.INI");
  std::string first;
  std::getline(in, first);
  // The first getline reads "[Main]", the second the XPos line.
  std::getline(in, first);
  EXPECT_EQ(first, "XPos=1");
}

TEST_F(BackupWindowsTest, TheFrameSetsUpThePrinterAndOpensTheBackupProgramsHelp) {
  // The printers the dialogs were run on.
  std::vector<QPrinter*> printers;
  // Each dialog runs through this hook instead of modally: it records the print dialog's printer
  // (nullptr for any other dialog), checks it offers no file, saves a picture and answers Accepted
  // at once.
  services.runDialog = [&](QDialog& d) {
    auto* print = qobject_cast<QPrintDialog*>(&d);
    printers.push_back(print ? print->printer() : nullptr);
    d.show();
    // Printers only: nothing in it writes or lists a file.
    if (print) {
      EXPECT_EQ(test::fileOffersOf(*print), std::vector<std::string>{});
    }
    shoot(&d, "backup_print_setup.png");
    d.hide();
    return int(QDialog::Accepted);
  };
  BackupFrame frame(settings, services);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

  // The File menu in its order, then the Help menu.
  auto* file = frame.findChild<QMenu*>("?FILEMENU");
  auto* help = frame.findChild<QMenu*>("?HELPMENU");
  ASSERT_TRUE(file && help);
  QStringList items;
  for (QAction* a : file->actions())
    items << (a->isSeparator() ? "-" : a->text());
  // "-" stands for each separator.
  EXPECT_EQ(items, QStringList({"&Backup /Rugsteun", "&Restore /Herstel", "-", "P&rint Setup...",
                                "-", "E&xit"}));
  items.clear();
  for (QAction* a : help->actions())
    items << a->text();
  EXPECT_EQ(items, QStringList({"&Contents", "&Search for Help On...", "&How to Use Help"}));
  // The Help menu sits last on the menu bar.
  EXPECT_EQ(frame.menuBar()->actions().last(), help->menuAction());
  shootMenu(frame, file, "backup_frame_file_menu.png");
  shootMenu(frame, help, "backup_frame_help_menu.png");

  // The system's printer set-up, on the program's printer, without waiting here.
  frame.findChild<QAction*>("?PRINTSETUP")->trigger();
  // Exactly one dialog was run, and it was a print dialog on the frame's own printer.
  EXPECT_EQ(printers, std::vector<QPrinter*>{&frame.printer()});

  // The help at the backup program's topics, in the language of the windows.
  struct Case {
    int language;
    const char* action;
    const char* topic;
    const char* says;
  };
  for (Case c : {Case{1, "?HELPCONTENTS", "backup", "Print Setup"},
                 Case{1, "?HELPONHELP", "howtousehelp", "Search"},
                 Case{2, "?HELPCONTENTS", "backup", "Drukkeropstelling"},
                 Case{2, "?HELPSEARCH", "backup", "Rugsteun"}}) {
    // Each case builds a new frame after setting settings.language, so the frame takes the
    // language when it is built; language 2 gives the "af" help file, any other "en".
    SCOPED_TRACE(std::string(c.action) + " in language " + std::to_string(c.language));
    settings.language = c.language;
    BackupFrame speaking(settings, services);
    speaking.show();
    speaking.findChild<QAction*>(c.action)->trigger();
    HelpViewer* viewer = speaking.helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->topic(), c.topic);
    EXPECT_EQ(viewer->file().language().toStdString(), c.language == 2 ? "af" : "en");
    EXPECT_TRUE(viewer->browser()->toPlainText().contains(c.says));
    if (std::string(c.action) == "?HELPSEARCH") {
      // Only the search case checks that the help can be searched for a word.
      EXPECT_TRUE(viewer->search("herstel"));
    }
    if (c.language == 2 && std::string(c.action) == "?HELPCONTENTS")
      shoot(viewer, "backup_help.png");
  }
}

TEST_F(BackupWindowsTest, F1OpensTheHelpOnTheWindowInUse) {
  BackupFrame frame(settings, services);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  struct Case {
    QWidget* window;
    const char* topic;
  };
  // Both windows are opened through the frame, so each is active in turn before F1 is pressed on
  // it.
  MakeBackupWindow* make = frame.openBackup();
  RestoreBackupWindow* restore = frame.openRestore();
  for (Case c :
       {Case{&frame, "backup"}, Case{make, "makebackups"}, Case{restore, "restorebackups"}}) {
    SCOPED_TRACE(c.topic);
    QApplication::setActiveWindow(c.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
    QTest::keyClick(c.window, Qt::Key_F1);
    ASSERT_NE(frame.helpViewer(), nullptr);
    EXPECT_EQ(frame.helpViewer()->topic(), c.topic);
  }
  EXPECT_EQ(BackupFrame::windowTopics(frame.helpViewer()),
            std::vector<std::string>{"howtousehelp"});
  make->reject();
  restore->reject();
}

std::string readSource(const char* name) {
  // The whole source, read in binary so its bytes are kept as they are; a file that cannot be
  // opened gives an empty string.
  std::ifstream in(fs::path(PTL_LANG_SOURCES) / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped language file beside the program file in `programFolder`, as the main program
// installs it there.
void installShippedLanguage(const fs::path& programFolder) {
  fs::create_directories(programFolder);
  std::vector<std::string> errors;
  std::vector<SourceLanguage> languages = parseLanguages(readSource("languages.lang"), &errors);
  LanguageSource source = parseLanguageSource(readSource("PTLBACK.lang"), "PTLBACK");
  // Parse errors from either source stop the test before anything is installed.
  ASSERT_TRUE(errors.empty() && source.errors.empty());
  ASSERT_TRUE(
      installLanguageFile(programFolder.string(), "PTL",
                          shippedLanguageFile(languages, qtControlTypes(), source.structures))
          .ok);
  // The shared LanguageFile instance is reset after installing, so no state from the install
  // carries into the test.
  test::resetLanguageFile(LanguageFile::instance());
}

TEST_F(BackupWindowsTest, TheWindowsSpeakTheUsersLanguageFromTheLanguageFileBesideTheProgram) {
  const fs::path programFolder = dir.path() / "program";
  installShippedLanguage(programFolder);
  LanguageFile& file = LanguageFile::instance();

  // Language 1 yields no translator; a folder without the language file yields none and is not
  // created.
  EXPECT_FALSE(backupTranslator(1, programFolder.string()))
      << "the windows are built in the first language";
  EXPECT_FALSE(backupTranslator(2, (dir.path() / "no-program").string()));
  EXPECT_FALSE(fs::exists(dir.path() / "no-program")) << "nothing is made where nothing was";
  services.translate = backupTranslator(2, programFolder.string());
  BackupFrame frame(settings, services);
  EXPECT_EQ(frame.windowTitle(), "Orvanta Rugsteun / Herstel");
  EXPECT_EQ(frame.findChild<QMenu*>("?FILEMENU")->title(), "&Lêer");
  EXPECT_EQ(frame.findChild<QAction*>("?PRINTSETUP")->text(), "Drukker&opstelling...");
  EXPECT_EQ(frame.findChild<QMenu*>("?HELPMENU")->title(), "&Hulp");
  EXPECT_EQ(frame.findChild<QAction*>("?HELPONHELP")->text(), "&Hoe om hulp te gebruik");
  EXPECT_EQ(frame.findChild<QAction*>("?BACKUP")->text(), "&Rugsteun");
  // The language file is open only while a window is translated, so a restore of the program
  // folder's store never finds it open.
  EXPECT_FALSE(file.tableOpen(LanguageTable::Pro100));
  // The restore window is also built through translation, and the file must be closed again
  // afterwards.
  RestoreBackupWindow restore(settings, services);
  EXPECT_EQ(restore.windowTitle(), "Herstel 'n rugsteun");
  EXPECT_EQ(restore.findChild<QTreeWidget*>("?LIST")->headerItem()->text(2), "Datum");
  EXPECT_FALSE(file.tableOpen(LanguageTable::Pro100));
  // Reset so later tests start from the shared instance's reset state.
  test::resetLanguageFile(file);
}

// Shows each question as the program shows it, keeps its picture and answers it with Esc; every
// other message is only recorded.
class PicturedQuestions : public ScriptedUserPort {
public:
  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override {
    // Recorded through the base class first, so shown holds every message as in the other tests.
    ScriptedUserPort::message(text, caption, icon, buttons, defaultButton);
    if (icon != Icon::Question)
      return defaultButton;
    // Queued before the real box opens: the timer fires inside the box's own event loop, while it
    // is the active modal widget, and takes its picture and button texts before pressing Esc.
    QTimer::singleShot(0, [this] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        picture = box->grab();
        for (QPushButton* b : box->findChildren<QPushButton*>())
          buttonTexts.insert(b->text().toStdString());
        QTest::keyClick(box, Qt::Key_Escape);
      }
    });
    // A real QtUserPort shows the box, so the picture and buttons are those the user would see.
    return QtUserPort().message(text, caption, icon, buttons, defaultButton);
  }
  QPixmap picture;
  std::set<std::string> buttonTexts;
};

TEST_F(BackupWindowsTest, TheMessagesSpeakTheUsersLanguageFromTheLanguageFileBesideTheProgram) {
  const fs::path programFolder = dir.path() / "program";
  installShippedLanguage(programFolder);
  // No message translator for language 1, or where no language file lies.
  EXPECT_FALSE(backupTextTranslator(1, programFolder.string())) << "the messages are in English";
  EXPECT_FALSE(backupTextTranslator(2, (dir.path() / "no-program").string()));
  PicturedQuestions questions;
  services.port = &questions;
  services.translate = backupTranslator(2, programFolder.string());
  services.translateTexts = backupTextTranslator(2, programFolder.string());
  settings.language = 2;
  // The user's language is set to Afrikaans here and back to English at the end.
  tellUserLanguage(kAfrikaans);
  {
    auto db = Database::open(data().string());
    ASSERT_TRUE(Table(db, FLW01::desc(), FLW01::desc().diskName).create());
  }
  {
    MakeBackupWindow make(settings, services);
    QTest::mouseClick(child<QPushButton>(&make, "?BACKUP"), Qt::LeftButton);
    // Without a target, only the translated prompt is shown and nothing is backed up.
    ASSERT_EQ(questions.shown.size(), 1u);
    EXPECT_EQ(questions.shown[0].text, "Rugsteun na: tik die skyf of gids, of kies dit (Skyf).");
    questions.shown.clear();
    QTest::mouseClick(child<QPushButton>(&make, "?BUTTON3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&make, "?BACKUP"), Qt::LeftButton);
    ASSERT_EQ(make.outcome(), BackupOutcome::Done);
  }
  // The backup itself gave two messages: the translated disk question and the success notice with
  // its caption.
  ASSERT_EQ(questions.shown.size(), 2u);
  EXPECT_EQ(questions.shown[0].text,
            "Indien nie 'n interne skyf nie, sit die skyf/CD in skyf " + usb().string() + " ...");
  EXPECT_EQ(questions.shown[1].text, "Data-rugsteun was suksesvol");
  EXPECT_EQ(questions.shown[1].caption, "Rugsteun");

  // A one-byte Ptl02.Zip, so row 1 is refused as no zip archive.
  std::ofstream(data() / "Ptl02.Zip") << "x";
  RestoreBackupWindow w(settings, services);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* list = child<QTreeWidget>(&w, "?LIST");
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(2)->text(1), "Eksterne skyf");
  // The list shows the translated name, while rows() keeps the untranslated one.
  EXPECT_EQ(w.rows()[2].name, "Ext drive") << "the register keeps its own name";

  // The question, answered No, as the user sees it.
  questions.shown.clear();
  list->setCurrentItem(list->topLevelItem(0));
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_EQ(w.outcome(), RestoreOutcome::Cancelled);
  ASSERT_EQ(questions.shown.size(), 1u);
  EXPECT_EQ(questions.shown[0].caption, "Herstel");
  // The question begins with the archive's path; its second part, after '|', names the data set's
  // folder.
  EXPECT_EQ(questions.shown[0].text.rfind(
                "Herstel die rugsteun " + (data() / "Ptl01.Zip").string() + " van ", 0),
            0u)
      << questions.shown[0].text;
  EXPECT_NE(questions.shown[0].text.find("?|Dit vervang die datastel se lêers in " +
                                         data().string() + "."),
            std::string::npos)
      << questions.shown[0].text;
  ASSERT_FALSE(questions.picture.isNull());
  // The button texts taken from the real box are the translated Yes and No.
  EXPECT_EQ(questions.buttonTexts, (std::set<std::string>{"&Ja", "&Nee"}));
  questions.picture.save(
      QString::fromStdString((artifacts(dir.path()) / "afrikaans_restore_question.png").string()));

  // A refusal, with its reason.
  questions.shown.clear();
  list->setCurrentItem(list->topLevelItem(1));
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_EQ(w.outcome(), RestoreOutcome::Refused);
  ASSERT_EQ(questions.shown.size(), 1u);
  EXPECT_EQ(questions.shown[0].text, "Die argief " + (data() / "Ptl02.Zip").string() +
                                         " kan nie herstel word nie: dit is nie 'n zip-argief "
                                         "nie.|Niks is verander nie.");
  // English and the language file are restored, so later tests see neither the Afrikaans language
  // nor the installed file.
  tellUserLanguage(kEnglish);
  test::resetLanguageFile(LanguageFile::instance());
}

} // namespace

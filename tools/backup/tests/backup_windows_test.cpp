#include "data/dictionary.h"
#include "data/library_frame.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/records/store.h"
#include "tools/backup/backup_windows.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

class BackupWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadLibrary();
    fs::create_directories(data());
    fs::create_directories(usb());
    ASSERT_TRUE(Database::open(data().string()));
    std::ofstream(data() / "PTLAPP.INI") << "[Main]\nXPos=1\n";
    settings.dataDir = data().string();
    settings.baseName = "Ptl";
    services.port = &port;
    services.folder = [this](QWidget*) { return usb().string(); };
    services.run = [this](const std::vector<std::string>& command, const std::string& cwd) {
      commands.push_back(command);
      return runBackupCommand(command, cwd);
    };
  }
  fs::path data() const { return dir.path() / "data"; }
  fs::path usb() const { return dir.path() / "usb"; }
  void shoot(QWidget* w, const char* name) {
    const char* env = std::getenv("PTL_ARTIFACT_DIR");
    fs::path out = env ? fs::path(env) : dir.path();
    fs::create_directories(out);
    w->grab().save(QString::fromStdString((out / name).string()));
  }
  template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  test::TempDir dir{"ptl-backwin"};
  ScriptedUserPort port;
  BackupSettings settings;
  BackupWindowServices services;
  std::vector<std::vector<std::string>> commands;
};

TEST_F(BackupWindowsTest, BackupWindowNeedsATargetThenBacksUp) {
  MakeBackupWindow w(settings, services);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Make a Backup");
  EXPECT_EQ(child<QLineEdit>(&w, "?GLO:DATADIR")->text().toStdString(), data().string());

  // Without a target nothing runs and the focus goes to "Drive".
  QTest::mouseClick(child<QPushButton>(&w, "?BACKUP"), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(&w, "?BUTTON3"));

  QTest::mouseClick(child<QPushButton>(&w, "?BUTTON3"), Qt::LeftButton);
  EXPECT_EQ(child<QLineEdit>(&w, "?LOC:BACKUPTODRIVE:2")->text().toStdString(), usb().string());
  shoot(&w, "make_backup.png");

  QTest::mouseClick(child<QPushButton>(&w, "?BACKUP"), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.outcome(), BackupOutcome::Done);
  EXPECT_TRUE(fs::exists(data() / "Ptl01.Zip"));
  EXPECT_TRUE(fs::exists(usb() / "Ptl.Zip"));
}

TEST_F(BackupWindowsTest, RestoreWindowListsArchivesAndAsksForADriveOnTheOutsideRow) {
  for (const char* name : {"Ptl01.Zip", "Ptl02.Zip"})
    std::ofstream(data() / name) << "x";
  RestoreBackupWindow w(settings, services);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  shoot(&w, "restore_backup.png");
  auto* list = child<QTreeWidget>(&w, "?LIST");
  auto* drive = child<QPushButton>(&w, "?BUTTON3");
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(2)->text(1), "Ext drive");

  struct Case {
    int row;
    bool driveEnabled;
  };
  for (Case c : {Case{0, false}, Case{2, true}, Case{1, false}}) {
    list->setCurrentItem(list->topLevelItem(c.row));
    EXPECT_EQ(drive->isEnabled(), c.driveEnabled) << "row " << c.row;
  }

  // The outside row without a drive: nothing runs, the focus goes to "Drive".
  list->setCurrentItem(list->topLevelItem(2));
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(QApplication::focusWidget(), drive);

  // A drive chosen there stays when another row is highlighted, but the restore reads the row
  // highlighted: the generation, not the drive's copy.
  QTest::mouseClick(drive, Qt::LeftButton);
  list->setCurrentItem(list->topLevelItem(0));
  QTest::mouseClick(child<QPushButton>(&w, "?RESTORE"), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.outcome(), RestoreOutcome::Failed); // "Ptl01.Zip" is no archive
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands.front().back(), (data() / "Ptl01.Zip").string());
  EXPECT_EQ(port.shown.back().text, "Error - Restore was unsuccessful");
  for (const auto& shown : port.shown)
    EXPECT_NE(shown.text.rfind("If not internal drive", 0), 0u) << "no drive is asked for";

  // On the outside row the restore reads the drive's copy.
  RestoreBackupWindow outside(settings, services);
  outside.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&outside));
  auto* outsideList = child<QTreeWidget>(&outside, "?LIST");
  outsideList->setCurrentItem(outsideList->topLevelItem(2));
  QTest::mouseClick(child<QPushButton>(&outside, "?BUTTON3"), Qt::LeftButton);
  commands.clear();
  QTest::mouseClick(child<QPushButton>(&outside, "?RESTORE"), Qt::LeftButton);
  EXPECT_EQ(outside.outcome(), RestoreOutcome::Failed); // there is no archive on the drive
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands.front().back(), (usb() / "Ptl.Zip").string());
}

TEST_F(BackupWindowsTest, FrameOpensWindowsAndKeepsTheirPlaces) {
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
    opened->move(40, 50);
    opened->reject();
    WindowPlace place;
    ASSERT_TRUE(ini.fetchWindow(c.window, place));
    EXPECT_EQ(place.x, opened->x());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(BackupWindowsTest, ARestoreNotConfirmedLeavesTheWindowOpen) {
  {
    auto db = Database::open(data().string());
    ASSERT_TRUE(Table(db, FLW01::desc(), FLW01::desc().diskName).create());
  }
  {
    MakeBackupWindow make(settings, services);
    QTest::mouseClick(child<QPushButton>(&make, "?BUTTON3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&make, "?BACKUP"), Qt::LeftButton);
    ASSERT_EQ(make.outcome(), BackupOutcome::Done);
  }
  std::ofstream(data() / "PTLAPP.INI") << "[Main]\nXPos=2\n";
  RestoreBackupWindow w(settings, services);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* list = child<QTreeWidget>(&w, "?LIST");
  ASSERT_EQ(list->topLevelItem(0)->text(1), "Ptl01.Zip");
  list->setCurrentItem(list->topLevelItem(0));

  port.shown.clear();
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
  std::getline(in, first);
  EXPECT_EQ(first, "XPos=1");
}

} // namespace

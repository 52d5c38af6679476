#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/records/set_replace.h"
#include "platform/records/testing/cut_off_replace.h"
#include "platform/records/store.h"
#include "tools/backup/backup_job.h"
#include "tools/backup/backup_windows.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


using namespace ptl;
namespace fs = std::filesystem;

// A restore cut off half-way, its store stepped aside: the restore window puts the store back as
// it opens and says so, and then lists the archives.
TEST(RestoreWindowTest, ItUndoesARestoreCutOffAndSaysSo) {
  loadLibrary();
  test::TempDir dir{"ptl-restorewin"};
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  fs::create_directories(dir.path() / "usb");
  {
    auto db = Database::open(data.string());
    ASSERT_TRUE(Table(db, FLW01::desc(), FLW01::desc().diskName).create());
  }
  BackupSettings settings;
  settings.dataDir = data.string();
  settings.baseName = "Ptl";
  ASSERT_EQ(BackupMaker(settings, nullptr).make((dir.path() / "usb").string()),
            BackupOutcome::Done);

  const fs::path store = data / kStoreFileName;
  // Killed when the old store has stepped aside and the new one is not yet in.
  ASSERT_TRUE(cutOffStoreReplace(data.string(), 2));
  ASSERT_FALSE(fs::exists(store));

  ScriptedUserPort port;
  BackupWindowServices services;
  services.port = &port;
  RestoreBackupWindow w(settings, services);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown[0].text, "A restore of this data set was cut off before it had finished.|"
                                "The data set's files as they were before it have been put back.");
  // The set's own store, back in its place.
  auto db = Database::open(data.string(), nullptr, {}, MissingStore::Refuse);
  ASSERT_TRUE(db);
  EXPECT_TRUE(Table(db, FLW01::desc(), FLW01::desc().diskName).check());
  auto* list = w.findChild<QTreeWidget*>("?LIST");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Ptl01.Zip");
}

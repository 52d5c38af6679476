/*
 * Tests the data-set chooser window against stores made in a temporary folder. Each test registers
 * sets through the OVS90 register, opens the window, presses its buttons by object name, and
 * checks the results: the data directory left in the globals, the window title, the messages the
 * scripted user port recorded, and files on disk. The fixture points the program directory,
 * control files, ini manager and error handler at a fresh folder before each test, and clears the
 * window and the window services afterwards. A modal edit form is answered by a whenModal
 * callback, which is set up before the click that opens the form.
 */
#include "app/data_sets.h"
#include "app/data_sets_window.h"
#include "platform/base/store_files.h"
#include "app/set_title.h"
#include "app_test_support.h"
#include "data/control_files.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/ini_file.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/test_stores.h"
#include "platform/windows/window_services.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace ptl;
using ptl::test::click;
using ptl::test::screenshot;
using ptl::test::typeInto;
using ptl::test::whenModal;
namespace fs = std::filesystem;

namespace {

class DataSetsWindowTest : public ::testing::Test {
protected:
  // The library is reset and loaded before anything else, so the globals start empty. PROGRAMDIR
  // is set before SETCONTROLFILES runs, so the control files are set up with the temporary program
  // folder already in place.
  void SetUp() override {
    resetForTests();
    loadLibrary();
    fs::create_directories(prog);
    globals().update([this](Globals& g) { g.PROGRAMDIR = prog.string(); });
    SETCONTROLFILES();
    errors.setUserPort(&port);
    ini = std::make_unique<IniManager>((prog / "PTLAPP.INI").string());
    // These lambdas capture this and hand out the fixture's own ini manager and error handler, so
    // they are only valid while the fixture lives; TearDown clears them.
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
    services.programDir = prog.string();
    services.port = &port;
    services.errors = &errors;
    session.errors = &errors;
    session.dataDir = prog.string();
  }
  void TearDown() override {
    // The window is destroyed first, while the services it may call still point at live fixture
    // members, and only then are the services emptied.
    window.reset();
    windowServices() = {};
    resetForTests();
  }

  // Adds a register row as the window's own add would leave it. A failed ASSERT here ends only
  // this helper, not the calling test.
  void addSet(int number, const char* name, const std::string& folder) {
    auto& file = session.access<OVS90>();
    // Clearing the record first keeps fields from an earlier insert from carrying into this one.
    file.record.clear();
    file.record.DataSetNumber = static_cast<USHORT>(number);
    file.record.SetName = name;
    file.record.SetDirectory = folder;
    ASSERT_EQ(file.insert(), Level::Benign);
    // As the window's own add leaves it: its folder and store made, where they can be.
    if (!folder.empty())
      makeNewDataSet(folder);
  }
  // Each call builds a new window and drops any earlier one held in window.
  DataSetsWindow& open() {
    window = makeDataSetsWindow(session, services);
    window->open(nullptr);
    // With WA_DeleteOnClose on, closing would delete a window that the unique_ptr still owns, and
    // it would then be deleted twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Makes the new window the active one, so the clicks that follow go to it.
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  std::string highlightedName() {
    // A current row of -1 means nothing is highlighted, and the name is then empty; column 1 holds
    // the set name.
    int row = window->currentRow();
    return row < 0 ? "" : window->model()->text(row, 1);
  }
  // Reports whether any recorded message had this caption, whatever its text.
  bool shown(const std::string& caption) {
    for (const auto& s : port.shown)
      if (s.caption == caption)
        return true;
    return false;
  }

  // Members are built in declaration order: prog is made from dir, and session takes &port, so dir
  // and port must stay declared above them.
  test::TempDir dir{"ptl-sets-ui"};
  fs::path prog = dir / "prog";
  ScriptedUserPort port;
  ErrorHandler errors;
  std::unique_ptr<IniManager> ini;
  DataSetServices services;
  Session session{&port};
  std::unique_ptr<DataSetsWindow> window;
};

} // namespace

TEST_F(DataSetsWindowTest, ClosingWithoutAChoiceTakesTheHighlightedSet) {
  addSet(1, "North yard", (dir / "north").string());
  addSet(2, "South yard", (dir / "south").string());
  addSet(3, "East yard", (dir / "east").string());
  // LastUsed holds a set number, not a row: 2 matches DataSetNumber 2, "South yard", where row 2
  // would have been "East yard".
  IniFile((prog / "Orvan.ini").string()).put("USER", "LastUsed", "2");
  DataSetsWindow& w = open();
  EXPECT_EQ(highlightedName(), "South yard") << "the last used set is highlighted";
  EXPECT_FALSE(w.busyText()->isVisible());
  screenshot(&w, "app_data_sets");

  // Closing without pressing Select still counts as a choice. The highlighted set is taken, and a
  // warning says that none was selected.
  click(&w, "?Close");
  EXPECT_TRUE(w.chosen());
  EXPECT_TRUE(shown("Warning! No Data Set selected"));
  EXPECT_EQ(globals().snapshot().DATADIR.str(), (dir / "south").string());
  EXPECT_TRUE(fs::is_directory(dir / "south"));
  EXPECT_EQ(setTitle(), "South yard - " + (dir / "south").string());
  // A separate session reads the chosen folder's store directly, apart from the fixture's session.
  Session units;
  units.dataDir = (dir / "south").string();
  EXPECT_EQ(units.access<FLU01>().records(), 3);
}

// With a set open already, closing the window keeps that set: nothing is chosen for the user and
// no warning says that none was chosen.
TEST_F(DataSetsWindowTest, ClosingWithASetOpenKeepsItWithoutAWarning) {
  addSet(1, "North yard", (dir / "north").string());
  addSet(2, "South yard", (dir / "south").string());
  // Selecting North yard first leaves a set open before the window is shown again.
  DataSetsWindow& first = open();
  first.selectRow(0);
  click(&first, "?Select");
  ASSERT_EQ(globals().snapshot().DATADIR.str(), (dir / "north").string());
  window.reset();
  // The earlier window is dropped and its messages cleared, so the loop sees only what the
  // reopened windows tell.
  port.shown.clear();

  // Both languages are tried, so no warning text shows in either.
  for (const int language : {kEnglish, kAfrikaans}) {
    tellUserLanguage(language);
    DataSetsWindow& again = open();
    again.selectRow(1);
    click(&again, "?Close");
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(again.chosen());
    // Google Test evaluates the streamed text only on failure, so front() is called only when the
    // list is not empty.
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().caption;
    EXPECT_EQ(globals().snapshot().DATADIR.str(), (dir / "north").string());
    window.reset();
  }
  tellUserLanguage(kEnglish);
}

// The first set, made for a user who closes the window of an empty register, is named in the
// user's language.
TEST_F(DataSetsWindowTest, TheFirstSetIsNamedInTheUsersLanguage) {
  tellUserLanguage(kAfrikaans);
  // The register is empty, so closing makes set 1 in the folder DATA001 under the program folder.
  DataSetsWindow& w = open();
  click(&w, "?Close");
  // The language is put back right after the close; the name was already fixed when the set was
  // made.
  tellUserLanguage(kEnglish);
  EXPECT_TRUE(w.chosen());
  EXPECT_EQ(setTitle(), "Datastel 1 - " + (prog / "DATA001").string());
}

TEST_F(DataSetsWindowTest, SelectChoosesWithoutWarningAndARefusedFolderKeepsTheWindowOpen) {
  // A regular file at dir/file means dir/file/set can never be made as a folder. The first set
  // therefore has no folder, and selecting it fails.
  std::ofstream(dir / "file") << "x";
  addSet(1, "Broken", (dir / "file" / "set").string());
  addSet(2, "Good", (dir / "good").string());
  DataSetsWindow& w = open();
  w.selectRow(0);
  click(&w, "?Select");
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find((dir / "file" / "set").string() + " is not there"),
            std::string::npos)
      << port.shown[0].text;
  // The refused choice leaves DATADIR empty, and the window stays open for another row.
  EXPECT_FALSE(w.chosen());
  EXPECT_TRUE(w.isVisible()) << "the window stays for another choice";
  EXPECT_TRUE(globals().snapshot().DATADIR.str().empty());

  port.shown.clear();
  w.selectRow(1);
  click(&w, "?Select");
  EXPECT_TRUE(w.chosen());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.response(), RequestCompleted);
  EXPECT_FALSE(shown("Warning! No Data Set selected"));
  EXPECT_EQ(globals().snapshot().DATADIR.str(), (dir / "good").string());
}

// "Busy with file integrity...." shows while the integrity checker runs, and only then: never
// under what choosing a set tells (a lost store, a set that can be read but not saved).
TEST_F(DataSetsWindowTest, TheBusyTextShowsWhileTheCheckerRunsAndUnderNoMessage) {
  const fs::path lost = dir / "lost", readOnly = dir / "readonly";
  addSet(1, "Lost", lost.string());
  addSet(2, "Read only", readOnly.string());
  // Only the store file is taken away; the folder stays, so choosing this set reports a lost
  // store.
  fs::remove(lost / kStoreFileName);
  // The read-only set was last opened by an older version: the checker runs for it, and the
  // upgrades (which have nothing to do here).
  IniFile(settingsFileIn(readOnly.string())).put("SPECS", "Version", "2.0b");
  services.programFileDir = prog.string();
  std::ofstream(prog / "ptlconv") << "";
  ProcedureRegistry upgrades;
  for (const char* name : {"CONVFEEDS", "CONVERTOLD"})
    upgrades.add(name, [](Session& s) { s.GLOBALRESPONSE = RequestCompleted; });
  services.registry = &upgrades;
  std::vector<bool> busyWhileChecking;
  // Records whether the busy text was visible at the moment the checker was started, and reports a
  // start without running anything.
  services.runChecker = [&](const std::string&, const std::string&) {
    busyWhileChecking.push_back(window->busyText()->isVisible());
    RunResult r;
    r.started = true;
    return r;
  };
  // Reports the folder as read-only only for the readOnly set, and as an ordinary folder for any
  // other.
  services.probeFolder = [readOnly](const std::string& folder) {
    FolderPlace place;
    place.readOnly = fs::path(folder) == readOnly;
    return place;
  };
  std::vector<bool> busyUnderMessage;
  // Called while each message is shown; it records whether the busy text was visible beneath it.
  port.whileShown = [&](const ScriptedUserPort::Shown&) {
    busyUnderMessage.push_back(window->busyText()->isVisible());
  };
  DataSetsWindow& w = open();
  for (int row : {0, 1}) {
    w.selectRow(row);
    click(&w, "?Select");
  }
  ASSERT_TRUE(w.chosen());
  EXPECT_EQ(port.shown.size(), 2u) << "the lost store, then the read-only set";
  EXPECT_EQ(busyUnderMessage, (std::vector<bool>{false, false}));
  EXPECT_EQ(busyWhileChecking, std::vector<bool>{true});
  EXPECT_FALSE(w.busyText()->isVisible());
}

TEST_F(DataSetsWindowTest, ANewSetGetsAFreeFolderAndAStoredSetKeepsItsNameAndFolder) {
  addSet(1, "North yard", prog.string() + "/DATA001");
  addSet(2, "South yard", prog.string() + "/DATA002");
  addSet(3, "East yard", prog.string() + "/DATA003");
  // Set 2 is fetched by its number and then removed, so the register holds sets 1 and 3 while
  // DATA003 stays taken.
  session.access<OVS90>().record.DataSetNumber = 2;
  ASSERT_EQ(session.access<OVS90>().fetch(OVS90::DataSetNumberKey), Level::Benign);
  ASSERT_EQ(session.relate<OVS90>().remove(false), Level::Benign);

  DataSetsWindow& w = open();
  bool nameEditable = false;
  std::string proposed;
  // Set before the Insert click, so it answers the form that Insert opens. It notes whether the
  // name can be edited and which folder is proposed, then fills the form and confirms it.
  auto form = whenModal("EditDataSets", [&](QWidget* f) {
    auto* name = f->findChild<QLineEdit*>("?OV90:SetName");
    auto* folder = f->findChild<QLineEdit*>("?OV90:SetDirectory");
    nameEditable = !name->isReadOnly();
    proposed = folder->text().toStdString();
    EXPECT_TRUE(folder->isReadOnly());
    typeInto(f, "?OV90:SetName", "West yard");
    typeInto(f, "?OV90:Add1", "Farm 9");
    screenshot(f, "app_edit_data_set");
    click(f, "?OK");
  });
  click(&w, "?Insert");
  EXPECT_TRUE(nameEditable);
  // Two stored sets and the new one count three, but DATA003 is set 3's.
  EXPECT_EQ(proposed, prog.string() + "/DATA004");
  EXPECT_TRUE(fs::is_regular_file(prog / "DATA004" / kStoreFileName))
      << "a set added gets its folder and store";
  ASSERT_EQ(w.model()->rowCount(), 3);
  EXPECT_EQ(highlightedName(), "West yard");

  bool nameLocked = false;
  // Change opens the same form for the highlighted row, where the name of a stored set cannot be
  // edited.
  auto change = whenModal("EditDataSets", [&](QWidget* f) {
    nameLocked = f->findChild<QLineEdit*>("?OV90:SetName")->isReadOnly();
    click(f, "?Cancel");
  });
  click(&w, "?Change");
  EXPECT_TRUE(nameLocked);
}

TEST_F(DataSetsWindowTest, ABlankNameIsRefusedWithAMessageAndTheNextSetIsAddedAsUsual) {
  addSet(1, "North yard", prog.string() + "/DATA001");
  DataSetsWindow& w = open();

  bool stillOpen = false;
  auto blank = whenModal("EditDataSets", [&](QWidget* f) {
    // A name of spaces only counts as blank and is refused.
    typeInto(f, "?OV90:SetName", "   ");
    click(f, "?OK");
    // The form is checked right after OK: it must still be visible, because the refusal keeps it
    // open.
    stillOpen = f->isVisible();
    screenshot(f, "app_edit_data_set_blank_name");
    click(f, "?Cancel");
  });
  click(&w, "?Insert");
  EXPECT_TRUE(stillOpen) << "the form stays for a name";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Please give the data set a name.");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  // The refused form added nothing: the register still holds only North yard.
  EXPECT_EQ(session.access<OVS90>().records(), 1);

  port.shown.clear();
  auto named = whenModal("EditDataSets", [&](QWidget* f) {
    typeInto(f, "?OV90:SetName", "West yard");
    click(f, "?OK");
  });
  click(&w, "?Insert");
  EXPECT_TRUE(port.shown.empty()) << (port.shown.empty() ? "" : port.shown[0].text);
  EXPECT_EQ(session.access<OVS90>().records(), 2);
  EXPECT_EQ(highlightedName(), "West yard");
}

// A set whose folder cannot be made is told why in the user's language, and is not added.
TEST_F(DataSetsWindowTest, ASetWhoseFolderCannotBeMadeIsToldInTheUsersLanguage) {
  std::ofstream(prog / "a file") << "not a folder";
  const std::string blocked = (prog / "a file" / "DATA002").string();
  tellUserLanguage(kAfrikaans);
  std::string why;
  EXPECT_FALSE(makeNewDataSet(blocked, &why));
  const std::string told = newDataSetRefusal(blocked, why);
  tellUserLanguage(kEnglish);
  EXPECT_EQ(told, "Die datastel is nie bygevoeg nie: die gids " + blocked +
                      " kan nie gemaak word nie.");
  EXPECT_FALSE(makeNewDataSet(blocked, &why));
  EXPECT_EQ(newDataSetRefusal(blocked, why),
            "The data set was not added: the folder " + blocked + " cannot be made.");
}

TEST_F(DataSetsWindowTest, AStoredSetWithoutANameOrFolderMustBeGivenOneBeforeItIsSaved) {
  addSet(1, "", "");
  DataSetsWindow& w = open();
  std::string folder;
  auto change = whenModal("EditDataSets", [&](QWidget* f) {
    // The folder is read before either OK, so it is what the form offered a set that had none.
    folder = f->findChild<QLineEdit*>("?OV90:SetDirectory")->text().toStdString();
    // This first OK, with the name still blank, is refused with a message and the form stays open;
    // the second OK then saves under the typed name.
    click(f, "?OK");
    typeInto(f, "?OV90:SetName", "North yard");
    click(f, "?OK");
  });
  w.selectRow(0);
  click(&w, "?Change");
  EXPECT_EQ(folder, prog.string() + "/DATA001") << "a set without a folder is offered one";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Please give the data set a name.");
  EXPECT_EQ(highlightedName(), "North yard");
}

// A set for several computers is added kept on a server: its schema's name must do, the server
// must take it, and from then on its folder names the server for every program that opens it.
TEST_F(DataSetsWindowTest, ANewSetCanBeKeptOnAServer) {
  // Skips when no server is at hand, with the reason the helper gives.
  if (const auto& unavailable = test::ServerSchema::unavailable())
    GTEST_SKIP() << *unavailable;
  // A fresh schema's name, dropped when the test ends.
  fs::create_directories(dir / "scratch");
  test::ServerSchema schema((dir / "scratch").string());
  addSet(1, "North yard", prog.string() + "/DATA001");
  DataSetsWindow& w = open();

  bool refusedStaysOpen = false;
  auto form = whenModal("EditDataSets", [&](QWidget* f) {
    auto* onServer = f->findChild<QCheckBox*>("?ServerStore");
    EXPECT_FALSE(f->findChild<QLineEdit*>("?ServerSchema")->isEnabled()) << "until ticked";
    typeInto(f, "?OV90:SetName", "Shared yard");
    onServer->setChecked(true);
    typeInto(f, "?ServerDatabase", QString::fromStdString(schema.store().database));
    // A schema name that the server will not take. OK is refused, and the form stays open for a
    // second name.
    typeInto(f, "?ServerSchema", "North-Yard");
    click(f, "?OK");
    refusedStaysOpen = f->isVisible();
    typeInto(f, "?ServerSchema", QString::fromStdString(schema.store().schema));
    screenshot(f, "app_edit_data_set_on_server");
    click(f, "?OK");
  });
  click(&w, "?Insert");
  EXPECT_TRUE(refusedStaysOpen);
  ASSERT_EQ(port.shown.size(), 1u);
  // rfind with position 0 matches only at the start, so this checks that the message begins with
  // the prefix; the "|" separates parts of the message.
  EXPECT_EQ(port.shown[0].text.rfind("The data set cannot be kept on the server:|", 0), 0u)
      << port.shown[0].text;
  EXPECT_EQ(session.access<OVS90>().records(), 2);
  const std::string folder = prog.string() + "/DATA002";
  // The server and schema are read back from the set's folder. No store file is made there,
  // because the records live on the server.
  const std::optional<ServerStore> store = serverStoreOf(folder);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->schema, schema.store().schema);
  EXPECT_EQ(store->database, schema.store().database);
  EXPECT_FALSE(fs::exists(fs::path(folder) / kStoreFileName));

  // Shown, not changed, when the set is edited.
  bool shownLocked = false;
  auto change = whenModal("EditDataSets", [&](QWidget* f) {
    auto* onServer = f->findChild<QCheckBox*>("?ServerStore");
    auto* name = f->findChild<QLineEdit*>("?ServerSchema");
    // When a stored set is edited, the server choice is shown ticked but disabled, with the schema
    // name read-only.
    shownLocked = onServer->isChecked() && !onServer->isEnabled() && name->isReadOnly() &&
                  name->text().toStdString() == schema.store().schema;
    click(f, "?Cancel");
  });
  click(&w, "?Change");
  EXPECT_TRUE(shownLocked);
}

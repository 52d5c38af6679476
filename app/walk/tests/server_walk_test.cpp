// A data set kept on a PostgreSQL server, walked through as a clerk uses it: added in the data sets
// window, a purchase and a feeding posted through their forms, the animal cost report run into its
// preview, and the set backed up and restored by the backup program. Every window is answered as
// the user would answer it, message boxes included, and pictures of them are kept for a person to
// look at. Skipped, saying why, without a test server (scripts/with_postgres.sh starts one).

#include "app/data_sets.h"
#include "app/data_sets_window.h"
#include "app/tests/app_test_support.h"
#include "data/control_files.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "masters/library.h"
#include "masters/testing/library_reset.h"
#include "platform/base/date_time.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/session.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/test_stores.h"
#include "platform/reporting/progress.h"
#include "platform/reporting/windows/printer_paper.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/reporting/windows/tests/report_window_support.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/update_form.h"
#include "platform/windows/window_services.h"
#include "reports/animals/animal_cost_report.h"
#include "reports/launchers/launcher_windows.h"
#include "reports/library.h"
#include "reports/print_report.h"
#include "reports/testing/library_reset.h"
#include "reports/testing/report_windows.h"
#include "tools/backup/backup_windows.h"
#include "transactions/feeding/feeding_windows.h"
#include "transactions/library.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/purchases/purchase_windows.h"
#include "transactions/testing/library_reset.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ptl;
using ptl::test::click;
using ptl::test::screenshot;
using ptl::test::typeInto;
using ptl::test::whenModal;
namespace fs = std::filesystem;

namespace {

// A picture of the window once it has laid out what it was just given.
void shoot(QWidget* w, const std::string& name) {
  QApplication::processEvents();
  screenshot(w, name);
}

// The user at the message boxes: reads every one, keeps a picture of those the walk asks for, and
// answers each with the button the walk gives for its text's start, else its default button.
class MessageBoxUser {
public:
  MessageBoxUser() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_timer.start(5);
  }
  void answer(const std::string& start, QMessageBox::StandardButton button) {
    m_answers[start] = button;
  }
  void picture(const std::string& start, const std::string& name) { m_pictures[start] = name; }
  // The texts read since the last call, "|" where the box breaks a line.
  std::vector<std::string> take() { return std::exchange(m_read, {}); }

private:
  void look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
      return;
    const std::string text = box->text().replace('\n', '|').toStdString();
    m_read.push_back(text);
    for (const auto& [start, name] : m_pictures)
      if (text.rfind(start, 0) == 0)
        shoot(box, name);
    QAbstractButton* press = box->defaultButton();
    for (const auto& [start, button] : m_answers)
      if (text.rfind(start, 0) == 0)
        press = box->button(button);
    if (!press && !box->buttons().isEmpty())
      press = box->buttons().front();
    ASSERT_NE(press, nullptr) << text;
    press->click();
  }

  QTimer m_timer;
  std::map<std::string, QMessageBox::StandardButton> m_answers;
  std::map<std::string, std::string> m_pictures;
  std::vector<std::string> m_read;
};

std::string dateText(LONG date) {
  const std::string s = formatDate("@d17", date);
  return s.substr(s.find_first_not_of(' '));
}

class ServerWalkTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const auto& unavailable = test::ServerSchema::unavailable())
      GTEST_SKIP() << *unavailable;
    resetForTests();
    loadLibrary();
    programSession.errors = &errors;
    programSession.dataDir = prog.string();
    fs::create_directories(prog);
    fs::create_directories(usb);
    fs::create_directories(dir / "scratch");
    // A fresh schema's name on the test server, dropped when the test ends.
    schema = std::make_unique<test::ServerSchema>((dir / "scratch").string());
    globals().update([this](Globals& g) { g.PROGRAMDIR = prog.string(); });
    SETCONTROLFILES();
    errors.setUserPort(&port);
    windows.emplace((prog / "PTLAPP.INI").string(), errors, services);
  }
  void TearDown() override {
    session.reset();
    windows.reset();
    resetForTests();
  }

  // The main program's data sets window, on the register in the program folder; it runs the
  // integrity checker on the set chosen, as the program does.
  std::unique_ptr<DataSetsWindow> dataSets() {
    DataSetServices setServices;
    setServices.programDir = prog.string();
    setServices.programFileDir = PTL_CHECKER_DIR;
    setServices.port = &port;
    setServices.errors = &errors;
    setServices.registry = &services.procedures();
    std::unique_ptr<DataSetsWindow> w = makeDataSetsWindow(programSession, setServices);
    w->open(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(w.get());
    return w;
  }

  // A session on the chosen data set, as a window of the program opened from the menu has.
  Session& onSet() {
    session = std::make_unique<Session>(&port, &services);
    session->errors = &errors;
    session->dataDir = folder;
    return *session;
  }
  template <class R> std::int64_t records() {
    Session s(&port);
    s.errors = &errors;
    s.dataDir = folder;
    return s.access<R>().records();
  }
  FLA01 animal(const char* code) {
    Session s(&port);
    s.dataDir = folder;
    auto& a = s.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign) << code;
    return a.record;
  }

  // Posts a group through the purchase browse's form: `animals` animals prefixed `prefix`, with
  // the group's mass and price. `pictures` names the pictures of the form and its confirmation
  // (none when empty).
  void purchase(const char* prefix, int animals, const char* mass, const char* price,
                std::pair<std::string, std::string> pictures = {}) {
    std::unique_ptr<PurchaseBrowse> w = makePurchaseWindow(onSet());
    w->open(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(w.get());
    if (!pictures.second.empty())
      boxes.picture("Purchase group", pictures.second);
    bool shown = false;
    auto form = whenModal("EditPurchase", [&](QWidget* f) {
      shown = true;
      typeInto(f, "?B10:PurchaseDate", QString::fromStdString(dateText(bought)));
      typeInto(f, "?B10:NumberAnimals", QString::number(animals));
      typeInto(f, "?B10:GroupMass", mass);
      typeInto(f, "?B10:PurchasePrice", price);
      typeInto(f, "?B10:AutoPrefix", prefix);
      typeInto(f, "?B10:AutoStartNumber", "1");
      f->findChild<QAbstractButton*>("?B10:GroupGender:Radio1")->click();
      typeInto(f, "?B10:Camp", "C1");
      typeInto(f, "?B10:AccCode", "P1");
      if (!pictures.first.empty())
        shoot(f, pictures.first);
      static_cast<UpdateForm*>(f)->okButton()->click();
    });
    w->ownInsert();
    EXPECT_TRUE(shown) << "the purchase form did not open";
    w.reset();
  }

  test::TempDir dir{"ptl-server-walk"};
  fs::path prog = dir / "prog";
  fs::path usb = dir / "usb";
  std::string folder; // the new set's
  const LONG bought = ptl::clock().today() - 40;
  // Outlives every connection to it.
  std::unique_ptr<test::ServerSchema> schema;
  QtUserPort port;
  MessageBoxUser boxes;
  ErrorHandler errors;
  // The test's own program services, handed to its sessions.
  Services services;
  std::optional<test::ReportWindows> windows;
  Session programSession{&port, &services}; // the main program's, on its program folder
  std::unique_ptr<Session> session;
};

} // namespace

TEST_F(ServerWalkTest, ANewServerSetTakesAPurchaseAFeedingAReportABackupAndARestore) {
  // ---- The data sets window adds the set, kept on the server, and it is chosen. ----
  {
    auto& sets = programSession.access<OVS90>();
    sets.record.clear();
    sets.record.DataSetNumber = 1;
    sets.record.SetName = "North yard";
    sets.record.SetDirectory = prog.string() + "/DATA001";
    ASSERT_EQ(sets.insert(), Level::Benign);
    // A set on this computer, made as the data sets window makes one.
    ASSERT_TRUE(makeNewDataSet(prog.string() + "/DATA001"));
    sets.close();
    std::unique_ptr<DataSetsWindow> w = dataSets();

    auto form = whenModal("EditDataSets", [&](QWidget* f) {
      typeInto(f, "?OV90:SetName", "Shared yard");
      f->findChild<QCheckBox*>("?ServerStore")->setChecked(true);
      typeInto(f, "?ServerService", QString::fromStdString(schema->store().service));
      typeInto(f, "?ServerDatabase", QString::fromStdString(schema->store().database));
      typeInto(f, "?ServerSchema", QString::fromStdString(schema->store().schema));
      shoot(f, "walk_server_01_new_set");
      click(f, "?OK");
    });
    click(w.get(), "?Insert");
    EXPECT_EQ(boxes.take(), std::vector<std::string>{});
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(w->model()->text(w->currentRow(), 1), "Shared yard");
    shoot(w.get(), "walk_server_02_data_sets");
    click(w.get(), "?Select");
    EXPECT_EQ(boxes.take(), std::vector<std::string>{}) << "chosen without a word";
    ASSERT_TRUE(w->chosen());
    folder = globals().snapshot().DATADIR.str();
    const std::optional<ServerStore> store = serverStoreOf(folder);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schema, schema->store().schema);
    EXPECT_FALSE(fs::exists(fs::path(folder) / kStoreFileName)) << "nothing kept in the folder";
  }
  // The integrity checker made every file of the set on the server as it was chosen.
  EXPECT_EQ(records<FLA01>(), 0);
  EXPECT_GT(records<FLU01>(), 0) << "the shipped units";

  // What the yard has set up before its first purchase: a camp, its purchase account, a ration
  // and its feed account.
  {
    Session& s = onSet();
    auto& c = s.access<FLC10>();
    c.record.clear();
    c.record.CampCode = "C1";
    c.record.CampDesc = "North camp";
    ASSERT_EQ(c.insert(), Level::Benign);
    auto& r = s.access<FLF02>();
    r.record.clear();
    r.record.RationCode = "R1";
    r.record.Description = "Finisher";
    r.record.RationCostPerTon = *Number::parse("2400.00");
    ASSERT_EQ(r.insert(), Level::Benign);
    auto& a = s.access<FLA10>();
    a.record.clear();
    a.record.AccCode = "F1";
    a.record.Description = "Feed";
    ASSERT_EQ(a.insert(), Level::Benign);
    a.record.clear();
    a.record.AccCode = "P1";
    a.record.Description = "Purchases";
    ASSERT_EQ(a.insert(), Level::Benign);
  }

  // ---- A purchase of three animals through the purchase form. ----
  purchase("WK", 3, "900", "9000",
           {"walk_server_03_purchase_form", "walk_server_04_purchase_posted"});
  EXPECT_EQ(boxes.take(), std::vector<std::string>{
                              "Purchase group 1 posted for 3 animals. |Total cost : R9,000.00"});
  ASSERT_EQ(records<FLA01>(), 3);
  EXPECT_EQ(animal("WK00003").PurchasePrice.toString(), "3000.00");

  // ---- A feeding of them through the feeding form: 90 kg a day for three days. ----
  {
    std::unique_ptr<BrowseWindow> w = makeFeedingWindow(onSet());
    w->open(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(w.get());
    boxes.picture("Transaction posted", "walk_server_06_feeding_posted");
    bool shown = false;
    auto form = whenModal("FeedTrans", [&](QWidget* f) {
      shown = true;
      const auto set = [f](const char* control, const std::string& text) {
        auto* e = f->findChild<QLineEdit*>(control);
        ASSERT_NE(e, nullptr) << control;
        e->setText(QString::fromStdString(text));
      };
      set("?T01:TRDATE", dateText(bought + 10));
      set("?T01:TRENDDATE", dateText(bought + 12));
      set("?T01:RATIONCODE", "R1");
      set("?T01:ACCCODE", "F1");
      f->findChild<QAbstractButton*>("?T01:FEEDSPEC:Radio1")->click();
      set("?T01:KGFEED", "90");
      click(f, "?PERCCALC");
      EXPECT_EQ(f->findChild<QLineEdit*>("?LOC:PERCENTAGE")->text(), "10.00");
      EXPECT_EQ(f->findChild<QLineEdit*>("?T01:NUMBERANIMALS")->text(), "3");
      EXPECT_EQ(f->findChild<QLabel*>("?F02:Description")->text(), "Finisher");
      shoot(f, "walk_server_05_feeding_form");
      click(f, "?OK");
    });
    click(w.get(), "?Insert");
    EXPECT_TRUE(shown) << "the feeding form did not open";
    EXPECT_EQ(boxes.take(),
              std::vector<std::string>{"Transaction posted for 3 animals. |Total cost : R648.00"});
    ASSERT_EQ(w->model()->rowCount(), 1);
    shoot(w.get(), "walk_server_07_feedings");
  }
  // 270 kg at R2,400.00 a ton, shared by three animals of the same mass: each day's 30 kg of
  // each animal cost R72.00.
  EXPECT_EQ(animal("WK00001").AnimalFeedCosts.toString(), "216.00");

  // ---- The animal cost report, from its launcher into its preview. ----
  {
    std::unique_ptr<ReportLauncherWindow> w = makeLauncherWindow(onSet(), LauncherKind::AnimalCost);
    w->open(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(w.get());
    shoot(w.get(), "walk_server_08_animal_costs_launcher");
    int pages = 0;
    reporting::test::ModalUser user([&](QWidget* m) {
      auto* preview = qobject_cast<reporting::ReportPreviewWindow*>(m);
      if (!preview || preview->running())
        return;
      pages = preview->pageCount();
      QApplication::processEvents();
      shoot(preview, "walk_server_09_animal_costs_preview");
      preview->close();
    });
    auto* print = w->findChild<QAbstractButton*>("?PRINTBUTTON");
    ASSERT_NE(print, nullptr);
    print->click();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{});
  }
  {
    // The same report, as its preview showed it: each animal's share of the feeding and the total.
    struct Unwatched : reporting::RunProgress {
      void percent(int) override {}
      bool cancelled() const override { return false; }
    } progress;
    reporting::Document doc;
    ASSERT_EQ(runReportInto(onSet(), *animals::animalCostReport(false), progress, doc,
                            reporting::defaultPaper()),
              reporting::Outcome::Completed);
    ASSERT_EQ(doc.pages.size(), 1u);
    int shares = 0;
    bool total = false;
    for (const reporting::Item& item : doc.pages[0].items) {
      const QString text = QString::fromStdString(item.text).trimmed();
      shares += text == "216.00";
      total = total || text == "648.00";
    }
    EXPECT_EQ(shares, 3);
    EXPECT_TRUE(total);
  }
  test::expectBooksAgree(folder);
  // The backup program alone has the set from here: what the windows left goes with them.
  session.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // ---- The backup program backs the set up into a generation. ----
  BackupSettings settings = readBackupSettings(folder);
  ASSERT_EQ(settings.dataDir, folder);
  BackupWindowServices backupServices;
  backupServices.folder = [this](QWidget*) { return usb.string(); };
  BackupFrame frame(settings, backupServices);
  frame.show();
  {
    // The window closes, and goes, once it has backed up.
    MakeBackupWindow* make = frame.openBackup();
    ASSERT_NE(make, nullptr);
    click(make, "?BUTTON3");
    shoot(make, "walk_server_10_make_backup");
    boxes.picture("Data backup", "walk_server_11_backup_done");
    click(make, "?BACKUP");
    const std::vector<std::string> read = boxes.take();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].rfind("If not internal drive, insert disk/CD in drive " + usb.string(), 0),
              0u)
        << read[0];
    EXPECT_EQ(read[1], "Data backup was successful");
    EXPECT_TRUE(fs::exists(BackupMaker(settings, nullptr).generation(1)));
    EXPECT_TRUE(fs::exists(BackupMaker(settings, nullptr).targetArchive(usb.string())));
  }

  // ---- Another purchase after the backup... ----
  purchase("LT", 2, "500", "4000");
  EXPECT_EQ(boxes.take(), std::vector<std::string>{
                              "Purchase group 2 posted for 2 animals. |Total cost : R4,000.00"});
  ASSERT_EQ(records<FLA01>(), 5);
  session.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // ---- ...is gone once the generation is restored, after the confirmation. ----
  {
    // Not while the main program has the set open: nothing is changed.
    RestoreBackupWindow* restore = frame.openRestore();
    ASSERT_NE(restore, nullptr);
    auto* list = restore->findChild<QTreeWidget*>("?LIST");
    ASSERT_NE(list, nullptr);
    list->setCurrentItem(list->topLevelItem(0));
    boxes.picture("The data set is in use", "walk_server_12_restore_refused_in_use");
    click(restore, "?RESTORE");
    const std::vector<std::string> read = boxes.take();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].rfind("The data set is in use: another program has it open.", 0), 0u)
        << read[0];
    EXPECT_EQ(records<FLA01>(), 5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  {
    // The main program lets go of the set once another is chosen there.
    std::unique_ptr<DataSetsWindow> w = dataSets();
    w->selectRow(0);
    click(w.get(), "?Select");
    ASSERT_TRUE(w->chosen());
    EXPECT_EQ(boxes.take(), std::vector<std::string>{});
    EXPECT_NE(globals().snapshot().DATADIR.str(), folder);
  }
  {
    RestoreBackupWindow* restore = frame.openRestore();
    ASSERT_NE(restore, nullptr);
    auto* list = restore->findChild<QTreeWidget*>("?LIST");
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->topLevelItemCount(), 2);
    list->setCurrentItem(list->topLevelItem(0));
    shoot(restore, "walk_server_13_restore_backup");
    boxes.answer("Restore the backup", QMessageBox::Yes);
    boxes.picture("Restore the backup", "walk_server_14_restore_confirmation");
    const std::string archive = list->topLevelItem(0)->text(1).toStdString();
    click(restore, "?RESTORE");
    const std::vector<std::string> read = boxes.take();
    ASSERT_EQ(read.size(), 2u) << (read.empty() ? "" : read[0]);
    EXPECT_NE(read[0].find(archive), std::string::npos) << read[0];
    EXPECT_NE(read[0].find("kept on the server in schema " + schema->store().schema),
              std::string::npos)
        << read[0];
    EXPECT_EQ(read[1], "Restore was successful");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(records<FLB10>(), 1);
  EXPECT_EQ(records<FLA01>(), 3);
  EXPECT_EQ(animal("WK00002").AnimalFeedCosts.toString(), "216.00");
  EXPECT_TRUE(serverStoreOf(folder)) << "still kept on the server";
  test::expectBooksAgree(folder);
}

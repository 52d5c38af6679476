// From a launcher to its report's preview, as the program runs them: the launcher writes its
// flags and calls its report by name, the report reads on its own thread under the progress
// window, and the preview shows its pages.

#include "masters/testing/library_reset.h"
#include "reports/launchers/launcher_windows.h"
#include "reports/launchers/tests/launcher_fixture.h"

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "masters/library.h"
#include "platform/framework/ini_manager.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/reporting/windows/tests/report_window_support.h"
#include "platform/windows/window_services.h"
#include "reports/library.h"
#include "reports/print_report.h"
#include "reports/testing/library_reset.h"
#include "reports/testing/report_windows.h"
#include "transactions/library.h"
#include "transactions/testing/library_reset.h"

#include <QAbstractButton>
#include <QLocale>
#include <gtest/gtest.h>

#include <optional>

using namespace ptl;
using namespace ptl::test;

namespace {

class LauncherReportsTest : public LauncherTest {
protected:
  void SetUp() override {
    LauncherTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    windows.emplace((dir / "PTLAPP.INI").string(), errors, services);
  }
  void TearDown() override {
    window.reset();
    windows.reset();
    QLocale::setDefault(QLocale());
    LauncherTest::TearDown();
  }

  // A line of an animal with its figures.
  void figureLine(const char* animal, int32_t date, BYTE code, const char* weight,
                  const char* kgFeed) {
    add<FLT10>([&](FLT10& l) {
      l.AnimalCode = animal;
      l.Date = date;
      l.TrCode = code;
      l.CampCode = "K1";
      l.Weight = *Number::parse(weight);
      l.KgFeed = *Number::parse(kgFeed);
      l.Debit = *Number::parse("100.00");
      l.ADG = *Number::parse("1.20");
    });
  }

  std::optional<test::ReportWindows> windows;
  std::unique_ptr<ReportLauncherWindow> window;
};

} // namespace

TEST_F(LauncherReportsTest, EachLauncherPrintsItsReportToThePreview) {
  camp("K1", 1);
  type(kTrPurchase, "Purchase", 1);
  type(kTrFeeding, "Feeding", 1);
  type(kTrWeighing, "Weighing", 1);
  add<FLA01>([&](FLA01& a) {
    a.AnimalCode = "A1";
    a.Status = 0;
    a.CampCode = "K1";
    a.Sex = "2";
    a.PurchaseDate = day(1, 10);
    a.PurchaseMass = *Number::parse("250.00");
    a.LastMass = *Number::parse("300.00");
    a.LastMassDate = day(3, 1);
    a.LastADG = *Number::parse("1.00");
  });
  figureLine("A1", day(1, 10), kTrPurchase, "250.00", "0");
  figureLine("A1", day(1, 20), kTrFeeding, "0", "8.00");
  figureLine("A1", day(3, 1), kTrWeighing, "300.00", "0");
  // A data set holds every one of its files (the integrity checker makes any that is missing
  // when a data set is chosen); a report reads at one moment and makes no file on its way.
  for (FileManager* f : {static_cast<FileManager*>(&session->access<FLB10>()),
                         static_cast<FileManager*>(&session->access<FLHB10>()),
                         static_cast<FileManager*>(&session->access<FLHT10>())})
    ASSERT_EQ(f->useFile(), Level::Benign);

  struct Case {
    LauncherKind kind;
    const char* print;
    const char* report; // the report's procedure name, which names its preview
  };
  const Case cases[] = {
      {LauncherKind::Adg, "?PRINTBUTTON", "PrintADG"},
      {LauncherKind::WeighList, "?PRINTBUTTON", "PrintWeighList"},
      {LauncherKind::AnimalCost, "?PRINTBUTTON", "PrintAnimalCost"},
      {LauncherKind::DryMatterIntake, "?PRINTBUTTON", "PrintDMI"},
      {LauncherKind::AnimalTransactions, "?PRINTBUTTON", "PrintAnimTrans"},
      {LauncherKind::CampTransactions, "?PRINT", "PrintCampTrans"},
      {LauncherKind::SelectedAnimals, "?PRINTBUTTON", "PrintSelectedAnimals"},
      {LauncherKind::AnimalView, "?PRINTBUTTON", "PrintAnimalView"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(launcherSpec(c.kind).procedure);
    window = makeLauncherWindow(*session, c.kind);
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (c.kind == LauncherKind::AnimalView)
      window->findChild<QAbstractButton*>("?LOC:ACTIVE")->click();
    int pages = 0;
    std::string shown;
    reporting::test::ModalUser user([&](QWidget* w) {
      if (auto* preview = qobject_cast<reporting::ReportPreviewWindow*>(w)) {
        pages = preview->pageCount();
        shown = preview->objectName().toStdString();
        preview->close();
      }
    });
    auto* print = window->findChild<QAbstractButton*>(c.print);
    ASSERT_NE(print, nullptr);
    print->click();
    EXPECT_GE(pages, 1) << "no preview";
    EXPECT_EQ(shown, std::string(c.report) + "Preview");
    EXPECT_FALSE(window->isVisible());
    for (const auto& m : port.shown)
      ADD_FAILURE() << m.caption << ": " << m.text;
    port.shown.clear();
    window.reset();
  }
}

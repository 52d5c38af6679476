// The selected animals and the animal view reports as their user sees them: the preview of each,
// its first page showing the title, the headings, the first animals and, for the animal view, the
// closing figures. The pictures are kept for a person to look at.

#include "reports/tests/preview_pictures.h"
#include "animal_view_fixture.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "reports/animals/animal_view_report.h"
#include "reports/animals/selected_animals_report.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace ptl;
using namespace ptl::animals;

namespace {

// Runs the preview harness over the animal fixture, with a herd of twelve animals in the herd and
// one that has left.
class AnimalPreviewsTest : public test::PreviewTest<test::AnimalReportTest, test::Blanks::Trimmed,
                                                    test::Documents::All> {
protected:
  void SetUp() override {
    AnimalReportTest::SetUp();
    add<FLC10>([](FLC10& c) {
      c.CampCode = "K1";
      c.CampDesc = "North camp";
    });
    // Animal codes are zero-padded to seven characters, so i = 3 gives PA00003 and i = 12 gives
    // PA00012, and code order matches number order.
    for (int i = 1; i <= 12; ++i) {
      const std::string code = "PA" + std::string(i < 10 ? "0000" : "000") + std::to_string(i);
      animal(code.c_str(), [&](FLA01& a) {
        // Every third animal (3, 6, 9, 12) is sex "1"; the rest are "2".
        a.Sex = i % 3 ? "2" : "1";
        a.Checked = 1;
        // Odd numbers go to camp K1 and even numbers to K2, which has no camp record.
        a.CampCode = i % 2 ? "K1" : "K2";
        a.PurchaseGroup = 7;
        a.SaleSiteCode = "MAIN";
        a.PurchaseDate = date(2024, 3, i);
        a.LastInterestDate = date(2024, 7, 1);
        a.PurchaseMass = num("250") + Number(i * 3);
        a.PurchasePrice = num("12500.50") + Number(i * 100);
        a.AnimalFeedCosts = num("3120.75") + Number(i * 10);
        // Only animals 4, 8 and 12 carry a vet cost of 185.20.
        a.AnimalVetCosts = i % 4 ? num("0") : num("185.20");
        a.AnimalOtherCosts = num("40");
        a.AnimalInterest = num("310.15");
        // Animal 5's mass of 1250.5 is what puts "1,250.50" among the expected texts; the others
        // weigh 395 + 4i, so animal 1 weighs 399.
        a.LastMass = i == 5 ? num("1250.5") : num("395") + Number(i * 4);
        // Animal 6's negative gain is expected to print as "-0.120"; the other gains run from 1.26
        // to 1.37, so the 1.35 bound set below falls among them.
        a.LastADG = i == 6 ? num("-0.12") : num("1.25") + Number(i) / Number(100);
        a.KgFeedIntake = num("1480.4") + Number(i * 7);
      });
    }
    // One that left the herd, slaughtered with sales group 3.
    animal("PA00013", [&](FLA01& a) {
      a.Status = 2;
      a.SalesGroup = 3;
      a.OutCode = "SL";
      a.GradeCode = "A2";
      a.PurchaseDate = date(2024, 2, 1);
      a.OutDate = date(2024, 6, 28);
      a.PurchasePrice = num("11800");
      a.AnimalFeedCosts = num("4210.40");
      a.AnimalIncome = num("21950.80");
      a.LastMass = num("478");
      a.LastADG = num("1.31");
      a.SlaughterMass = num("262");
    });
  }
};

} // namespace

TEST_F(AnimalPreviewsTest, SelectedAnimalsAndAnimalView) {
  AnimalCriteria criteria;
  criteria.highestAdg = num("1.35");
  preview(*selectedAnimalsReport(criteria),
          {"Animal List", "Code", "Notes", "PA00001", "1,250.50", "-0.120"},
          "report_selected_animals.png");
  preview(*animalViewReport({}, "For all active animals"),
          {"Animals List", "For all active animals", "Purchase price", "Slaug perc", "PA00012",
           "Purchases .:", "Int on Capital % .:"},
          "report_animal_view.png");
  // The expected 54.8 is PA00013's slaughter mass over its last mass: 262 / 478 = 0.548.
  preview(*animalViewReport({0, 3, ""}, "For sales group - 3"),
          {"Animals List", "For sales group - 3", "PA00013", "Ave Slaughter % .:", "54.8"},
          "report_animal_view_sales_group.png");
}

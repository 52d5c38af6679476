// The dry matter intake report as its user sees it: the preview of the full form and of the
// summary form, with the weighings. The pictures are kept for a person to look at.

#include "reports/tests/preview_pictures.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "reports/animals/dmi_report.h"
#include "reports/lists/tests/list_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace ptl;

namespace {

// Fixture for the report's previews: it seeds a small herd and renders each form to the preview,
// keeping its picture.
class DmiPreviewTest : public test::ListTest {
protected:
  // Seeds two tagged Brahman animals, each with nine daily lines in April; both transaction codes
  // and the breed and ration the lines refer to are also written.
  void seed() {
    add<FLT90>([](FLT90& t) {
      t.TrCode = 6;
      t.Description = "Feeding";
    });
    add<FLT90>([](FLT90& t) {
      t.TrCode = 9;
      t.Description = "Weighing";
    });
    add<FLR01>([](FLR01& b) {
      b.BreedCode = "BRA";
      b.BreedDesc = "Brahman";
    });
    add<FLF02>([](FLF02& f) {
      f.RationCode = "GROW";
      f.Description = "Grower ration";
      f.MoisturePerc = num("12.50");
    });
    for (const char* code : {"A1001", "A1002"})
      add<FLA01>([&](FLA01& a) {
        a.AnimalCode = code;
        a.Checked = 1;
        a.PurchaseDate = date(2024, 3, 1);
        a.PurchaseMass = num("250.50");
        a.Breedcode = "BRA";
        a.Sex = "2";
        a.CampCode = "K1";
      });
    // Nine days for each of two animals gives 18 lines; day 9 falls after the 8 April end used
    // below.
    for (const char* code : {"A1001", "A1002"})
      for (int day = 1; day <= 9; ++day)
        add<FLT10>([&](FLT10& t) {
          t.AnimalCode = code;
          t.Date = date(2024, 4, day);
          t.CampCode = "K1";
          // Day 4 is a weighing, so with weighings shown it splits each animal's feeding into two
          // runs.
          if (day == 4) {
            t.TrCode = 9;
            t.Weight = num("301.5");
            t.ADG = num("1.5");
            t.PDG = num("1.25");
          } else {
            t.TrCode = 6;
            t.RationCode = "GROW";
            t.KgFeed = num("11.5");
          }
        });
  }

  // Runs the report, requires it to complete and its first page to hold `firstLine`, then keeps
  // the preview's picture under the artifacts folder.
  void preview(const reporting::Report& report, const std::string& firstLine,
               const std::string& pictureName) {
    Run r = run(report);
    ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
    EXPECT_TRUE(find(r.doc.pages.at(0), firstLine)) << firstLine;
    test::keepPreview(*session, r.doc, dir / "artifacts", pictureName, test::Documents::Pdf);
  }
};

} // namespace

TEST_F(DmiPreviewTest, TheFullAndTheSummaryForms) {
  seed();
  // 1 to 8 April, out animals off, summary off, weighings on.
  const dmi::DmiOptions full{date(2024, 4, 1), date(2024, 4, 8), false, false, true};
  preview(*dmi::dryMatterReport(full), "List of feeding and weighing", "report_dmi_full.png");
  dmi::DmiOptions summary = full;
  summary.summarise = true;
  // The summary prints " End date :" with its leading blank only for a run of more than one line,
  // as days 1 to 3 here are.
  preview(*dmi::dryMatterReport(summary), " End date :", "report_dmi_summary.png");
}

// The ADG report, the weigh list and the animal cost report as their user sees them: the preview
// of each, its first page. The pictures are kept for a person to look at.

#include "reports/tests/preview_pictures.h"
#include "figure_reports_fixture.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "reports/animals/adg_report.h"
#include "reports/animals/animal_cost_report.h"
#include "reports/animals/weigh_list.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace ptl;
using namespace ptl::animals;

namespace {

class FigureReportPreviewsTest
    : public test::PreviewTest<test::FigureReportTest, test::Blanks::Kept, test::Documents::None> {
protected:
  // A small herd: eight animals in the herd, tagged, with a few weighings each, and two that
  // have left it.
  void herd() {
    for (int i = 0; i < 10; ++i) {
      const std::string name = "AN00" + std::to_string(i + 1);
      const char* code = name.size() > 5 ? "AN010" : name.c_str();
      const bool out = i >= 8;
      animal(code, i % 2 ? "1" : "2", out ? 0 : 1, out ? 2 : 0, [&](FLA01& a) {
        a.PurchaseDate = date(2024, 1, 5 + i);
        a.PurchaseMass = Number(180 + 7 * i);
        a.LastMass = Number(260 + 11 * i);
        a.PurchasePrice = Number(4200 + 150 * i);
        a.AnimalFeedCosts = Number(1100 + 37 * i);
        a.AnimalVetCosts = i % 3 ? Number(85) : Number(0);
        a.AnimalOtherCosts = Number(12);
        a.AnimalInterest = Number(96 + i);
        a.AnimalIncome = out ? Number(7600 + 80 * i) : Number(0);
        a.LastADG = num("1.12");
        a.LastPDG = num("0.98");
        if (out)
          a.OutDate = date(2024, 5, 20);
      });
      for (int w = 0; w < 2 + i % 4; ++w)
        weighing(code, date(2024, 2, 1) + 30 * w, "250", "1.05", "0.95", out ? 1 : 0);
    }
  }
};

} // namespace

TEST_F(FigureReportPreviewsTest, AdgReportWeighListAndAnimalCosts) {
  herd();
  preview(*adgReport(false, kBothSexes),
          {"Average Daily Gains", "Purc Date", "PDG", "AN001", "Average of last PDG"},
          "report_adg.png");
  preview(*weighList(kBothSexes), {"Weigh List", "AN001", "__________"}, "report_weigh_list.png");
  preview(*animalCostReport(false), {"List of Animal costs", "Profit/(Loss)", "AN008", "Totals :"},
          "report_animal_costs.png");
  preview(*animalCostReport(true), {"List of Animal costs", "AN009", "Means :"},
          "report_animal_costs_out.png");
}

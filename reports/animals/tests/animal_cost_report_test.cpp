// The animal cost report: each animal's stored totals with its days, profit, mass gained and
// growth cost a kilogram; after the last animal the sums and the means over the animals listed.

#include "figure_reports_fixture.h"
#include "masters/figures/animal_figures.h"
#include "reports/animals/animal_cost_report.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::animals;
using ::testing::ElementsAre;

namespace {

using AnimalCostReportTest = test::FigureReportTest;

// Seven empty cells in a row: the figures that print blank when zero.
const std::string kBlank7 = "|||||||";

} // namespace

// A1 grew 100 kg for 1,500.00 of growth costs over 187 days. B2 was bought today and never
// weighed: no day and no gain to share its costs over, so its per-kilogram figures print blank
// and stay out of the means. An untagged animal, and a tagged one that has left the herd, are not
// listed.
TEST_F(AnimalCostReportTest, PrintsEachAnimalAndTheTotalsAndMeans) {
  animal("A1", "2", 1, 0, [&](FLA01& a) {
    a.PurchasePrice = num("5000");
    a.AnimalFeedCosts = num("1200");
    a.AnimalVetCosts = num("150.50");
    a.AnimalOtherCosts = num("49.50");
    a.AnimalInterest = num("100");
    a.PurchaseMass = num("200");
    a.LastMass = num("300");
  });
  animal("C3", "2", 0, 0, [&](FLA01& a) { a.PurchasePrice = num("777"); });
  animal("D4", "2", 1, 2, [&](FLA01& a) {
    a.PurchasePrice = num("888");
    a.OutDate = date(2024, 5, 1);
  });
  animal("B2", "1", 1, 0, [&](FLA01& a) {
    a.PurchaseDate = date(2024, 7, 15);
    a.PurchasePrice = num("4000");
    a.PurchaseMass = num("250");
    a.LastMass = num("250");
  });

  auto report = animalCostReport(false);
  EXPECT_THAT(printed(*report),
              ElementsAre("A1|5,000.00|1,200.00|150.50|49.50|100.00||187|(6,500.00)",
                          // 1,500.00 / 100 kg, and that over 187 days
                          "300.00|-|200.00|=|100.00|6,500.00|15.00|0.08",
                          "B2|4,000.00" + kBlank7 + "(4,000.00)", "250.00|-|250.00|=||4,000.00||",
                          // the mean of 187 and 0 days is 93.5
                          "Totals :|9,000.00|1,200.00|150.50|49.50|100.00||94|(10,500.00)",
                          "Mean mass change :|50.00|10,500.00|15.00|0.08"));
  Run r = run(*report);
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  EXPECT_THAT(header(*report, r.doc.pages.at(0)),
              ElementsAre("List of Animal costs", "as at :|15/07/2024|Page|1",
                          "Code|Purch|Feed|Vet|Other|Interest|Income|Days|Profit/(Loss)",
                          "Last mass - Purchase mass|Total cost|Cost/mass|/ day"));
}

// Out animals: every animal not in the herd, whatever its tag, its days counted to its out date
// and signed; a missing out date leaves its days blank and out of the mean.
TEST_F(AnimalCostReportTest, OutAnimalsCountTheirDaysToTheirOutDate) {
  animal("A1", "2", 1, 0, [&](FLA01& a) { a.PurchasePrice = num("999"); });
  animal("E5", "2", 0, 2, [&](FLA01& a) {
    a.PurchasePrice = num("1000");
    a.AnimalIncome = num("1500");
    a.OutDate = date(2024, 3, 10);
  });
  animal("F6", "1", 1, 1, [&](FLA01& a) {
    a.PurchasePrice = num("1000");
    a.AnimalFeedCosts = num("100");
    a.PurchaseMass = num("200");
    a.LastMass = num("210");
    a.OutDate = date(2024, 1, 5); // before the purchase
  });
  animal("G7", "1", 0, 2, [&](FLA01& a) { a.PurchasePrice = num("10"); });

  EXPECT_THAT(printed(*animalCostReport(true)),
              ElementsAre("E5|1,000.00|||||1,500.00|60|500.00", "|-||=||1,000.00||",
                          "F6|1,000.00|100.00|||||-5|(1,100.00)",
                          "210.00|-|200.00|=|10.00|1,100.00|10.00|(2.00)", "G7|10.00|||||||(10.00)",
                          "|-||=||10.00||",
                          // days: the mean of 60 and -5, G7's unknown
                          "Totals :|2,010.00|100.00||||1,500.00|28|(610.00)",
                          "Mean mass change :|3.33|2,110.00|10.00|(2.00)"));
}

// The figures of one animal: total cost and profit as the animal query counts them, days signed
// and to the out date once the animal has left the herd, a zero divisor giving no figure, and no
// figure too large to hold.
TEST_F(AnimalCostReportTest, FiguresOfOneAnimal) {
  const int32_t today = date(2024, 7, 15);
  FLA01 a;
  a.clear();
  a.PurchaseDate = date(2024, 1, 10);
  a.PurchasePrice = num("99999.99");
  a.AnimalFeedCosts = num("99999.99");
  a.AnimalVetCosts = num("99999.99");
  a.AnimalOtherCosts = num("99999.99");
  a.AnimalInterest = num("99999.99");
  a.AnimalIncome = num("12.34");
  a.PurchaseMass = num("100");
  a.LastMass = num("100.01");

  AnimalCostFigures f = animalCostFigures(a, today, {});
  AnimalTotalsWalk walk(today);
  walk.add(a, {});
  EXPECT_EQ(f.totalCost, walk.totals().totalCost());
  EXPECT_EQ(f.totalCost, num("499999.95"));
  EXPECT_EQ(f.profit, animalRowFigures(a, today, {}).profit);
  EXPECT_EQ(f.days, 187);
  EXPECT_EQ(f.costPerKg, num("39999996.00"));
  EXPECT_EQ(f.costPerKgPerDay, num("213903.72"));

  // A tagged animal that has gone out stays as long as it stayed.
  a.Status = 2;
  a.OutDate = date(2024, 1, 1);
  f = animalCostFigures(a, today, {});
  EXPECT_EQ(f.days, -9);
  EXPECT_EQ(f.costPerKgPerDay, num("-4444444.00"));
  a.OutDate = date(2024, 1, 10);
  f = animalCostFigures(a, today, {});
  EXPECT_EQ(f.days, 0);
  EXPECT_EQ(f.costPerKg, num("39999996.00"));
  EXPECT_FALSE(f.costPerKgPerDay);
  a.LastMass = a.PurchaseMass;
  f = animalCostFigures(a, today, {});
  EXPECT_FALSE(f.costPerKg);
  EXPECT_FALSE(f.costPerKgPerDay);
}

// The largest amounts the animal record holds print in full: nothing is cut, wrapped or shown as
// "#".
TEST_F(AnimalCostReportTest, LargeFiguresPrintInFull) {
  for (const char* code : {"A1", "A2"})
    animal(code, "2", 1, 0, [&](FLA01& a) {
      a.PurchasePrice = num("99999.99");
      a.AnimalFeedCosts = num("99999.99");
      a.AnimalVetCosts = num("99999.99");
      a.AnimalOtherCosts = num("99999.99");
      a.AnimalInterest = num("99999.99");
      a.AnimalIncome = num("12.34");
      a.PurchaseMass = num("100");
      a.LastMass = num("100.01");
    });
  EXPECT_THAT(
      printed(*animalCostReport(false)),
      ElementsAre(
          "A1|99,999.99|99,999.99|99,999.99|99,999.99|99,999.99|12.34|187|(499,987.61)",
          "100.01|-|100.00|=|0.01|499,999.95|39,999,996.00|213,903.72",
          "A2|99,999.99|99,999.99|99,999.99|99,999.99|99,999.99|12.34|187|(499,987.61)",
          "100.01|-|100.00|=|0.01|499,999.95|39,999,996.00|213,903.72",
          "Totals :|199,999.98|199,999.98|199,999.98|199,999.98|199,999.98|24.68|187|(999,975.22)",
          "Mean mass change :|0.01|999,999.90|39,999,996.00|213,903.72"));
}

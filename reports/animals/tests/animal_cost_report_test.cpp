// The animal cost report: each animal's stored totals with its days, profit, mass gained and
// growth cost a kilogram; after the last animal the sums and the means over the animals listed.

#include "figure_reports_fixture.h"
#include "masters/figures/animal_figures.h"
#include "platform/base/picture.h"
#include "platform/base/process.h"
#include "platform/reporting/placement.h"
#include "platform/reporting/render.h"
#include "reports/animals/animal_cost_report.h"
#include "reports/tests/program_output.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <tuple>

using namespace ptl;
using namespace ptl::animals;
using ::testing::ElementsAre;

namespace {

namespace fs = std::filesystem;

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
                          // The total cost summed under its heading, then the means, the mean
                          // total cost (6,500.00 and 4,000.00) among them.
                          "10,500.00", "Means :|50.00|5,250.00|15.00|0.08"));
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
                          "2,110.00", "Means :|3.33|703.33|10.00|(2.00)"));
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
          "999,999.90", "Means :|0.01|499,999.95|39,999,996.00|213,903.72"));
}

namespace {

// A text of a page as the preview, the printer and the PDF draw it: where its letters start and
// end, the blanks that pad a figure left out.
struct Drawn {
  std::string text;
  double left = 0, right = 0;
  bool cut = false;
  int points = 0;
};

std::vector<Drawn> drawnLine(const reporting::Page& page, const std::string& first) {
  int line = -1;
  for (const reporting::Item& i : page.items)
    if (i.kind == reporting::Item::Kind::Text && ptl::trimmed(i.text) == first)
      line = i.line;
  std::vector<Drawn> out;
  reporting::detail::TextPlacer placer;
  for (const reporting::Item& i : page.items) {
    if (i.line != line || i.kind != reporting::Item::Kind::Text)
      continue;
    const auto placed = placer.place(i);
    if (!placed)
      continue;
    out.push_back({std::string(placed->text), placed->x, placed->x + placed->width, placed->cut,
                   i.fittedPoints > 0 ? i.fittedPoints : i.font.size});
  }
  std::sort(out.begin(), out.end(), [](const Drawn& a, const Drawn& b) { return a.left < b.left; });
  return out;
}

using test::output;

} // namespace

// A big yard's sums run to nine digits and more: each prints whole, apart from its neighbours -
// in a smaller font where its column has no room for it at the report's size - on the page, in
// the PDF and in Word.
TEST_F(AnimalCostReportTest, SumsOfABigYardPrintWholeAndApart) {
  for (const char* code : {"A1", "A2"})
    animal(code, "2", 1, 0, [&](FLA01& a) {
      a.PurchasePrice = num("318749875.01");
      a.AnimalFeedCosts = num("2561250");
      a.AnimalVetCosts = num("3157500");
      a.AnimalOtherCosts = num("24999999.99");
      a.AnimalInterest = num("1250000");
      a.AnimalIncome = num("300000000");
    });
  auto report = animalCostReport(false);
  Run r = run(*report);
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  ASSERT_EQ(r.doc.pages.size(), 1u);
  const std::vector<std::string> figures = {
      "637,499,750.02", "5,122,500.00",   "6,315,000.00", "49,999,999.98",
      "2,500,000.00",   "600,000,000.00", "187",          "(101,437,250.00)"};
  for (const char* first : {"A1", "Totals :"}) {
    SCOPED_TRACE(first);
    const std::vector<Drawn> line = drawnLine(r.doc.pages[0], first);
    ASSERT_EQ(line.size(), 1 + figures.size());
    for (std::size_t k = 1; k < line.size(); ++k) {
      SCOPED_TRACE(line[k].text);
      if (first == std::string("Totals :")) {
        EXPECT_EQ(line[k].text, figures[k - 1]);
      }
      EXPECT_FALSE(line[k].cut);
      EXPECT_GE(line[k].points, 6);
      // A space of the report's font at least between a figure and what stands before it.
      EXPECT_GE(line[k].left - line[k - 1].right, 30) << line[k - 1].text;
    }
  }
  // The boxes of the sums stand apart too, each holding its figure.
  const reporting::Item* label = find(r.doc.pages[0], "Totals :");
  ASSERT_TRUE(label);
  std::vector<const reporting::Item*> sums;
  for (const reporting::Item& i : r.doc.pages[0].items)
    if (i.line == label->line && std::holds_alternative<Number>(i.value))
      sums.push_back(&i);
  ASSERT_EQ(sums.size(), figures.size());
  for (std::size_t k = 1; k < sums.size(); ++k)
    EXPECT_LT(sums[k - 1]->rect.x + sums[k - 1]->rect.width, sums[k]->rect.x) << sums[k]->text;

  // The PDF draws each sum as one word, clear of the next; Word holds each whole, in the size
  // the page prints it at.
  const fs::path pdf = dir / "PrintAnimalCost.pdf";
  const fs::path docx = dir / "PrintAnimalCost.docx";
  ASSERT_EQ(reporting::writePdf(r.doc, pdf.string()), Attempt::done());
  ASSERT_EQ(reporting::writeDocx(r.doc, docx.string()), Attempt::done());
  // Kept for a person to look at, beside the previews' pictures.
  if (const char* artifacts = std::getenv("PTL_ARTIFACT_DIR")) {
    std::error_code ignored;
    fs::copy_file(pdf, fs::path(artifacts) / "PrintAnimalCostBigYard.pdf",
                  fs::copy_options::overwrite_existing, ignored);
  }
  const std::string boxes = output("pdftotext", {"-bbox", pdf.string(), "-"});
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" )re"
                        R"re(yMax="[0-9.]+">([^<]*)</word>)re");
  // The words of the totals' line by their baseline's height, in the order they stand.
  std::vector<std::tuple<double, double, std::string>> words; // bottom, left, text
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    words.emplace_back(std::stod((*it)[2]), std::stod((*it)[1]), (*it)[4]);
  double totalsTop = -1;
  for (const auto& [top, left, text] : words)
    if (text == "Totals")
      totalsTop = top;
  std::vector<std::pair<double, double>> sumWords; // left and right edges, on the totals' line
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    if (std::abs(std::stod((*it)[2]) - totalsTop) < 3 &&
        std::find(figures.begin(), figures.end(), (*it)[4]) != figures.end())
      sumWords.emplace_back(std::stod((*it)[1]), std::stod((*it)[3]));
  std::sort(sumWords.begin(), sumWords.end());
  ASSERT_EQ(sumWords.size(), figures.size()) << boxes;
  for (std::size_t k = 1; k < sumWords.size(); ++k)
    EXPECT_LT(sumWords[k - 1].second, sumWords[k].first);
  const std::string body = output("unzip", {"-p", docx.string(), "word/document.xml"});
  // Each text of Word's runs with its size in points: Arial 8 unless its run says.
  std::map<std::string, int> wordSizes;
  const std::regex wordRun(R"re(<w:r>(.*?)</w:r>)re"), size(R"re(<w:sz w:val="([0-9]+)"/>)re"),
      text(R"re(<w:t xml:space="preserve">([^<]*)</w:t>)re");
  for (auto run = std::sregex_iterator(body.begin(), body.end(), wordRun);
       run != std::sregex_iterator(); ++run) {
    const std::string inside = (*run)[1];
    std::smatch sized;
    const int points = std::regex_search(inside, sized, size) ? std::stoi(sized[1]) / 2 : 8;
    for (auto t = std::sregex_iterator(inside.begin(), inside.end(), text);
         t != std::sregex_iterator(); ++t)
      wordSizes[(*t)[1]] = points;
  }
  for (const Drawn& d : drawnLine(r.doc.pages[0], "Totals :")) {
    SCOPED_TRACE(d.text);
    ASSERT_EQ(wordSizes.count(d.text), 1u);
    EXPECT_EQ(wordSizes[d.text], std::min(d.points, 8));
  }
}

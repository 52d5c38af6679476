// "Animals List": the animals of a choice with their figures, two lines an animal, and the
// closing figures after the last.

#include "animal_view_fixture.h"
#include "masters/figures/animal_figures.h"
#include "platform/base/picture.h"
#include "reports/animals/animal_selection_reports.h"
#include "reports/animals/animal_view_report.h"
#include "reports/report_calls.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ptl;
using namespace ptl::animals;

namespace {

using Lines = std::vector<std::string>;

class AnimalViewTest : public test::AnimalReportTest {
protected:
  // Today is 15 July 2024.
  void herd() {
    camp("K1", "North camp");
    // In the herd, purchase group 7, camp K1: 30 days in, a loss so far.
    animal("B1", [&](FLA01& a) {
      a.PurchaseGroup = 7;
      a.CampCode = "K1";
      a.SaleSiteCode = "SS1";
      a.PurchaseDate = date(2024, 6, 16);
      a.LastInterestDate = date(2024, 7, 1);
      a.PurchasePrice = num("10000");
      a.AnimalFeedCosts = num("2000");
      a.AnimalVetCosts = num("150");
      a.AnimalOtherCosts = num("50");
      a.AnimalInterest = num("100");
      a.PurchaseMass = num("300.40");
      a.LastMass = num("400");
      a.LastADG = num("1.5");
      a.KgFeedIntake = num("1200.6");
    });
    // In the herd, bought today, never weighed: no mass to take percentages of.
    animal("B2", [&](FLA01& a) {
      a.Sex = "1";
      a.PurchaseGroup = 7;
      a.CampCode = "K2";
      a.PurchaseDate = date(2024, 7, 15);
      a.PurchasePrice = num("8000");
    });
    // Slaughtered with sales group 3.
    animal("B3", [&](FLA01& a) {
      a.Status = 2;
      a.PurchaseGroup = 7;
      a.SalesGroup = 3;
      a.OutCode = "SL";
      a.GradeCode = "A2";
      a.PurchaseDate = date(2024, 3, 1);
      a.OutDate = date(2024, 6, 30);
      a.PurchasePrice = num("9000");
      a.AnimalFeedCosts = num("3000");
      a.AnimalIncome = num("15000");
      a.LastMass = num("400");
      a.LastADG = num("1.1");
      a.SlaughterMass = num("220");
    });
    // In the herd although sold with sales group 3; purchase group 8, camp K1.
    animal("B4", [&](FLA01& a) {
      a.PurchaseGroup = 8;
      a.SalesGroup = 3;
      a.CampCode = "K1";
      a.PurchaseDate = date(2024, 5, 16);
      a.OutDate = date(2024, 7, 14);
      a.PurchasePrice = num("5000");
      a.LastMass = num("250");
      a.LastADG = num("0.9");
    });
    // Slaughtered and awaiting grading, sales group 3.
    animal("B5", [&](FLA01& a) {
      a.Status = 1;
      a.SalesGroup = 3;
      a.PurchaseDate = date(2024, 6, 1);
      a.OutDate = date(2024, 7, 10);
      a.PurchasePrice = num("7000");
      a.LastMass = num("500");
      a.SlaughterMass = num("300");
    });
  }

  void camp(const char* code, const char* description) {
    add<FLC10>([&](FLC10& c) {
      c.CampCode = code;
      c.CampDesc = description;
    });
  }

  // The animals printed: the first cell of the first line of each animal's two.
  Lines printedCodes() const {
    Lines out;
    for (std::size_t i = 0; i + 1 < animalLines().size(); i += 2)
      out.push_back(animalLines()[i].substr(0, animalLines()[i].find('|')));
    return out;
  }
  // The detail lines, before the closing figures.
  Lines animalLines() const {
    auto end = std::find_if(framedLines.begin(), framedLines.end(),
                            [](const std::string& l) { return l.starts_with("Purchases"); });
    return Lines(framedLines.begin(), end);
  }
  Lines closingLines() const {
    auto from = std::find_if(framedLines.begin(), framedLines.end(),
                             [](const std::string& l) { return l.starts_with("Purchases"); });
    return Lines(from, framedLines.end());
  }
  // The value printed after `label` in the closing figures.
  std::string closing(const std::string& label) const {
    for (const std::string& l : closingLines()) {
      std::vector<std::string> cells;
      for (std::size_t from = 0;;) {
        const std::size_t bar = l.find('|', from);
        cells.push_back(l.substr(from, bar - from));
        if (bar == std::string::npos)
          break;
        from = bar + 1;
      }
      for (std::size_t i = 0; i + 1 < cells.size(); ++i)
        if (cells[i] == label)
          return cells[i + 1];
    }
    ADD_FAILURE() << "no " << label;
    return {};
  }
  std::string headingOf(const reporting::Document& doc) const {
    return lines(doc.pages.at(0), 0, 1000).at(1);
  }

  int print(ULONG purchaseGroup = 0, LONG salesGroup = 0, const std::string& camp = "") {
    framed.reset();
    framedLines.clear();
    return PRINTANIMALVIEW(*session, purchaseGroup, salesGroup, camp);
  }
};

} // namespace

// The animals in the herd in code order, two lines each, under the title, the heading and two
// rows of column headings.
TEST_F(AnimalViewTest, ActiveAnimalsTwoLinesEach) {
  herd();
  ASSERT_EQ(print(), kReportCompleted);
  ASSERT_TRUE(framed);
  ASSERT_EQ(framed->pages.size(), 1u);
  EXPECT_TRUE(framed->landscape);
  EXPECT_EQ(framed->title, "Animals List");
  const Lines top = lines(framed->pages[0]);
  EXPECT_EQ(Lines(top.begin(), top.begin() + 4),
            (Lines{"Animals List", "as at :|15/07/2024|For all active animals|Page|1",
                   "Code|Sex|Purchase price|Feed cost|Vet cost|Other cost|Interest|Income|Days "
                   "in|Profit|Purch grp|Purch date|Sale site|Sale grp",
                   "Out date|Out code|Last int date|Purch mass|Last mass|Last ADG|Kg feed "
                   "intake|DM %|Gr code|Slaug mass|Slaug perc"}));
  // Days in count the first day; the masses are whole kilograms; the percentages of a mass of 0
  // print blank.
  EXPECT_EQ(animalLines(),
            (Lines{"B1|2|10,000.00|2,000.00|150.00|50.00|100.00|0.00|30|-12,300.00|7|16/06/"
                   "2024|SS1|0",
                   "||01/07/2024|300|400.00|1.50|1,201|300.15||0|0.0",
                   "B2|1|8,000.00|0.00||0.00|0.00|0.00|1|-8,000.00|7|15/07/2024||0",
                   "|||0|0.00|0.00|0|||0|",
                   // Sold with a sales group although still in the herd: its stay ends on its
                   // out date.
                   "B4|2|5,000.00|0.00||0.00|0.00|0.00|60|-5,000.00|8|16/05/2024||3",
                   "14/07/2024|||0|250.00|0.90|0|0.00||0|0.0"}));
}

// The choice decides the animals and the heading; a later choice in the heading's order wins.
TEST_F(AnimalViewTest, HeadingsAndAnimalsByGroupAndCamp) {
  herd();
  struct Case {
    const char* name;
    AnimalViewChoice choice;
    int language;
    const char* heading;
    Lines codes;
  };
  const Case cases[] = {
      {"all active", {}, 1, "For all active animals", {"B1", "B2", "B4"}},
      {"purchase group", {7, 0, ""}, 1, "For purchase group - 7", {"B1", "B2"}},
      // Only the animals that have left the herd with the group.
      {"sales group", {0, 3, ""}, 1, "For sales group - 3", {"B3", "B5"}},
      {"camp", {0, 0, "K1"}, 1, "For camp - North camp", {"B1", "B4"}},
      {"camp typed in small letters", {0, 0, "k1"}, 1, "For camp - North camp", {"B1", "B4"}},
      {"camp not in the file", {0, 0, "K2"}, 1, "For camp - K2", {"B2"}},
      {"camp before groups", {7, 3, "K1"}, 1, "For camp - North camp", {"B1", "B4"}},
      {"sales before purchase group", {7, 3, ""}, 1, "For sales group - 3", {"B3", "B5"}},
      {"Afrikaans, all", {}, 2, "Vir alle aktiewe diere", {"B1", "B2", "B4"}},
      {"Afrikaans, purchase group", {8, 0, ""}, 2, "Vir aankoopgroep - 8", {"B4"}},
      {"Afrikaans, sales group", {0, 3, ""}, 2, "Vir verkoopgroep - 3", {"B3", "B5"}},
      {"Afrikaans, camp", {0, 0, "K1"}, 2, "Vir kamp - North camp", {"B1", "B4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLanguage(c.language);
    ASSERT_EQ(print(c.choice.purchaseGroup, c.choice.salesGroup, c.choice.campCode),
              kReportCompleted);
    ASSERT_TRUE(framed);
    EXPECT_EQ(headingOf(*framed), "as at :|15/07/2024|" + std::string(c.heading) + "|Page|1");
    EXPECT_EQ(printedCodes(), c.codes);
  }
  setLanguage(1);
}

// The closing figures of the animals in the herd; the sums, counts and averages are the animal
// query's over the same animals.
TEST_F(AnimalViewTest, ClosingFigures) {
  herd();
  ASSERT_EQ(print(), kReportCompleted);
  EXPECT_EQ(
      closingLines(),
      (Lines{"Purchases .:|23,000.00|Total income .:||In Herd .:|2",
             "Feeding cost .:|2,000.00|Profit/(Loss) .:|(25,300.00)|Out Count .:|1",
             "Veterinary cost .:|150.00|Int on Capital % .:|(1,216.67)|Count .:|3",
             "Other cost .:|50.00|Ave days in .:|30", "Interest .:|100.00|Ave Daily Gain .:|0.800",
             "Total cost .:|25,300.00|Ave Slaughter % .:|", "Ave Feed Intake .:|400.00"}));

  // The sales group's: the slaughtered animals' percentages over the animals with a slaughter
  // mass; the days of an animal that left count to its out date.
  ASSERT_EQ(print(0, 3), kReportCompleted);
  EXPECT_EQ(closing("Ave Slaughter % .:"), "57.5");
  EXPECT_EQ(closing("Ave days in .:"), "81");
  EXPECT_EQ(closing("In Herd .:"), "0");
  EXPECT_EQ(closing("Out Count .:"), "2");

  // The same figures as the animal query's.
  auto& a = session->access<FLA01>();
  AnimalTotalsWalk walk(today.today());
  PurchaseShares shares(*session);
  a.set(FLA01::AnimalCodeKey);
  while (a.tryNext() == Level::Benign)
    if (a.record.SalesGroup == 3 && a.record.Status != 0)
      walk.add(a.record, shares.of(a.record));
  const AnimalTotals t = walk.totals();
  EXPECT_EQ(closing("Profit/(Loss) .:"),
            trimmed(formatNumber("n(20.2)b", int64_t(t.profit.scaledTo(2)), 2)));
  EXPECT_EQ(closing("Total cost .:"),
            trimmed(formatNumber("N(20.2)B", int64_t(t.totalCost().scaledTo(2)), 2)));
  EXPECT_EQ(closing("Ave days in .:"), std::to_string(*t.averageDays()));
}

// An animal's profit and stay are the animal query's.
TEST_F(AnimalViewTest, AnAnimalsProfitIsTheAnimalQuerys) {
  herd();
  ASSERT_EQ(print(0, 3), kReportCompleted);
  auto& a = session->access<FLA01>();
  a.record.AnimalCode = "B3";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  const AnimalRowFigures f =
      animalRowFigures(a.record, today.today(), PurchaseShares(*session).of(a.record));
  const std::string line = animalLines().at(0);
  EXPECT_NE(
      line.find("|" + trimmed(formatNumber("n-15.2", int64_t(f.profit.scaledTo(2)), 2)) + "|"),
      std::string::npos)
      << line;
  EXPECT_NE(line.find("|" + std::to_string(*f.daysIn) + "|"), std::string::npos) << line;
}

// Interest on capital is the profit as a yearly percentage of the cost over the average stay,
// whenever there is a cost and a stay; a loss of the whole capital is not nothing.
TEST_F(AnimalViewTest, InterestOnCapital) {
  struct Case {
    const char* name;
    const char* cost;
    const char* income;
    const char* expected;
  };
  const Case cases[] = {
      {"a profit", "1000", "1100", "36.50"},
      {"a loss", "1000", "900", "(36.50)"},
      {"the whole capital lost", "1000", "0", "(365.00)"},
      {"a profit equal to the cost", "1000", "2000", "365.00"},
      {"no profit", "1000", "1000", ""},
      {"no cost", "0", "500", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh animal in a purchase group of its own: 100 days in.
    const ULONG group = static_cast<ULONG>(100 + ++n);
    const std::string code = "C" + std::to_string(n);
    animal(code.c_str(), [&](FLA01& a) {
      a.PurchaseGroup = group;
      a.PurchaseDate = date(2024, 7, 15) - 99;
      a.PurchasePrice = num(c.cost);
      a.AnimalIncome = num(c.income);
    });
    ASSERT_EQ(print(group), kReportCompleted);
    EXPECT_EQ(closing("Ave days in .:"), "100");
    EXPECT_EQ(closing("Int on Capital % .:"), c.expected);
  }
}

// Figures that have nothing to divide by print blank rather than a made-up number.
TEST_F(AnimalViewTest, BlankWhenThereIsNothingToDivideBy) {
  // Never weighed, not slaughtered, no purchase date: no percentages, no stay.
  animal("D1", [&](FLA01& a) {
    a.PurchasePrice = num("1000");
    a.AnimalIncome = num("1200");
  });
  ASSERT_EQ(print(), kReportCompleted);
  EXPECT_EQ(animalLines(), (Lines{"D1|2|1,000.00|0.00||0.00|0.00|1,200.00||200.00|0|||0",
                                  "|||0|0.00|0.00|0|||0|"}));
  EXPECT_EQ(closing("Ave Slaughter % .:"), "");
  EXPECT_EQ(closing("Ave days in .:"), "");
  EXPECT_EQ(closing("Int on Capital % .:"), "");
  EXPECT_EQ(closing("Ave Daily Gain .:"), "0.000");
}

// Sums of a large herd have room: a total of milliards prints whole.
TEST_F(AnimalViewTest, ALargeHerdsTotalsHaveRoom) {
  for (const char* code : {"E1", "E2", "E3"})
    animal(code, [&](FLA01& a) {
      a.PurchaseDate = date(2024, 1, 1);
      a.PurchasePrice = num("600000000");
      a.AnimalFeedCosts = num("99999999.99");
    });
  ASSERT_EQ(print(), kReportCompleted);
  EXPECT_EQ(closing("Purchases .:"), "1,800,000,000.00");
  EXPECT_EQ(closing("Feeding cost .:"), "299,999,999.97");
  EXPECT_EQ(closing("Total cost .:"), "2,099,999,999.97");
  EXPECT_EQ(closing("Profit/(Loss) .:"), "(2,099,999,999.97)");
  EXPECT_EQ(closing("Count .:"), "3");
}

// The report writes nothing: rows the scale import keeps in the work file are there, unchanged,
// after a run.
TEST_F(AnimalViewTest, TheWorkFileIsLeftAlone) {
  herd();
  for (const char* code : {"W1", "W2"})
    add<FLW01>([&](FLW01& w) {
      w.AnimalCode = code;
      w.LastMass = num("412.5");
      w.TrDate = date(2024, 7, 14);
    });
  auto workRows = [&] {
    Lines out;
    auto& w = session->access<FLW01>();
    w.set();
    while (w.tryNext() == Level::Benign)
      out.push_back(std::string(w.record.AnimalCode.clip()) + " " + w.record.LastMass.toString() +
                    " " + std::to_string(w.record.TrDate));
    return out;
  };
  const Lines before = workRows();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(print(), kReportCompleted);
  ASSERT_EQ(print(0, 3), kReportCompleted);
  EXPECT_EQ(printedCodes(), (Lines{"B3", "B5"}));
  EXPECT_EQ(workRows(), before);
}

// No animal of the choice: the user is told so under the product's title with a warning icon and
// OK, and no report runs.
TEST_F(AnimalViewTest, NoRecordsToPrint) {
  herd();
  struct Case {
    int language;
    const char* text;
    const char* title;
  };
  for (const Case& c : {Case{1, "No records to print", "Pastrel"},
                        Case{2, "Geen rekords om te druk", "Velmoraan"}}) {
    SCOPED_TRACE(c.text);
    setLanguage(c.language);
    port.shown.clear();
    EXPECT_EQ(print(99), kReportCancelled);
    EXPECT_EQ(session->GLOBALRESPONSE, kReportCancelled);
    EXPECT_FALSE(framed);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.text);
    EXPECT_EQ(port.shown[0].caption, c.title);
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  }
  setLanguage(1);
}

// The launcher calls the report by name with the group or camp chosen.
TEST_F(AnimalViewTest, TheLauncherCallsItByName) {
  herd();
  registerAnimalSelectionReports(reportCalls(services));
  ReportArguments args;
  args.campCode = "K1";
  EXPECT_EQ(callReport("PRINTANIMALVIEW", *session, args, &errors), kReportCompleted);
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
  EXPECT_EQ(printedCodes(), (Lines{"B1", "B4"}));
}

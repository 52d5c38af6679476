// The lists with a break on their parent record: treatment mixes with their composition, and
// rations with their feeds. Each group prints the parent's stored figures, never sums of its lines.

#include "list_fixture.h"
#include "reports/lists/setup_lists.h"
#include "reports/lists/table_lists.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::lists;
using reporting::Outcome;
using reporting::Report;
using ::testing::ElementsAre;

namespace {

using BreakListsTest = test::ListTest;

} // namespace

// Mixes in code order, each with its header, a line per composition row and the stored cost per
// animal; a mix without rows prints an empty line; what cannot be looked up prints empty.
TEST_F(BreakListsTest, TreatmentMixesPrintHeaderLinesAndTheirStoredCostPerAnimal) {
  add<FLA10>([](FLA10& a) {
    a.AccCode = "4000";
    a.Description = "Veterinary";
  });
  treatment("DIP", "Dip");
  treatment("VAC", "Vaccine");
  mix("INTAKE", "Intake mix", "45", "4000");
  add<FLP01>([](FLP01& p) {
    p.ProcessCode = "EMPTY";
    p.Description = "No lines yet";
    p.AccCode = "7777"; // no such account
  });
  auto line = [&](const char* treatment, const char* dosage, const char* cost) {
    add<FLP02>([&](FLP02& l) {
      l.ProcessCode = "INTAKE";
      l.TreatCode = treatment;
      l.Quantity = num(dosage);
      l.Cost = num(cost);
    });
  };
  line("VAC", "1", "5");
  line("DIP", "2.5", "-31");
  line("ZZZ", "0", "0"); // no such treatment

  std::unique_ptr<Report> report = treatmentMixList();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  ASSERT_EQ(r.doc.pages.size(), 1u);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("EMPTY|No lines yet|7777|", "|||", "Cost / animal|0.00",
                          "INTAKE|Intake mix|4000|Veterinary", "VAC|Vaccine|1.00|5.00",
                          "DIP|Dip|2.50|-31.00", "ZZZ|||", "Cost / animal|45.00"));
  const reporting::Page& page = r.doc.pages[0];
  EXPECT_THAT(header(*report, page),
              ElementsAre("List of Veterinary treatments-mix", "as at :|15/07/2024|Page|1",
                          "Code|Description|Account", "Treatment|Dosage|Cost"));
  EXPECT_TRUE(find(page, "Page"));
  EXPECT_TRUE(find(page, "Account")->font.bold);
  EXPECT_FALSE(find(page, "Treatment")->font.bold);
  EXPECT_TRUE(find(page, "Intake mix")->font.bold);
  EXPECT_FALSE(find(page, "Vaccine")->font.bold);
  EXPECT_TRUE(find(page, "Cost / animal")->font.bold);
  EXPECT_EQ(r.doc.procedureName, "PrnProcess");
}

// Rations in the order stored, each feed in feed-code order on two lines, and the ration's
// stored totals; a ration without feeds prints only "x" and "ton" on its empty lines.
TEST_F(BreakListsTest, RationsPrintTheirFeedsOnTwoLinesAndTheirStoredTotals) {
  yellowMaize();
  feed("HAY", "Lucerne hay", "BALE",
       {.protein = "18",
        .calcium = "1.2",
        .phosphate = "0.25",
        .fibre = "30",
        .moisture = "10",
        .megaJoules = "9.5"});
  add<FLF02>([](FLF02& f) {
    f.RationCode = "R2";
    f.Description = "Nothing in it";
  });
  add<FLF02>([](FLF02& f) {
    f.RationCode = "R1";
    f.Description = "Grower";
    f.FeedCost = num("1500");
    f.RationTotalAmount = num("1");
    f.ProteinPerc = num("12.34");
    f.CalciumPerc = num("0.555");
    f.PhosphatePerc = num("0.27");
    f.FibrePerc = num("15");
    f.MoisturePerc = num("11");
    f.MegaJoules = num("11.5");
  });
  auto feed = [&](const char* code, const char* perc, const char* amount, const char* ton,
                  const char* cost) {
    add<FLF03>([&](FLF03& c) {
      c.RationCode = "R1";
      c.FeedCode = code;
      c.FeedPerc = num(perc);
      c.FeedAmount = num(amount);
      c.FeedTonAmount = num(ton);
      c.FeedCost = num(cost);
    });
  };
  feed("OATS", "5", "0.05", "0.05", "75"); // no such feed
  feed("MAIZ", "60", "0.6", "0.6", "900");
  feed("HAY", "40", "8", "0.4", "600");

  std::unique_ptr<Report> report = rationsList();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("R2|Nothing in it", "||||x|", "|||||||ton|", "|||||||ton|", "R1|Grower",
                          "HAY|Lucerne hay|40.0|8.0000|x|BALE",
                          "18.00|1.200|0.250|30.00|10.00|9.50|0.400|ton|600.00",
                          "MAIZ|Yellow maize|60.0|0.6000|x|TON",
                          "8.50|0.025|0.300||12.00|13.20|0.600|ton|900.00", "OATS||5.0|0.0500|x|",
                          "||||||0.050|ton|75.00",
                          "12.34|0.555|0.27|15.00|11.00|11.50|1.000|ton|1,500.00"));
  const reporting::Page& page = r.doc.pages[0];
  EXPECT_THAT(header(*report, page),
              ElementsAre("List of Rations", "as at :|15/07/2024|Page|1",
                          "Ration code & description",
                          "Code|Description|Percentage|Feed Amount|Feed cost",
                          "Prot%|Ca%|P%|Fib%|Moist%|MJ|Ration Amount|Ration cost"));
  EXPECT_FALSE(find(page, "Percentage")->font.bold);
  EXPECT_TRUE(find(page, "Grower")->font.bold);
  EXPECT_FALSE(find(page, "Lucerne hay")->font.bold);
  EXPECT_TRUE(find(page, "12.34")->font.bold);
}

// A code of the widest letters and the description beside it stand apart, on the ration's line
// (bold) and on its feed's: neither runs into the other.
TEST_F(BreakListsTest, RationsPrintCodesApartFromTheirDescriptions) {
  feed("WWWW", "Wide feed", "MMMMM", {.protein = "18"});
  add<FLF02>([](FLF02& f) {
    f.RationCode = "WWWW";
    f.Description = "Grower ration";
  });
  add<FLF03>([](FLF03& c) {
    c.RationCode = "WWWW";
    c.FeedCode = "WWWW";
    c.FeedPerc = num("100");
    c.FeedAmount = num("6");
  });
  std::unique_ptr<Report> report = rationsList();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  const reporting::Page& page = r.doc.pages[0];
  for (const auto& [code, description] :
       {std::pair{"WWWW", "Grower ration"}, std::pair{"WWWW", "Wide feed"}}) {
    SCOPED_TRACE(description);
    const reporting::Item* d = find(page, description);
    ASSERT_TRUE(d);
    const reporting::Item* c = nullptr;
    for (const reporting::Item& i : page.items)
      if (i.kind == reporting::Item::Kind::Text && i.line == d->line && trimmed(i.text) == code)
        c = &i;
    ASSERT_TRUE(c);
    EXPECT_LE(c->rect.x + c->rect.width, d->rect.x) << "the code runs into its description";
  }
}

#include "transactions/setup/ration_setup.h"

#include "platform/records/testing/fail_writes.h"
#include "transactions/setup/tests/ration_setup_fixture.h"

using namespace ptl;
using test::RationSetupTest;

namespace {

// The worked examples: what the lines add up to and what the ration record then holds.
TEST_F(RationSetupTest, TotalsGiveTheRationItsCostPerTonMassAndNutrients) {
  struct Line {
    const char* feed;
    const char* value;
  };
  struct Case {
    const char* name;
    BYTE type;
    std::vector<Line> lines;
    const char *cost, *percentage, *amount, *costPerTon, *protein, *energy;
    bool insertAllowed;
  } cases[] = {
      {"full percentage ration",
       kCompByPercentage,
       {{"A", "60.0"}, {"B", "40.0"}},
       "1800.00",
       "100.0",
       "1.0000",
       "1800.00",
       "14.00",
       "12.00",
       false},
      {"percentage ration at 80%",
       kCompByPercentage,
       {{"A", "50.0"}, {"B", "30.0"}},
       "1450.00",
       "80.0",
       "0.8000",
       "1450.00",
       "13.75",
       "9.60",
       true},
      {"own batch of a ton",
       kCompByOwnAmount,
       {{"A", "0.5"}, {"C", "10"}},
       "1800.00",
       "0.0",
       "1.0000",
       "1800.00",
       "13.00",
       "6.00",
       true},
      {"own batch of 1.5 t",
       kCompByOwnAmount,
       {{"A", "0.5"}, {"C", "20"}},
       "2600.00",
       "0.0",
       "1.5000",
       "1733.33",
       "14.00",
       "6.00",
       true},
      {"own batch of 2 t of one feed",
       kCompByOwnAmount,
       {{"A", "2"}},
       "4000.00",
       "0.0",
       "2.0000",
       "2000.00",
       "10.00",
       "24.00",
       true},
      {"ration without lines",
       kCompByOwnAmount,
       {},
       "0.00",
       "0.0",
       "0.0000",
       "0.00",
       "0.00",
       "0.00",
       true},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string code = "R" + std::to_string(++n);
    addRation(code.c_str(), c.type);
    for (const Line& l : c.lines)
      addLine(code.c_str(), c.type, l.feed, l.value);
    RationTotals t = sumRationLines(session, code);
    RationTotalsResult r = storeRationTotals(session, code, t);
    EXPECT_TRUE(r.posting) << c.name;
    EXPECT_EQ(r.costPerTon.toString(2), c.costPerTon) << c.name;
    EXPECT_EQ(r.lineInsertAllowed, c.insertAllowed) << c.name;
    FLF02 stored = ration(code.c_str());
    EXPECT_EQ(stored.FeedCost.toString(), c.cost) << c.name;
    EXPECT_EQ(stored.RationCostPerTon.toString(), c.costPerTon) << c.name;
    EXPECT_EQ(stored.RationTotalAmount.toString(), c.amount) << c.name;
    EXPECT_EQ(stored.ProteinPerc.toString(), c.protein) << c.name;
    EXPECT_EQ(stored.MegaJoules.toString(), c.energy) << c.name;
    // An own-amount ration keeps no total percentage.
    EXPECT_EQ(stored.RationTotalPercentage.toString(),
              c.type == kCompByPercentage ? c.percentage : "0.0")
        << c.name;
    EXPECT_EQ(rationSelectable(stored), !c.lines.empty()) << c.name;
  }
}

TEST_F(RationSetupTest, APercentageLineIsPricedAndWeighedFromItsFeed) {
  struct Case {
    const char* feed;
    const char* percentage;
    const char *cost, *units, *tons, *protein;
  } cases[] = {{"A", "25.0", "500.00", "0.2500", "0.2500", "2.50"},
               {"B", "40.0", "600.00", "0.4000", "0.4000", "8.00"},
               // A bag feed: 12.5 % of a ton is 125 kg, two and a half bags.
               {"C", "12.5", "200.00", "2.5000", "0.1250", "2.00"}};
  for (const auto& c : cases) {
    FLF03 l{};
    l.clear();
    l.FeedPerc = num(c.percentage);
    FLF01 f = feed(c.feed);
    priceRationLine(l, f, kCompByPercentage);
    finishRationLine(l, f, unit(f));
    EXPECT_EQ(l.FeedCost.toString(), c.cost) << c.feed;
    EXPECT_EQ(l.FeedAmount.toString(), c.units) << c.feed;
    EXPECT_EQ(l.FeedTonAmount.toString(), c.tons) << c.feed;
    EXPECT_EQ(l.ProteinPerc.toString(), c.protein) << c.feed;
  }
  EXPECT_EQ(kilogramsInTon(num("12.5")).toString(1), "125.0");
}

TEST_F(RationSetupTest, OkRefusesZeroValuesAndPercentagesOverWhatIsFree) {
  FLF01 a = feed("A");
  FLU01 t = unit(a);
  FLF01 noCost = a;
  noCost.CostPerUnit.clear();
  struct Case {
    const char* name;
    BYTE type;
    const char* value;
    const char* maximum;
    const FLF01* feed;
    RationLineRefusal expected;
  } cases[] = {
      {"a new line of 0 %", kCompByPercentage, "0.0", "100.0", &a,
       RationLineRefusal::ZeroPercentage},
      {"a line of -5 %", kCompByPercentage, "-5.0", "100.0", &a,
       RationLineRefusal::ZeroPercentage},
      {"a new line of 0.1 %", kCompByPercentage, "0.1", "100.0", &a, RationLineRefusal::None},
      {"30 % where 30 are free", kCompByPercentage, "30.0", "30.0", &a, RationLineRefusal::None},
      {"30.1 % where 30 are free", kCompByPercentage, "30.1", "30.0", &a,
       RationLineRefusal::OverMaximum},
      {"an amount of 0", kCompByOwnAmount, "0", "0.0", &a, RationLineRefusal::ZeroAmount},
      {"an amount of -2", kCompByOwnAmount, "-2", "0.0", &a, RationLineRefusal::ZeroAmount},
      {"an amount of 1", kCompByOwnAmount, "1", "0.0", &a, RationLineRefusal::None},
      {"a feed not on file", kCompByOwnAmount, "1", "0.0", nullptr, RationLineRefusal::NoFeed},
      {"a feed without cost per unit", kCompByPercentage, "10.0", "100.0", &noCost,
       RationLineRefusal::NoConversion},
  };
  for (const auto& c : cases) {
    FLF03 l{};
    l.clear();
    l.FeedCode = "A";
    if (c.type == kCompByPercentage)
      l.FeedPerc = num(c.value);
    else
      l.FeedAmount = num(c.value);
    EXPECT_EQ(checkRationLine(l, c.type, num(c.maximum), c.feed, &t), c.expected) << c.name;
  }
  // Editing a 30 % line of a ration at 100 % leaves it 30 % to take.
  EXPECT_EQ(rationLineMaximum(num("100.0"), num("30.0")).toString(1), "30.0");
  EXPECT_EQ(rationLineMaximum(num("80.0"), Number(0)).toString(1), "20.0");
}

TEST_F(RationSetupTest, AFailedWriteLeavesTheRationAsItWas) {
  addRation("R", kCompByPercentage);
  addLine("R", kCompByPercentage, "A", "60.0");
  RationTotals t = sumRationLines(session, "R");
  {
    Session other;
    other.dataDir = session.dataDir;
    auto& held = other.access<FLF02>();
    ASSERT_EQ(held.useFile(), Level::Benign);
    Transaction hold(held.database());
    ASSERT_TRUE(hold.began());
    RationTotalsResult r = storeRationTotals(session, "R", t);
    EXPECT_EQ(r.posting.posting.outcome, PostingResult::Outcome::Failed);
    showFilePosting(&port, session.access<FLF02>(), r.posting);
    ASSERT_FALSE(port.shown.empty());
  }
  FLF02 stored = ration("R");
  EXPECT_TRUE(stored.FeedCost.isZero());
  EXPECT_TRUE(stored.RationTotalAmount.isZero());
  EXPECT_TRUE(stored.RationTotalPercentage.isZero());
  // Once the file is free the same totals land whole.
  EXPECT_TRUE(storeRationTotals(session, "R", t).posting);
  EXPECT_EQ(ration("R").RationCostPerTon.toString(), "1200.00");
}

// A write the store refuses is told once, by the file manager in its own words, and the ration
// keeps the totals it had.
TEST_F(RationSetupTest, ARefusedWriteOfTheTotalsIsToldOnce) {
  addRation("R", kCompByPercentage);
  addLine("R", kCompByPercentage, "A", "60.0");
  RationTotals t = sumRationLines(session, "R");
  auto& rations = session.access<FLF02>();
  ASSERT_EQ(rations.useFile(), Level::Benign);
  {
    test::FailWrites refuse(rations.table(), test::Write::Update);
    port.shown.clear();
    RationTotalsResult r = storeRationTotals(session, "R", t);
    EXPECT_EQ(r.posting.posting.outcome, PostingResult::Outcome::Failed);
    // Told by the file's handler, once: by the file manager's failed update, the window adding
    // nothing when it shows the result.
    showFilePosting(&port, rations, r.posting);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "Record Update Error");
    EXPECT_NE(port.shown[0].text.find("disk full"), std::string::npos) << port.shown[0].text;
  }
  EXPECT_TRUE(ration("R").RationTotalAmount.isZero());
  EXPECT_TRUE(rations.record.RationTotalAmount.isZero()) << "the buffer keeps the stored ration";
}

// Totals beyond the ration record's fields are refused, saying so for the window to tell; the
// ration keeps what it had.
TEST_F(RationSetupTest, TotalsThatDoNotFitTheRationAreRefusedSayingSo) {
  addRation("R", kCompByPercentage);
  addLine("R", kCompByPercentage, "A", "60.0");
  RationTotals t = sumRationLines(session, "R");
  t.cost = num("1000000000000.00");
  port.shown.clear();
  RationTotalsResult r = storeRationTotals(session, "R", t);
  EXPECT_EQ(r.posting.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(r.posting.posting.message, "The totals of ration R do not fit the ration record.");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(ration("R").FeedCost.isZero());
  EXPECT_TRUE(ration("R").RationTotalAmount.isZero());
}

// A ration line belongs to its ration: whatever writes one through its file (the line form, the
// lists, the table browser) is refused while the line's ration is not on file, told in the
// framework's words unless the write was only tried, and nothing is written.
TEST_F(RationSetupTest, ALineWhoseRationIsNotOnFileIsRefusedByEveryWrite) {
  addRation("GROW", kCompByPercentage);
  addLine("GROW", kCompByPercentage, "A", "70.0");
  auto& lines = session.access<FLF03>();
  // The rations of the stored lines, with their feeds.
  auto stored = [&] {
    std::vector<std::string> out;
    Cursor c(lines.table(), FLF03::RationCodeKey);
    FLF03 rec{};
    while (c.next(&rec))
      out.push_back(rec.RationCode.str() + "/" + rec.FeedCode.str());
    return out;
  };
  const std::vector<std::string> before{"GROW/A"};
  // No other program waits on the store while the user reads the refusal.
  std::vector<int> heldWhileShown;
  port.whileShown = [&](const ScriptedUserPort::Shown&) {
    heldWhileShown.push_back(lines.database().transactionDepth());
  };
  struct Case {
    const char* name;
    const char* ration;
    bool change; // the stored line is changed; else a new line is added
    bool quiet;  // only tried: refused without a word
  } cases[] = {
      {"a new line without a ration", "", false, false},
      {"a new line of a ration not on file", "FINI", false, false},
      {"a new line of a ration not on file, tried", "FINI", false, true},
      {"the line moved to a ration not on file", "FINI", true, false},
      {"the line moved off its ration, tried", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.record.clear();
    lines.record.RationCode = "GROW";
    lines.record.FeedCode = "A";
    ASSERT_EQ(lines.tryFetch(FLF03::RationCodeKey), Level::Benign);
    if (!c.change)
      lines.record.FeedCode = "B";
    lines.record.RationCode = c.ration;
    port.shown.clear();
    Level l = c.change ? (c.quiet ? lines.tryUpdate() : session.relation(FLF03::desc()).update())
                       : (c.quiet ? lines.tryInsert() : lines.insert());
    EXPECT_NE(l, Level::Benign);
    if (c.quiet) {
      EXPECT_TRUE(port.shown.empty());
    } else {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].caption, "Field contents error");
      EXPECT_EQ(port.shown[0].text,
                "The value of The Ration Code must be found in the Rations file.");
      EXPECT_EQ(heldWhileShown, std::vector<int>{0});
    }
    heldWhileShown.clear();
    EXPECT_EQ(stored(), before);
  }

  // A line of a ration on file is written as ever.
  lines.record.clear();
  lines.record.RationCode = "GROW";
  lines.record.FeedCode = "B";
  lines.record.FeedPerc = num("30.0");
  EXPECT_EQ(lines.insert(), Level::Benign);
  EXPECT_EQ(stored(), (std::vector<std::string>{"GROW/A", "GROW/B"}));
}

TEST(RationTexts, CaptionsAndMessagesFollowTheLine) {
  EXPECT_EQ(rationLineCaption("F1  "), "Edit feed F1");
  EXPECT_EQ(rationLineCaption("    "), "Insert new feed");
  EXPECT_EQ(feedsInRationText(), "Feeds in ration! Can not change composition type.");
  EXPECT_EQ(rationIncompleteText(), "No code/description inserted. Action cancelled.");
}

} // namespace

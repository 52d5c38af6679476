#include "transactions/setup/feeds.h"

#include "masters/tests/masters_test.h"
#include "platform/base/user_language.h"
#include "platform/records/descriptor.h"

using namespace ptl;

namespace {

TEST(FeedCostPerTon, IsTheUnitPriceTimesTheUnitsInATonToTwoPlaces) {
  struct Case {
    const char* costPerUnit;
    const char* unitsPerTon;
    const char* expected; // nullptr: does not fit the cost per ton
  } cases[] = {
      {"1200.00", "1", "1200.00"},
      {"1.25", "1000", "1250.00"},
      {"85.50", "20", "1710.00"},
      {"0.33", "3.3333", "1.10"},   // 1.099989 rounds up
      {"1.01", "0.0050", "0.01"},   // 0.00505 rounds half away from zero
      {"-2.50", "0.0030", "-0.01"}, // and away from zero below it
      {"9999999.99", "999999999.9999", nullptr},
  };
  for (const auto& c : cases) {
    auto cost = feedCostPerTon(*Number::parse(c.costPerUnit), *Number::parse(c.unitsPerTon));
    if (!c.expected) {
      EXPECT_FALSE(cost) << c.costPerUnit << " x " << c.unitsPerTon;
      continue;
    }
    ASSERT_TRUE(cost) << c.costPerUnit << " x " << c.unitsPerTon;
    EXPECT_EQ(cost->toString(2), c.expected) << c.costPerUnit << " x " << c.unitsPerTon;
  }

  FLF01 feed;
  feed.clear();
  feed.CostPerUnit = *Number::parse("9999999.99");
  feed.FeedCost = *Number::parse("12.00");
  EXPECT_FALSE(priceFeedPerTon(feed, *Number::parse("999999999.9999")));
  EXPECT_EQ(feed.FeedCost.toString(), "12.00") << "a product that does not fit changes nothing";
}

TEST(FeedRow, NeedsCodeDescriptionUnitAndACostPerUnit) {
  struct Case {
    const char* code;
    const char* desc;
    const char* unit;
    const char* cost;
    bool complete;
  } cases[] = {
      {"MAIZ", "Maize", "t", "1200", true}, {"MAIZ", "Maize", "t", "-1", false},
      {"", "Maize", "t", "1200", false},    {"MAIZ", "", "t", "1200", false},
      {"MAIZ", "Maize", "", "1200", false}, {"MAIZ", "Maize", "t", "0", false},
  };
  for (const auto& c : cases) {
    FLF01 f;
    f.clear();
    f.FeedCode = c.code;
    f.Description = c.desc;
    f.UnitCode = c.unit;
    f.CostPerUnit = *Number::parse(c.cost);
    EXPECT_EQ(feedRowComplete(f), c.complete)
        << c.code << "/" << c.desc << "/" << c.unit << "/" << c.cost;
  }
}

} // namespace

// A feed's percentages run from 0 to 100 and its energy and price cannot go below 0, whatever the
// list let through: a ration reckoned from them would carry them into every feeding's cost.
TEST(FeedRefusal, NamesTheFirstValueOutOfItsRangeInTheUsersLanguage) {
  struct Case {
    const char* field;
    const char* value;
    const char* english; // "" when the feed may be written
    const char* afrikaans;
  } cases[] = {
      {"ProteinPerc", "150", "Protein Perc: 150 cannot be above 100.",
       "Proteïen%: 150 kan nie meer as 100 wees nie."},
      {"CalciumPerc", "-3", "Calcium%: -3 cannot be below 0.",
       "Kalsium%: -3 kan nie onder 0 wees nie."},
      {"MoisturePerc", "100", "", ""},
      {"MegaJoules", "-1", "Mega Joules: -1 cannot be below 0.",
       "Megajoule: -1 kan nie onder 0 wees nie."},
      {"CostPerUnit", "-2.5", "Cost Per Unit: -2.5 cannot be below 0.",
       "Koste per eenheid: -2.5 kan nie onder 0 wees nie."},
  };
  for (const auto& c : cases) {
    FLF01 feed;
    feed.clear();
    feed.FeedCode = "F1";
    feed.CostPerUnit = *Number::parse("2.00");
    ASSERT_TRUE(setFieldText(FLF01::desc(), &feed, FLF01::desc().fieldIndex(c.field), c.value));
    for (int language : {kEnglish, kAfrikaans}) {
      SCOPED_TRACE(std::string(c.field) + " " + std::to_string(language));
      tellUserLanguage(language);
      int field = -1;
      const PostingResult r = feedRefusal(feed, &field);
      tellUserLanguage(kEnglish);
      const std::string expected = language == kEnglish ? c.english : c.afrikaans;
      EXPECT_EQ(r.isPosted(), expected.empty());
      EXPECT_EQ(r.message, expected);
      // The field named, for the list to put the user in its cell.
      EXPECT_EQ(field, expected.empty() ? -1 : FLF01::desc().fieldIndex(c.field));
    }
  }
}


// Every posting refuses its own bad input, whatever its form checked: a date inside a closed-off
// year-end period, and an amount below 0 (or 0 where nothing can be posted without it). Each
// refusal names the field in the user's language, and nothing is written.

#include "data/input_checks.h"
#include "data/tests/data_set_test.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/charges/additional.h"
#include "transactions/charges/interest.h"
#include "transactions/feeding/feeding.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/purchases/purchases.h"
#include "transactions/treatments/mix_postings.h"
#include "transactions/treatments/single_treatments.h"
#include "transactions/weighing/group_weighing.h"
#include "transactions/weighing/weighings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

// Wraps dateFromYmd so that the dates in the cases read as year, month, day.
LONG day(int y, int m, int d) {
  return dateFromYmd(y, m, d);
}

// 2025 is closed off; the posting date lies in it.
const LONG kClosed = day(2025, 6, 10);

// Each default is an amount the postings accept, and each is dated inside the closed 2025 period.
// A case overrides only the field it tests, so a case that keeps the default date expects the
// closed-year refusal.
struct Inputs {
  LONG date = kClosed;
  Number kgFeed = Number(100);
  Number rate = Number(10);
  Number salePrice = Number(1000);
  Number debit = Number(90);
};

// Builds a one-animal purchase group: 300 mass, price 100, camp C3, account F1. Only PurchaseDate
// comes from the inputs, so this posting is used only for the date refusal.
PostingResult purchase(Session& s, const Inputs& in) {
  FLB10 g;
  g.clear();
  g.PurchaseGroup = 9;
  g.PurchaseDate = in.date;
  g.NumberAnimals = 1;
  g.GroupMass = Number(300);
  g.PurchasePrice = Number(100);
  g.GroupGender = "2";
  g.Camp = "C3";
  g.AccCode = "F1";
  g.AutoPrefix = "AB";
  g.AutoStartNumber = 1;
  g.PriceSplit = "2";
  for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer,
                     &g.PrefixPer, &g.NumberPer})
    *flag = 1;
  return postPurchase(s, {g, true, {}}).posting;
}

// The feeding runs three days, from in.date to in.date + 2. kgFeed comes from the inputs, so a
// value of -5 reaches the amount check.
PostingResult feeding(Session& s, const Inputs& in) {
  FeedingInput f;
  f.startDate = in.date;
  f.endDate = in.date + 2;
  f.rationCode = "R1";
  f.accountCode = "F1";
  f.feedSpec = kFeedKgPerDay;
  f.kgFeed = in.kgFeed;
  return postFeeding(s, f).posting;
}

// rate comes straight from the inputs. The amount test expects 0 and -12 to be refused with
// different texts.
PostingResult interest(Session& s, const Inputs& in) {
  InterestPosting p;
  p.date = in.date;
  p.rate = in.rate;
  p.account = "F1";
  return postInterest(s, p).posting;
}

// The debit comes from the inputs and is split by number. The refusal names its field "Debit
// Amount".
PostingResult additional(Session& s, const Inputs& in) {
  AdditionalInput a;
  a.splitOption = kSplitByNumber;
  a.trCode = kTrAdditionalDebit;
  a.date = in.date;
  a.description = "Transport";
  a.accountCode = "OC";
  a.debit = in.debit;
  return postAdditional(s, a, {}).posting;
}

// SalesIncome carries the sale price, and the refusal names that field "Price".
PostingResult sale(Session& s, const Inputs& in) {
  AnimalsOutInput o;
  o.group.clear();
  o.group.SalesGroup = 1;
  o.group.OutDate = in.date;
  o.group.OutType = kOutSold;
  o.group.ClientsCode = "CL1";
  o.group.AccCode = "F1";
  o.group.PricePer = 1;
  o.group.PriceSplit = 2;
  o.group.SalesIncome = in.salePrice;
  return postAnimalsOut(s, o).posting;
}

// name is used only in SCOPED_TRACE. post is a std::function, so both the free functions above and
// the lambdas in the date test fit it.
struct Posting {
  const char* name;
  std::function<PostingResult(Session&, const Inputs&)> post;
};

const Posting kPurchase{"purchase", purchase};
const Posting kFeeding{"feeding", feeding};
const Posting kInterest{"interest", interest};
const Posting kAdditional{"additional transaction", additional};
const Posting kSale{"sale", sale};

class InputRefusalsTest : public BooksChecked<DataFolderTest> {
protected:
  // What the postings need, the year-end periods (2025 closed off, 2026 open) and the animal A1,
  // tagged, in the herd since February 2025.
  std::unique_ptr<Session> seeded(const std::string& folder) {
    // Each call opens a new session on the given folder. A test that needs untouched data passes a
    // folder no other call used.
    auto s = newSession(folder);
    addRation(*s, "R1", "Finisher", "2450.00");
    addFeedAccount(*s, "F1", "Feed");
    addFeedAccount(*s, "OC", "Other costs");
    addIntakeMix(*s);
    for (const char* camp : {"C3", "C4"}) {
      auto& c = s->access<FLC10>();
      c.record.clear();
      c.record.CampCode = camp;
      EXPECT_EQ(c.insert(), Level::Benign);
    }
    addAnimal(*s, "A1", "C3", day(2025, 2, 1), "300", kInHerd, 1);
    // Period 1 (2025) is closed off with ClosedOff 1, and period 2 (2026) is left open with 0.
    // kClosed falls in period 1, and the amount test's 10 March 2026 falls in period 2.
    period(*s, 1, day(2025, 1, 1), day(2025, 12, 31), 1);
    period(*s, 2, day(2026, 1, 1), day(2026, 12, 31), 0);
    return s;
  }
  // ASSERT_EQ inside this void helper returns only from the helper on failure, not from the test
  // that called it.
  static void period(Session& s, ULONG number, LONG start, LONG end, BYTE closedOff) {
    auto& h = s.access<FLH01>();
    h.record.clear();
    h.record.YearEndNumber = number;
    h.record.StartDate = start;
    h.record.EndDate = end;
    h.record.ClosedOff = closedOff;
    ASSERT_EQ(h.insert(), Level::Benign);
  }

  // What a posting could have written.
  struct Written {
    // Holds the record counts of five tables plus A1's whole record. memcmp compares a1 byte for
    // byte, so any change to A1's stored figures, not only its camp, counts as something written.
    std::int64_t lines, documents, groups, sales, animals;
    FLA01 a1;
    bool operator==(const Written& o) const {
      return lines == o.lines && documents == o.documents && groups == o.groups &&
             sales == o.sales && animals == o.animals && std::memcmp(&a1, &o.a1, sizeof a1) == 0;
    }
  };
  // The order of the recordsOf calls must match the field order of Written, because the braces
  // fill the fields by position.
  static Written written(Session& s) {
    return {recordsOf(s, FLT10::desc()), recordsOf(s, FLT01::desc()), recordsOf(s, FLB10::desc()),
            recordsOf(s, FLS10::desc()), recordsOf(s, FLA01::desc()), animalOf(s, "A1")};
  }

  // Posts `post` on a data set of its own, in `language`, and expects it refused with `text`,
  // nothing written.
  void expectRefused(const Posting& p, const Inputs& in, int language, const std::string& text) {
    // The counter is static, so every call gets its own folder (set1, set2, ...) across all tests
    // in the run. A posting that wrongly wrote in one case cannot change the data of the next.
    static int folder = 0;
    auto s = seeded("set" + std::to_string(++folder));
    // The language is switched only around the post. It is reset to 1 before the expectations, so
    // a failing case never leaves later cases in Afrikaans.
    setLanguage(language);
    const Written before = written(*s);
    // Clearing first makes the emptiness check below concern only this posting. A refusal must
    // come back in r.message, not be shown by the posting itself.
    port.shown.clear();
    const PostingResult r = p.post(*s, in);
    setLanguage(1);
    EXPECT_EQ(r.outcome, PostingResult::Outcome::Refused) << r.message;
    EXPECT_EQ(r.message, text);
    EXPECT_TRUE(port.shown.empty()) << "the window tells the refusal";
    EXPECT_TRUE(written(*s) == before) << "the refused posting wrote something";
  }
};

// The trailing "|" joins the period to the second sentence. For example, "Date" + kClosedEnglish
// gives "Date: the year 2025 is closed off (01/01/2025 - 31/12/2025).|Nothing dated in it can be
// posted."
const std::string kYear2025 = " (01/01/2025 - 31/12/2025).|";
const std::string kClosedEnglish =
    ": the year 2025 is closed off" + kYear2025 + "Nothing dated in it can be posted.";
const std::string kClosedAfrikaans =
    ": die jaar 2025 is afgesluit" + kYear2025 + "Niks wat daarin gedateer is, kan gepos word nie.";

} // namespace

// The periods' own edges: a period's first and last days are in it, the days around a closed
// period and the days of an open one are not.
TEST_F(InputRefusalsTest, ADateIsInAClosedOffPeriodFromItsFirstDayToItsLast) {
  // This test calls refusedInClosedYear directly on one seeded set, without any posting.
  auto s = seeded("edges");
  struct Case {
    LONG date;
    bool refused;
  } cases[] = {{day(2024, 12, 31), false}, {day(2025, 1, 1), true},    {day(2025, 12, 31), true},
               {day(2026, 1, 1), false},   {day(2026, 12, 31), false}, {kNoDate, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const PostingResult r = refusedInClosedYear(*s, c.date);
    EXPECT_EQ(r.outcome,
              c.refused ? PostingResult::Outcome::Refused : PostingResult::Outcome::Posted);
    if (c.refused) {
      EXPECT_EQ(r.message, "Date" + kClosedEnglish);
    }
  }
}

TEST_F(InputRefusalsTest, EveryPostingRefusesADateInAClosedOffPeriodNamingTheField) {
  const Inputs in;
  // Each of these postings takes only the date from the inputs, and all of them name the field
  // "Date".
  const Posting rows[] = {
      {"treatment mix",
       [](Session& s, const Inputs& i) {
         return postTreatmentMix(s, {true, i.date, "INTAKE", {}}).posting;
       }},
      {"treatment row",
       [](Session& s, const Inputs& i) {
         return postTreatmentRow(s, {"A1", 0, i.date, "VET", "DIP", num("2"), {}}).posting;
       }},
      {"weighing row",
       [](Session& s, const Inputs& i) {
         return postWeighingRow(s, {"A1", 0, i.date, num("320"), {}}).posting;
       }},
      {"group weighing",
       [](Session& s, const Inputs& i) { return fillGroupWeighing(s, true, i.date, {}).posting; }},
      {"camp change",
       [](Session& s, const Inputs& i) { return changeAnimalCamp(s, "A1", i.date, "C4").posting; }},
      {"group camp change",
       [](Session& s, const Inputs& i) {
         return changeTaggedAnimalsCamp(s, i.date, "C4").posting;
       }},
  };
  struct Case {
    Posting posting;
    const char* english;
    const char* afrikaans;
  };
  // Only the purchase and the feeding name their date field differently ("Purchase date", "Start
  // date"). Every other posting says "Date" or "Datum".
  std::vector<Case> cases = {{kPurchase, "Purchase date", "Aankoopdatum"},
                             {kFeeding, "Start date", "Begindatum"},
                             {kInterest, "Date", "Datum"},
                             {kAdditional, "Date", "Datum"},
                             {kSale, "Date", "Datum"}};
  for (const Posting& p : rows)
    cases.push_back({p, "Date", "Datum"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posting.name);
    // Each posting is checked twice, in language 1 and then language 2. Each run gets a fresh data
    // set, because expectRefused seeds its own.
    expectRefused(c.posting, in, 1, c.english + kClosedEnglish);
    expectRefused(c.posting, in, 2, c.afrikaans + kClosedAfrikaans);
  }
}

TEST_F(InputRefusalsTest, APostingRefusesAnAmountBelowZeroNamingTheField) {
  // The date lies in the open 2026 period, so the date check passes and only the amount can be
  // refused.
  const LONG open = day(2026, 3, 10);
  struct Case {
    Posting posting;
    Inputs in;
    const char* english;
    const char* afrikaans;
  } cases[] = {
      {kInterest,
       {.date = open, .rate = Number(-12)},
       "Percentage: -12 cannot be below 0.",
       "Persentasie: -12 kan nie onder 0 wees nie."},
      {kInterest,
       {.date = open, .rate = Number(0)},
       "Percentage: type a value above 0.",
       "Persentasie: tik 'n waarde groter as 0."},
      {kFeeding,
       {.date = open, .kgFeed = Number(-5)},
       "Kgs' feed: type a value above 0.",
       "Kg voer: tik 'n waarde groter as 0."},
      {kSale,
       {.date = open, .salePrice = Number(-1000)},
       "Price: type a value above 0.",
       "Prys: tik 'n waarde groter as 0."},
      {kAdditional,
       {.date = open, .debit = Number(-5)},
       "Debit Amount: type a value above 0.",
       "Debietbedrag: tik 'n waarde groter as 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.posting.name) + " " + c.english);
    expectRefused(c.posting, c.in, 1, c.english);
    expectRefused(c.posting, c.in, 2, c.afrikaans);
  }
}

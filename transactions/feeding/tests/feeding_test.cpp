#include "transactions/feeding/feeding.h"

#include "data/input_checks.h"
#include "data/tests/data_set_test.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/posting/posting_texts.h"
#include "transactions/year_end/old_data_upgrade.h"
#include "transactions/posting/retagging.h"
#include "transactions/posting/tests/asking_port.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/posting/tests/field_taken_away.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

// Whatever a scenario posts, the books must still agree.
class FeedingTest : public test::BooksChecked<test::DataFolderTest> {
protected:
  void SetUp() override {
    test::BooksChecked<test::DataFolderTest>::SetUp();
    s = seeded("data");
  }

  // A data set of its own: a ration of 2 450.00 a ton, a feed account and two animals bought
  // before the feeding, 300 and 200 kg on its start date.
  std::unique_ptr<Session> seeded(const std::string& folder) {
    auto session = newSession(folder);
    addRation(*session, "R1", "Finisher", "2450.00");
    addFeedAccount(*session, "F1", "Feed");
    addAnimal(*session, "A1", "C1", march(1), "300");
    addAnimal(*session, "A2", "C1", march(1), "200");
    return session;
  }

  FeedingInput input(BYTE spec, const char* kg, const char* percentage = "0") {
    FeedingInput in;
    in.startDate = march(10);
    in.endDate = march(12);
    in.rationCode = "R1";
    in.accountCode = "F1";
    in.feedSpec = spec;
    in.kgFeed = num(kg);
    in.percentage = num(percentage);
    in.askCamp = askingPort(port);
    return in;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : port.shown)
      out.push_back(m.text);
    return out;
  }

  std::unique_ptr<Session> s;
};

// Every line of an animal carries the same day's kilograms and cost.
void expectLines(Session& s, const char* code, int days, const char* kg, const char* debit,
                 const char* camp = "C1", ULONG document = 0) {
  std::vector<FLT10> lines = feedLinesOf(s, code, document);
  ASSERT_EQ(static_cast<int>(lines.size()), days) << code;
  for (const FLT10& l : lines) {
    EXPECT_EQ(l.KgFeed.value(), num(kg)) << code;
    EXPECT_EQ(l.Debit.value(), num(debit)) << code;
    EXPECT_EQ(l.CampCode.str(), camp) << code;
    EXPECT_EQ(l.RationCode.str(), "R1");
    EXPECT_EQ(l.AccountCode.str(), "F1");
  }
}

// The farthest a figure lies from its exact value, and whose it is.
struct Farthest {
  Number by;
  std::string what;
  void note(const Number& value, const Number& exact, const std::string& whose) {
    if (const Number off = (value - exact).abs(); off > by) {
      by = off;
      what = whose + ": " + value.toString() + " against " + exact.toString();
    }
  }
};

// The lowest figure, and whose it is.
struct Lowest {
  Number value;
  std::string what;
  void note(const Number& v, const std::string& whose) {
    if (what.empty() || v < value) {
      value = v;
      what = whose + ": " + v.toString();
    }
  }
};

} // namespace

TEST_F(FeedingTest, EachWayOfFeedingDividesTheFeedToTheCent) {
  struct Case {
    const char* name;
    BYTE spec;
    const char* kg;
    const char* percentage;
    const char* kgA1;
    const char* costA1;
    const char* kgA2;
    const char* costA2;
    const char* totalKg;
    const char* totalCost;
    const char* storedPercentage;
  };
  const Case cases[] = {
      {"kg a day for the group", kFeedKgPerDay, "100", "0", "60", "147.00", "40", "98.00", "300",
       "735.00", "0"},
      {"kg for the period", kFeedKgForPeriod, "300", "0", "60", "147.00", "40", "98.00", "300",
       "735.00", "0"},
      {"percentage of mass", kFeedPercentMass, "0", "2", "6", "14.70", "4", "9.80", "30", "73.50",
       "2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s = seeded("way" + std::to_string(++n));
    port.shown.clear();
    FeedingResult r = postFeeding(*s, input(c.spec, c.kg, c.percentage));
    ASSERT_TRUE(r.anyAnimalPosted());
    // The posting tells nothing itself: its result, shown as the form shows it, says what it did.
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
    showPostingResult(&port, r.posting);
    EXPECT_EQ(r.animalsPosted, 2);
    expectLines(*s, "A1", 3, c.kgA1, c.costA1);
    expectLines(*s, "A2", 3, c.kgA2, c.costA2);

    FLA01 a1 = animalOf(*s, "A1");
    EXPECT_EQ(a1.KgFeedIntake.value(), num(c.kgA1) * Number(3));
    EXPECT_EQ(a1.AnimalFeedCosts.value(), num(c.costA1) * Number(3));
    EXPECT_EQ(a1.LastFeedDate, march(12));
    EXPECT_EQ(a1.DateMass.value(), num("300"));
    FLA01 a2 = animalOf(*s, "A2");
    EXPECT_EQ(a2.AnimalFeedCosts.value(), num(c.costA2) * Number(3));

    FLT01 d = documentOf(*s, r.documentNumber);
    EXPECT_EQ(d.TrCode, kTrFeeding);
    EXPECT_EQ(d.TrNumber, 1u);
    EXPECT_EQ(d.NumberAnimals, 2);
    EXPECT_EQ(d.TotalMass, 500u);
    EXPECT_EQ(d.KgFeed.value(), num(c.totalKg));
    EXPECT_EQ(d.TrDebit.value(), num(c.totalCost));
    EXPECT_EQ(d.Percentage.value(), num(c.storedPercentage));
    EXPECT_EQ(d.FeedSpec, c.spec);
    EXPECT_EQ(d.Description.str(), std::string("Feed * ") + c.totalKg + " kg");
    EXPECT_EQ(d.MonthDesc.str(), "2026-03");
    EXPECT_EQ(d.LookUpdate.str(), "20260312");
    EXPECT_EQ(d.TrDate, march(10));
    EXPECT_EQ(d.TrEndDate, march(12));
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text,
              "Transaction posted for 2 animals. |Total cost : R" + moneyText(num(c.totalCost)));
    EXPECT_EQ(port.shown.back().caption, "Pastrel");
    EXPECT_EQ(port.shown.back().icon, Icon::Information);
  }
}

TEST_F(FeedingTest, EachStoreRoundsHalfAwayFromZero) {
  addAnimal(*s, "A3", "C1", march(1), "500");
  addRation(*s, "R2", "Odd", "2333.25");
  FeedingInput in = input(kFeedKgPerDay, "100");
  in.rationCode = "R2";
  in.endDate = in.startDate;
  // Shares 0.3, 0.2 and 0.5 of 100 kg at 2.33325 a kilogram: 233.325 for the day.
  ASSERT_TRUE(postFeeding(*s, in).anyAnimalPosted());
  EXPECT_EQ(feedLinesOf(*s, "A1").at(0).Debit.value(), num("70.00"));  // 69.9975
  EXPECT_EQ(feedLinesOf(*s, "A2").at(0).Debit.value(), num("46.67"));  // 46.665
  EXPECT_EQ(feedLinesOf(*s, "A3").at(0).Debit.value(), num("116.66")); // the rest of the day
  EXPECT_EQ(documentOf(*s, 1).TrDebit.value(), num("233.33"));
}

TEST_F(FeedingTest, TheGroupsKilogramsAndTheirCostAddUpToTheCent) {
  // Four animals of 270, 320, 380 and 420 kg (1 390 kg) fed for 5 days at 3.00 a kilogram, and
  // 1 000 kg over 3 days at 2.33333 a kilogram, which do not divide evenly over the days.
  struct Case {
    const char* name;
    BYTE spec;
    const char* kg;
    const char* costPerTon;
    int days;
    const char* totalKg;
    const char* totalCost;
    const char* message;
  };
  const Case cases[] = {
      {"kg a day", kFeedKgPerDay, "40", "3000.00", 5, "200", "600", "R600.00"},
      {"kg for the period", kFeedKgForPeriod, "200", "3000.00", 5, "200", "600", "R600.00"},
      {"kg for the period, days uneven", kFeedKgForPeriod, "1000", "2333.33", 3, "1000", "2333.33",
       "R2,333.33"},
  };
  const char* codes[] = {"B1", "B2", "B3", "B4"};
  const char* masses[] = {"270", "320", "380", "420"};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto four = newSession("four" + std::to_string(++n));
    addRation(*four, "R1", "Finisher", c.costPerTon);
    addFeedAccount(*four, "F1", "Feed");
    for (int i = 0; i < 4; ++i)
      addAnimal(*four, codes[i], "C1", march(1), masses[i]);
    FeedingInput in = input(c.spec, c.kg);
    in.endDate = march(10 + c.days - 1);
    port.shown.clear();
    FeedingResult r = postFeeding(*four, in);
    ASSERT_TRUE(r.anyAnimalPosted());
    showPostingResult(&port, r.posting);
    EXPECT_EQ(r.totalKg, num(c.totalKg));
    EXPECT_EQ(r.totalCost, num(c.totalCost));
    FLT01 d = documentOf(*four, r.documentNumber);
    EXPECT_EQ(d.KgFeed.value(), num(c.totalKg));
    EXPECT_EQ(d.TrDebit.value(), num(c.totalCost));
    EXPECT_EQ(d.Description.str(), std::string("Feed * ") + c.totalKg + " kg");
    EXPECT_EQ(port.shown.back().text,
              std::string("Transaction posted for 4 animals. |Total cost : ") + c.message);

    // Each day the lines add up to the group's day: its kilograms, and their cost to the cent.
    // Each line is within a cent (a hundredth of a kilogram) of the animal's own share rounded.
    const Number costPerKg = num(c.costPerTon) / Number(1000);
    const Number dayKg =
        c.spec == kFeedKgPerDay ? num(c.kg) : num(c.kg) / Number(c.days); // unrounded
    const Number cent = num("0.01");
    std::vector<std::vector<FLT10>> lines;
    for (const char* code : codes)
      lines.push_back(feedLinesOf(*four, code, r.documentNumber));
    for (int day = 0; day < c.days; ++day) {
      SCOPED_TRACE("day " + std::to_string(day + 1));
      Number kg, cost;
      for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(static_cast<int>(lines[i].size()), c.days);
        const FLT10& l = lines[i][static_cast<std::size_t>(day)];
        EXPECT_EQ(l.Date, march(10 + day));
        const Number ownKg = (dayKg * num(masses[i]) / Number(1390)).rounded(2);
        const Number ownCost = (dayKg * num(masses[i]) / Number(1390) * costPerKg).rounded(2);
        EXPECT_LE((l.KgFeed.value() - ownKg).abs(), cent) << codes[i];
        EXPECT_LE((l.Debit.value() - ownCost).abs(), cent) << codes[i];
        kg += l.KgFeed.value();
        cost += l.Debit.value();
      }
      EXPECT_LE((kg - dayKg).abs(), cent);
      EXPECT_EQ(kg, kg.rounded(2));
      EXPECT_LE((cost - kg * costPerKg).abs(), cent);
    }
    // The animals' totals are the sums of their lines (the books check makes sure of the rest),
    // and each is within a hundredth (a cent) of the animal's own share of the period: had the
    // same animal taken the day's left-over hundredth every day, it would be off by the days.
    for (int i = 0; i < 4; ++i) {
      Number kg, cost;
      for (const FLT10& l : lines[i]) {
        kg += l.KgFeed.value();
        cost += l.Debit.value();
      }
      FLA01 a = animalOf(*four, codes[i]);
      EXPECT_EQ(a.KgFeedIntake.value(), kg) << codes[i];
      EXPECT_EQ(a.AnimalFeedCosts.value(), cost) << codes[i];
      EXPECT_LT((kg - num(c.totalKg) * num(masses[i]) / Number(1390)).abs(), cent) << codes[i];
      EXPECT_LT((cost - num(c.totalCost) * num(masses[i]) / Number(1390)).abs(), cent) << codes[i];
    }
    expectBooksAgree(*four);
  }
}

// A few grams an animal a day: each line is its animal's share of the day within a hundredth of a
// kilogram (a cent) and none below 0, the lines add up to the document, and each animal's totals
// are its share of the document's within a hundredth (a cent). Rounded alone, 300 animals' 7 g
// came to 0.01 kg each and left the last -0.99 kg a day; 2 000 animals' 1.5 cents came to 0.02
// each and left the last -9.98 a day.
TEST_F(FeedingTest, AFewGramsAnAnimalAreSharedWithoutALineBelowZero) {
  struct Case {
    const char* name;
    int animals;
    int massSpread; // masses from 250 kg up by this many kilograms; 1: all alike
    int days;
    const char* kgADay;
    const char* costPerTon;
  };
  const Case cases[] = {
      {"2 kg a day over 300 animals", 300, 100, 5, "2", "3000.00"},
      {"8 kg a day over 2 000 animals", 2000, 1, 3, "8", "3750.00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto herd = newSession("herd" + std::to_string(++n));
    addRation(*herd, "R1", "Finisher", c.costPerTon);
    addFeedAccount(*herd, "F1", "Feed");
    std::map<std::string, Number> masses;
    Number herdMass;
    {
      Transaction bought(herd->access<FLA01>().database());
      for (int i = 0; i < c.animals; ++i) {
        const std::string code = "H" + std::to_string(10000 + i);
        const Number mass(250 + (i * 37) % c.massSpread);
        addAnimal(*herd, code.c_str(), "C1", march(1), mass.toString().c_str());
        masses[code] = mass;
        herdMass += mass;
      }
      ASSERT_TRUE(bought.commit());
    }
    FeedingInput in = input(kFeedKgPerDay, c.kgADay);
    in.endDate = march(10 + c.days - 1);
    FeedingResult r = postFeeding(*herd, in);
    ASSERT_TRUE(r.anyAnimalPosted());
    EXPECT_EQ(r.animalsPosted, c.animals);
    const Number periodKg = num(c.kgADay) * Number(c.days);
    const Number dayCost = num(c.kgADay) * num(c.costPerTon) / Number(1000);
    FLT01 d = documentOf(*herd, r.documentNumber);
    EXPECT_EQ(d.KgFeed.value(), periodKg);
    EXPECT_EQ(d.TrDebit.value(), dayCost * Number(c.days));

    // A check over thousands of lines fails once, naming the worst.
    Farthest kgLine, costLine, kgTotal, costTotal;
    Lowest lowest;
    struct Sums {
      Number kg, cost;
      int lines = 0;
    };
    std::map<std::string, Sums> fed;
    Sums all;
    auto& t = herd->access<FLT10>();
    t.useFile();
    Cursor lines(t.table(), -1);
    FLT10 l;
    while (lines.next(&l)) {
      if (l.TrCode != kTrFeeding)
        continue;
      const std::string code = l.AnimalCode.str();
      const Number share = masses[code] / herdMass;
      lowest.note(l.KgFeed.value(), code + " kg");
      lowest.note(l.Debit.value(), code + " cost");
      kgLine.note(l.KgFeed.value(), num(c.kgADay) * share, code);
      costLine.note(l.Debit.value(), dayCost * share, code);
      Sums& f = fed[code];
      f.kg += l.KgFeed.value();
      f.cost += l.Debit.value();
      ++f.lines;
      all.kg += l.KgFeed.value();
      all.cost += l.Debit.value();
    }
    EXPECT_EQ(all.kg, d.KgFeed.value());
    EXPECT_EQ(all.cost, d.TrDebit.value());
    ASSERT_EQ(fed.size(), masses.size());
    auto& a = herd->access<FLA01>();
    a.useFile();
    Cursor animals(a.table(), FLA01::AnimalCodeKey);
    FLA01 animal;
    int wrongTotals = 0;
    while (animals.next(&animal)) {
      const std::string code = animal.AnimalCode.str();
      const Sums& f = fed[code];
      if (f.lines != c.days || animal.KgFeedIntake.value() != f.kg ||
          animal.AnimalFeedCosts.value() != f.cost)
        ++wrongTotals;
      kgTotal.note(f.kg, d.KgFeed.value() * masses[code] / herdMass, code);
      costTotal.note(f.cost, d.TrDebit.value() * masses[code] / herdMass, code);
    }
    EXPECT_EQ(wrongTotals, 0) << "animals whose lines or totals are not their days'";
    EXPECT_FALSE(lowest.value.isNegative()) << lowest.what;
    const Number cent = num("0.01");
    EXPECT_TRUE(kgLine.by < cent) << "a day's kilograms: " << kgLine.what;
    EXPECT_TRUE(costLine.by < cent) << "a day's cost: " << costLine.what;
    EXPECT_TRUE(kgTotal.by < cent) << "an animal's kilograms: " << kgTotal.what;
    EXPECT_TRUE(costTotal.by < cent) << "an animal's cost: " << costTotal.what;
  }
}

TEST_F(FeedingTest, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    LONG end;
    const char* ration;
    BYTE spec;
    const char* kg;
    FeedingField field;
    const char* message; // naming the field
    LONG start = -1;     // -1: the input's own start date
    const char* account = "F1";
  };
  const Case cases[] = {
      {"no start date", march(12), "R1", kFeedKgPerDay, "100", FeedingField::StartDate,
       "Start date: type a date.", kNoDate},
      {"no end date", kNoDate, "R1", kFeedKgPerDay, "100", FeedingField::NoEndDate,
       "End date: type a date."},
      {"no dates", kNoDate, "R1", kFeedKgPerDay, "100", FeedingField::StartDate,
       "Start date: type a date.", kNoDate},
      {"end before start", march(9), "R1", kFeedKgPerDay, "100", FeedingField::EndDate,
       "End date before start date. Please change! "},
      {"no cost per ton", march(12), "R0", kFeedKgPerDay, "100", FeedingField::RationCost,
       "No cost per ton for ration!"},
      {"no ration", march(12), " ", kFeedKgPerDay, "100", FeedingField::Ration,
       "Ration: it cannot be blank."},
      {"no such ration", march(12), "XX", kFeedKgPerDay, "100", FeedingField::Ration,
       "Ration: \"XX\" is not on file.|Choose one from the list."},
      {"no account", march(12), "R1", kFeedKgPerDay, "100", FeedingField::Account,
       "Account: it cannot be blank.", -1, ""},
      {"no such account", march(12), "R1", kFeedKgPerDay, "100", FeedingField::Account,
       "Account: \"F9\" is not on file.|Choose one from the list.", -1, "F9"},
      {"no feed kind chosen", march(12), "R1", kFeedSpecNone, "100", FeedingField::FeedSpec,
       "Feed spesification: choose one."},
      {"no kilograms", march(12), "R1", kFeedKgForPeriod, "0", FeedingField::KgFeed,
       "Kgs' feed: type a value above 0."},
      {"no percentage", march(12), "R1", kFeedPercentMass, "0", FeedingField::Percentage,
       "Percentage: type a value above 0."},
  };
  addRation(*s, "R0", "Free", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.shown.clear();
    FeedingInput in = input(c.spec, c.kg);
    in.endDate = c.end;
    if (c.start >= 0)
      in.startDate = c.start;
    in.rationCode = c.ration;
    in.accountCode = c.account;
    FeedingResult r = postFeeding(*s, in);
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(r.field, c.field);
    EXPECT_TRUE(port.shown.empty()) << "the form shows the refusal, not the date check";
    showPostingResult(&port, r.posting);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
    EXPECT_TRUE(feedLinesOf(*s, "A1").empty());
  }
  setLanguage(2);
  port.shown.clear();
  FeedingInput in = input(kFeedKgPerDay, "100");
  in.endDate = march(1);
  showPostingResult(&port, postFeeding(*s, in).posting);
  EXPECT_EQ(messages(), std::vector<std::string>{"Eind datum voor begin datum. Verander asb! "});
  EXPECT_EQ(port.shown.at(0).caption, "Velmoraan");
}

TEST_F(FeedingTest, AnAnimalBoughtAfterTheStartIsSkippedButItsMassStillCounts) {
  addAnimal(*s, "A3", "C1", march(11), "500");
  FeedingResult r = postFeeding(*s, input(kFeedKgPerDay, "100"));
  ASSERT_TRUE(r.anyAnimalPosted());
  EXPECT_EQ(r.animalsPosted, 2);
  EXPECT_EQ(r.totalMass, 500); // A3 has no mass line on the start date and no stored mass
  EXPECT_TRUE(feedLinesOf(*s, "A3").empty());
  EXPECT_TRUE(port.shown.empty()) << "the posting tells nothing itself";
  EXPECT_EQ(r.passedOver.text(), "Transaction before animal purchase date - 1 animal: A3.");

  // With a mass stored by an earlier feeding it counts in the total, and the group's kilograms
  // are not fully divided over the animals posted.
  auto& a = s->access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "A3";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.DateMass = num("500");
  ASSERT_EQ(a.update(), Level::Benign);
  FeedingInput in = input(kFeedKgPerDay, "100");
  in.startDate = in.endDate = march(5);
  r = postFeeding(*s, in);
  EXPECT_EQ(r.totalMass, 1000);
  EXPECT_EQ(r.totalKg, num("50")); // 30 + 20 of the group's 100
}

TEST_F(FeedingTest, TheDocumentsTotalMassIsTheRoundedSumOfTheMasses) {
  // A group bought at 286.44 and 286.45 kg: each mass rounded on its own would lose almost half a
  // kilogram an animal.
  s = newSession("group");
  addRation(*s, "R1", "Finisher", "2450.00");
  addFeedAccount(*s, "F1", "Feed");
  Number exact;
  for (int i = 0; i < 431; ++i) {
    const char* mass = i % 2 ? "286.45" : "286.44";
    addAnimal(*s, ("B" + std::to_string(10000 + i)).c_str(), "C1", march(1), mass);
    exact += num(mass);
  }
  ASSERT_EQ(exact, num("123457.79"));
  FeedingInput in = input(kFeedKgPerDay, "1000");
  in.endDate = in.startDate;
  FeedingResult r = postFeeding(*s, in);
  ASSERT_TRUE(r.anyAnimalPosted()) << r.posting.message;
  EXPECT_EQ(r.totalMass, 123458);
  EXPECT_EQ(documentOf(*s, r.documentNumber).TotalMass, 123458u);
}

TEST_F(FeedingTest, WhenEveryAnimalIsSkippedOnlyTheMassesAreWritten) {
  addWeighing(*s, "A1", dateFromYmd(2026, 1, 20), "280");
  FeedingInput in = input(kFeedKgPerDay, "100");
  in.startDate = dateFromYmd(2026, 2, 1); // before both purchases
  FeedingResult r = postFeeding(*s, in);
  EXPECT_FALSE(r.anyAnimalPosted());
  EXPECT_TRUE(r.posting) << r.posting.message;
  showPostingResult(&port, r.posting);
  EXPECT_EQ(messages().back(), "Warning! No animals selected");
  EXPECT_EQ(port.shown.back().icon, Icon::Exclamation);
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  FLA01 a1 = animalOf(*s, "A1");
  EXPECT_TRUE(a1.KgFeedIntake.isZero());
  EXPECT_EQ(a1.LastFeedDate, kNoDate);
  EXPECT_EQ(a1.DateMass.value(), num("280"));

  // The mass on the start date is the latest weighing or purchase on or before it.
  addWeighing(*s, "A1", march(10), "320");
  addWeighing(*s, "A1", march(11), "330");
  ASSERT_TRUE(postFeeding(*s, input(kFeedKgPerDay, "52")).anyAnimalPosted());
  EXPECT_EQ(animalOf(*s, "A1").DateMass.value(), num("320"));
  EXPECT_EQ(feedLinesOf(*s, "A1").at(0).Weight.value(), num("320"));
  EXPECT_EQ(feedLinesOf(*s, "A1").at(0).KgFeed.value(), num("32")); // 320 of 520 kg
}

TEST_F(FeedingTest, ACampChangeInsideThePeriodSplitsItByTheAnswer) {
  // A1 moved from C1 to C2 on day 15; the feeding runs from day 10 to day 20.
  struct Case {
    const char* name;
    int answer; // of the date check: 1 earlier camp, 2 skip, 3 current camp
    int firstDay, lastDay;
    const char* camp;
  };
  const Case cases[] = {
      {"earlier camp", 1, 10, 14, "C1"},
      {"skip", 2, 0, -1, ""},
      {"current camp", 3, 15, 20, "C2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s = seeded("camp" + std::to_string(++n));
    addCampChange(*s, "A1", march(15), "C1", "C2");
    port.answerChoice(c.answer);
    FeedingInput in = input(kFeedKgPerDay, "100");
    in.endDate = march(20);
    in.allAnimals = true;
    FeedingResult r = postFeeding(*s, in);
    ASSERT_TRUE(r.anyAnimalPosted());
    std::vector<FLT10> lines = feedLinesOf(*s, "A1");
    ASSERT_EQ(static_cast<int>(lines.size()), c.lastDay - c.firstDay + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].Date, march(c.firstDay + static_cast<int>(i)));
      EXPECT_EQ(lines[i].CampCode.str(), c.camp);
    }
    FLA01 a1 = animalOf(*s, "A1");
    EXPECT_EQ(a1.CampCode.str(), "C2");
    EXPECT_EQ(a1.KgFeedIntake.value(), num("60") * Number(static_cast<int>(lines.size())));
    EXPECT_EQ(a1.LastFeedDate, c.answer == 2 ? kNoDate : march(20));
    // A2 is fed every day of the period.
    EXPECT_EQ(feedLinesOf(*s, "A2").size(), 11u);
  }
}

TEST_F(FeedingTest, ACampChangeOnTheEndDateDoesNotCutAndTheLaterOfTwoDoes) {
  addCampChange(*s, "A1", march(13), "C1", "C2");
  addCampChange(*s, "A2", march(11), "C1", "C2");
  addCampChange(*s, "A2", march(12), "C2", "C3");
  port.answerChoice(3); // A1 and A2: the current camp
  FeedingInput in = input(kFeedKgPerDay, "100");
  in.endDate = march(13);
  ASSERT_TRUE(postFeeding(*s, in).anyAnimalPosted());
  EXPECT_EQ(feedLinesOf(*s, "A1").size(), 4u); // days 10 to 13
  std::vector<FLT10> a2 = feedLinesOf(*s, "A2");
  ASSERT_EQ(a2.size(), 2u); // days 12 and 13
  EXPECT_EQ(a2[0].Date, march(12));
  EXPECT_EQ(a2[0].CampCode.str(), "C3");
}

TEST_F(FeedingTest, ChangingAFeedingMovesTheTotalsByTheDifferenceOnly) {
  FeedingResult first = postFeeding(*s, input(kFeedKgPerDay, "100"));
  ASSERT_TRUE(first.anyAnimalPosted());
  // Other costs of the animal are not the feeding's business.
  FeedingInput again = input(kFeedKgPerDay, "50");
  again.mode = PostingMode::Change;
  again.documentNumber = first.documentNumber;
  again.allAnimals = false;
  auto& a = s->access<FLA01>();
  for (const char* code : {"A1", "A2"}) {
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.Checked = 1;
    ASSERT_EQ(a.update(), Level::Benign);
    bookEarlier(*s, code, kTrFeeding, march(1), "1000"); // a feeding posted before this one
  }
  FeedingResult r = postFeeding(*s, again);
  ASSERT_TRUE(r.anyAnimalPosted());
  EXPECT_EQ(r.documentNumber, first.documentNumber);
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 1);
  expectLines(*s, "A1", 3, "30", "73.50", "C1", first.documentNumber);
  FLA01 a1 = animalOf(*s, "A1");
  EXPECT_EQ(a1.KgFeedIntake.value(), num("90"));
  EXPECT_EQ(a1.AnimalFeedCosts.value(), num("1220.50"));
  FLT01 d = documentOf(*s, first.documentNumber);
  EXPECT_EQ(d.TrNumber, 1u);
  EXPECT_EQ(d.KgFeed.value(), num("150"));
  EXPECT_EQ(d.TrDebit.value(), num("367.50"));
  EXPECT_EQ(groupKgPerDay(d.KgFeed.value(), d.TrDate, d.TrEndDate), num("50"));

  // Posted again to fewer days of the animal (its camp answer differs): the other lines go.
  addCampChange(*s, "A2", march(11), "C1", "C2");
  port.answerChoice(1); // A2: the earlier camp, day 10 only
  r = postFeeding(*s, again);
  ASSERT_TRUE(r.anyAnimalPosted());
  expectLines(*s, "A2", 1, "20", "49.00", "C1", first.documentNumber);
  EXPECT_EQ(animalOf(*s, "A2").KgFeedIntake.value(), num("20"));
}

// Two computers open the same feeding for a change; the second posts it with 80 kg a day, then
// the first with 50: the first is refused as changed by another user and writes nothing.
TEST_F(FeedingTest, AChangeOfAFeedingPostedSinceTheFormOpenedIsRefusedAndWritesNothing) {
  FeedingResult first = postFeeding(*s, input(kFeedKgPerDay, "100"));
  ASSERT_TRUE(first.anyAnimalPosted());
  FeedingInput change = input(kFeedKgPerDay, "50");
  change.mode = PostingMode::Change;
  change.documentNumber = first.documentNumber;
  change.asOpened = documentOf(*s, first.documentNumber);
  FeedingInput theirs = change;
  theirs.kgFeed = num("80");
  auto other = newSession();
  ASSERT_TRUE(postFeeding(*other, theirs).anyAnimalPosted());
  const FLT01 saved = documentOf(*s, first.documentNumber);
  const std::vector<FLT10> lines = feedLinesOf(*s, "A1", first.documentNumber);
  const FLA01 a1 = animalOf(*s, "A1");

  const FeedingResult r = postFeeding(*s, change);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(r.posting.message, "This record was changed by another window or user since it was "
                               "read, so your changes were not saved.|Open the form again and "
                               "make your changes again.");
  const FLT01 document = documentOf(*s, first.documentNumber);
  EXPECT_TRUE(sameFields(FLT01::desc(), &document, &saved));
  EXPECT_EQ(document.KgFeed.value(), num("240"));
  const FLA01 a1After = animalOf(*s, "A1");
  EXPECT_TRUE(sameFields(FLA01::desc(), &a1After, &a1));
  const std::vector<FLT10> after = feedLinesOf(*s, "A1", first.documentNumber);
  ASSERT_EQ(after.size(), lines.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_TRUE(sameFields(FLT10::desc(), &after[i], &lines[i])) << i;
}

// Two computers: the first opens a feeding for a change while the second sells one of its animals
// (before and after the counts of animals out are redone, so that the list would not have offered
// the change). The posting itself refuses it, naming the feeding, in the user's language, and
// writes nothing: what the sold animal was fed is what it was sold with.
TEST_F(FeedingTest, AChangeOfAFeedingWithAnAnimalOutIsRefusedAndWritesNothing) {
  for (bool recounted : {false, true}) {
    SCOPED_TRACE(recounted ? "recounted" : "not yet recounted");
    auto set = seeded(recounted ? "recounted" : "sold");
    FeedingResult first = postFeeding(*set, input(kFeedKgPerDay, "100"));
    ASSERT_TRUE(first.anyAnimalPosted());
    FeedingInput change = input(kFeedKgPerDay, "50");
    change.mode = PostingMode::Change;
    change.documentNumber = first.documentNumber;
    auto other = newSession(recounted ? "recounted" : "sold");
    if (!recounted)
      change.asOpened = documentOf(*set, first.documentNumber);
    leaveHerd(*other, "A2");
    if (recounted) {
      ASSERT_TRUE(RESETCOUNTERS(*other).isPosted());
      change.asOpened = documentOf(*set, first.documentNumber);
      ASSERT_EQ(change.asOpened->AnimOutCount, 1);
    }
    const FLT01 saved = documentOf(*set, first.documentNumber);
    const FLA01 a1 = animalOf(*set, "A1");
    const std::vector<FLT10> lines = feedLinesOf(*set, "A1", first.documentNumber);
    const std::string number = std::to_string(first.documentNumber);
    for (int language : {kEnglish, kAfrikaans}) {
      setLanguage(language);
      const FeedingResult r = postFeeding(*set, change);
      setLanguage(kEnglish);
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(r.posting.message,
                language == kEnglish
                    ? "Animals of feeding " + number +
                          " have left the herd: the feeding can no longer be changed."
                    : "Diere van voeding " + number +
                          " het die kudde verlaat: die voeding kan nie meer verander word nie.");
    }
    const FLT01 document = documentOf(*set, first.documentNumber);
    EXPECT_TRUE(sameFields(FLT01::desc(), &document, &saved));
    const FLA01 a1After = animalOf(*set, "A1");
    EXPECT_TRUE(sameFields(FLA01::desc(), &a1After, &a1));
    const std::vector<FLT10> after = feedLinesOf(*set, "A1", first.documentNumber);
    ASSERT_EQ(after.size(), lines.size());
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(sameFields(FLT10::desc(), &after[i], &lines[i])) << i;
  }
}

TEST_F(FeedingTest, AWriteErrorRollsTheWholePostingBack) {
  FeedingResult before = postFeeding(*s, input(kFeedKgPerDay, "100"));
  ASSERT_TRUE(before.anyAnimalPosted());
  // The store refuses the second document, after every line and animal of it has been written.
  auto& d = s->access<FLT01>();
  ASSERT_EQ(d.open(), Level::Benign);
  test::FailWrites refuse(d.table(), test::Write::Insert);
  d.close();
  addWeighing(*s, "A1", march(20), "350");
  port.shown.clear();
  FeedingInput in = input(kFeedKgPerDay, "100");
  in.startDate = march(20);
  in.endDate = march(22);
  FeedingResult r = postFeeding(*s, in);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  showPostingResult(&port, r.posting);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "stop");
  EXPECT_NE(port.shown[0].text.find("disk full"), std::string::npos);
  // Every file as before: lines, totals, masses, months.
  EXPECT_EQ(feedLinesOf(*s, "A1").size(), 3u);
  FLA01 a1 = animalOf(*s, "A1");
  EXPECT_EQ(a1.KgFeedIntake.value(), num("180"));
  EXPECT_EQ(a1.AnimalFeedCosts.value(), num("441.00"));
  EXPECT_EQ(a1.LastFeedDate, march(12));
  EXPECT_EQ(a1.DateMass.value(), num("300"));
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 1);
}

// A herd larger than the batches the posting reads, holds and writes its animals and lines in
// lands whole or not at all: a refusal in a later batch takes back the batches written before it.
TEST_F(FeedingTest, AHerdLargerThanItsBatchesLandsWholeOrNotAtAll) {
  constexpr int kHerd = 600; // 1 200 lines over two days; 602 animals with A1 and A2
  {
    Transaction tx(s->access<FLA01>().database());
    for (int i = 0; i < kHerd; ++i)
      addAnimal(*s, ("H" + std::to_string(1000 + i)).c_str(), "C1", march(1), "250");
    ASSERT_TRUE(tx.commit());
  }
  FeedingInput in = input(kFeedKgPerDay, "6020.00");
  in.allAnimals = true;
  in.endDate = march(11);
  auto& animals = s->access<FLA01>();
  auto& lines = s->access<FLT10>();
  ASSERT_EQ(animals.open(), Level::Benign);
  ASSERT_EQ(lines.open(), Level::Benign);
  struct Refusal {
    Table& table;
    test::Write write;
    int after;
  };
  for (const Refusal& refused : {Refusal{animals.table(), test::Write::Update, 550},
                                 Refusal{lines.table(), test::Write::Insert, 1100}}) {
    const std::string what = refused.table.name();
    test::FailWrites fail(refused.table, refused.write, refused.after);
    const FeedingResult r = postFeeding(*s, in);
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed) << what;
    EXPECT_GT(fail.failed(), 0) << what;
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0) << what;
    for (const char* code : {"A1", "H1000", "H1599"}) {
      EXPECT_TRUE(feedLinesOf(*s, code).empty()) << what << " " << code;
      EXPECT_TRUE(animalOf(*s, code).KgFeedIntake.isZero()) << what << " " << code;
    }
  }

  const FeedingResult r = postFeeding(*s, in);
  ASSERT_TRUE(r.anyAnimalPosted());
  EXPECT_EQ(r.animalsPosted, kHerd + 2);
  Number kg;
  for (int i = 0; i < kHerd; ++i) {
    const std::string code = "H" + std::to_string(1000 + i);
    const std::vector<FLT10> fed = feedLinesOf(*s, code.c_str());
    ASSERT_EQ(fed.size(), 2u) << code;
    Number own;
    for (const FLT10& l : fed)
      own += l.KgFeed.value();
    const FLA01 a = animalOf(*s, code.c_str());
    EXPECT_EQ(a.KgFeedIntake.value(), own) << code;
    EXPECT_EQ(a.LastFeedDate, march(11)) << code;
    kg += own;
  }
  for (const char* code : {"A1", "A2"})
    for (const FLT10& l : feedLinesOf(*s, code))
      kg += l.KgFeed.value();
  EXPECT_EQ(kg, num("12040.00")) << "the lines add up to the group's two days";
  EXPECT_EQ(r.totalKg, kg);
}

// Cancel pressed while a feeding of a herd larger than the posting's batches posts: what was
// written before it goes back, the user is told once that nothing was posted, and the same
// feeding posts afterwards as if never begun.
TEST_F(FeedingTest, ACancelledPostingWritesNothingAndSaysSoOnce) {
  constexpr int kHerd = 600;
  {
    Transaction tx(s->access<FLA01>().database());
    for (int i = 0; i < kHerd; ++i)
      addAnimal(*s, ("H" + std::to_string(1000 + i)).c_str(), "C1", march(1), "250");
    ASSERT_TRUE(tx.commit());
  }
  FeedingInput in = input(kFeedKgPerDay, "6020.00");
  in.allAnimals = true;
  in.endDate = march(11);
  std::vector<int> heard;
  in.progress = [&heard](int done, int total) {
    EXPECT_EQ(total, kHerd + 2);
    heard.push_back(done);
    return done < 550;
  };
  port.shown.clear();
  const FeedingResult r = postFeeding(*s, in);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_FALSE(r.anyAnimalPosted());
  EXPECT_EQ(heard.size(), 550u) << "the posting stops at the first no";
  showPostingResult(&port, r.posting);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_NE(port.shown[0].text.find("Nothing was posted"), std::string::npos) << port.shown[0].text;
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  for (const char* code : {"A1", "H1000", "H1599"}) {
    EXPECT_TRUE(feedLinesOf(*s, code).empty()) << code;
    EXPECT_TRUE(animalOf(*s, code).KgFeedIntake.isZero()) << code;
  }

  in.progress = {};
  const FeedingResult again = postFeeding(*s, in);
  ASSERT_TRUE(again.anyAnimalPosted());
  EXPECT_EQ(again.animalsPosted, kHerd + 2);
  EXPECT_EQ(again.documentNumber, 1u) << "the cancelled posting took no number";
}

TEST_F(FeedingTest, AQuantityTooLargeForItsFieldRollsBackToo) {
  // At 100.00 a kilogram, of 3 000 000 000 kg a day A1 and A2 take 600 000 000 and 400 000 000,
  // whose costs fit a line; A3's 2 000 000 000 kg cost more than a line's debit holds, and A3 is
  // posted after A1 and A2 were written.
  addAnimal(*s, "A3", "C1", march(1), "1000");
  addRation(*s, "R3", "Gold", "100000.00");
  FeedingInput in = input(kFeedKgPerDay, "3000000000");
  in.rationCode = "R3";
  in.endDate = in.startDate;
  FeedingResult r = postFeeding(*s, in);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_TRUE(feedLinesOf(*s, "A1").empty());
  EXPECT_TRUE(animalOf(*s, "A1").KgFeedIntake.isZero());
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
}

TEST_F(FeedingTest, CalculationsOfTheForm) {
  struct Case {
    const char* name;
    BYTE spec;
    const char* kg;
    const char* percentage;
    const char* resultPercentage;
    const char* dayKgs;
    const char* periodKgs;
  };
  const Case cases[] = {
      {"kg a day", kFeedKgPerDay, "100", "0", "20", "0", "0"},
      {"kg for the period", kFeedKgForPeriod, "300", "0", "20", "0", "0"},
      {"percentage", kFeedPercentMass, "0", "2", "0", "10", "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedingCalculation k = calculateFeeding(*s, input(c.spec, c.kg, c.percentage));
    EXPECT_TRUE(k.posting) << k.posting.message;
    EXPECT_EQ(k.count, 2);
    EXPECT_EQ(k.percentage, num(c.resultPercentage));
    EXPECT_EQ(k.dayKgs, num(c.dayKgs));
    EXPECT_EQ(k.periodKgs, num(c.periodKgs));
  }
  EXPECT_EQ(calculateFeeding(*s, input(kFeedKgPerDay, "0")).field, FeedingField::KgFeed);
  FeedingInput undated = input(kFeedKgPerDay, "100");
  undated.endDate = kNoDate;
  EXPECT_EQ(calculateFeeding(*s, undated).field, FeedingField::NoEndDate);
  EXPECT_TRUE(port.shown.empty());

  // An end before the start is a warning: the calculation goes on with the days as they are.
  FeedingInput backwards = input(kFeedKgForPeriod, "300");
  backwards.endDate = march(9);
  FeedingCalculation k = calculateFeeding(*s, backwards);
  EXPECT_EQ(k.warning, "End date before start date. Please change! ");
  EXPECT_TRUE(k.posting.isPosted());
  EXPECT_EQ(k.count, 2);
  EXPECT_TRUE(calculateFeeding(*s, input(kFeedKgPerDay, "100")).warning.empty());

  // No tagged animal: told in the user's language, under the title of that language.
  setLanguage(2);
  FeedingInput none = input(kFeedKgPerDay, "100");
  none.allAnimals = false;
  k = calculateFeeding(*s, none);
  EXPECT_EQ(k.count, 0);
  EXPECT_TRUE(port.shown.empty()) << "the form tells it";
  showPostingResult(&port, k.posting);
  EXPECT_EQ(messages(), std::vector<std::string>{"Geen diere gekies, geen berekening."});
  EXPECT_EQ(port.shown.at(0).caption, "Velmoraan");
  EXPECT_EQ(port.shown.at(0).icon, Icon::Exclamation);
}

TEST_F(FeedingTest, DeletingRebuildsEveryAnimalsFeedTotalsFromItsLines) {
  FeedingResult first = postFeeding(*s, input(kFeedKgPerDay, "100"));
  FeedingInput later = input(kFeedKgPerDay, "250.66666");
  later.startDate = march(13);
  later.endDate = march(22);
  FeedingResult second = postFeeding(*s, later);
  ASSERT_TRUE(first.anyAnimalPosted() && second.anyAnimalPosted());
  // A1's six tenths of 250.67 kg a day are 150.402 kg: its 10 days come to 1 504.02 kg, and as
  // many after the rebuild.
  EXPECT_EQ(feedLinesOf(*s, "A1").at(4).KgFeed.value(), num("150.40"));
  EXPECT_EQ(animalOf(*s, "A1").KgFeedIntake.value(), num("1684.02"));

  ASSERT_TRUE(deleteFeeding(*s, first.documentNumber, false).posting);
  EXPECT_EQ(documentOf(*s, first.documentNumber).DocumentNumber, 0u);
  FLA01 a1 = animalOf(*s, "A1");
  EXPECT_EQ(a1.KgFeedIntake.value(), num("1504.02"));
  expectBooksAgree(*s);
  // The group's 250.67 kg cost 614.1415 a day, which the days take as 614.14 and, on days 4 and
  // 10, 614.15: 6 141.42 in all, of which A1's six tenths are 3 684.852.
  EXPECT_EQ(a1.AnimalFeedCosts.value(), num("3684.85"));
  EXPECT_EQ(a1.LastFeedDate, march(22));
  EXPECT_EQ(feedLinesOf(*s, "A1").size(), 10u);

  // Cancelling the question keeps the document, and the totals are rebuilt all the same.
  port.answerButton(ButtonNo);
  EXPECT_EQ(deleteFeeding(*s, second.documentNumber, true).posting.outcome,
            PostingResult::Outcome::Stopped);
  EXPECT_EQ(documentOf(*s, second.documentNumber).DocumentNumber, second.documentNumber);
  ASSERT_TRUE(deleteFeeding(*s, second.documentNumber, false).posting);
  a1 = animalOf(*s, "A1");
  EXPECT_TRUE(a1.KgFeedIntake.isZero());
  EXPECT_TRUE(a1.AnimalFeedCosts.isZero());
  EXPECT_EQ(a1.LastFeedDate, kNoDate);
}

// An animal brought over from an old data set carries its old feed costs and kilograms in its
// opening line: a rebuild after a feeding is deleted keeps them, and its old last feed date.
TEST_F(FeedingTest, DeletingAFeedingKeepsWhatAnUpgradedAnimalAteBefore) {
  auto u = newSession("upgraded");
  addRation(*u, "R1", "Finisher", "2450.00");
  addFeedAccount(*u, "F1", "Feed");
  {
    auto& a = u->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "U1";
    a.record.CampCode = "C1";
    a.record.PurchaseDate = dateFromYmd(2026, 1, 10);
    a.record.DateMass = num("300");
    a.record.LastFeedDate = dateFromYmd(2026, 2, 20);
    a.record.AnimalFeedCosts = num("100.00");
    a.record.KgFeedIntake = num("40.00");
    a.record.AnimalInterest = num("10.00");
    a.record.AnimalOtherCosts = num("5.00");
    a.record.AnimalVetCosts = num("2.00");
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  ASSERT_TRUE(convertOldAnimals(*u, nullptr));
  FeedingResult posted = postFeeding(*u, input(kFeedKgPerDay, "100"));
  ASSERT_TRUE(posted.anyAnimalPosted());
  EXPECT_EQ(animalOf(*u, "U1").KgFeedIntake.value(), num("340.00"));

  // Rebuilt alone, nothing changes; deleted, what the animal ate before stays.
  ASSERT_TRUE(rebuildFeedTotals(*u));
  EXPECT_EQ(animalOf(*u, "U1").AnimalFeedCosts.toString(), "835.00");
  EXPECT_EQ(animalOf(*u, "U1").KgFeedIntake.toString(), "340.00");
  EXPECT_EQ(animalOf(*u, "U1").LastFeedDate, march(12));
  ASSERT_TRUE(deleteFeeding(*u, posted.documentNumber, false).posting);
  const FLA01 after = animalOf(*u, "U1");
  EXPECT_EQ(after.AnimalFeedCosts.toString(), "100.00");
  EXPECT_EQ(after.KgFeedIntake.toString(), "40.00");
  EXPECT_EQ(after.LastFeedDate, dateFromYmd(2026, 2, 20));
  EXPECT_EQ(after.AnimalInterest.toString(), "10.00");
  expectBooksAgree(*u);
}

// A file that cannot be read to its end is not taken for one that ends there: the rebuild would
// give every animal the totals of part of its lines and commit them. Each run stops with the
// read's error, shown once, and every total stays as it was.
TEST_F(FeedingTest, ARunThatCannotReadItsFilesChangesNothing) {
  FeedingResult first = postFeeding(*s, input(kFeedKgPerDay, "100"));
  ASSERT_TRUE(first.anyAnimalPosted());
  struct Case {
    const char* name;
    const FileDesc& file;
    const char* field;
    std::function<PostingResult()> run;
  };
  const Case cases[] = {
      {"the rebuild of the feed totals", FLT10::desc(), "KgFeed",
       [&] { return rebuildFeedTotals(*s); }},
      {"the rebuild after a delete answered no", FLT10::desc(), "KgFeed",
       [&] {
         port.answerButton(ButtonNo);
         return deleteFeeding(*s, first.documentNumber, true).posting;
       }},
      {"a feeding that cannot read the animals", FLA01::desc(), "Checked",
       [&] { return postFeeding(*s, input(kFeedKgPerDay, "100")).posting; }},
  };
  const FLA01 before = animalOf(*s, "A1");
  const std::int64_t lines = recordsOf(*s, FLT10::desc());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.shown.clear();
    {
      FieldTakenAway gone(s->manager(c.file), c.field);
      const PostingResult r = c.run();
      EXPECT_EQ(r.outcome, PostingResult::Outcome::Failed);
      showPostingResult(&port, r); // as the window or procedure that ran it does
    }
    std::vector<std::string> stops;
    for (const auto& m : port.shown)
      if (m.kind == "stop")
        stops.push_back(m.text);
    ASSERT_EQ(stops.size(), 1u) << testing::PrintToString(messages());
    EXPECT_NE(stops[0].find(c.field), std::string::npos) << stops[0];
    const FLA01 after = animalOf(*s, "A1");
    EXPECT_EQ(after.KgFeedIntake, before.KgFeedIntake);
    EXPECT_EQ(after.AnimalFeedCosts, before.AnimalFeedCosts);
    EXPECT_EQ(after.LastFeedDate, before.LastFeedDate);
    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines);
  }
}

TEST(FeedingTexts, PlainNumbersAndTheDescription) {
  struct Case {
    const char* value;
    const char* plain;
  };
  for (const Case& c : {Case{"5000.00", "5000"}, Case{"147.50", "147.5"}, Case{"0.00", "0"},
                        Case{"-12.30", "-12.3"}, Case{"12345.67", "12345.67"}})
    EXPECT_EQ(plainNumber(*Number::parse(c.value)), c.plain) << c.value;
  EXPECT_EQ(feedingDescription(*Number::parse("2500.00")), "Feed * 2500 kg");
  EXPECT_EQ(feedingDescription(*Number::parse("1234567890123.45")).size(), 25u);
}

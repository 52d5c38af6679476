#include "transactions/charges/interest.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/charges/tests/interest_fixture.h"
#include "transactions/posting/field_codes.h"
#include "transactions/year_end/old_data_upgrade.h"

#include <cstring>
#include <filesystem>

using namespace ptl;
using namespace ptl::test::interest;

namespace {

TEST(InterestMoney, DailyCompoundingToTheCent) {
  EXPECT_EQ(dailyFactor(num("10.00")), num("1.00027397"));
  struct Case {
    const char *debits, *rate;
    LONG days;
    const char* interest;
  };
  const Case cases[] = {
      {"10000.00", "10.00", 31, "85.28"}, // 1.00027397 ^ 31 = 1.0085280653
      {"10085.28", "10.00", 31, "86.01"}, // the next month compounds on the first
      {"1000.00", "36.50", 2, "2.00"},    // 1.001 ^ 2 = 1.002001
      {"5000.00", "36.50", 10, "50.23"},  // 1.001 ^ 10 = 1.0100451202...: 50.2256 rounds up
      {"5000.00", "0.00", 30, "0.00"},    // no rate, no interest
      {"0.00", "10.00", 30, "0.00"},      // nothing booked, nothing charged
  };
  for (const Case& c : cases)
    EXPECT_EQ(interestOn(num(c.debits), num(c.rate), c.days), num(c.interest))
        << c.debits << " at " << c.rate << " for " << c.days;
}

TEST_F(InterestTest, APostingChargesEachChosenAnimalOnItsDebitsUpToTheDate) {
  addAnimal("A1", "9500.00");
  addLine("A1", day(1, 20), kTrFeeding, "400.00");
  addLine("A1", day(2, 1), kTrTreatment, "100.00");           // on the date: counts
  addLine("A1", day(2, 2), kTrFeeding, "999.00");             // after the date: left out
  addLine("A1", day(1, 25), kTrAdditionalCredit, "0", "300"); // credits do not count
  addAnimal("A2", "0.00", 1);                                 // no debit: charged 0.00

  InterestResult out = post(day(2, 1));
  ASSERT_TRUE(out.posting) << out.posting.message;
  EXPECT_EQ(out.charged, 2);
  EXPECT_EQ(out.total, num("85.28"));
  EXPECT_TRUE(out.passedOver.empty());

  FLA01 a1 = animal("A1");
  EXPECT_EQ(a1.AnimalInterest.value(), num("85.28"));
  EXPECT_EQ(a1.LastInterestDate, day(2, 1));
  EXPECT_EQ(animal("A2").LastInterestDate, day(2, 1));

  std::vector<FLT10> lines = interestLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].AnimalCode.str(), "A1");
  EXPECT_EQ(lines[0].Debit.value(), num("85.28"));
  EXPECT_EQ(lines[1].Debit.value(), num("0"));
  for (const FLT10& l : lines) {
    EXPECT_EQ(l.Date, day(2, 1));
    EXPECT_EQ(l.DocumentNumber, out.documentNumber);
    EXPECT_EQ(l.AccountCode.str(), "RENT");
    EXPECT_TRUE(l.CampCode.blank());
    EXPECT_EQ(l.SalesGroup, 0);
  }
  std::vector<FLT01> docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  const FLT01& d = docs[0];
  EXPECT_EQ(d.DocumentNumber, out.documentNumber);
  EXPECT_EQ(d.TrCode, kTrInterest);
  EXPECT_EQ(d.TrNumber, 1u);
  EXPECT_EQ(d.TrDate, day(2, 1));
  EXPECT_EQ(d.Description.str(), "Interest");
  EXPECT_EQ(d.TrDebit.value(), num("85.28"));
  EXPECT_EQ(d.NumberAnimals, 2);
  EXPECT_EQ(d.AccCode.str(), "RENT");
  EXPECT_EQ(d.MonthDesc.str(), "2026-02");
  EXPECT_EQ(d.LookUpdate.str(), "20260201");
  EXPECT_EQ(d.Percentage.value(), num("10.00"));

  // A second posting on the same day charges nobody again; one 31 days on compounds on the first
  // interest and takes in the feed now booked before its date: (10 085.28 + 999.00) x 0.0085280653.
  InterestResult again = post(day(2, 1));
  EXPECT_EQ(again.charged, 0);
  EXPECT_EQ(again.passedOver.count(), 2);
  EXPECT_EQ(documents().size(), 1u);
  InterestResult next = post(day(3, 4));
  EXPECT_EQ(next.total, num("94.53"));
  EXPECT_EQ(next.documentNumber, out.documentNumber + 1);
  EXPECT_EQ(documents()[1].TrNumber, 2u);
  EXPECT_EQ(animal("A1").AnimalInterest.value(), num("179.81"));
}

TEST_F(InterestTest, TheAnimalsChargedFollowTheChoiceAndTheSalesGroup) {
  addAnimal("A1", "100.00");                   // in the herd
  addAnimal("A2", "100.00", 1);                // in the herd, tagged
  addAnimal("A3", "100.00", 1, kOutOfHerd, 7); // out in group 7, tagged
  addAnimal("A4", "100.00", 0, kOutOfHerd, 7); // out in group 7
  addAnimal("A5", "100.00", 1, kOutOfHerd, 8); // out in another group
  struct Case {
    const char* name;
    bool all, forGroup;
    std::vector<std::string> charged;
  };
  const Case cases[] = {{"all", true, false, {"A1", "A2"}},
                        {"tagged", false, false, {"A2"}},
                        {"tagged and the group's", false, true, {"A2", "A3", "A4"}}};
  int32_t date = day(2, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterestPosting p;
    p.date = ++date; // each posting after the one before
    p.rate = num("5.00");
    p.account = "RENT";
    p.allAnimals = c.all;
    p.forSalesGroup = c.forGroup;
    p.salesGroup = 7;
    InterestResult out = postInterest(session, p);
    ASSERT_TRUE(out.posting) << out.posting.message;
    std::vector<std::string> charged;
    for (const FLT10& l : interestLines())
      if (l.DocumentNumber == out.documentNumber) {
        charged.push_back(l.AnimalCode.str());
        EXPECT_EQ(l.SalesGroup, c.forGroup ? 7 : 0);
      }
    EXPECT_EQ(charged, c.charged);
    EXPECT_EQ(documents().back().SalesGroup, c.forGroup ? 7u : 0u);
  }
}

// An animal charged up to a date is not charged for it again: the message says the date is not
// after its last interest date, which is what the check asks; an animal bought on or after the
// date is told as that, not by its last interest date (its purchase date).
TEST_F(InterestTest, RefusedAnimalsAreToldInTheUsersLanguageAndNothingIsWritten) {
  addAnimal("A1", "100.00");
  {
    // Charged up to 10 January, bought on 1 January.
    auto& a = session.access<FLA01>();
    a.record.AnimalCode = "A1";
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.LastInterestDate = day(1, 10);
    ASSERT_EQ(a.update(), Level::Benign);
  }
  struct Case {
    int language;
    LONG date;
    const char* text;
  };
  for (const Case& c :
       {Case{1, day(1, 10),
             "Transaction date not after the animal's last interest date, no transaction "
             "posted - 1 animal: A1."},
        Case{2, day(1, 5),
             "Transaksie datum nie na dier se laaste rente datum nie, geen transaksie gepos - "
             "1 dier: A1."}}) {
    setLanguage(c.language);
    InterestResult out = post(c.date);
    EXPECT_EQ(out.charged, 0);
    EXPECT_EQ(out.passedOver.text(), c.text);
  }
  setLanguage(1);
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(interestLines().empty());
  EXPECT_EQ(animal("A1").LastInterestDate, day(1, 10));
}

TEST_F(InterestTest, AnAnimalBoughtOnOrAfterTheDateIsToldAsBoughtAfterIt) {
  addAnimal("A1", "100.00"); // bought on 1 January, no interest charged since
  struct Case {
    int language;
    LONG date;
    const char* text;
  };
  for (const Case& c :
       {Case{1, day(1, 1),
             "Animal bought on or after the transaction date, no transaction posted - 1 animal: "
             "A1."},
        Case{2, day(1, 1) - 3,
             "Dier op of na die transaksie datum gekoop, geen transaksie gepos - 1 dier: A1."}}) {
    setLanguage(c.language);
    InterestResult out = post(c.date);
    EXPECT_EQ(out.charged, 0);
    EXPECT_EQ(out.passedOver.text(), c.text);
  }
  setLanguage(1);
  EXPECT_TRUE(interestLines().empty());
}

// A posting without a date, at 0 %, or without an account on file is refused as a whole, naming
// the field, before any animal is looked at: not passed over animal by animal, nor charged nothing
// up to the day, nor booked to no account.
TEST_F(InterestTest, NoDateNoRateOrNoAccountIsRefusedNamingTheField) {
  addAnimal("A1", "100.00");
  struct Case {
    int32_t date;
    const char* rate;
    const char* account;
    int language;
    InterestField field;
    const char* text;
  };
  for (const Case& c :
       {Case{0, "10.00", "RENT", 1, InterestField::Date, "Date: type a date."},
        Case{0, "10.00", "RENT", 2, InterestField::Date, "Datum: tik 'n datum."},
        Case{day(2, 1), "0", "RENT", 1, InterestField::Percentage,
             "Percentage: type a value above 0."},
        Case{day(2, 1), "10.00", "", 1, InterestField::Account, "Account: it cannot be blank."},
        Case{day(2, 1), "10.00", "  ", 2, InterestField::Account,
             "Rekening: dit mag nie leeg wees nie."},
        Case{day(2, 1), "10.00", "NONE", 1, InterestField::Account,
             "Account: \"NONE\" is not on file.|Choose one from the list."},
        Case{day(2, 1), "10.00", "NONE", 2, InterestField::Account,
             "Rekening: \"NONE\" is nie op lêer nie.|Kies een uit die lys."}}) {
    SCOPED_TRACE(c.text);
    setLanguage(c.language);
    InterestPosting p;
    p.date = c.date;
    p.rate = num(c.rate);
    p.account = c.account;
    InterestResult out = postInterest(session, p);
    setLanguage(1);
    EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(out.posting.message, c.text);
    EXPECT_EQ(out.field, c.field);
    EXPECT_TRUE(out.passedOver.empty());
  }
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(interestLines().empty());
  EXPECT_EQ(animal("A1").LastInterestDate, day(1, 1));
}

TEST_F(InterestTest, AFailedWriteLeavesEveryFileAsBefore) {
  addAnimal("A1", "1000.00");
  addAnimal("A2", "1000.00");
  auto& t = session.access<FLT10>();
  test::FailWrites refuse(t.table(),
                          {.write = test::Write::Insert, .field = "AnimalCode", .value = "A2"});
  InterestResult out = post(day(2, 1));
  EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_NE(out.posting.message.find("disk full"), std::string::npos) << out.posting.message;
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(interestLines().empty());
  FLA01 a1 = animal("A1");
  EXPECT_TRUE(a1.AnimalInterest.isZero());
  EXPECT_EQ(a1.LastInterestDate, day(1, 1));
}

TEST_F(InterestTest, DeletingADocumentRecalculatesEveryAnimalsInterest) {
  addAnimal("A1", "10000.00");
  addAnimal("A2", "500.00");
  InterestResult first = post(day(2, 1));
  InterestResult second = post(day(3, 4));
  ASSERT_EQ(first.charged, 2);
  ASSERT_EQ(second.charged, 2);
  // An animal with no lines is left as it is.
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "Z9";
  a.record.Status = kOutOfHerd;
  a.record.AnimalInterest = num("12.34");
  a.record.LastInterestDate = day(1, 9);
  ASSERT_EQ(a.insert(), Level::Benign);

  struct Step {
    ULONG document;
    const char* interest; // of A1
    int32_t last;
  };
  for (const Step& s : {Step{second.documentNumber, "85.28", day(2, 1)},
                        Step{first.documentNumber, "0", day(1, 1)}}) {
    EXPECT_TRUE(deleteInterestDocument(session, s.document).posting.isPosted());
    FLA01 a1 = animal("A1");
    EXPECT_EQ(a1.AnimalInterest.value(), num(s.interest));
    EXPECT_EQ(a1.LastInterestDate, s.last);
    EXPECT_EQ(animal("A2").LastInterestDate, s.last);
  }
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(interestLines().empty());
  FLA01 z9 = animal("Z9");
  EXPECT_EQ(z9.AnimalInterest.value(), num("12.34"));
  EXPECT_EQ(z9.LastInterestDate, day(1, 9));
  // Its interest was never booked on a line: it leaves before the books are checked.
  a.record.clear();
  a.record.AnimalCode = "Z9";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  ASSERT_EQ(a.remove(), Level::Benign);
  EXPECT_EQ(deleteInterestDocument(session, first.documentNumber).posting.outcome,
            PostingResult::Outcome::Failed); // gone already

  // The stored totals can be rebuilt on their own as well.
  ASSERT_EQ(post(day(2, 1)).charged, 2);
  a.record.clear();
  a.record.AnimalCode = "A1";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.AnimalInterest = num("1.00");
  a.record.LastInterestDate = 0;
  ASSERT_EQ(a.update(), Level::Benign);
  EXPECT_TRUE(recalculateInterest(session).isPosted());
  EXPECT_EQ(animal("A1").AnimalInterest.value(), num("85.28"));
  EXPECT_EQ(animal("A1").LastInterestDate, day(2, 1));
}

// Each interest posting compounds on the interest before it: an earlier document goes only once
// no later one of any of its animals stands, so that every delete gives the animals back exactly.
TEST_F(InterestTest, AnInterestDocumentIsDeletedOnlyAfterTheLaterOnesOfItsAnimals) {
  addAnimal("A1", "10000.00", 1);
  addAnimal("A2", "5000.00");
  const FLA01 bought[] = {animal("A1"), animal("A2")};
  InterestResult october = post(day(10, 31), "12.00"); // A1 and A2
  const FLA01 afterOctober[] = {animal("A1"), animal("A2")};
  InterestResult november = post(day(11, 30), "12.00", false); // A1, tagged
  ASSERT_EQ(october.charged, 2);
  ASSERT_EQ(november.charged, 1);
  for (const char* code : {"A1", "A2"}) { // A2 alone tagged now
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.Checked = a.record.Checked == 1 ? 0 : 1;
    ASSERT_EQ(a.update(), Level::Benign);
  }
  InterestResult december = post(day(12, 15), "12.00", false); // A2
  ASSERT_EQ(december.charged, 1);
  const FLA01 afterNovember = animal("A1");

  struct Case {
    int language;
    const char* text;
  };
  for (const Case& c : {Case{1, "Animal A1 was charged interest again on 30/11/2026 (transaction "
                                "2).|Delete the later one first."},
                        Case{2, "Dier A1 is weer rente gehef op 30/11/2026 (transaksie 2).|Skrap "
                                "eers die latere een."}}) {
    setLanguage(c.language);
    const PostingResult refused = deleteInterestDocument(session, october.documentNumber).posting;
    EXPECT_EQ(refused.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(refused.message, c.text);
  }
  setLanguage(1);
  EXPECT_EQ(documents().size(), 3u);
  EXPECT_EQ(interestLines().size(), 4u);
  const FLA01 refusedA1 = animal("A1");
  EXPECT_EQ(std::memcmp(&refusedA1, &afterNovember, sizeof refusedA1), 0);

  // November's document has A1 alone: December's, of A2 only, does not hold it back.
  ASSERT_TRUE(deleteInterestDocument(session, november.documentNumber).posting.isPosted());
  FLA01 a1 = animal("A1");
  EXPECT_EQ(a1.AnimalInterest.value(), afterOctober[0].AnimalInterest.value());
  EXPECT_EQ(a1.LastInterestDate, day(10, 31));
  // October's still waits for December's on A2; then it goes, and every animal is as bought.
  EXPECT_EQ(deleteInterestDocument(session, october.documentNumber).posting.outcome,
            PostingResult::Outcome::Refused);
  ASSERT_TRUE(deleteInterestDocument(session, december.documentNumber).posting.isPosted());
  EXPECT_EQ(animal("A2").AnimalInterest.value(), afterOctober[1].AnimalInterest.value());
  EXPECT_EQ(animal("A2").LastInterestDate, day(10, 31));
  ASSERT_TRUE(deleteInterestDocument(session, october.documentNumber).posting.isPosted());
  for (const FLA01& before : bought) {
    const FLA01 now = animal(before.AnimalCode.str().c_str());
    EXPECT_TRUE(now.AnimalInterest.isZero()) << before.AnimalCode.str();
    EXPECT_EQ(now.LastInterestDate, before.LastInterestDate) << before.AnimalCode.str();
  }
  EXPECT_TRUE(interestLines().empty());
}

// An animal whose purchase line is gone (removed in the table browser) is charged from its own
// purchase date: deleting its only interest posting gives that date back, whatever lines it has
// left, so that a later posting dated before the deleted one still charges it.
TEST_F(InterestTest, DeletingTheOnlyPostingOfAnAnimalWithoutPurchaseLineGivesBackItsPurchaseDate) {
  struct Case {
    const char* name;
    bool feedingLeft;
  };
  for (const Case& c : {Case{"no line left", false}, Case{"a feeding line left", true}}) {
    SCOPED_TRACE(c.name);
    addAnimal("A1", "0.00");
    if (c.feedingLeft)
      addLine("A1", day(1, 5), kTrFeeding, "0.00");
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = "A1";
    ASSERT_EQ(t.fetch(FLT10::AnimKey), Level::Benign);
    ASSERT_EQ(t.record.TrCode, kTrPurchase);
    ASSERT_EQ(t.remove(), Level::Benign);

    InterestResult first = post(day(3, 1));
    ASSERT_EQ(first.charged, 1);
    ASSERT_TRUE(deleteInterestDocument(session, first.documentNumber).posting.isPosted());
    EXPECT_EQ(animal("A1").LastInterestDate, day(1, 1));
    InterestResult earlier = post(day(2, 1));
    EXPECT_EQ(earlier.charged, 1);
    EXPECT_TRUE(earlier.passedOver.empty());
    EXPECT_EQ(animal("A1").LastInterestDate, day(2, 1));

    // Cleared away for the next case and the books.
    ASSERT_TRUE(deleteInterestDocument(session, earlier.documentNumber).posting.isPosted());
    for (bool more = true; more;) {
      t.record.clear();
      t.record.AnimalCode = "A1";
      more = t.tryFetch(FLT10::AnimKey) == Level::Benign;
      if (more) {
        ASSERT_EQ(t.remove(), Level::Benign);
      }
    }
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "A1";
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    ASSERT_EQ(a.remove(), Level::Benign);
  }
}

// An animal brought over from an old data set carries the interest charged before in its opening
// line: deleting an interest posting made since gives it back that interest, and the date it was
// charged up to, not the start of time.
TEST_F(InterestTest, DeletingAPostingKeepsTheInterestOfAnUpgradedAnimal) {
  Session old(&port);
  old.dataDir = (dir / "old").string();
  std::filesystem::create_directories(old.dataDir);
  old.errors = &errors;
  {
    auto& a = old.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "U1";
    a.record.PurchaseDate = day(1, 10);
    a.record.LastInterestDate = day(2, 20);
    a.record.PurchasePrice = num("1000.00");
    a.record.AnimalFeedCosts = num("100.00");
    a.record.AnimalInterest = num("10.00");
    a.record.AnimalVetCosts = num("2.00");
    ASSERT_EQ(a.insert(), Level::Benign);
    auto& account = old.access<FLA10>();
    account.record.clear();
    account.record.AccCode = "RENT";
    ASSERT_EQ(account.insert(), Level::Benign);
  }
  ASSERT_TRUE(convertOldAnimals(old, nullptr));
  InterestPosting p;
  p.date = day(3, 1);
  p.rate = num("10.00");
  p.account = "RENT";
  InterestResult posted = postInterest(old, p);
  ASSERT_EQ(posted.charged, 1);

  EXPECT_TRUE(recalculateInterest(old).isPosted()); // as posted
  auto u1 = [&old] {
    auto& a = old.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "U1";
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
    return a.record;
  };
  EXPECT_EQ(u1().AnimalInterest.toString(), (num("10.00") + posted.total).toString(2));
  EXPECT_EQ(u1().LastInterestDate, day(3, 1));
  EXPECT_TRUE(deleteInterestDocument(old, posted.documentNumber).posting.isPosted());
  EXPECT_EQ(u1().AnimalInterest.toString(), "10.00");
  EXPECT_EQ(u1().LastInterestDate, day(2, 20));
  EXPECT_EQ(u1().AnimalFeedCosts.toString(), "100.00");
}

} // namespace

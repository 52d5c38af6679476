/*
 * Tests the books check on a small data set built by hand. The fixture writes one purchase group,
 * three documents, two animals and four lines straight into a folder through a session, so the
 * books agree. Each case then spoils one record and compares the exact text of every disagreement.
 * The change helpers fetch a record by its key, let the case alter it, and update it in place.
 * Each case builds in a folder of its own, so no case sees what an earlier one spoiled.
 */
#include "transactions/posting/tests/books_check.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "transactions/feeding/tests/feeding_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

// A small data set whose books agree: a purchase of two animals with additional costs, an
// additional debit on one and a feeding of the other.
class BooksCheckTest : public DataFolderTest {
public:
  void SetUp() override {
    DataFolderTest::SetUp();
    build("data");
  }

  // The figures agree as follows. A1's and A2's prices, 150 and 160, add up to the group's 300
  // plus its 10 of additional costs. Their other costs are 25 and 5; A1's 20 is the additional
  // debit of document 2, which leaves 10, the group's AddCosts. Document 3's 12 and 10 kg are A2's
  // feed costs and kilograms.
  void build(const std::string& folder) {
    // Replaces any earlier session, so from here on `s` reads only `folder`.
    s = newSession(folder);
    auto& g = s->access<FLB10>();
    g.record.clear();
    g.record.PurchaseGroup = 1;
    g.record.PurchasePrice = num("300");
    g.record.AddCosts = num("10");
    g.record.DocumentNumber = 1;
    // ASSERT_EQ inside a void helper ends only this helper on failure; the test itself goes on.
    ASSERT_EQ(g.insert(), Level::Benign);
    document(1, kTrPurchase, "310", "0");
    document(2, kTrAdditionalDebit, "20", "0");
    document(3, kTrFeeding, "12", "0", "10");
    animal("A1", "150", "25", "0", "0");
    animal("A2", "160", "5", "12", "10");
    line("A1", 1, kTrPurchase, "150", "0", "0", "300");
    line("A2", 1, kTrPurchase, "160", "0", "0", "320");
    line("A1", 2, kTrAdditionalDebit, "20", "0", "0", "0");
    line("A2", 3, kTrFeeding, "12", "0", "10", "320");
  }

  void document(ULONG number, BYTE code, const char* debit, const char* credit,
                const char* kg = "0") {
    auto& d = s->access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    d.record.TrCode = code;
    d.record.TrDate = march(1);
    d.record.TrDebit = num(debit);
    d.record.TrCredit = num(credit);
    d.record.KgFeed = num(kg);
    ASSERT_EQ(d.insert(), Level::Benign);
  }

  void animal(const char* code, const char* price, const char* other, const char* feed,
              const char* kg) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseGroup = 1;
    a.record.PurchaseDate = march(1);
    a.record.PurchasePrice = num(price);
    // The purchase mass must match the weight of the animal's purchase line, which is 300 for A1
    // and 320 for A2.
    a.record.PurchaseMass = num(std::string(code) == "A1" ? "300" : "320");
    a.record.AnimalOtherCosts = num(other);
    a.record.AnimalFeedCosts = num(feed);
    a.record.KgFeedIntake = num(kg);
    ASSERT_EQ(a.insert(), Level::Benign);
  }

  void line(const char* code, ULONG document, BYTE trCode, const char* debit, const char* credit,
            const char* kg, const char* weight) {
    auto& t = s->access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.DocumentNumber = document;
    t.record.TrCode = trCode;
    t.record.Date = march(1);
    t.record.Debit = num(debit);
    t.record.Credit = num(credit);
    t.record.KgFeed = num(kg);
    t.record.Weight = num(weight);
    ASSERT_EQ(t.insert(), Level::Benign);
  }

  void changeAnimal(const char* code, const std::function<void(FLA01&)>& change) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    // The record must already be on file: the update rewrites the record that this fetch found.
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    change(a.record);
    ASSERT_EQ(a.update(), Level::Benign);
  }

  void changeDocument(ULONG number, const std::function<void(FLT01&)>& change) {
    auto& d = s->access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    // Documents are found by DocumentNumber alone, so this takes the document that build inserted
    // under that number.
    ASSERT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
    change(d.record);
    ASSERT_EQ(d.update(), Level::Benign);
  }

  std::unique_ptr<Session> s;
};

} // namespace

TEST_F(BooksCheckTest, AgreeingBooksPass) {
  // Both the plain list and the session overload must find nothing on the agreeing set; the second
  // reads through a session of its own.
  EXPECT_TRUE(booksDisagreements(s->dataDir).empty());
  expectBooksAgree(*s);
}

TEST_F(BooksCheckTest, EachDisagreementIsToldWithWhereAndWhat) {
  struct Case {
    const char* what;
    std::function<void(BooksCheckTest&)> spoil;
    const char* told; // one line a disagreement
  } cases[] = {
      {"an empty document",
       [](BooksCheckTest& t) {
         auto& d = t.s->access<FLT01>();
         // A cleared document has number 0, code 0 and no date, which is the "not a posting" case.
         d.record.clear();
         ASSERT_EQ(d.insert(), Level::Benign);
       },
       "document 0 (code 0, FLT01): not a posting (number 0, code 0, no date)"},
      {"a document short of its lines",
       [](BooksCheckTest& t) { t.changeDocument(2, [](FLT01& d) { d.TrDebit = num("19.99"); }); },
       "document 2 (code 10, FLT01): T01:TrDebit is 19.99, its lines add up to 20.00"},
      {"a feeding document's kilograms",
       [](BooksCheckTest& t) { t.changeDocument(3, [](FLT01& d) { d.KgFeed = num("11"); }); },
       "document 3 (code 6, FLT01): T01:KgFeed is 11.00, its lines add up to 10.00"},
      {"a line without its document",
       [](BooksCheckTest& t) { t.line("A1", 9, kTrAdditionalDebit, "0", "0", "0", "0"); },
       "line of animal A1 dated 2026-03-01, code 10 (FLT10): its document 9 is not on file"},
      {"a line of another code than its document",
       [](BooksCheckTest& t) { t.line("A1", 3, kTrInterest, "0", "0", "0", "0"); },
       "line of animal A1 dated 2026-03-01, code 5 (FLT10): under document 3 of code 6"},
      {"a running total off its lines",
       [](BooksCheckTest& t) {
         t.changeAnimal("A2", [](FLA01& a) { a.AnimalFeedCosts = num("13"); });
       },
       "animal A2: A01:AnimalFeedCosts is 13.00, its lines give 12.00"},
      {"income without a line",
       [](BooksCheckTest& t) {
         t.changeAnimal("A1", [](FLA01& a) { a.AnimalIncome = num("0.01"); });
       },
       "animal A1: A01:AnimalIncome is 0.01, its lines give 0.00"},
      {"a purchase price off its line",
       [](BooksCheckTest& t) {
         // The stored price feeds both checks, so one change gives two lines: the animal's line
         // against its purchase line, and the group's line, where 151 + 160 = 311 against 310.
         t.changeAnimal("A1", [](FLA01& a) { a.PurchasePrice = num("151"); });
       },
       "animal A1: A01:PurchasePrice is 151.00, its purchase line debits 150.00\n"
       // and the figures take the price as it is stored
       "purchase group 1: B10:PurchasePrice + B10:AddCosts is 310.00, the figures make its "
       "animals cost 311.00 before what was posted on them since"},
      {"a group bought for less than its animals cost",
       [](BooksCheckTest& t) {
         auto& g = t.s->access<FLB10>();
         g.record.clear();
         g.record.PurchaseGroup = 1;
         ASSERT_EQ(g.fetch(FLB10::PurchaseGroupKey), Level::Benign);
         // Only the group's side moves: 299.99 + 10 = 309.99, while the animals still add up to
         // 310.
         g.record.PurchasePrice = num("299.99");
         ASSERT_EQ(g.update(), Level::Benign);
       },
       "purchase group 1: B10:PurchasePrice + B10:AddCosts is 309.99, the figures make its "
       "animals cost 310.00 before what was posted on them since"},
      {"other costs that are no one's",
       [](BooksCheckTest& t) {
         // A1's 25.01 less its 20 of additional debit is 5.01; with A2's 5 that makes 10.01
         // against AddCosts of 10.
         t.changeAnimal("A1", [](FLA01& a) { a.AnimalOtherCosts = num("25.01"); });
       },
       "purchase group 1: B10:AddCosts is 10.00, its animals carry 10.01 of other costs besides "
       "their additional debits"},
      {"an amount on a line that moves none",
       [](BooksCheckTest& t) { t.line("A2", 0, kTrWeighing, "1", "0", "0", "330"); },
       "line of animal A2 dated 2026-03-01, code 9 (FLT10): a debit of 1.00 that no total of the "
       "animal holds"},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder (case1, case2, …) for each case, so each expected text holds only that case's
    // disagreements.
    build("case" + std::to_string(++folder));
    c.spoil(*this);
    std::string told;
    // The lines are joined with newlines, so a case expecting two disagreements fails if either
    // one is missing, added or out of order.
    for (const std::string& line : booksDisagreements(s->dataDir))
      told += (told.empty() ? "" : "\n") + line;
    EXPECT_EQ(told, c.told);
    // booksAgree must fail wherever booksDisagreements lists anything.
    EXPECT_FALSE(booksAgree(s->dataDir));
  }
}

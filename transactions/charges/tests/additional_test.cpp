#include "transactions/charges/additional.h"
#include "transactions/charges/additional_windows.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/records/testing/store_edits.h"
#include "transactions/posting/retagging.h"
#include "transactions/posting/tests/asking_port.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/feeding/tests/feeding_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

// Whatever a scenario posts, the books must still agree.
class AdditionalTest : public BooksChecked<DataFolderTest> {
protected:
  void SetUp() override {
    BooksChecked<DataFolderTest>::SetUp();
    s = newSession();
    addFeedAccount(*s, "OC", "Other costs");
    for (auto [code, desc] : {std::pair{10, "Additional debit"}, {11, "Additional credit"}}) {
      auto& t = s->access<FLT90>();
      t.record.clear();
      t.record.TrCode = static_cast<BYTE>(code);
      t.record.Description = desc;
      ASSERT_EQ(t.insert(), Level::Benign);
    }
    addAnimal(*s, "A1", "C1", march(1), "300");
    addAnimal(*s, "A2", "C1", march(1), "250");
    addAnimal(*s, "A3", "C2", march(1), "200");
  }

  AdditionalInput debitByNumber(const char* total) {
    AdditionalInput in;
    in.splitOption = kSplitByNumber;
    in.trCode = kTrAdditionalDebit;
    in.date = march(10);
    in.description = "Transport";
    in.accountCode = "OC";
    in.debit = num(total);
    in.askCamp = askingPort(port);
    return in;
  }

  // The answers of the amount question by animal, and the presets it was asked with.
  AmountQuestion answers(std::map<std::string, const char*> byAnimal) {
    return [this, byAnimal](const std::string& code, const Number& preset) {
      asked[code] = preset;
      auto it = byAnimal.find(code);
      return it == byAnimal.end() ? Number() : num(it->second);
    };
  }

  std::vector<FLT10> linesOf(ULONG document) {
    auto& t = s->access<FLT10>();
    t.useFile();
    FLT10 probe;
    probe.clear();
    probe.DocumentNumber = document;
    Cursor c(t.table(), FLT10::DocNumKey);
    c.setRange(1, &probe, &probe);
    std::vector<FLT10> out;
    FLT10 line;
    while (c.next(&line))
      out.push_back(line);
    return out;
  }

  void setAnimal(const char* code, const std::function<void(FLA01&)>& change) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    change(a.record);
    ASSERT_EQ(a.update(), Level::Benign);
  }

  std::unique_ptr<Session> s;
  std::map<std::string, Number> asked;
};

} // namespace

// The lines add up to the document: the last animal takes the rounding remainder.
TEST_F(AdditionalTest, SplitByNumberDividesTheTotalOverTheChosenAnimals) {
  struct Case {
    BYTE code;
    const char* total;
    std::vector<std::string> shares; // of A1, A2 and A3: each within a cent of a third
  } cases[] = {{kTrAdditionalDebit, "100.00", {"33.34", "33.33", "33.33"}},
               {kTrAdditionalCredit, "50.00", {"16.67", "16.67", "16.66"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    const FLA01 before = animalOf(*s, "A2");
    AdditionalInput in = debitByNumber("0");
    in.trCode = c.code;
    // The other side's total is not posted, whatever the form held.
    (c.code == kTrAdditionalDebit ? in.debit : in.credit) = num(c.total);
    (c.code == kTrAdditionalDebit ? in.credit : in.debit) = num("7");
    AdditionalResult r = postAdditional(*s, in, {});
    ASSERT_TRUE(r.anyLineWritten());
    EXPECT_EQ(r.chosen, 3);
    EXPECT_EQ(r.linesWritten, 3);

    const bool debit = c.code == kTrAdditionalDebit;
    FLT01 d = documentOf(*s, r.documentNumber);
    EXPECT_EQ(d.TrCode, c.code);
    EXPECT_EQ((debit ? d.TrDebit : d.TrCredit).value(), num(c.total));
    EXPECT_EQ((debit ? d.TrCredit : d.TrDebit).value(), num("0"));
    EXPECT_EQ(d.NumberAnimals, 3);
    EXPECT_EQ(d.SplitOption, kSplitByNumber);
    EXPECT_EQ(d.TrNumber, 0u);
    EXPECT_EQ(d.MonthDesc.str(), "2026-03");
    EXPECT_EQ(d.LookUpdate.str(), "20260310");
    EXPECT_EQ(d.Description.str(), "Transport");

    std::vector<FLT10> lines = linesOf(r.documentNumber);
    ASSERT_EQ(lines.size(), 3u);
    for (const FLT10& l : lines) {
      const std::size_t animal = static_cast<std::size_t>(l.AnimalCode.str().back() - '1');
      EXPECT_EQ((debit ? l.Debit : l.Credit).value(), num(c.shares.at(animal).c_str()));
      EXPECT_EQ((debit ? l.Credit : l.Debit).value(), num("0"));
      EXPECT_EQ(l.TrCode, c.code);
      EXPECT_EQ(l.Date, march(10));
      EXPECT_EQ(l.AccountCode.str(), "OC");
    }
    const FLA01 after = animalOf(*s, "A2");
    EXPECT_EQ(after.AnimalOtherCosts.value() - before.AnimalOtherCosts.value(),
              debit ? num(c.shares[1].c_str()) : num("0"));
    EXPECT_EQ(after.AnimalIncome.value() - before.AnimalIncome.value(),
              debit ? num("0") : num(c.shares[1].c_str()));
  }
}

TEST_F(AdditionalTest, IncompleteEntriesAreRefusedWithoutWriting) {
  struct Case {
    const char* what;
    std::function<void(AdditionalInput&)> change;
    AdditionalField field;
    const char* message; // names the field
  } cases[] = {
      {"no split", [](AdditionalInput& in) { in.splitOption = kSplitNone; },
       AdditionalField::SplitOption, "Split between: choose one."},
      {"no date", [](AdditionalInput& in) { in.date = 0; }, AdditionalField::Date,
       "Date: type a date."},
      {"no type", [](AdditionalInput& in) { in.trCode = 0; }, AdditionalField::TransactionType,
       "Transaction type: choose one."},
      {"no type, per animal",
       [](AdditionalInput& in) {
         in.trCode = 0;
         in.splitOption = kSplitPerAnimal;
       },
       AdditionalField::TransactionType, "Transaction type: choose one."},
      {"no debit", [](AdditionalInput& in) { in.debit = num("0"); }, AdditionalField::Debit,
       "Debit Amount: type a value above 0."},
      {"no credit",
       [](AdditionalInput& in) {
         in.trCode = kTrAdditionalCredit;
         in.credit = num("0");
       },
       AdditionalField::Credit, "Credit Amount: type a value above 0."},
      {"no account", [](AdditionalInput& in) { in.accountCode = ""; }, AdditionalField::Account,
       "Account: it cannot be blank."},
      {"an account not on file, per animal",
       [](AdditionalInput& in) {
         in.accountCode = "XX";
         in.splitOption = kSplitPerAnimal;
       },
       AdditionalField::Account, "Account: \"XX\" is not on file.|Choose one from the list."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdditionalInput in = debitByNumber("100");
    c.change(in);
    const AdditionalResult r = postAdditional(*s, in, answers({}));
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(r.field, c.field);
    EXPECT_EQ(r.posting.message, c.message);
  }
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(asked.empty());
}

TEST_F(AdditionalTest, PerAnimalPostsTheAcceptedAmountsOnly) {
  AdditionalInput in = debitByNumber("999"); // the total is not used per animal
  in.splitOption = kSplitPerAnimal;
  // A2 is cancelled (0); A3 answers below 0, which keeps its (new, empty) line's amount.
  AdditionalResult r = postAdditional(*s, in, answers({{"A1", "12.50"}, {"A3", "-4"}}));
  ASSERT_TRUE(r.anyLineWritten());
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked["A1"], num("0"));
  std::vector<FLT10> lines = linesOf(r.documentNumber);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].AnimalCode.str(), "A1");
  FLT01 d = documentOf(*s, r.documentNumber);
  EXPECT_EQ(d.TrDebit.value(), num("12.50"));
  EXPECT_EQ(d.NumberAnimals, 1);
  EXPECT_EQ(d.SplitOption, kSplitPerAnimal);
  EXPECT_EQ(animalOf(*s, "A1").AnimalOtherCosts.value(), num("12.50"));
  EXPECT_EQ(animalOf(*s, "A2").AnimalOtherCosts.value(), num("0"));
}

TEST_F(AdditionalTest, NothingChosenWarnsAndTheNextRunDividesByItsOwnAnimals) {
  AdditionalInput in = debitByNumber("100");
  in.allAnimals = false; // nobody is tagged yet
  AdditionalResult first = postAdditional(*s, in, {});
  EXPECT_FALSE(first.anyLineWritten());
  EXPECT_TRUE(first.posting) << first.posting.message;
  EXPECT_TRUE(first.posting.nothingPosted);
  EXPECT_EQ(first.posting.message, kNoAdditionalPostedText);
  EXPECT_TRUE(port.shown.empty()); // the form tells it
  // Told as the form tells it: a warning under the product's title.
  showPostingResult(s->userPort(), first.posting);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, kNoAdditionalPostedText);
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);

  // The user tags two animals between the two OKs.
  setAnimal("A1", [](FLA01& a) { a.Checked = 1; });
  setAnimal("A3", [](FLA01& a) { a.Checked = 1; });
  AdditionalResult second = postAdditional(*s, in, {});
  ASSERT_TRUE(second.anyLineWritten());
  EXPECT_EQ(second.chosen, 2);
  EXPECT_EQ(animalOf(*s, "A1").AnimalOtherCosts.value(), num("50.00"));
  EXPECT_EQ(animalOf(*s, "A2").AnimalOtherCosts.value(), num("0"));
}

TEST_F(AdditionalTest, TheDateCheckSkipsOrMovesTheLineToTheEarlierCamp) {
  // A3 was bought after the posting date; A2 moved from C1 to C5 after it.
  movePurchase(*s, "A3", march(20));
  addCampChange(*s, "A2", march(15), "C1", "C5");
  port.answerChoice(1); // post to the camp A2 was in on the date
  AdditionalResult r = postAdditional(*s, debitByNumber("90"), {});
  ASSERT_TRUE(r.anyLineWritten());
  EXPECT_EQ(r.chosen, 3);
  std::vector<FLT10> lines = linesOf(r.documentNumber);
  ASSERT_EQ(lines.size(), 2u);
  std::map<std::string, FLT10> byAnimal;
  for (const FLT10& l : lines)
    byAnimal[l.AnimalCode.str()] = l;
  EXPECT_EQ(byAnimal.count("A3"), 0u);
  EXPECT_EQ(byAnimal["A2"].CampCode.str(), "C1");
  // The total goes over the animals posted: no share of it is left on the skipped one.
  EXPECT_EQ(byAnimal["A1"].Debit.value(), num("45.00"));
  EXPECT_EQ(byAnimal["A2"].Debit.value(), num("45.00"));
  EXPECT_EQ(animalOf(*s, "A2").CampCode.str(), "C5"); // the animal stays where it is
  FLT01 d = documentOf(*s, r.documentNumber);
  EXPECT_EQ(d.TrDebit.value(), num("90.00"));
  EXPECT_EQ(d.NumberAnimals, 2);
  EXPECT_EQ(r.passedOver.text(), "Transaction before animal purchase date - 1 animal: A3.");
}

TEST_F(AdditionalTest, ChangeMovesTheTotalsByTheDifference) {
  bookEarlier(*s, "A1", kTrAdditionalDebit, march(1), "5.00");
  AdditionalResult added = postAdditional(*s, debitByNumber("90"), {});
  ASSERT_TRUE(added.anyLineWritten());

  struct Case {
    const char* what;
    BYTE split;
    const char* total;
    std::map<std::string, const char*> amounts;
    std::map<std::string, const char*> expected; // A1..A3 other costs, "-" for no line
    const char* document;
  } cases[] = {
      {"by number",
       kSplitByNumber,
       "60",
       {},
       {{"A1", "25.00"}, {"A2", "20.00"}, {"A3", "20.00"}},
       "60.00"},
      // Per animal: A2 is cancelled, which takes its line away; A3 keeps its amount (negative).
      {"per animal",
       kSplitPerAnimal,
       "0",
       {{"A1", "40"}, {"A3", "-1"}},
       {{"A1", "45.00"}, {"A2", "-"}, {"A3", "20.00"}},
       "60.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdditionalInput in = debitByNumber(c.total);
    in.mode = PostingMode::Change;
    in.documentNumber = added.documentNumber;
    in.splitOption = c.split;
    asked.clear();
    AdditionalResult r = postAdditional(*s, in, answers(c.amounts));
    ASSERT_TRUE(r.anyLineWritten());
    EXPECT_EQ(r.documentNumber, added.documentNumber);
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), 1);
    std::map<std::string, FLT10> lines;
    for (const FLT10& l : linesOf(added.documentNumber))
      lines[l.AnimalCode.str()] = l;
    Number sum;
    for (auto [code, expected] : c.expected) {
      const FLA01 a = animalOf(*s, code.c_str());
      if (std::string(expected) == "-") {
        EXPECT_EQ(lines.count(code), 0u) << code;
        EXPECT_EQ(a.AnimalOtherCosts.value(), num("0")) << code;
        continue;
      }
      EXPECT_EQ(a.AnimalOtherCosts.value(), num(expected)) << code;
      sum += lines[code].Debit.value();
    }
    FLT01 d = documentOf(*s, added.documentNumber);
    EXPECT_EQ(d.TrDebit.value(), num(c.document));
    EXPECT_EQ(d.TrDebit.value(), sum); // the document is the sum of its lines
    EXPECT_EQ(d.NumberAnimals, static_cast<LONG>(lines.size()));
    if (c.split == kSplitPerAnimal) {
      EXPECT_EQ(asked["A1"], num("20.00")); // the line's amount so far is offered
    }
  }
}

// Two computers open the same additional transaction for a change; the second posts it with a
// total of 60, then the first with 30: the first is refused as changed by another user, in the
// user's language, and writes nothing.
TEST_F(AdditionalTest, AChangeOfADocumentPostedSinceTheFormOpenedIsRefusedAndWritesNothing) {
  AdditionalResult added = postAdditional(*s, debitByNumber("90"), {});
  ASSERT_TRUE(added.anyLineWritten());
  AdditionalInput change = debitByNumber("30");
  change.mode = PostingMode::Change;
  change.documentNumber = added.documentNumber;
  change.asOpened = documentOf(*s, added.documentNumber);
  AdditionalInput theirs = change;
  theirs.debit = num("60");
  auto other = newSession();
  ASSERT_TRUE(postAdditional(*other, theirs, {}).anyLineWritten());
  const FLT01 saved = documentOf(*s, added.documentNumber);

  for (int language : {kEnglish, kAfrikaans}) {
    setLanguage(language);
    const AdditionalResult r = postAdditional(*s, change, {});
    setLanguage(kEnglish);
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(r.posting.message,
              language == kEnglish
                  ? "This record was changed by another window or user since it was read, so "
                    "your changes were not saved.|Open the form again and make your changes again."
                  : "Hierdie rekord is deur 'n ander venster of gebruiker verander nadat dit "
                    "gelees is, dus is u veranderinge nie gestoor nie.|Maak die vorm weer oop en "
                    "maak u veranderinge weer.");
  }
  const FLT01 document = documentOf(*s, added.documentNumber);
  EXPECT_TRUE(sameFields(FLT01::desc(), &document, &saved));
  EXPECT_EQ(document.TrDebit.value(), num("60.00"));
  for (const char* code : {"A1", "A2", "A3"})
    EXPECT_EQ(animalOf(*s, code).AnimalOtherCosts.value(), num("20.00")) << code;
}

// The store breaks off while the amounts of a change are asked (a column of the lines renamed
// behind the program's back): the line the next animal has cannot be read. That is no animal
// without a line, to be asked with nothing offered and given a new one: the change fails with the
// store's reason before it asks again, and writes nothing.
TEST_F(AdditionalTest, ALineThatCannotBeReadFailsTheChangeRatherThanTakeItForNone) {
  AdditionalResult added = postAdditional(*s, debitByNumber("90"), {});
  ASSERT_TRUE(added.anyLineWritten());
  AdditionalInput in = debitByNumber("0");
  in.mode = PostingMode::Change;
  in.documentNumber = added.documentNumber;
  in.splitOption = kSplitPerAnimal;
  s->access<FLT10>().useFile();
  Database& store = s->access<FLT10>().database();
  bool broken = false;
  const AdditionalResult r =
      postAdditional(*s, in, [&](const std::string& code, const Number& preset) {
        asked[code] = preset;
        if (!broken)
          broken = static_cast<bool>(renameColumn(store, "FLT10", "Debit", "Debit_away"));
        return num("40");
      });
  ASSERT_TRUE(broken);
  ASSERT_TRUE(renameColumn(store, "FLT10", "Debit_away", "Debit"));
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_FALSE(r.posting.message.empty());
  EXPECT_EQ(asked.size(), 1u); // A1's amount only
  for (const char* code : {"A1", "A2", "A3"})
    EXPECT_EQ(animalOf(*s, code).AnimalOtherCosts.value(), num("30.00")) << code;
  EXPECT_EQ(documentOf(*s, added.documentNumber).TrDebit.value(), num("90.00"));
  EXPECT_EQ(linesOf(added.documentNumber).size(), 3u);
}

// Two computers: the first opens an additional cost for a change while the second sells one of
// its animals (before and after the counts of animals out are redone). The posting itself refuses
// it, in the user's language, and writes nothing.
TEST_F(AdditionalTest, AChangeOfADocumentWithAnAnimalOutIsRefusedAndWritesNothing) {
  AdditionalResult added = postAdditional(*s, debitByNumber("90"), {});
  ASSERT_TRUE(added.anyLineWritten());
  const std::string number = std::to_string(added.documentNumber);
  AdditionalInput change = debitByNumber("30");
  change.mode = PostingMode::Change;
  change.documentNumber = added.documentNumber;
  change.asOpened = documentOf(*s, added.documentNumber);
  auto other = newSession();
  leaveHerd(*other, "A2");
  for (bool recounted : {false, true}) {
    SCOPED_TRACE(recounted ? "recounted" : "not yet recounted");
    if (recounted) {
      ASSERT_TRUE(RESETCOUNTERS(*other).isPosted());
      change.asOpened = documentOf(*s, added.documentNumber);
      ASSERT_EQ(change.asOpened->AnimOutCount, 1);
    }
    const FLT01 saved = documentOf(*s, added.documentNumber);
    const std::vector<FLT10> lines = linesOf(added.documentNumber);
    for (int language : {kEnglish, kAfrikaans}) {
      setLanguage(language);
      const AdditionalResult r = postAdditional(*s, change, {});
      setLanguage(kEnglish);
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(r.posting.message,
                language == kEnglish
                    ? "Animals of transaction " + number +
                          " have left the herd: the transaction can no longer be changed."
                    : "Diere van transaksie " + number +
                          " het die kudde verlaat: die transaksie kan nie meer verander word nie.");
    }
    const FLT01 document = documentOf(*s, added.documentNumber);
    EXPECT_TRUE(sameFields(FLT01::desc(), &document, &saved));
    const std::vector<FLT10> after = linesOf(added.documentNumber);
    ASSERT_EQ(after.size(), lines.size());
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(sameFields(FLT10::desc(), &after[i], &lines[i])) << i;
    for (const char* code : {"A1", "A3"})
      EXPECT_EQ(animalOf(*s, code).AnimalOtherCosts.value(), num("30.00")) << code;
  }
}

TEST_F(AdditionalTest, ASalesGroupTakesTheTaggedAnimalsWhateverTheirStatus) {
  addAnimal(*s, "A9", "C1", march(1), "280", kOutOfHerd, 1);
  setAnimal("A1", [](FLA01& a) { a.Checked = 1; });
  AdditionalInput in = debitByNumber("40");
  in.salesGroup = 7;
  in.allAnimals = true; // a sales group posts the tagged ones only
  AdditionalResult r = postAdditional(*s, in, {});
  ASSERT_TRUE(r.anyLineWritten());
  std::vector<FLT10> lines = linesOf(r.documentNumber);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].AnimalCode.str() + lines[1].AnimalCode.str(), "A1A9");
  for (const FLT10& l : lines)
    EXPECT_EQ(l.SalesGroup, 7);
  EXPECT_EQ(documentOf(*s, r.documentNumber).SalesGroup, 7u);
  EXPECT_EQ(animalOf(*s, "A9").AnimalOtherCosts.value(), num("20.00"));
}

TEST_F(AdditionalTest, AWriteFailureLeavesEveryFileAsItWas) {
  // A3's other costs (13 digits) cannot take another 10.00: the third animal's write fails.
  bookEarlier(*s, "A3", kTrAdditionalDebit, march(1), "99999999995.00");
  AdditionalResult r = postAdditional(*s, debitByNumber("30"), {});
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_FALSE(r.posting.message.empty());
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  EXPECT_EQ(recordsOf(*s, FLT10::desc()), 4); // the purchase lines and A3's earlier debit
  EXPECT_EQ(animalOf(*s, "A1").AnimalOtherCosts.value(), num("0"));
  EXPECT_TRUE(port.shown.empty()); // the form tells it, once
}

TEST_F(AdditionalTest, DeleteTakesTheAmountsBackOut) {
  bookEarlier(*s, "A1", kTrAdditionalDebit, march(1), "5.00");
  bookEarlier(*s, "A1", kTrAdditionalCredit, march(1), "0", "3.00");
  AdditionalResult kept = postAdditional(*s, debitByNumber("30"), {});
  std::map<std::string, FLA01> before;
  for (const char* code : {"A1", "A2", "A3"})
    before[code] = animalOf(*s, code);
  AdditionalInput credit = debitByNumber("0");
  credit.trCode = kTrAdditionalCredit;
  credit.credit = num("45");
  AdditionalResult gone = postAdditional(*s, credit, {});
  ASSERT_TRUE(kept.anyLineWritten() && gone.anyLineWritten());

  ASSERT_TRUE(deleteAdditional(*s, gone.documentNumber).posting);
  for (const char* code : {"A1", "A2", "A3"}) {
    EXPECT_EQ(animalOf(*s, code).AnimalIncome.value(), before[code].AnimalIncome.value()) << code;
    EXPECT_EQ(animalOf(*s, code).AnimalOtherCosts.value(), before[code].AnimalOtherCosts.value())
        << code;
  }
  EXPECT_EQ(documentOf(*s, gone.documentNumber).DocumentNumber, 0u);
  EXPECT_TRUE(linesOf(gone.documentNumber).empty());
  EXPECT_EQ(linesOf(kept.documentNumber).size(), 3u);

  // A document that is not there changes nothing and comes back with its text.
  const AdditionalDeleteResult missing = deleteAdditional(*s, 999);
  EXPECT_EQ(missing.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_EQ(missing.posting.message, "Transaction 999 is not on file.");
  EXPECT_TRUE(port.shown.empty());
}

// The procedure the transaction list's Delete calls tells how the delete went: a line whose animal
// is gone as a warning, a failure as a stop, each once.
TEST_F(AdditionalTest, TheDeleteProcedureTellsAnAnimalGoneAndAFailureOnce) {
  const FLA01 a3 = animalOf(*s, "A3");
  AdditionalResult r = postAdditional(*s, debitByNumber("30"), {});
  ASSERT_TRUE(r.anyLineWritten());
  auto& a = s->access<FLA01>();
  a.useFile();
  {
    FLA01 gone = a3;
    std::int64_t at = 0;
    ASSERT_TRUE(a.table().fetch(FLA01::AnimalCodeKey, &gone, &at));
    ASSERT_TRUE(a.table().remove(at));
  }

  DELANIMADDITTRANS(*s, r.documentNumber);
  const std::string doc = std::to_string(r.documentNumber);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Animal A3 is not on file: its line of transaction " + doc +
                                    " was deleted without it.");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_TRUE(linesOf(r.documentNumber).empty());
  EXPECT_EQ(animalOf(*s, "A1").AnimalOtherCosts.value(), num("0"));

  port.shown.clear();
  DELANIMADDITTRANS(*s, r.documentNumber);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "stop");
  EXPECT_EQ(port.shown[0].text, "Transaction " + doc + " is not on file.");

  // The animal back as it was before the posting, so that the books agree again.
  FLA01 back = a3;
  ASSERT_TRUE(a.table().insert(&back));
}

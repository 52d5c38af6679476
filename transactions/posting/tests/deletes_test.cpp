// The deletes of what was posted - a weighing or treatment row, a treatment mix - that the store
// refuses: everything stays as it was, the result is Failed, and the user hears of it exactly once
// when the window shows the result, whether the file's handler told it on the way or the store's
// text comes with the result. And the one delete of a document over animals, as each kind of
// document goes through it.

#include "data/dictionary.h"
#include "data/globals.h"
#include "data/tests/data_set_test.h"
#include "platform/base/user_language.h"
#include "platform/records/cursor.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/charges/additional.h"
#include "transactions/charges/interest.h"
#include "transactions/feeding/feeding.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/documents.h"
#include "transactions/treatments/mix_postings.h"
#include "transactions/treatments/single_treatments.h"
#include "transactions/weighing/weighings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace ptl;
using namespace ptl::test;

namespace {

// After the animals' camp changes and purchases: no posting asks the date check.
const LONG kPosted = march(20);

struct Delete {
  const char* name;
  // Posts what is then deleted; gives its line's position or its document's number.
  std::function<std::int64_t(Session&)> post;
  std::function<PostingResult(Session&, std::int64_t)> remove;
};

const Delete kDeletes[] = {
    {"weighing row",
     [](Session& s) {
       return postWeighingRow(s, {"BULL", 0, kPosted, num("320")}).position;
     },
     [](Session& s, std::int64_t at) { return deleteWeighingLine(s, at); }},
    {"treatment row",
     [](Session& s) {
       return postTreatmentRow(s, {"BULL", 0, kPosted, "VET", "DIP", num("2")}).position;
     },
     [](Session& s, std::int64_t at) { return deleteTreatmentLine(s, at); }},
    {"treatment mix",
     [](Session& s) {
       return static_cast<std::int64_t>(
           postTreatmentMix(s, {true, kPosted, "INTAKE"}).documentNumber);
     },
     [](Session& s, std::int64_t document) {
       return deleteTreatmentMix(s, static_cast<ULONG>(document), false).posting;
     }},
};

class DeletesTest : public DataFolderTest {
protected:
  std::unique_ptr<Session> seeded(const std::string& folder) {
    auto s = newSession(folder);
    addIntakeMix(*s);
    addAnimal(*s, "BULL", "C1", march(1), "300");
    return s;
  }
};

} // namespace

TEST_F(DeletesTest, ADeleteTheStoreRefusesIsFailedChangesNothingAndIsToldOnce) {
  int folder = 0;
  for (const Delete& d : kDeletes) {
    SCOPED_TRACE(d.name);
    auto s = seeded("set" + std::to_string(++folder));
    const std::int64_t posted = d.post(*s);
    ASSERT_NE(posted, 0);
    const std::int64_t lines = recordsOf(*s, FLT10::desc());
    const std::int64_t documents = recordsOf(*s, FLT01::desc());
    const FLA01 before = animalOf(*s, "BULL");
    port.shown.clear();

    PostingResult r;
    {
      auto& t10 = s->access<FLT10>();
      ASSERT_EQ(t10.useFile(), Level::Benign);
      FailWrites refused(t10.table(), Write::Delete);
      r = d.remove(*s, posted);
      EXPECT_GT(refused.failed(), 0);
    }
    EXPECT_EQ(r.outcome, PostingResult::Outcome::Failed) << r.message;
    showPostingResult(s->userPort(), r); // as the window does
    EXPECT_EQ(port.shown.size(), 1u);

    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines);
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), documents);
    const FLA01 after = animalOf(*s, "BULL");
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "the animal's figures changed";

    // Once the store takes it, the same delete lands.
    EXPECT_TRUE(d.remove(*s, posted).isPosted());
    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines - 1);
  }
}

namespace {

const ULONG kSalesGroup = 7;

// A document of each kind over BULL and COW, and its delete.
struct DocumentKind {
  const char* name;
  std::function<ULONG(Session&)> post;
  std::function<DocumentDeleteResult(Session&, ULONG)> remove;
  int linesOfCow;
  int language;
  // How its refusal names a document whose animal left the herd, in the language's words (lower
  // case); none for a delete that goes whatever its animals did (the sales group's own).
  const char* english = nullptr;
  const char* afrikaans = nullptr;
};

const DocumentKind kDocumentKinds[] = {
    {"feeding",
     [](Session& s) {
       FeedingInput in;
       in.startDate = kPosted;
       in.endDate = kPosted + 2;
       in.rationCode = "R1";
       in.accountCode = "F1";
       in.feedSpec = kFeedKgPerDay;
       in.kgFeed = num("100");
       return postFeeding(s, in).documentNumber;
     },
     [](Session& s, ULONG document) { return deleteFeeding(s, document, false); }, 3, 1,
     "feeding", "voeding"},
    {"additional debit",
     [](Session& s) {
       AdditionalInput in;
       in.splitOption = kSplitByNumber;
       in.trCode = kTrAdditionalDebit;
       in.date = kPosted;
       in.description = "Transport";
       in.accountCode = "F1";
       in.debit = num("30");
       return postAdditional(s, in, {}).documentNumber;
     },
     [](Session& s, ULONG document) { return deleteAdditional(s, document); }, 1, 1,
     "transaction", "transaksie"},
    {"sales group's additional credit",
     [](Session& s) {
       AdditionalInput in;
       in.splitOption = kSplitByNumber;
       in.trCode = kTrAdditionalCredit;
       in.date = kPosted;
       in.description = "Rebate";
       in.accountCode = "F1";
       in.credit = num("40");
       const ULONG document = postAdditional(s, in, {}).documentNumber;
       // Booked on the sales group, as the animals-out form books it.
       auto& d = s.access<FLT01>();
       d.record.clear();
       d.record.DocumentNumber = document;
       if (d.fetch(FLT01::DocumentNoKey) != Level::Benign)
         return ULONG{0};
       d.record.SalesGroup = kSalesGroup;
       return d.update() == Level::Benign ? document : ULONG{0};
     },
     [](Session& s, ULONG) { return deletePreviousTransactions(s, kSalesGroup); }, 1, 2},
    {"treatment mix",
     [](Session& s) {
       return postTreatmentMix(s, {true, kPosted, "INTAKE"}).documentNumber;
     },
     [](Session& s, ULONG document) { return deleteTreatmentMix(s, document, false); }, 1, 2,
     "treatment", "behandeling"},
    {"interest",
     [](Session& s) {
       InterestPosting in;
       in.date = kPosted;
       in.rate = num("10.00");
       in.account = "F1";
       return postInterest(s, in).documentNumber;
     },
     [](Session& s, ULONG document) { return deleteInterestDocument(s, document); }, 1, 2,
     "interest", "rente"},
};

// What a posting adds to an animal and its delete takes off again.
std::vector<std::string> totalsOf(const FLA01& a) {
  return {a.AnimalFeedCosts.value().toString(),  a.KgFeedIntake.value().toString(),
          std::to_string(a.LastFeedDate),        a.AnimalVetCosts.value().toString(),
          a.AnimalOtherCosts.value().toString(), a.AnimalIncome.value().toString(),
          a.AnimalInterest.value().toString(),   std::to_string(a.LastInterestDate)};
}

} // namespace

// A document deleted after one of its animals left the file: the animals still there are given
// back their totals and dates as before the posting, the lines of the one gone go with the
// document, and the user is told of it once, in their language, before the result.
TEST_F(DeletesTest, EveryDocumentDeleteTellsOfAnAnimalNoLongerOnFile) {
  int folder = 0;
  for (const DocumentKind& k : kDocumentKinds) {
    SCOPED_TRACE(k.name);
    auto s = seeded("kind" + std::to_string(++folder));
    addAnimal(*s, "COW", "C1", march(1), "200");
    addRation(*s, "R1", "Finisher", "2450.00");
    addFeedAccount(*s, "F1", "Feed");
    for (const char* code : {"BULL", "COW"}) { // charged interest from its purchase, as bought
      auto& a = s->access<FLA01>();
      a.record.clear();
      a.record.AnimalCode = code;
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.LastInterestDate = march(1);
      ASSERT_EQ(a.update(), Level::Benign);
    }
    tellUserLanguage(k.language);
    const std::vector<std::string> bull = totalsOf(animalOf(*s, "BULL"));
    const ULONG document = k.post(*s);
    ASSERT_NE(document, 0u);
    ASSERT_NE(totalsOf(animalOf(*s, "BULL")), bull);
    {
      auto& a = s->access<FLA01>();
      a.useFile();
      FLA01 cow;
      cow.clear();
      cow.AnimalCode = "COW";
      std::int64_t at = 0;
      ASSERT_TRUE(a.table().fetch(FLA01::AnimalCodeKey, &cow, &at));
      ASSERT_TRUE(a.table().remove(at));
    }
    port.shown.clear();

    const DocumentDeleteResult r = k.remove(*s, document);
    EXPECT_TRUE(r.posting.isPosted()) << r.posting.message;
    const std::string number = std::to_string(document);
    const std::string told =
        k.language == 2
            ? "Dier COW is nie op lêer nie: " +
                  (k.linesOfCow == 1
                       ? std::string("sy lyn van transaksie ")
                       : "sy " + std::to_string(k.linesOfCow) + " lyne van transaksie ") +
                  number + " is sonder dit geskrap."
            : "Animal COW is not on file: " +
                  (k.linesOfCow == 1 ? std::string("its line of transaction ") + number + " was"
                                     : "its " + std::to_string(k.linesOfCow) +
                                           " lines of transaction " + number + " were") +
                  " deleted without it.";
    EXPECT_EQ(r.warnings, std::vector<std::string>{told});
    EXPECT_TRUE(port.shown.empty()) << "the delete tells nothing itself";
    showPostingResult(s->userPort(), r.warnings, r.posting); // as the window does
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown[0].text, told);

    EXPECT_EQ(totalsOf(animalOf(*s, "BULL")), bull);
    EXPECT_EQ(documentOf(*s, document).DocumentNumber, 0u);
    int left = 0;
    ASSERT_TRUE(forEachDocumentLine(s->access<FLT10>().table(), document,
                                    [&left](std::int64_t, const FLT10&) { ++left; }));
    EXPECT_EQ(left, 0);
  }
  tellUserLanguage(1);
}

// A document one of whose animals the other computer booked out after the list offered the
// delete: the delete asks the document's animals as stored, refuses it in the user's language,
// and nothing of it goes.
TEST_F(DeletesTest, ADocumentWhoseAnimalAnotherUserBookedOutIsNotDeleted) {
  int folder = 0;
  for (const DocumentKind& k : kDocumentKinds) {
    if (!k.english)
      continue;
    SCOPED_TRACE(k.name);
    const std::string name = "out" + std::to_string(++folder);
    auto s = seeded(name);
    addAnimal(*s, "COW", "C1", march(1), "200");
    addRation(*s, "R1", "Finisher", "2450.00");
    addFeedAccount(*s, "F1", "Feed");
    const ULONG document = k.post(*s);
    ASSERT_NE(document, 0u);
    const std::int64_t lines = recordsOf(*s, FLT10::desc());
    const std::vector<std::string> bull = totalsOf(animalOf(*s, "BULL"));
    const std::vector<std::string> cow = totalsOf(animalOf(*s, "COW"));

    auto other = newSession(name);
    leaveHerd(*other, "COW");
    tellUserLanguage(k.language);
    const DocumentDeleteResult r = k.remove(*s, document);
    tellUserLanguage(1);

    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused) << r.posting.message;
    const std::string number = std::to_string(document);
    EXPECT_EQ(r.posting.message,
              k.language == 2 ? std::string("Diere van ") + k.afrikaans + " " + number +
                                    " het die kudde verlaat: die " + k.afrikaans +
                                    " kan nie meer geskrap word nie."
                              : std::string("Animals of ") + k.english + " " + number +
                                    " have left the herd: the " + k.english +
                                    " can no longer be deleted.");
    EXPECT_EQ(documentOf(*s, document).DocumentNumber, document);
    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines);
    EXPECT_EQ(totalsOf(animalOf(*s, "BULL")), bull);
    EXPECT_EQ(totalsOf(animalOf(*s, "COW")), cow);
  }
}

namespace {

// A row of a list whose rows are postings, saved over the line at `at` with `value`; `asRead` is
// the line as the list read it.
struct RowSave {
  const char* name;
  std::function<PostingResult(Session&, std::int64_t at, std::optional<FLT10> asRead,
                              const char* value)>
      save;
  std::function<PostingResult(Session&, std::int64_t at)> remove;
};

const RowSave kRowSaves[] = {
    {"weighing row",
     [](Session& s, std::int64_t at, std::optional<FLT10> asRead, const char* value) {
       return postWeighingRow(s, {"BULL", at, kPosted, num(value), {}, std::move(asRead)}).posting;
     },
     [](Session& s, std::int64_t at) { return deleteWeighingLine(s, at); }},
    {"treatment row",
     [](Session& s, std::int64_t at, std::optional<FLT10> asRead, const char* value) {
       return postTreatmentRow(s, {"BULL", at, kPosted, "VET", "DIP", num(value), {},
                                   std::move(asRead)})
           .posting;
     },
     [](Session& s, std::int64_t at) { return deleteTreatmentLine(s, at); }},
};

FLT10 lineAt(Session& s, std::int64_t at) {
  auto& t = s.access<FLT10>();
  EXPECT_EQ(t.useFile(), Level::Benign);
  FLT10 line;
  line.clear();
  EXPECT_TRUE(t.table().read(at, &line));
  return line;
}

} // namespace

// The other computer saves or deletes a line while this one's list has it in editing: this one's
// save of the row writes nothing and is refused as changed by another user, in the user's language
// (the list then shows what is stored); the other's save stands.
TEST_F(DeletesTest, ARowWhoseLineAnotherUserChangedOrDeletedIsNotSavedOverIt) {
  int folder = 0;
  for (const RowSave& k : kRowSaves) {
    SCOPED_TRACE(k.name);
    const std::string name = "rows" + std::to_string(++folder);
    auto s = seeded(name);
    auto other = newSession(name);
    const PostingResult first = k.save(*s, 0, std::nullopt, "2");
    ASSERT_TRUE(first) << first.message;
    auto& t = s->access<FLT10>();
    ASSERT_EQ(t.useFile(), Level::Benign);
    // The line just posted: the one besides the purchase.
    std::int64_t posted = 0;
    {
      Cursor c(t.table(), -1);
      FLT10 line;
      while (c.next(&line))
        if (line.TrCode != kTrPurchase)
          posted = c.position();
    }
    ASSERT_NE(posted, 0);
    const FLT10 read = lineAt(*s, posted);

    ASSERT_TRUE(k.save(*other, posted, std::nullopt, "3"));
    const FLT10 theirs = lineAt(*s, posted);
    const FLA01 animal = animalOf(*s, "BULL");
    for (int language : {1, 2}) {
      tellUserLanguage(language);
      const PostingResult mine = k.save(*s, posted, read, "4");
      tellUserLanguage(1);
      EXPECT_EQ(mine.outcome, PostingResult::Outcome::Refused) << mine.message;
      EXPECT_TRUE(mine.changedMeanwhile);
      EXPECT_EQ(mine.message,
                language == 1
                    ? "This record was changed by another window or user since it was read, so "
                      "your changes were not saved.|The values now on file are shown: make your "
                      "changes again."
                    : "Hierdie rekord is deur 'n ander venster of gebruiker verander nadat dit "
                      "gelees is, dus is u veranderinge nie gestoor nie.|Die waardes wat nou op "
                      "lêer is, word gewys: maak u veranderinge weer.");
    }
    const FLT10 after = lineAt(*s, posted);
    EXPECT_TRUE(sameFields(FLT10::desc(), &after, &theirs));
    const FLA01 animalAfter = animalOf(*s, "BULL");
    EXPECT_TRUE(sameFields(FLA01::desc(), &animalAfter, &animal));

    // Deleted by the other: refused alike, and nothing comes back.
    ASSERT_TRUE(k.remove(*other, posted));
    const std::int64_t lines = recordsOf(*s, FLT10::desc());
    const PostingResult gone = k.save(*s, posted, theirs, "5");
    EXPECT_EQ(gone.outcome, PostingResult::Outcome::Refused) << gone.message;
    EXPECT_TRUE(gone.changedMeanwhile);
    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines);

    // A new row lands as before.
    const PostingResult again = k.save(*s, 0, std::nullopt, "6");
    EXPECT_TRUE(again) << again.message;
  }
}

// Two clerks on one data set, each preparing a group of animals on their own computer: what one
// tags or untags between the other's opening of a form and its OK never changes what the other's
// posting books. A posting books the animals its form listed; a change of a document books that
// document's own animals; an animal is booked out only while it is in the herd. On the server
// store's run the two sessions meet on the server as two computers would.

#include "data/tests/data_set_test.h"
#include "platform/base/user_language.h"
#include "platform/records/cursor.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/charges/additional.h"
#include "transactions/feeding/feeding.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/lists/animal_tags.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/tests/books_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

class TwoClerksAnimalsTest : public BooksChecked<DataFolderTest> {
protected:
  void SetUp() override {
    BooksChecked<DataFolderTest>::SetUp();
    first = newSession();
    addRation(*first, "R1", "Finisher", "2000.00");
    addFeedAccount(*first, "F1", "Feed");
    auto& camp = first->access<FLC10>();
    for (const char* code : {"C1", "C2"}) {
      camp.record.clear();
      camp.record.CampCode = code;
      ASSERT_EQ(camp.insert(), Level::Benign);
    }
    // The other computer: its own connection, user and messages.
    secondErrors.setUserPort(&secondPort);
    second = std::make_unique<Session>(&secondPort);
    second->dataDir = first->dataDir;
    second->errors = &secondErrors;
  }
  void TearDown() override {
    first.reset();
    second.reset();
    BooksChecked<DataFolderTest>::TearDown();
  }

  void animals(std::initializer_list<const char*> codes) {
    for (const char* code : codes)
      addAnimal(*first, code, "C1", march(1), "250");
  }

  // What a clerk does in the tag list: untags every animal, then tags `codes`.
  static void tagOnly(Session& s, std::initializer_list<std::string> codes) {
    AnimalTags tags(s);
    ASSERT_TRUE(tags.removeAll().posting.isPosted());
    for (const std::string& code : codes)
      ASSERT_EQ(tags.tagOne(code).flag, 1) << code;
  }

  // The animals with a line of `trCode` (of the document, when one is named).
  std::set<std::string> withLines(BYTE trCode, ULONG document = 0) {
    auto& t = first->access<FLT10>();
    t.useFile();
    Cursor c(t.table(), -1);
    FLT10 line;
    std::set<std::string> codes;
    while (c.next(&line))
      if (line.TrCode == trCode && (document == 0 || line.DocumentNumber == document))
        codes.insert(line.AnimalCode.str());
    return codes;
  }
  // The document's lines' debits added up.
  Number linesDebit(ULONG document) {
    auto& t = first->access<FLT10>();
    t.useFile();
    Cursor c(t.table(), -1);
    FLT10 line;
    Number total;
    while (c.next(&line))
      if (line.DocumentNumber == document)
        total += line.Debit.value();
    return total;
  }

  static AnimalsOutInput leftHerd(LONG group) {
    AnimalsOutInput in;
    in.group.clear();
    in.group.SalesGroup = group;
    in.group.OutDate = march(20);
    in.group.OutType = kOutLeftHerd;
    in.group.OutCode = "DE";
    return in;
  }
  FLS10 groupOf(LONG group) {
    auto& g = first->access<FLS10>();
    g.useFile();
    FLS10 rec;
    rec.clear();
    rec.SalesGroup = group;
    if (!g.table().fetch(FLS10::SalesGroupKey, &rec))
      rec.clear();
    return rec;
  }
  AnimalsOutInput changeOf(LONG group) {
    AnimalsOutInput in = leftHerd(group);
    in.mode = PostingMode::Change;
    in.group = groupOf(group);
    in.typeAtOpen = in.group.OutType;
    in.asOpened = in.group;
    return in;
  }

  std::unique_ptr<Session> first;
  ScriptedUserPort secondPort;
  ErrorHandler secondErrors;
  std::unique_ptr<Session> second;
};

} // namespace

// Computer 1 lists A4 and A5 for a new out group; computer 2 opens its own new group (which takes
// every tag off) and tags B2 and B3. Computer 1's OK books A4 and A5, and B2 and B3 stay in the
// herd for computer 2's group.
TEST_F(TwoClerksAnimalsTest, AnOutGroupBooksTheAnimalsItsFormListedWhateverTheOtherTags) {
  animals({"A4", "A5", "B2", "B3"});
  ASSERT_TRUE(tagSalesGroupAnimals(*first, 0).isPosted());
  tagOnly(*first, {"A4", "A5"});
  AnimalsOutInput mine = leftHerd(3);
  const ListedAnimals listed = listedAnimals(*first);
  ASSERT_EQ(listed.count(), 2);
  mine.animals.emplace();
  for (const ListedAnimal& a : listed.animals)
    mine.animals->push_back(a.code);

  ASSERT_TRUE(tagSalesGroupAnimals(*second, 0).isPosted());
  tagOnly(*second, {"B2", "B3"});

  const AnimalsOutResult r = postAnimalsOut(*first, mine);
  ASSERT_TRUE(r.anyBookedOut()) << r.posting.message;
  EXPECT_EQ(r.bookedOut, 2);
  EXPECT_EQ(withLines(kTrLeftHerd), (std::set<std::string>{"A4", "A5"}));
  for (const char* code : {"A4", "A5"})
    EXPECT_EQ(animalOf(*first, code).SalesGroup, 3u) << code;
  for (const char* code : {"B2", "B3"})
    EXPECT_EQ(animalOf(*first, code).Status, kInHerd) << code;
}

// A change of an out group books its own animals again, whatever the other computer tagged; an
// animal out in another group is never booked out a second time: listed (or tagged for a new
// group), the posting is refused in the user's language and writes nothing.
TEST_F(TwoClerksAnimalsTest, AnAnimalIsNeverBookedOutTwice) {
  animals({"A9", "A10", "A11"});
  tagOnly(*first, {"A10"});
  ASSERT_TRUE(postAnimalsOut(*first, leftHerd(4)).anyBookedOut());
  tagOnly(*first, {"A9"});
  ASSERT_TRUE(postAnimalsOut(*first, leftHerd(6)).anyBookedOut());

  // Computer 2 opens group 4 for a change (A10 tagged), computer 1 tags A11 elsewhere and cancels.
  ASSERT_TRUE(tagSalesGroupAnimals(*second, 4).isPosted());
  AnimalTags(*first).tagOne("A11");
  const AnimalsOutResult changed = postAnimalsOut(*first, changeOf(6));
  ASSERT_TRUE(changed.anyBookedOut()) << changed.posting.message;
  EXPECT_EQ(changed.bookedOut, 1);
  EXPECT_EQ(groupOf(6).NumberAnimals, 1);
  EXPECT_EQ(withLines(kTrLeftHerd), (std::set<std::string>{"A9", "A10"}));
  EXPECT_EQ(animalOf(*first, "A10").SalesGroup, 4u);
  EXPECT_EQ(animalOf(*first, "A11").Status, kInHerd);

  const FLS10 group6 = groupOf(6);
  struct Case {
    const char* name;
    std::function<AnimalsOutInput()> input;
  };
  const Case cases[] = {{"a change listing an animal of another group",
                         [&] {
                           AnimalsOutInput in = changeOf(6);
                           in.animals = std::vector<std::string>{"A10", "A9"};
                           return in;
                         }},
                        {"a new group of the tags, one of them out", [&] {
                           tagOnly(*first, {"A10", "A11"});
                           return leftHerd(7);
                         }}};
  for (const Case& c : cases)
    for (int language : {kEnglish, kAfrikaans}) {
      SCOPED_TRACE(c.name);
      const AnimalsOutInput in = c.input();
      tellUserLanguage(language);
      const AnimalsOutResult r = postAnimalsOut(*first, in);
      tellUserLanguage(kEnglish);
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(r.posting.message,
                language == kEnglish
                    ? "Animal A10 is no longer in the herd: another user booked it out in out "
                      "group 4. Nothing was posted."
                    : "Dier A10 is nie meer in die kudde nie: 'n ander gebruiker het dit in "
                      "uitgroep 4 uitgeboek. Niks is gepos nie.");
      EXPECT_EQ(withLines(kTrLeftHerd), (std::set<std::string>{"A9", "A10"}));
      EXPECT_EQ(animalOf(*first, "A10").SalesGroup, 4u);
      EXPECT_EQ(animalOf(*first, "A11").Status, kInHerd);
      const FLS10 now = groupOf(6);
      EXPECT_TRUE(sameFields(FLS10::desc(), &group6, &now));
      EXPECT_EQ(groupOf(7).SalesGroup, 0) << "no group 7 was written";
    }
}

// Computer 1 opens feeding document 3 of 35 animals for a change; computer 2 tags one animal of
// its own (and one of the document's is untagged). The change feeds the document's 35 animals
// again at the new rate, and the document and its lines add up.
TEST_F(TwoClerksAnimalsTest, AChangeOfADocumentPostsItsOwnAnimalsWhateverIsTagged) {
  std::vector<std::string> fed;
  for (int i = 1; i <= 37; ++i) {
    const std::string code = (i < 10 ? "A0" : "A") + std::to_string(i);
    addAnimal(*first, code.c_str(), "C1", march(1), "300");
    if (i <= 35)
      fed.push_back(code);
  }
  AnimalTags tags(*first);
  ASSERT_TRUE(tags.removeAll().posting.isPosted());
  for (const std::string& code : fed)
    ASSERT_EQ(tags.tagOne(code).flag, 1);
  FeedingInput feeding;
  feeding.allAnimals = false;
  feeding.startDate = march(10);
  feeding.endDate = march(19);
  feeding.rationCode = "R1";
  feeding.accountCode = "F1";
  feeding.feedSpec = kFeedKgPerDay;
  feeding.kgFeed = num("350");
  const FeedingResult posted = postFeeding(*first, feeding);
  ASSERT_EQ(posted.animalsPosted, 35);
  const ULONG document = posted.documentNumber;

  AdditionalInput extra;
  extra.allAnimals = false;
  extra.splitOption = kSplitByNumber;
  extra.trCode = kTrAdditionalDebit;
  extra.date = march(20);
  extra.description = "Transport";
  extra.accountCode = "F1";
  extra.debit = num("3014.20");
  const AdditionalResult added = postAdditional(*first, extra, {});
  ASSERT_EQ(added.linesWritten, 35) << added.posting.message;

  struct Case {
    const char* name;
    ULONG document;
    std::function<int()> change;
    BYTE trCode;
  };
  const Case cases[] = {
      {"feeding", document,
       [&] {
         FeedingInput change = feeding;
         change.mode = PostingMode::Change;
         change.documentNumber = document;
         change.asOpened = documentOf(*first, document);
         change.kgFeed = num("400");
         const FeedingResult r = postFeeding(*first, change);
         EXPECT_TRUE(r.posting.isPosted()) << r.posting.message;
         return r.animalsPosted;
       },
       kTrFeeding},
      {"additional costs", added.documentNumber,
       [&] {
         AdditionalInput change = extra;
         change.mode = PostingMode::Change;
         change.documentNumber = added.documentNumber;
         change.asOpened = documentOf(*first, added.documentNumber);
         change.debit = num("3600.00");
         const AdditionalResult r = postAdditional(*first, change, {});
         EXPECT_TRUE(r.posting.isPosted()) << r.posting.message;
         return r.linesWritten;
       },
       kTrAdditionalDebit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The other computer opens a form of its own and tags A36 and A01 off.
    tagOnly(*second, {"A36"});
    EXPECT_EQ(c.change(), 35);
    const std::set<std::string> expected(fed.begin(), fed.end());
    EXPECT_EQ(withLines(c.trCode, c.document), expected);
    const FLT01 d = documentOf(*first, c.document);
    EXPECT_EQ(d.NumberAnimals, 35);
    EXPECT_EQ(d.TrDebit.value(), linesDebit(c.document));
  }
  EXPECT_EQ(documentOf(*first, document).TrDebit.toString(), "8000.00");
  EXPECT_EQ(documentOf(*first, added.documentNumber).TrDebit.toString(), "3600.00");
}

// A new group posting given its form's list books exactly those animals, whatever the other
// computer tagged between the form's count and its OK.
TEST_F(TwoClerksAnimalsTest, ANewGroupPostingBooksItsFormsListWhateverTheOtherTags) {
  animals({"A1", "A2", "A12"});
  const std::vector<std::string> listed{"A1", "A2"};
  struct Case {
    const char* name;
    std::function<bool()> post;
    BYTE trCode;
  };
  const Case cases[] = {
      {"feeding",
       [&] {
         FeedingInput in;
         in.allAnimals = false;
         in.animals = listed;
         in.startDate = march(10);
         in.endDate = march(11);
         in.rationCode = "R1";
         in.accountCode = "F1";
         in.feedSpec = kFeedKgPerDay;
         in.kgFeed = num("20");
         const FeedingResult r = postFeeding(*first, in);
         return r.animalsPosted == 2;
       },
       kTrFeeding},
      {"additional costs",
       [&] {
         AdditionalInput in;
         in.allAnimals = false;
         in.animals = listed;
         in.splitOption = kSplitByNumber;
         in.trCode = kTrAdditionalDebit;
         in.date = march(12);
         in.description = "Transport";
         in.accountCode = "F1";
         in.debit = num("100.00");
         return postAdditional(*first, in, {}).linesWritten == 2;
       },
       kTrAdditionalDebit},
      {"group camp change",
       [&] { return changeTaggedAnimalsCamp(*first, march(13), "C2", listed).moved == 2; },
       kTrCampChange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagOnly(*second, {"A12"});
    EXPECT_TRUE(c.post());
    EXPECT_EQ(withLines(c.trCode), (std::set<std::string>{"A1", "A2"}));
  }
}

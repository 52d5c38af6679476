/*
 * Tests the camp postings on a fixture data set: a single move is accepted only when it would be
 * the animal's latest line, with each refusal's text in English and Afrikaans and the field to
 * change; a posting without a date, without a camp or with a camp not on file is refused whole by
 * both postings; a group change moves only the tagged animals in the herd and sums up the rest; a
 * failed write rolls every animal back and is shown once; and a take-back restores the camp and
 * the previous change date. Dates come from the fixture's day helper, and texts with dates from
 * its d6 picture.
 */
#include "transactions/camps/camp_changes.h"
#include "transactions/camps/camp_changes_windows.h"

#include "masters/tests/masters_test.h"
#include "platform/base/user_language.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/camps/tests/camp_fixture.h"

using namespace ptl;
using namespace ptl::test::camps;

namespace {

class CampChangesTest : public CampFixture<test::DataSetTest> {
protected:
  CampChangesTest() : CampFixture("ptl-camps") {}
};

// Every case moves animal A1 on day(2, 10); the bought-after cases show that the purchase refusal
// is told, rather than the later-line one its purchase line would also give.
TEST_F(CampChangesTest, OneAnimalMovesOnlyWhenTheMoveWouldBeItsLatestLine) {
  struct Case {
    const char* name;
    BYTE laterCode; // a line of the animal on `laterDate` (0: none)
    int32_t laterDate;
    const char* camp;
    int language;
    std::string refusal; // "" when moved
    CampChangeField field = CampChangeField::None; // the field to change
    int32_t bought = 0; // the purchase date, when not 5 January
  };
  const Case cases[] = {
      {"moves", 0, 0, "K2", 1, ""},
      {"moves after earlier lines", kTrWeighing, day(2, 9), "K2", 1, ""},
      {"already there", 0, 0, "k1", 1, "Animal : A1 already in that camp. No transaction.",
       CampChangeField::Camp},
      {"already there, Afrikaans", 0, 0, "K1", 2,
       "Dier : A1 alreeds in daardie kamp. Geen transaksie.", CampChangeField::Camp},
      {"a line on the day itself", kTrWeighing, day(2, 10), "K2", 1,
       "Transactions on/after " + d6(day(2, 10)) + " on animal | No camp change for: A1",
       CampChangeField::Date},
      {"a later line, Afrikaans", kTrFeeding, day(2, 15), "K2", 2,
       "Transaksies op/na " + d6(day(2, 15)) + " op dier | Geen kamp verandering vir: A1",
       CampChangeField::Date},
      // Its purchase line is a line after the date too: the purchase is what is told.
      {"bought after the date", 0, 0, "K2", 1,
       "Animal A1 was bought on " + trimmed(d6(day(3, 1))) +
           ": it cannot change camp before that date.",
       CampChangeField::Date, day(3, 1)},
      {"bought after the date, Afrikaans", 0, 0, "K2", 2,
       "Dier A1 is eers op " + trimmed(d6(day(3, 1))) +
           " gekoop: dit kan nie voor daardie datum van kamp verander nie.",
       CampChangeField::Date, day(3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are emptied for each case, so no case sees another's animal or lines.
    ASSERT_EQ(session.access<FLA01>().table().removeAll().status, DbStatus::Ok);
    ASSERT_EQ(session.access<FLT10>().table().removeAll().status, DbStatus::Ok);
    addAnimal("A1", "K1");
    if (c.bought != 0)
      buyOn("A1", c.bought);
    if (c.laterCode)
      addLine("A1", c.laterDate, c.laterCode);
    // Language 2 gives the Afrikaans text; it is set back to 1 straight after the call, so a
    // failing case does not leave it set.
    setLanguage(c.language);
    CampChangeResult out = changeAnimalCamp(session, "A1", day(2, 10), c.camp);
    setLanguage(1);
    // A refused animal still leaves the posting successful: its refusal is in refusals, not in
    // posting.
    EXPECT_TRUE(out.posting) << out.posting.message;
    FLA01 a = animal("A1");
    EXPECT_EQ(out.field, c.field);
    if (!c.refusal.empty()) {
      EXPECT_EQ(out.moved, 0);
      EXPECT_EQ(out.refusals, std::vector<std::string>{c.refusal});
      EXPECT_EQ(a.CampCode.str(), "K1");
      EXPECT_EQ(a.LastCampChangeDate, 0);
      EXPECT_TRUE(moves("A1").empty());
    } else {
      EXPECT_EQ(out.moved, 1);
      EXPECT_TRUE(out.refusals.empty());
      EXPECT_EQ(a.CampCode.str(), "K2");
      EXPECT_EQ(a.LastCampChangeDate, day(2, 10));
      EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 10), "K2", "K1")});
    }
  }
}

// A move without a date or a camp, or to a camp not on file, is refused whole, naming the field,
// before any animal is moved.
TEST_F(CampChangesTest, AMoveWithoutADateOrACampOnFileIsRefusedNamingTheField) {
  addAnimal("A1", "K1", 1);
  struct Case {
    int32_t date;
    const char* camp;
    CampChangeField field;
    const char* text;
  };
  // A blank camp of one space counts as no camp, and "K9" is a camp not on file.
  for (const Case& c : {Case{0, "K2", CampChangeField::Date, "Date: type a date."},
                        Case{day(2, 10), " ", CampChangeField::Camp, "Camp: it cannot be blank."},
                        Case{day(2, 10), "K9", CampChangeField::Camp,
                             "Camp: \"K9\" is not on file.|Choose one from the list."}}) {
    SCOPED_TRACE(c.text);
    // The same input goes through both postings, and both must refuse it the same way.
    for (const CampChangeResult& out :
         {changeAnimalCamp(session, "A1", c.date, c.camp),
          changeTaggedAnimalsCamp(session, c.date, c.camp)}) {
      EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(out.posting.message, c.text);
      EXPECT_EQ(out.field, c.field);
      EXPECT_TRUE(out.refusals.empty());
    }
  }
  // After all cases, nothing has been written.
  EXPECT_EQ(animal("A1").CampCode.str(), "K1");
  EXPECT_TRUE(moves("A1").empty());
}

TEST_F(CampChangesTest, AGroupChangeMovesTheTaggedAnimalsInTheHerdAndTellsOfEachOneLeft) {
  // A1 and A6 move; A2, A3 and A7 are told of, one line each; A4, untagged, and A5, out of the
  // herd, are left out without a word.
  addAnimal("A1", "K1", 1);
  addAnimal("A2", "K2", 1); // there already
  addAnimal("A3", "K1", 1);
  addLine("A3", day(3, 1), kTrWeighing); // after the change
  addAnimal("A4", "K1", 0);              // not tagged
  addAnimal("A5", "K1", 1, kOutOfHerd);  // out of the herd
  addAnimal("A6", "K3", 1);
  addAnimal("A7", "K1", 1);
  buyOn("A7", day(3, 1)); // after the change

  CampChangeResult out = changeTaggedAnimalsCamp(session, day(2, 10), "K2");
  EXPECT_TRUE(out.posting);
  // Groups are told in the order already there, later lines, bought after.
  EXPECT_EQ(out.moved, 2);
  EXPECT_TRUE(out.refusals.empty());
  EXPECT_EQ(out.passedOver.text(), "Already in that camp, no transaction - 1 animal: A2.|"
                                   "Transactions on/after " +
                                       d6(day(2, 10)) + ", no camp change - 1 animal: A3.|" +
                                       "Bought after " + d6(day(2, 10)) +
                                       ", no camp change - 1 animal: A7.");
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 10), "K2", "K1")});
  EXPECT_EQ(moves("A6"), std::vector<std::string>{move(day(2, 10), "K2", "K3")});
  for (const char* code : {"A2", "A3", "A4", "A5", "A7"})
    EXPECT_TRUE(moves(code).empty()) << code;
  EXPECT_EQ(animal("A4").CampCode.str(), "K1");
  EXPECT_EQ(animal("A5").CampCode.str(), "K1");

  // A date of 0 is refused once for the posting, not once for every animal.
  CampChangeResult none = changeTaggedAnimalsCamp(session, 0, "K3");
  EXPECT_EQ(none.moved, 0);
  EXPECT_EQ(none.posting.message, "Date: type a date.");
  EXPECT_TRUE(none.refusals.empty());
  EXPECT_TRUE(none.passedOver.empty());
}

TEST_F(CampChangesTest, AFailedWriteLeavesEveryAnimalAndLineAsBefore) {
  addAnimal("A1", "K1", 1);
  addAnimal("A2", "K1", 1);
  addAnimal("A3", "K1", 1);
  auto& a = session.access<FLA01>();
  // Only the update of A3 fails; A1 and A2, before it in code order, are written in the same
  // transaction, so all three must come back unchanged.
  test::FailWrites refuse(a.table(),
                          {.write = test::Write::Update, .field = "AnimalCode", .value = "A3"});
  CampChangeResult out = changeTaggedAnimalsCamp(session, day(2, 10), "K2");
  EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_NE(out.posting.message.find("disk full"), std::string::npos) << out.posting.message;
  EXPECT_EQ(out.moved, 0);
  for (const char* code : {"A1", "A2", "A3"}) {
    EXPECT_EQ(animal(code).CampCode.str(), "K1") << code;
    EXPECT_TRUE(moves(code).empty()) << code;
  }
  showCampOutcome(session, out);
  // The failure is shown once, as a stop message.
  ASSERT_EQ(port.shown.size(), 1u); // the failure, once
  EXPECT_EQ(port.shown[0].kind, "stop");
}

TEST_F(CampChangesTest, TakingBackRestoresTheCampAndThePreviousChangeDate) {
  addAnimal("A1", "K1");
  // Two moves: K1 to K2 on day(2, 1), then K2 to K3 on day(3, 1).
  ASSERT_EQ(changeAnimalCamp(session, "A1", day(2, 1), "K2").moved, 1);
  ASSERT_EQ(changeAnimalCamp(session, "A1", day(3, 1), "K3").moved, 1);

  // The earlier move is followed by the later one.
  PostingResult early = takeBackCampChange(session, "A1", day(2, 1));
  EXPECT_EQ(early.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(early.message, "Transactions posted after camp change.|Can not delete!");
  // No move on that day.
  EXPECT_EQ(takeBackCampChange(session, "A1", day(3, 2)).message,
            "No camp change for this animal! ");
  // Both refusals in the user's language.
  tellUserLanguage(kAfrikaans);
  EXPECT_EQ(takeBackCampChange(session, "A1", day(2, 1)).message,
            "Transaksies is ná die kampverandering gepos.|Kan nie skrap nie!");
  EXPECT_EQ(takeBackCampChange(session, "A1", day(3, 2)).message,
            "Geen kampverandering vir hierdie dier nie! ");
  tellUserLanguage(kEnglish);

  struct Step {
    int32_t date;
    const char* camp;
    int32_t lastChange;
    std::size_t movesLeft;
  };
  // Taking back day(3, 1) returns A1 to K2 with day(2, 1) as its last change and one move left;
  // then taking back day(2, 1) returns it to K1 with no change date and no move.
  for (const Step& s : {Step{day(3, 1), "K2", day(2, 1), 1}, Step{day(2, 1), "K1", 0, 0}}) {
    PostingResult out = takeBackCampChange(session, "A1", s.date);
    EXPECT_TRUE(out.isPosted()) << out.message;
    FLA01 a = animal("A1");
    EXPECT_EQ(a.CampCode.str(), s.camp);
    EXPECT_EQ(a.LastCampChangeDate, s.lastChange);
    EXPECT_EQ(moves("A1").size(), s.movesLeft);
  }

  // A move followed by any other line of the animal stays.
  ASSERT_EQ(changeAnimalCamp(session, "A1", day(4, 1), "K2").moved, 1);
  // A weighing on the move's own day follows the move, so it blocks the take-back.
  addLine("A1", day(4, 1), kTrWeighing);
  EXPECT_EQ(takeBackCampChange(session, "A1", day(4, 1)).message,
            "Transactions posted after camp change.|Can not delete!");
  EXPECT_EQ(animal("A1").CampCode.str(), "K2");
}

} // namespace

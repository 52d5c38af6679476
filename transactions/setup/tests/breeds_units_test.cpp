/*
 * Tests the units table's default rows and the rule for a complete unit row. One helper reads
 * every unit as "code|description|units per ton". Another makes the store refuse one unit's
 * insert. The default-units test clears the table before each case, so no case sees an earlier
 * case's rows. It checks that only an empty table is filled, and that a second call adds nothing.
 * The failure test answers the stop prompt first with no, then with yes.
 */
#include "transactions/setup/breeds_units.h"

#include "masters/tests/masters_test.h"
#include "platform/base/user_language.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/setup/tests/breeds_units_fixture.h"

using namespace ptl;
using test::addUnit;

namespace {

// Rows come in UnitCodeKey order, which puts "50kg" before "kg" and "t"; UnitsPerTon prints with
// four places.
std::vector<std::string> unitRows(Session& session) {
  auto& u = session.access<FLU01>();
  std::vector<std::string> rows;
  u.set(FLU01::UnitCodeKey);
  while (u.tryNext() == Level::Benign)
    rows.push_back(u.record.UnitCode.str() + "|" + u.record.Description.str() + "|" +
                   u.record.UnitsPerTon.toString());
  return rows;
}

// Makes the store refuse to add the unit `code`, as a full disk would, while the guard lasts.
test::FailWrites refuseUnit(Session& session, const char* code) {
  // The table is opened only long enough to attach the refusal; the returned guard keeps the
  // refusal after the close.
  auto& u = session.access<FLU01>();
  EXPECT_EQ(u.open(), Level::Benign);
  test::FailWrites refuse(u.table(), {.write = test::Write::Insert,
                                      .field = "UnitCode",
                                      .value = code,
                                      .text = "database or disk is full"});
  u.close();
  return refuse;
}

class DefaultUnitsTest : public test::DataSetTest {
protected:
  DefaultUnitsTest() : DataSetTest("ptl-units") {}
};

} // namespace

TEST_F(DefaultUnitsTest, OnlyAnEmptyTableGetsTheThreeDefaultUnits) {
  struct Case {
    const char* held; // a unit already in the table, or nullptr
    std::vector<std::string> after;
    int language = kEnglish;
  } cases[] = {
      {nullptr, {"50kg|50 kilogram bag|20.0000", "kg|Kilogram|1000.0000", "t|Ton|1.0000"}},
      {"kg", {"kg|Kilogram|1000.0000"}},
      // A set made by a user who reads Afrikaans starts with its units in Afrikaans.
      {nullptr,
       {"50kg|50 kilogram sak|20.0000", "kg|Kilogram|1000.0000", "t|Ton|1.0000"},
       kAfrikaans},
  };
  for (const auto& c : cases) {
    // The language is set before the defaults are added, so the Afrikaans case gets "50 kilogram
    // sak".
    tellUserLanguage(c.language);
    auto& u = session.access<FLU01>();
    ASSERT_EQ(u.open(), Level::Benign);
    // Emptied for each case, or the first case's three defaults would make every later table
    // non-empty.
    u.table().removeAll();
    u.close();
    if (c.held)
      addUnit(session, c.held, "Kilogram", 1000);
    DefaultUnitsResult first = addDefaultUnits(session);
    // With "kg" already held, nothing is added and the posting still counts as posted.
    EXPECT_EQ(first.added, c.held ? 0 : 3);
    EXPECT_TRUE(first.posting.isPosted());
    // Set back to English so the language does not carry into later cases.
    tellUserLanguage(kEnglish);
    EXPECT_EQ(unitRows(session), c.after) << (c.held ? c.held : "empty");
    // A second opening adds nothing.
    EXPECT_EQ(addDefaultUnits(session).added, 0);
    EXPECT_EQ(unitRows(session), c.after);
  }
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(DefaultUnitsTest, AFailedAddIsShownAndTheUserChoosesToGoOnOrToAddNothing) {
  test::FailWrites refuse = refuseUnit(session, "kg");
  // Answering no means "add nothing": the ton, written before "kg" fails, goes too, so added is 0.
  port.answerStop(false);
  DefaultUnitsResult stopped = addDefaultUnits(session);
  EXPECT_EQ(stopped.posting.outcome, PostingResult::Outcome::Stopped);
  EXPECT_EQ(stopped.added, 0);
  EXPECT_TRUE(unitRows(session).empty()) << "the ton added before the failure is rolled back";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "stop");
  EXPECT_NE(port.shown[0].text.find("database or disk is full"), std::string::npos);

  port.shown.clear();
  // Answering yes goes on past the refused "kg", so "50kg" and "t" are written and added is 2.
  port.answerStop(true);
  DefaultUnitsResult goneOn = addDefaultUnits(session);
  EXPECT_TRUE(goneOn.posting.isPosted());
  EXPECT_EQ(goneOn.added, 2);
  EXPECT_EQ(unitRows(session),
            (std::vector<std::string>{"50kg|50 kilogram bag|20.0000", "t|Ton|1.0000"}));
  // The refused "kg" is shown once more, and nothing else is shown.
  EXPECT_EQ(port.shown.size(), 1u);
}

TEST(UnitRow, NeedsCodeDescriptionAndUnitsPerTon) {
  struct Case {
    const char* code;
    const char* desc;
    const char* perTon;
    bool complete;
  } cases[] = {{"bag", "Bag", "40", true}, {"bag", "Bag", "0.0001", true},
               {"", "Bag", "40", false},   {"bag", "  ", "40", false},
               {"bag", "Bag", "0", false}, {"bag", "Bag", "-2", false}};
  for (const auto& c : cases) {
    FLU01 u;
    u.clear();
    u.UnitCode = c.code;
    u.Description = c.desc;
    u.UnitsPerTon = *Number::parse(c.perTon);
    EXPECT_EQ(unitRowComplete(u), c.complete) << c.code << "/" << c.desc << "/" << c.perTon;
  }
}

/*
 * Tests the browser's find and replace: the matching rule alone, typed search texts read through a
 * field's picture, and FindReplace over a camps file. The fixture inserts camps K1 to K6 in one
 * transaction and keeps their positions; view builds a cursor on the camp-code key with an
 * optional filter, settings fills FindSettings for a column, and column reads one column back in
 * key order to check what was written. The fixture's port records every message shown, and its
 * queued answerChoice values answer the questions in turn.
 */
#include "tablebrowser/edit/find_replace.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/picture.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// Each case runs with case sensitivity off and then on; kind 0 behaves as whole column and kind 4
// matches nothing.
TEST(FindMatchRule, ThreeKindsWithAndWithoutCase) {
  struct Case {
    const char* value;
    const char* find;
    BYTE kind;
    bool ignoringCase; // the result with case sensitivity off
    bool withCase;     // and on
  };
  // "*ow*ow" matches because the value ends in "ow"; "Brown?Cow?" fails because each "?" needs one
  // character; "   " counts as blank once trailing blanks are cut.
  const Case cases[] = {
      // Whole column: equal after trailing blanks are cut; 0 counts as whole.
      {"Brown Cow", "brown cow", FindWholeColumn, true, false},
      {"Brown Cow  ", "Brown Cow", FindWholeColumn, true, true},
      {"Brown Cow", "Brown", FindWholeColumn, false, false},
      {"Brown Cow", "BROWN COW", 0, true, false},
      // Anywhere in the column.
      {"Brown Cow", "COW", FindAnywhere, true, false},
      {"Brown Cow", "own C", FindAnywhere, true, true},
      {"Brown Cow", "Cows", FindAnywhere, false, false},
      // Wildcards: "*" any run, "?" any one character, over the whole value.
      {"Brown Cow", "b*C?W", FindWildcards, true, false},
      {"Brown Cow", "B*C?w", FindWildcards, true, true},
      {"Brown Cow", "*ow*ow", FindWildcards, true, true},
      {"Brown Cow", "Brown", FindWildcards, false, false},
      {"Brown Cow", "Brown?Cow?", FindWildcards, false, false},
      {"81234", "812*", FindWildcards, true, true},
      // A blank search text finds blank values only, in every kind.
      {"", "", FindWholeColumn, true, true},
      {"   ", "", FindAnywhere, true, true},
      {"", "", FindWildcards, true, true},
      {"x", "", FindAnywhere, false, false},
      {"x", "", FindWildcards, false, false},
      // Any other kind matches nothing.
      {"Brown Cow", "Brown Cow", 4, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findMatches(c.value, c.find, c.kind, false), c.ignoringCase)
        << "'" << c.value << "' / '" << c.find << "' kind " << int(c.kind);
    EXPECT_EQ(findMatches(c.value, c.find, c.kind, true), c.withCase)
        << "'" << c.value << "' / '" << c.find << "' kind " << int(c.kind) << " with case";
  }
}

// A date typed through "@d6" becomes its day number as text, and shownRawValue turns that number
// back into the same date; 31/02 is refused with a reason.
TEST(FindMatchRule, TypedTextsBecomeRawValuesThroughThePicture) {
  const FileDesc& a01 = FLA01::desc();
  const int date = a01.fieldIndex("PurchaseDate");
  const int mass = a01.fieldIndex("PurchaseMass");
  const auto day = parseDate(Picture::parse("@d6"), "01/03/2024");
  ASSERT_TRUE(day);
  EXPECT_EQ(rawValueOfTyped(a01, date, "01/03/2024", "@d6"), std::to_string(*day));
  EXPECT_EQ(shownRawValue(a01, date, std::to_string(*day), "@d06"), "01/03/2024");
  std::string problem;
  EXPECT_FALSE(rawValueOfTyped(a01, date, "31/02/2024", "@d6", &problem));
  EXPECT_FALSE(problem.empty());
  // A number loses its marks; one that is no number is refused, never taken as 0.
  EXPECT_EQ(rawValueOfTyped(a01, mass, "1,250.5", "@n12.2"), "1250.50");
  EXPECT_FALSE(rawValueOfTyped(a01, mass, "heavy", "@n12.2"));
  EXPECT_EQ(shownRawValue(a01, mass, "1250.50", "@n12.2"), "1,250.50");
  // Texts stay as typed.
  EXPECT_EQ(rawValueOfTyped(a01, a01.fieldIndex("AnimalCode"), "ab*  ", "@s20"), "ab*");
}

class FindReplaceTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    ASSERT_EQ(camps().open(), Level::Benign);
    Transaction tx(camps().database());
    for (int i = 1; i <= 6; ++i) {
      camps().record.clear();
      camps().record.CampCode = "K" + std::to_string(i);
      camps().record.CampDesc = "Camp K" + std::to_string(i);
      // Checked alternates, 1 for K1, K3 and K5 and 0 for the others, which the checks in the last
      // test expect.
      camps().record.Checked = static_cast<BYTE>(i % 2);
      ASSERT_EQ(camps().insert(), Level::Benign);
      // positions[i - 1] is camp Ki's position, used to name the highlighted row in each search.
      positions.push_back(camps().position());
    }
    ASSERT_TRUE(tx.commit());
  }

  FileManagerT<FLC10>& camps() { return session->access<FLC10>(); }
  static int field(const char* name) { return FLC10::desc().fieldIndex(name); }

  // The view of a browse by camp code, under `filter` when one is given.
  ViewCursor view(std::function<bool(const FLC10&)> filter = {}) {
    // The view builds a new cursor each time it is called, so a search can read the view from its
    // start.
    return [this, filter] {
      Cursor c(camps().table(), FLC10::CampCodeKey);
      if (filter)
        c.setFilter([filter](const void* r) { return filter(*static_cast<const FLC10*>(r)); });
      return c;
    };
  }

  FindSettings settings(const char* column, BYTE kind, const char* find,
                        const char* replacement = nullptr) {
    FindSettings s;
    s.field = field(column);
    s.fieldName = column;
    // The picture comes from the field's description, so typed texts are read as the browse shows
    // them.
    s.picture = FLC10::desc().fields[s.field].picture;
    s.FINDTYPE = kind;
    s.FINDSTRING = find;
    // REPLACE is set only with a replacement, so settings without one only search.
    if (replacement) {
      s.REPLACE = 1;
      s.REPLACESTRING = replacement;
    }
    return s;
  }

  // Reads the whole file in camp-code order, past any view filter, so a check sees every record.
  std::vector<std::string> column(const char* name) {
    std::vector<std::string> r;
    Cursor c(camps().table(), FLC10::CampCodeKey);
    FLC10 rec;
    while (c.next(&rec))
      r.push_back(fieldText(FLC10::desc(), &rec, field(name)));
    return r;
  }

  std::unique_ptr<Session> session;
  std::vector<std::int64_t> positions; // K1 .. K6
};

TEST_F(FindReplaceTest, SearchesOnInTheViewsOrderUnderItsFilter) {
  FindReplace find(camps(), &port);
  // From the highlighted record, which is tested too; F3 skips it.
  EXPECT_EQ(find.findNext(view(), positions[0], false, settings("CampDesc", 1, "camp k3")),
            positions[2]);
  EXPECT_EQ(find.findNext(view(), positions[2], false, settings("CampDesc", 2, "CAMP")),
            positions[2]);
  EXPECT_EQ(find.findNext(view(), positions[2], true, settings("CampDesc", 2, "CAMP")),
            positions[3]);
  // The filter in force hides K4.
  auto noK4 = view([](const FLC10& r) { return r.CampCode != "K4"; });
  EXPECT_EQ(find.findNext(noK4, positions[2], true, settings("CampDesc", 2, "CAMP")), positions[4]);
  // Found only in the highlighted row: found there, and F3 runs to the end.
  FindSettings six = settings("CampDesc", 3, "*6");
  // Wildcards "*6" match only K6: found without the skip, and with it the search runs off the end
  // and gives 0.
  EXPECT_EQ(find.findNext(view(), positions[5], false, six), positions[5]);
  EXPECT_EQ(find.findNext(view(), positions[5], true, six), 0);
  // A number column is searched by its raw value.
  EXPECT_EQ(find.findNext(view(), positions[1], false, settings("Checked", 1, "1")), positions[2]);
  // With case sensitivity a search in capitals finds nothing in small letters.
  FindSettings cased = settings("CampDesc", 2, "CAMP");
  cased.FINDCASE = 1;
  EXPECT_EQ(find.findNext(view(), positions[0], false, cased), 0);

  // Found makes the result active; searching on from K5 reaches End, which is inactive and shows
  // no message.
  auto r = find.search(view(), positions[0], true, settings("CampDesc", 1, "Camp K5"));
  EXPECT_EQ(r.outcome, FindReplace::Outcome::Found);
  EXPECT_EQ(r.position, positions[4]);
  EXPECT_TRUE(r.active());
  r = find.search(view(), positions[4], true, settings("CampDesc", 1, "Camp K5"));
  EXPECT_EQ(r.outcome, FindReplace::Outcome::End);
  EXPECT_FALSE(r.active());
  EXPECT_TRUE(port.shown.empty()) << "the end of the view is silent";
}

TEST_F(FindReplaceTest, ReplaceAsksForEachMatch) {
  FindReplace find(camps(), &port);
  // The queued answers meet the matches in turn: No at K2, Yes at K3, Cancel at K4.
  port.answerChoice(2); // No: K2 stays
  port.answerChoice(1); // Yes: K3
  port.answerChoice(4); // Cancel at K4
  std::vector<std::int64_t> shown, written;
  auto r = find.search(
      view(), positions[1], false, settings("CampDesc", 3, "Camp K?", "Done"),
      [&](std::int64_t p) { shown.push_back(p); }, [&](std::int64_t p) { written.push_back(p); });
  EXPECT_EQ(r.outcome, FindReplace::Outcome::Cancelled);
  EXPECT_FALSE(r.active());
  // Only K3 was written, so the count is 1 and the outcome Cancelled.
  EXPECT_EQ(r.replaced, 1);
  EXPECT_EQ(column("CampDesc"), (std::vector<std::string>{"Camp K1", "Camp K2", "Done", "Camp K4",
                                                          "Camp K5", "Camp K6"}));
  ASSERT_EQ(port.shown.size(), 3u);
  // The question names the column, then the find text and the replacement on separate parts; its
  // buttons are numbered 1 to 4 as the answers above are.
  EXPECT_EQ(port.shown[0].text, "CampDesc||Replace: Camp K?|With:         Done");
  EXPECT_EQ(port.shown[0].caption, "Confirm");
  EXPECT_EQ(port.shown[0].buttons, (std::vector<std::string>{"Yes", "No", "All", "Cancel"}));
  // Each match was shown before its question; the replaced one was followed as a write after it.
  EXPECT_EQ(shown, (std::vector<std::int64_t>{positions[1], positions[2], positions[3]}));
  EXPECT_EQ(written, (std::vector<std::int64_t>{positions[2]}));
}

TEST_F(FindReplaceTest, AllReplacesFromTheHighlightedMatchInOneRun) {
  FindReplace find(camps(), &port);
  // All at the first match, K3, replaces K3, K4 and K6, since the view hides K5; the result's
  // position is K6, the last record written.
  port.answerChoice(3); // All at K3
  auto r = find.search(view([](const FLC10& c) { return c.CampCode != "K5"; }), positions[2], false,
                       settings("CampDesc", 2, "camp", "Renamed"));
  EXPECT_EQ(r.outcome, FindReplace::Outcome::Replaced);
  EXPECT_EQ(r.replaced, 3);
  EXPECT_EQ(r.position, positions[5]) << "the last record written";
  EXPECT_EQ(column("CampDesc"), (std::vector<std::string>{"Camp K1", "Camp K2", "Renamed",
                                                          "Renamed", "Camp K5", "Renamed"}));
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, "Number of records changed: 3");
  EXPECT_EQ(port.shown.back().caption, "Replaced");
  EXPECT_EQ(port.shown.back().icon, Icon::Information);

  // Nothing to change: no count.
  port.shown.clear();
  // replaceAll with no match reports Replaced with a count of 0 and shows no message.
  r = find.replaceAll(view(), positions[0], settings("CampDesc", 1, "Nowhere", "X"));
  EXPECT_EQ(r.outcome, FindReplace::Outcome::Replaced);
  EXPECT_EQ(r.replaced, 0);
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(FindReplaceTest, AFailureInAllUndoesEveryChangeAndNamesTheRecord) {
  // An animal in camp K3: the camp's code may not change while the animal names it.
  auto& a01 = session->access<FLA01>();
  ASSERT_EQ(a01.open(), Level::Benign);
  a01.record.clear();
  a01.record.AnimalCode = "A1";
  a01.record.CampCode = "K3";
  ASSERT_EQ(a01.insert(), Level::Benign);

  FindReplace find(camps(), &port);
  // K1 would take its new code first; K3 is refused.
  auto k1k3 = view([](const FLC10& c) { return c.CampCode == "K1" || c.CampCode == "K3"; });
  // Wildcards "K?" become "Q" over the view of K1 and K3: K1 changes first, K3 is refused, and the
  // whole run is rolled back, so the count is 0 and both codes stay.
  auto r = find.replaceAll(k1k3, positions[0], settings("CampCode", 3, "K?", "Q"));
  EXPECT_EQ(r.outcome, FindReplace::Outcome::Failed);
  EXPECT_EQ(r.replaced, 0);
  EXPECT_EQ(column("CampCode"), (std::vector<std::string>{"K1", "K2", "K3", "K4", "K5", "K6"}))
      << "rolled back whole";
  // The failure text names the refused record as "C10:CampCode = K3".
  EXPECT_NE(find.failure().find("C10:CampCode = K3"), std::string::npos) << find.failure();
  ASSERT_FALSE(port.shown.empty());
  const auto& told = port.shown.back();
  EXPECT_EQ(told.caption, "Error PUT ThisView");
  EXPECT_EQ(told.icon, Icon::Exclamation);
  EXPECT_NE(told.text.find("C10:CampCode = K3"), std::string::npos) << told.text;
  EXPECT_NE(told.text.find("Nothing was replaced"), std::string::npos) << told.text;
  for (const auto& s : port.shown)
    EXPECT_NE(s.caption, "Replaced") << "no count after a failure";

  // A replacement that names a camp that is not there is refused for the animal (its parent).
  auto& animals = session->access<FLA01>();
  FindReplace onAnimals(animals, &port);
  FindSettings toNowhere;
  toNowhere.field = FLA01::desc().fieldIndex("CampCode");
  toNowhere.FINDTYPE = FindWholeColumn;
  toNowhere.FINDSTRING = "K3";
  toNowhere.REPLACE = 1;
  toNowhere.REPLACESTRING = "ZZ";
  // Replacing the animal's camp code with "ZZ" fails the parent check because no camp ZZ exists;
  // after fetching again the animal still has K3.
  EXPECT_NE(onAnimals.replaceOne(animals.position(), toNowhere), Level::Benign);
  EXPECT_EQ(port.shown.back().caption, "Error PUT ThisView");
  a01.record.clear();
  a01.record.AnimalCode = "A1";
  ASSERT_EQ(a01.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a01.record.CampCode, "K3");
}

TEST_F(FindReplaceTest, AReplacementThatIsNoValueOfTheFieldIsRefusedFirst) {
  FindReplace find(camps(), &port);
  struct Bad {
    const char* column;
    const char* replacement;
  } bad[] = {{"Checked", "abc"}, {"Checked", "300"}, {"CampCode", "TOO LONG"}};
  for (const Bad& b : bad) {
    port.shown.clear();
    auto r = find.search(view(), positions[0], false, settings(b.column, 3, "*", b.replacement));
    EXPECT_EQ(r.outcome, FindReplace::Outcome::Failed) << b.replacement;
    // Exactly one message, "Invalid Value", is shown, before any Confirm question is asked.
    ASSERT_EQ(port.shown.size(), 1u) << "refused before any question: " << b.replacement;
    EXPECT_EQ(port.shown[0].caption, "Invalid Value");
  }
  // Both columns read back as the fixture inserted them: nothing was replaced.
  EXPECT_EQ(column("Checked"), (std::vector<std::string>{"1", "0", "1", "0", "1", "0"}));
  EXPECT_EQ(column("CampCode"), (std::vector<std::string>{"K1", "K2", "K3", "K4", "K5", "K6"}));
}

} // namespace

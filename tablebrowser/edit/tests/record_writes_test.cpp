/*
 * Tests record writes on a small seeded data set: whole-record inserts, changes and deletes
 * through RecordWrites under plain or cascade rules, list-row writes through writeEditedRow, typed
 * text stored through storeFieldText, and read-only control tables. The fixture inserts camps,
 * animals, treatments and transaction lines through one session. Each test loads a record into
 * that session's buffer and writes it. A Snapshot of all four files, taken before and after, shows
 * that a refused or failed write changed nothing. The messages a write shows are collected in
 * port.shown, and the tests check their captions, texts and counts.
 */
#include "tablebrowser/edit/record_writes.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/picture.h"
#include "platform/framework/session.h"
#include "platform/records/testing/fail_writes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;

namespace {

// The seeded data: A1 lives in K1 and has two treatments and two transaction lines. A2 lives in K2
// and has none of either, so the cases below pick A1 or A2 for what each needs to hit.
class RecordWritesTest : public test::DataSetTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
    camp("K1");
    camp("K2");
    animal("A1", "K1");
    animal("A2", "K2");
    treatment("A1", 80000);
    treatment("A1", 80001);
    line("A1", 80000);
    line("A1", 80002);
  }

  // The buffer is cleared before fill, so any field that fill does not set goes in blank. An
  // insert that is not Benign fails the calling test and names the file.
  template <class R, class F> void add(F fill) {
    auto& fm = s->access<R>();
    fm.record.clear();
    fill(fm.record);
    ASSERT_EQ(fm.insert(), Level::Benign) << R::desc().label;
  }
  void camp(const char* code) {
    add<FLC10>([&](FLC10& r) { r.CampCode = code; });
  }
  void animal(const char* code, const char* camp) {
    add<FLA01>([&](FLA01& r) {
      r.AnimalCode = code;
      r.CampCode = camp;
      // Every seeded animal starts at a mass of 250. PlainWritesThatOrphanNothingLand looks for
      // that mass changed to 312.50.
      r.PurchaseMass = *Number::parse("250");
    });
  }
  void treatment(const char* code, LONG date) {
    add<FLA03>([&](FLA03& r) {
      r.AnimalCode = code;
      r.TreatmentDate = date;
    });
  }
  void line(const char* code, LONG date) {
    add<FLT10>([&](FLT10& r) {
      r.AnimalCode = code;
      r.Date = date;
    });
  }

  // Reads a record into the session's buffer by the key values `fill` sets.
  template <class R, class F> void load(int key, F fill) {
    auto& fm = s->access<R>();
    // Clearing first leaves only the key fields that fill sets for the fetch to look up.
    fm.record.clear();
    fill(fm.record);
    ASSERT_EQ(fm.fetch(key), Level::Benign);
  }

  // Every record of a file as text, in record order: what "nothing changed" compares.
  template <class R> std::vector<std::string> contents() {
    auto& fm = s->access<R>();
    std::vector<std::string> rows;
    Cursor c(fm.table(), -1);
    R rec;
    while (c.next(&rec)) {
      std::string row;
      // Each field's text is followed by "|", so a row for A2 starts "A2|" and a mass of 312.5
      // appears as "|312.50|".
      for (std::size_t f = 0; f < R::desc().fields.size(); ++f)
        row += fieldText(R::desc(), &rec, static_cast<int>(f)) + "|";
      rows.push_back(row);
    }
    return rows;
  }
  // The defaulted == compares the four vectors row by row, so a changed, added, removed or
  // reordered row in any file makes two snapshots unequal.
  struct Snapshot {
    std::vector<std::string> camps, animals, treatments, lines;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return {contents<FLC10>(), contents<FLA01>(), contents<FLA03>(), contents<FLT10>()};
  }
  // This gives an empty caption when nothing was shown, so a test that expects a title fails on
  // the comparison and never reads past the end.
  std::string lastTitle() const { return port.shown.empty() ? "" : port.shown.back().caption; }

  // The one session that seeds, loads and writes, created fresh in each SetUp.
  std::unique_ptr<Session> s;
};

} // namespace

TEST_F(RecordWritesTest, RefusedWritesChangeNothing) {
  // Deleting a camp that animals use is refused both ways (its rule restricts); a plain delete of
  // an animal with treatments is refused too (deleting it alone would orphan them).
  struct Case {
    const char* what;
    std::function<PostingResult()> write;
    const char* title;
  };
  // Each case loads its record inside its lambda, so the load happens after the before snapshot.
  // Only writes that change rows would show up in that comparison.
  const std::vector<Case> cases = {
      {"plain delete of a used camp",
       [&] {
         load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K1"; });
         return RecordWrites(s->access<FLC10>()).remove(WriteRule::Plain);
       },
       "Referential Integrity Delete Error"},
      {"cascade delete of a used camp",
       [&] {
         load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K1"; });
         return RecordWrites(s->access<FLC10>()).remove(WriteRule::Cascade);
       },
       "Referential Integrity Delete Error"},
      {"plain delete of an animal with treatments",
       [&] {
         load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A2"; });
         treatment("A2", 80005);
         return RecordWrites(s->access<FLA01>()).remove(WriteRule::Plain);
       },
       "Referential Integrity Delete Error"},
      {"cascade delete of an animal with transaction lines",
       [&] {
         load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
         return RecordWrites(s->access<FLA01>()).remove(WriteRule::Cascade);
       },
       "Referential Integrity Delete Error"},
      {"plain change of a camp's code that animals use",
       [&] {
         load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K1"; });
         s->buffer<FLC10>().CampCode = "K9";
         PostingResult l = RecordWrites(s->access<FLC10>()).change(WriteRule::Plain);
         EXPECT_EQ(s->buffer<FLC10>().CampCode, "K1") << "the linking field goes back";
         return l;
       },
       "Referential Integrity Update Error"},
      {"moving an animal to a camp that is not there",
       [&] {
         load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
         s->buffer<FLA01>().CampCode = "ZZ";
         return RecordWrites(s->access<FLA01>()).change(WriteRule::Cascade);
       },
       "Field contents error"},
      {"inserting an animal in a camp that is not there",
       [&] {
         auto& fm = s->access<FLA01>();
         fm.record.clear();
         fm.record.AnimalCode = "A7";
         fm.record.CampCode = "ZZ";
         return RecordWrites(fm).insert();
       },
       "Field contents error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Snapshot before = snapshot();
    port.shown.clear();
    // A rule refusal must come back as Refused, which is not the same as Failed, and the last
    // message shown must carry the case's title.
    EXPECT_EQ(c.write().outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(lastTitle(), c.title);
    // The animal A2's extra treatment is part of the case's own set-up.
    Snapshot after = snapshot();
    // The treatment case inserts a treatment for A2 after the before snapshot. The code drops the
    // last treatment row, taken to be that insert, so the comparison covers only the refused
    // delete.
    if (std::string(c.what).find("treatments") != std::string::npos)
      after.treatments.pop_back();
    EXPECT_TRUE(after == before);
  }
}

// Two programs on one data set: the first's write is refused by a relation rule and its message
// is still up when the second saves a camp. The second's save lands at once (the first holds no
// transaction while the user reads), and the first is told its refusal once, in the same words.
TEST_F(RecordWritesTest, ARefusalIsToldOnceTheDataSetIsFreeAgain) {
  // A second session on the same data set stands for the second program.
  auto other = newSession();
  const std::string restrictUpdate =
      "This record is referenced from the file Animals. Linking field(s) have been restricted "
      "from change and have been reset to original values.";
  const std::string restrictDelete = "This record is referenced from the file Animals. This "
                                     "record cannot be deleted while these references exist.";
  const std::string noCamp = "The value of A01:CampCode must be found in the Camps file.";
  struct Case {
    const char* what;
    std::function<PostingResult()> write;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain change of a used camp's code",
       [&] {
         load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K1"; });
         s->buffer<FLC10>().CampCode = "K9";
         return RecordWrites(s->access<FLC10>()).change(WriteRule::Plain);
       },
       restrictUpdate},
      {"plain delete of a used camp",
       [&] {
         load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K1"; });
         return RecordWrites(s->access<FLC10>()).remove(WriteRule::Plain);
       },
       restrictDelete},
      {"cascade delete of a used camp",
       [&] {
         load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K1"; });
         return RecordWrites(s->access<FLC10>()).remove(WriteRule::Cascade);
       },
       restrictDelete},
      {"inserting an animal in a camp that is not there",
       [&] {
         auto& fm = s->access<FLA01>();
         fm.record.clear();
         fm.record.AnimalCode = "A7";
         fm.record.CampCode = "ZZ";
         return RecordWrites(fm).insert();
       },
       noCamp},
      {"moving an animal to a camp that is not there",
       [&] {
         load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
         s->buffer<FLA01>().CampCode = "ZZ";
         return RecordWrites(s->access<FLA01>()).change(WriteRule::Plain);
       },
       noCamp},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own description, "Their camp 1", "Their camp 2" and so on. The check at
    // the end then proves this case's save landed, not an earlier one's.
    const std::string theirs = "Their camp " + std::to_string(++n);
    std::optional<Level> theirSave;
    port.shown.clear();
    // This runs while a message is up. The second session fetches camp K2 and updates its
    // description, and theirSave records how that went. Because theirSave is set on the first
    // call, a later message in the same write does not save again.
    port.whileShown = [&](const ScriptedUserPort::Shown&) {
      if (theirSave)
        return; // their own message, if any
      auto& camp = other->access<FLC10>();
      camp.record.clear();
      camp.record.CampCode = "K2";
      theirSave = camp.fetch(FLC10::CampCodeKey);
      if (*theirSave == Level::Benign) {
        camp.record.CampDesc = theirs;
        theirSave = camp.update();
      }
    };
    EXPECT_EQ(c.write().outcome, PostingResult::Outcome::Refused);
    // Cleared so that the hook does not fire during the load below or in a later case's set-up.
    port.whileShown = nullptr;
    // Exactly one message: the refusal is told once, with none repeated after the second program's
    // save.
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.text);
    ASSERT_TRUE(theirSave);
    EXPECT_EQ(*theirSave, Level::Benign) << "the second program's save waited on the first";
    // Reading K2 through the first session shows that the second session's update is on file.
    load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K2"; });
    EXPECT_EQ(s->buffer<FLC10>().CampDesc.str(), theirs);
  }
}

// The steps run in order: A2 moves from K2 to K1, A3 is inserted into K2, K2's delete is refused
// while A3 is there, A3 goes, and then K2 can go. This leaves animals A1 and A2 and the single
// camp K1.
TEST_F(RecordWritesTest, PlainWritesThatOrphanNothingLand) {
  // A change that leaves the linking fields alone, a move to a camp that exists, an insert with a
  // known camp and the delete of a record nothing depends on.
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A2"; });
  s->buffer<FLA01>().CampCode = "K1";
  s->buffer<FLA01>().PurchaseMass = *Number::parse("312.5");
  ASSERT_TRUE(RecordWrites(s->access<FLA01>()).change(WriteRule::Plain).isPosted());

  auto& fm = s->access<FLA01>();
  fm.record.clear();
  fm.record.AnimalCode = "A3";
  fm.record.CampCode = "K2";
  ASSERT_TRUE(RecordWrites(fm).insert().isPosted());

  load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K2"; });
  EXPECT_FALSE(RecordWrites(s->access<FLC10>()).remove(WriteRule::Plain).isPosted())
      << "A3 lives in K2";
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A3"; });
  ASSERT_TRUE(RecordWrites(s->access<FLA01>()).remove(WriteRule::Plain).isPosted());
  load<FLC10>(FLC10::CampCodeKey, [](FLC10& r) { r.CampCode = "K2"; });
  ASSERT_TRUE(RecordWrites(s->access<FLC10>()).remove(WriteRule::Plain).isPosted());

  auto animals = contents<FLA01>();
  ASSERT_EQ(animals.size(), 2u);
  // animals[1] is taken to be A2 because the rows come in record order and A2 was inserted after
  // A1.
  EXPECT_EQ(animals[1].substr(0, 3), "A2|");
  EXPECT_NE(animals[1].find("|312.50|"), std::string::npos) << animals[1];
  EXPECT_EQ(contents<FLC10>().size(), 1u);
}

TEST_F(RecordWritesTest, CascadeCarriesTheChangeAndTheDeleteToTheChildren) {
  // A1 is renamed A9. The cascade must rewrite the key in both its treatments and both its
  // transaction lines, which the loops below check by prefix.
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
  s->buffer<FLA01>().AnimalCode = "A9";
  ASSERT_TRUE(RecordWrites(s->access<FLA01>()).change(WriteRule::Cascade).isPosted());
  for (const auto& row : contents<FLA03>())
    EXPECT_EQ(row.substr(0, 3), "A9|");
  for (const auto& row : contents<FLT10>())
    EXPECT_EQ(row.substr(0, 3), "A9|");

  // A2 has treatments only (their delete rule cascades): they go with it.
  treatment("A2", 80003);
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A2"; });
  ASSERT_TRUE(RecordWrites(s->access<FLA01>()).remove(WriteRule::Cascade).isPosted());
  EXPECT_EQ(contents<FLA01>().size(), 1u);
  // After the rename, A9 holds both of A1's old treatments. Deleting A2 takes its one treatment,
  // 80003, and leaves those 2.
  EXPECT_EQ(contents<FLA03>().size(), 2u) << "only A9's treatments remain";
}

TEST_F(RecordWritesTest, AFailedWriteInTheCascadeLeavesEverythingAsItWas) {
  // These give A2 two treatments so that the cascade delete makes more than one child write. A1
  // already has two treatments for the change case.
  treatment("A2", 80003);
  treatment("A2", 80004);
  struct Case {
    const char* what;
    test::Write write;
    std::function<PostingResult()> run;
  };
  const std::vector<Case> cases = {
      {"change", test::Write::Update,
       [&] {
         load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
         s->buffer<FLA01>().AnimalCode = "A9";
         return RecordWrites(s->access<FLA01>()).change(WriteRule::Cascade);
       }},
      {"delete", test::Write::Delete,
       [&] {
         load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A2"; });
         return RecordWrites(s->access<FLA01>()).remove(WriteRule::Cascade);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Snapshot before = snapshot();
    // The second child's write fails: the first, already made, must go back too.
    test::FailWrites fail(s->access<FLA03>().table(), c.write, 1);
    port.answerButton(ButtonNo); // no second try of the delete
    // A store failure during the cascade reports Failed, not Refused, and the snapshot check then
    // proves that the child writes already made were undone.
    EXPECT_EQ(c.run().outcome, PostingResult::Outcome::Failed);
    EXPECT_GE(fail.failed(), 1);
    EXPECT_TRUE(snapshot() == before);
  }
}

TEST_F(RecordWritesTest, TextThatIsNoValueOfTheFieldIsRefusedNotStoredAsZero) {
  const FileDesc& d = FLA01::desc();
  const int mass = d.fieldIndex("PurchaseMass");
  const int date = d.fieldIndex("PurchaseDate");
  const int status = d.fieldIndex("Status");
  struct Case {
    int field;
    const char* text;
    const char* picture;
    bool stored;
    const char* expect; // the field's text afterwards
    const FileDesc* table = &FLA01::desc();
  };
  const int adg = FLA02::desc().fieldIndex("ADG");   // a single real
  const int cost = FLA03::desc().fieldIndex("Cost"); // a double real
  const std::vector<Case> cases = {
      {mass, "12x", "", false, "250.00"},
      {mass, "abc", "@n10.2", false, "250.00"},
      {mass, "1.2.3", "", false, "250.00"},
      {mass, "1,234.5", "@n-10.2", true, "1234.50"},
      // A comma that cannot be a thousands mark is never read as one.
      {mass, "1,500", "", true, "1500.00"},
      {mass, "2,5", "", false, "250.00"},
      {mass, "0,5", "@n-10.2", false, "250.00"},
      {mass, "1,5000", "@n-10.2", false, "250.00"},
      {mass, "99999999", "", false, "250.00"}, // more digits than the field keeps
      {mass, "", "", true, "0.00"},
      {status, "300", "@n3", false, "0"},
      {status, "2", "@n3", true, "2"},
      {date, "31/02/2024", "@d6", false, "0"},
      {date, "01/03/2024", "@d6", true, ""},
      // A real reads as every typed number does, with or without a picture.
      {adg, "1,500", "", true, "1500", &FLA02::desc()},
      {adg, "2.5", "", true, "2.5", &FLA02::desc()},
      {adg, "2,5", "", false, "0", &FLA02::desc()},
      {adg, "0,5", "@n6.3", false, "0", &FLA02::desc()},
      {adg, "1,500", "@n6.3", true, "1500", &FLA02::desc()},
      {cost, "12,345.67", "", true, "12345.67", &FLA03::desc()},
      {cost, "-1,234,567.5", "", true, "-1234567.5", &FLA03::desc()},
      {cost, "1,5000", "", false, "0", &FLA03::desc()},
      {cost, "12,50", "@N15.2B", false, "0", &FLA03::desc()},
  };
  // An empty expect skips the text check. Only the valid date case does this, and its stored value
  // is checked by the round trip at the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " under " + c.picture);
    const FileDesc& t = *c.table;
    std::vector<char> rec(t.recordSize);
    clearRecord(t, rec.data());
    // Only FLA01 records get the 250 baseline, so a refused mass reads back "250.00", which shows
    // the field kept its value. FLA02 and FLA03 records start cleared, so their refused cases read
    // "0".
    if (&t == &d) {
      ASSERT_TRUE(setFieldText(d, rec.data(), mass, "250"));
    }
    port.shown.clear();
    const Attempt stored = storeFieldText(t, rec.data(), c.field, c.text, c.picture);
    EXPECT_EQ(static_cast<bool>(stored), c.stored);
    // The refused cases must each raise one "Invalid Value" message with an exclamation icon, and
    // the accepted cases none, as the branches below check.
    showInvalidValue(&port, stored);
    if (!c.stored) {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].caption, "Invalid Value");
      EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    } else {
      EXPECT_TRUE(port.shown.empty());
    }
    if (*c.expect) {
      EXPECT_EQ(fieldText(t, rec.data(), c.field), c.expect);
    }
  }
  FLA01 rec;
  rec.clear();
  // The failure text names what was typed and the field, says "." is the decimal point with the
  // number to type instead, and says the field keeps its value.
  EXPECT_EQ(storeFieldText(d, &rec, mass, "2,5", "@n-10.2").failure,
            "\"2,5\" is not a valid number A01:PurchaseMass.|The decimal point is \".\": type "
            "2.5.|The field keeps its value.");
  // The date stored with picture "@d6" formats back to the same day, which is what the skipped
  // check in the table stands for.
  ASSERT_TRUE(storeFieldText(d, &rec, date, "01/03/2024", "@d6"));
  EXPECT_EQ(formatDate("@d06", rec.PurchaseDate), "01/03/2024");
}

TEST_F(RecordWritesTest, ControlTablesAreReadOnly) {
  EXPECT_TRUE(isReadOnlyTable(FLW90::desc()));
  EXPECT_TRUE(isReadOnlyTable(OVS90::desc()));
  EXPECT_FALSE(isReadOnlyTable(FLA01::desc()));

  auto& fm = s->access<FLW90>();
  const auto before = contents<FLW90>();
  fm.record.clear();
  fm.record.ProgNumber = 77;
  RecordWrites writes(fm);
  port.shown.clear();
  // All three writes on a control table come back Refused. The contents comparison below shows
  // that nothing reached the table.
  EXPECT_EQ(writes.insert().outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(writes.change(WriteRule::Cascade).outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(writes.remove(WriteRule::Cascade).outcome, PostingResult::Outcome::Refused);
  EXPECT_FALSE(writes.writable());
  ASSERT_EQ(port.shown.size(), 4u);
  EXPECT_EQ(port.shown[0].caption, "Read-only Table");
  EXPECT_EQ(contents<FLW90>(), before);
}

// A row edited in a list carries what the user typed, and only that, onto the record as stored
// when it is written; a new row is numbered then, not when it was put in the list.
TEST_F(RecordWritesTest, AnEditedRowWritesWhatWasTypedOverTheRecordAsItIsNow) {
  auto& a01 = s->access<FLA01>();
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
  // The row's position is kept so that writeEditedRow can find the record later as it is then.
  const std::int64_t a1 = a01.position();
  // original is the row as the list showed it, and edited is the same row with the user's typing
  // on top. writeEditedRow compares the two to learn which fields were typed.
  FLA01 original = a01.record, edited = a01.record;
  edited.CampCode = "K2";
  // Meanwhile another window changes the animal's mass.
  a01.record.PurchaseMass = *Number::parse("300");
  ASSERT_EQ(a01.update(), Level::Benign);
  // Only CampCode differs between edited and original. So the update to 300 made meanwhile
  // survives, and the reload shows K2 with a mass of 300.
  ASSERT_TRUE(writeEditedRow(a01, &edited, &original, a1).isPosted());
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
  EXPECT_EQ(a01.record.CampCode, "K2");
  EXPECT_EQ(a01.record.PurchaseMass, *Number::parse("300")) << "another's change is kept";

  // A typed field that another window changed too is not written over: "Record Changed".
  port.shown.clear();
  original = a01.record;
  edited = a01.record;
  // Typed 320 against shown 310, with 310 now on file, gives a clash on a typed field. The write
  // is refused as "Record Changed" and the stored 310 stays.
  edited.PurchaseMass = *Number::parse("320");
  a01.record.PurchaseMass = *Number::parse("310");
  ASSERT_EQ(a01.update(), Level::Benign);
  EXPECT_EQ(writeEditedRow(a01, &edited, &original, a1).outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(lastTitle(), "Record Changed");
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; });
  EXPECT_EQ(a01.record.PurchaseMass, *Number::parse("310"));

  // A new row that a relation rule refuses leaves nothing behind.
  const Snapshot before = snapshot();
  FLA01 blank{}, typed{};
  typed.AnimalCode = "A9";
  typed.CampCode = "ZZ";
  // Position 0 marks a new row. Camp ZZ is not on file, so the insert is refused and the snapshot
  // shows nothing left behind.
  EXPECT_FALSE(writeEditedRow(a01, &typed, &blank, 0).isPosted());
  EXPECT_EQ(lastTitle(), "Field contents error");
  EXPECT_TRUE(snapshot() == before);

  // A record that went meanwhile is not written again.
  port.shown.clear();
  load<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A2"; });
  const std::int64_t a2 = a01.position();
  FLA01 gone = a01.record, changed = a01.record;
  changed.PurchaseMass = *Number::parse("1");
  // The record is removed straight from the table by position, standing for another window's
  // delete.
  ASSERT_EQ(a01.table().remove(a2).status, DbStatus::Ok);
  EXPECT_EQ(writeEditedRow(a01, &changed, &gone, a2).outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(lastTitle(), "Record Not Found");
  // Only the direct removal took effect: one animal fewer, with no row written back for the edit.
  EXPECT_EQ(contents<FLA01>().size(), before.animals.size() - 1);

  // A new rate shown with the number free when its row was put in the list is numbered when it
  // is written: another rate took that number meanwhile.
  auto& s90 = s->access<FLS90>();
  ASSERT_EQ(s90.primeRecord(), Level::Benign);
  // shown keeps the number that was free when the row appeared. The following prime and insert
  // take that number for the 9.0 rate, so the row's write must number it afresh, at shown's number
  // plus one.
  s90.cancelAutoInc();
  FLS90 shown = s90.record, rate = s90.record;
  rate.InterestRate = 12.5f;
  ASSERT_EQ(s90.primeRecord(), Level::Benign);
  s90.record.InterestRate = 9.0f;
  ASSERT_EQ(s90.insert(), Level::Benign);
  ASSERT_TRUE(writeEditedRow(s90, &rate, &shown, 0).isPosted());
  EXPECT_EQ(s90.record.RateNumber, shown.RateNumber + 1);
  EXPECT_EQ(contents<FLS90>().size(), 2u);
}

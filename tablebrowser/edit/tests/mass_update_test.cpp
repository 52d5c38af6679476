/*
 * Exercises MassUpdate, which rewrites chosen fields of the camp records picked by a key and an
 * optional filter, in batches that each land or roll back whole. A test fills the camp file
 * through the fixture and checks the new values with setValues. It then calls start with a key and
 * filter, calls runBatch while it answers More, and reads back total, done, percent, failure and
 * summary. Records are written by a MassUpdateWriter: the plain browse writer, one that cascades
 * to related files, or RefusingWriter, which turns down a single camp code. Messages land on the
 * fixture's scripted port, whose shown list the tests inspect.
 */
#include "tablebrowser/edit/mass_update.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "tablebrowser/filter/table_filter.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// Three base-36 digits, most significant first, so in plain character order the codes keep the
// order of i up to 46655; for i = 2500: 2500/1296 = 1 gives '1', 2500/36 = 69 and 69 % 36 = 33
// gives 'X', 2500 % 36 = 16 gives 'G', so "1XG".
std::string campCode(int i) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36]};
}

class MassUpdateTest : public test::DataFolderTest {
protected:
  // A fresh session per test with the camp file open; an open that returns any level but Benign
  // stops the test here.
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    ASSERT_EQ(camps().open(), Level::Benign);
  }

  FileManagerT<FLC10>& camps() { return session->access<FLC10>(); }

  // Inserts camps 0 to n-1 with codes from campCode and descriptions "Camp i", with Checked set
  // for odd i only; the filter test counts on exactly half of 40 camps being checked.
  void addCamps(int n) {
    Transaction tx(camps().database());
    for (int i = 0; i < n; ++i) {
      camps().record.clear();
      camps().record.CampCode = campCode(i);
      camps().record.CampDesc = "Camp " + std::to_string(i);
      camps().record.Checked = static_cast<BYTE>(i % 2);
      ASSERT_EQ(camps().insert(), Level::Benign);
    }
    ASSERT_TRUE(tx.commit());
  }

  // Every camp's description, in key order.
  std::vector<std::string> descriptions() {
    std::vector<std::string> r;
    Cursor c(camps().table(), FLC10::CampCodeKey);
    FLC10 rec;
    // clipped trims the stored text so each entry compares equal to the plain text written, such
    // as "Camp 0!".
    while (c.next(&rec))
      r.emplace_back(clipped(rec.CampDesc.view()));
    return r;
  }

  // Column number of a camp field by name, the form setValues takes for each column.
  static int field(const char* name) { return FLC10::desc().fieldIndex(name); }

  std::unique_ptr<Session> session;
  // The plain browse writer; false leaves related files alone, while the relation test builds one
  // with true to cascade.
  std::unique_ptr<MassUpdateWriter> writer = browseRecordWriter(false);
};

// No batch size is set here, and the first batch writes 2500 records, so 2501 camps need two
// batches. percent gives 99 because 2500 * 100 / 2501 is 99.96, cut to a whole number; the second
// batch holds only the last camp.
TEST_F(MassUpdateTest, AFailureInTheSecondBatchLeavesTheFirstAndNamesTheRecord) {
  addCamps(2501);
  MassUpdate run(camps(), MassUpdateMode::Extended, *writer, &port);
  // The last camp's new description is wider than the field: its batch must not land.
  ASSERT_TRUE(run.setValues({{field("CampDesc"), "CHOOSE(C10:CampCode = '" + campCode(2500) +
                                                     "', ALL('x', 30), C10:CampDesc & '!')"}})
                  .empty());
  // A null filter picks every camp in key order, so total counts all 2501.
  ASSERT_TRUE(run.start(FLC10::CampCodeKey, nullptr));
  EXPECT_EQ(run.total(), 2501);
  EXPECT_EQ(run.runBatch(), MassUpdate::Step::More);
  EXPECT_EQ(run.done(), 2500);
  EXPECT_EQ(run.percent(), 99);
  // The lone record of the second batch is too wide, so that batch fails while done keeps the
  // first batch's 2500 and batches counts both.
  EXPECT_EQ(run.runBatch(), MassUpdate::Step::Failed);
  EXPECT_EQ(run.batches(), 2);
  EXPECT_EQ(run.done(), 2500);

  auto d = descriptions();
  ASSERT_EQ(d.size(), 2501u);
  EXPECT_EQ(d[0], "Camp 0!");
  EXPECT_EQ(d[2499], "Camp 2499!");
  EXPECT_EQ(d[2500], "Camp 2500") << "the failed batch is rolled back whole";
  // The failure names the record's place in the run, its key value and the field whose value did
  // not fit.
  EXPECT_NE(run.failure().find("Record 2501 of 2501"), std::string::npos) << run.failure();
  EXPECT_NE(run.failure().find("C10:CampCode = " + campCode(2500)), std::string::npos);
  EXPECT_NE(run.failure().find("C10:CampDesc"), std::string::npos);
  // The same failure text is also shown to the user, under the caption "Mass update".
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Mass update");
  EXPECT_NE(port.shown.back().text.find(run.failure()), std::string::npos);
}

// A writer that refuses one record the way the record writes do: with a message.
class RefusingWriter : public MassUpdateWriter {
public:
  explicit RefusingWriter(std::string code) : m_code(std::move(code)) {}
  // Only the camp whose code equals m_code is refused: the message goes to the file's user port
  // when it has one and a quiet refusal is returned, which the tests expect MassUpdate to collect
  // and tell once after the batch; every other camp is written by a new plain browse writer.
  PostingResult change(FileManager& file) override {
    auto& rec = *static_cast<FLC10*>(file.buffer());
    if (rec.CampCode == m_code) {
      if (UserPort* p = file.errors().userPort())
        p->message("Creating Related Record Failed: no parent", "Field check", Icon::Exclamation);
      return PostingResult::refusedQuietly();
    }
    return browseRecordWriter(false)->change(file);
  }
  // Code of the one camp refused, compared with the buffer's CampCode for each record written.
  std::string m_code;
};

// Thirty camps in batches of ten: camp 17 is the 18th by key, so it sits in the second batch
// (records 11 to 20), which fails and is rolled back, leaving only the first ten renamed.
TEST_F(MassUpdateTest, BatchesStopWhenAWriteIsRefusedOrTheUserStops) {
  addCamps(30);
  RefusingWriter refusing(campCode(17));
  MassUpdate run(camps(), MassUpdateMode::Basic, refusing, &port);
  run.RECORDSPERUPDATE = 10;
  ASSERT_TRUE(run.setValues({{field("CampDesc"), "Renamed"}}).empty());
  ASSERT_TRUE(run.start(FLC10::CampCodeKey, nullptr));
  EXPECT_EQ(run.runBatch(), MassUpdate::Step::More);
  // Counted before the failing batch, so the check below sees exactly the one message that batch
  // adds.
  std::size_t shownBefore = port.shown.size();
  EXPECT_EQ(run.runBatch(), MassUpdate::Step::Failed);
  // The refusal was collected during the batch and told once, after it, with the record.
  ASSERT_EQ(port.shown.size(), shownBefore + 1);
  EXPECT_NE(run.failure().find("no parent"), std::string::npos) << run.failure();
  EXPECT_NE(run.failure().find("Record 18 of 30"), std::string::npos) << run.failure();
  auto d = descriptions();
  EXPECT_EQ(std::count(d.begin(), d.end(), "Renamed"), 10);
  // d[10] is the 11th camp, the first of the failed batch, still with its old description.
  EXPECT_EQ(d[10], "Camp 10");

  // Stopped between batches: what was written stays, nothing more is.
  MassUpdate again(camps(), MassUpdateMode::Basic, *writer, &port);
  again.RECORDSPERUPDATE = 10;
  ASSERT_TRUE(again.setValues({{field("CampDesc"), "Again"}}).empty());
  ASSERT_TRUE(again.start(FLC10::CampCodeKey, nullptr));
  EXPECT_EQ(again.runBatch(), MassUpdate::Step::More);
  // stop between batches makes the next runBatch return Stopped and write nothing, so the first
  // ten stay and done is 10.
  again.stop();
  EXPECT_EQ(again.runBatch(), MassUpdate::Step::Stopped);
  d = descriptions();
  EXPECT_EQ(std::count(d.begin(), d.end(), "Again"), 10);
  EXPECT_EQ(again.done(), 10);
}

// Stopped by the user or ended by a refused record, the run tells how many records were updated
// and which was the last, so that the user knows where the update stands.
TEST_F(MassUpdateTest, AStoppedOrFailedRunSaysWhereTheUpdateStands) {
  addCamps(30);
  // Each case writes its own text as the description, so rows from earlier cases on the same table
  // stay out of its count. For "failed in the third batch", camp 24 is the 25th record: batches
  // 1–10 and 11–20 land, so done is 20 and the last record updated is camp 19. A refusal in the
  // first batch leaves done 0 and "none".
  const struct {
    const char* what;
    std::string refused; // the camp the writer refuses; empty: the user stops instead
    int batchesBefore;   // batches that land first
    std::string last;    // the last record updated
    int done;
  } cases[] = {
      {"stopped after a batch", "", 1, "C10:CampCode = " + campCode(9), 10},
      {"failed in the third batch", campCode(24), 2, "C10:CampCode = " + campCode(19), 20},
      {"failed in the first batch", campCode(3), 0, "none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RefusingWriter refusing(c.refused);
    MassUpdate run(camps(), MassUpdateMode::Basic, refusing, &port);
    run.RECORDSPERUPDATE = 10;
    ASSERT_TRUE(run.setValues({{field("CampDesc"), c.what}}).empty());
    ASSERT_TRUE(run.start(FLC10::CampCodeKey, nullptr));
    for (int b = 0; b < c.batchesBefore; ++b)
      ASSERT_EQ(run.runBatch(), MassUpdate::Step::More);
    // Cleared after the batches that land, so only what the last runBatch shows is checked.
    port.shown.clear();
    if (c.refused.empty()) {
      run.stop();
      EXPECT_EQ(run.runBatch(), MassUpdate::Step::Stopped);
      EXPECT_TRUE(port.shown.empty());
    } else {
      EXPECT_EQ(run.runBatch(), MassUpdate::Step::Failed);
      ASSERT_EQ(port.shown.size(), 1u);
      const std::string& told = port.shown[0].text;
      EXPECT_NE(told.find("Records updated before it: " + std::to_string(c.done) + " of 30"),
                std::string::npos)
          << told;
      EXPECT_NE(told.find("Last record updated: " + c.last), std::string::npos) << told;
    }
    // Neither a stop nor a failure counts as finished, yet done and summary still report what
    // landed.
    EXPECT_FALSE(run.finished());
    EXPECT_EQ(run.done(), c.done);
    const std::string summary = run.summary();
    EXPECT_NE(summary.find("Number of records updated: " + std::to_string(c.done) + " of 30"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Last record updated: " + c.last), std::string::npos) << summary;
    auto d = descriptions();
    EXPECT_EQ(std::count(d.begin(), d.end(), c.what), c.done);
  }
}

// Camp 1 gets animal A1, so the plain writer refuses it a new code. The expression puts 'Q' before
// the code's last two characters: campCode(1) is "001", SUB gives "01" and the new code is "Q01",
// which the cascade then carries into A1.
TEST_F(MassUpdateTest, ChangesGoThroughTheRelationRules) {
  addCamps(3);
  auto& a01 = session->access<FLA01>();
  ASSERT_EQ(a01.open(), Level::Benign);
  a01.record.clear();
  a01.record.AnimalCode = "A1";
  a01.record.CampCode = campCode(1);
  ASSERT_EQ(a01.insert(), Level::Benign);
  const std::vector<MassUpdateColumn> newCodes = {
      {field("CampCode"), "'Q' & SUB(C10:CampCode, 2, 2)"}};

  // Plainly: the camp that has animals may not take a new code, and its batch stays as it was.
  MassUpdate plain(camps(), MassUpdateMode::Extended, *writer, &port);
  // Batches of two put camp 0 and camp 1 together, so camp 0's rename is undone along with camp
  // 1's refusal.
  plain.RECORDSPERUPDATE = 2;
  ASSERT_TRUE(plain.setValues(newCodes).empty());
  ASSERT_TRUE(plain.start(FLC10::CampCodeKey, nullptr));
  EXPECT_EQ(plain.runBatch(), MassUpdate::Step::Failed);
  EXPECT_NE(plain.failure().find("C10:CampCode = " + campCode(1)), std::string::npos)
      << plain.failure();
  Cursor c(camps().table(), FLC10::CampCodeKey);
  FLC10 rec;
  ASSERT_TRUE(c.next(&rec));
  EXPECT_EQ(rec.CampCode, campCode(0)) << "the batch is rolled back whole";

  // With the cascade the animals follow their camp.
  auto cascading = browseRecordWriter(true);
  // No batch size is set, so all three camps run in one batch that ends Done.
  MassUpdate cascade(camps(), MassUpdateMode::Extended, *cascading, &port);
  ASSERT_TRUE(cascade.setValues(newCodes).empty());
  ASSERT_TRUE(cascade.start(FLC10::CampCodeKey, nullptr));
  EXPECT_EQ(cascade.runBatch(), MassUpdate::Step::Done);
  a01.record.clear();
  a01.record.AnimalCode = "A1";
  ASSERT_EQ(a01.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a01.record.CampCode, "Q01");
}

// Half the 40 camps, the odd ones, pass Checked = 1. Each new code starts with 'Z' and all old
// codes here start with '0', so a moved camp sorts after every unread one. A run that followed the
// changing key would reach it again and add a second '+'.
TEST_F(MassUpdateTest, EachPickedRecordIsChangedOnceEvenWhenItsKeyMoves) {
  addCamps(40);
  BrowseFilters filters(FLC10::desc(), &port);
  ASSERT_EQ(filters.setTypedFilter("C10:Checked = 1"), BrowseFilters::Outcome::Set);
  MassUpdate run(camps(), MassUpdateMode::Extended, *writer, &port);
  // New codes sort after every old one: a reading that followed the key would meet them again.
  ASSERT_TRUE(run.setValues({{field("CampCode"), "'Z' & SUB(C10:CampCode, 2, 2)"},
                             {field("CampDesc"), "C10:CampDesc & '+'"}})
                  .empty());
  // total counts only the 20 camps that pass the filter.
  ASSERT_TRUE(run.start(FLC10::CampCodeKey, filters.filter()));
  EXPECT_EQ(run.total(), 20);
  EXPECT_EQ(run.runBatch(), MassUpdate::Step::Done);
  EXPECT_EQ(run.done(), 20);
  EXPECT_EQ(run.percent(), 100);
  auto d = descriptions();
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](auto& s) { return s.ends_with("+"); }), 20);
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](auto& s) { return s.ends_with("++"); }), 0);
  // Renaming moved keys but neither added nor lost a camp.
  EXPECT_EQ(camps().records(), 40);
  EXPECT_NE(run.summary().find("Number of records updated: 20||Time taken: "), std::string::npos)
      << run.summary();

  // Nothing passes: nothing to do, and the progress is whole, not a division by zero.
  BrowseFilters none(FLC10::desc(), &port);
  ASSERT_EQ(none.setTypedFilter("C10:Checked = 7"), BrowseFilters::Outcome::Set);
  // The finished run is started again with another filter; start can be called on the same
  // MassUpdate more than once.
  ASSERT_TRUE(run.start(FLC10::CampCodeKey, none.filter()));
  EXPECT_EQ(run.total(), 0);
  EXPECT_EQ(run.percent(), 100);
  EXPECT_EQ(run.runBatch(), MassUpdate::Step::Done);
}

// Basic mode takes each value as a literal for its field; each bad column yields one error, and
// after these failed calls valuesSet is still false.
TEST_F(MassUpdateTest, SetValuesChecksValuesAndExpressions) {
  MassUpdate basic(camps(), MassUpdateMode::Basic, *writer, &port);
  // Checked is a BYTE, so text that is no number is refused.
  EXPECT_EQ(basic.setValues({{field("Checked"), "abc"}}).size(), 1u);
  EXPECT_EQ(basic.setValues({{field("Checked"), "300"}}).size(), 1u) << "a BYTE holds 0..255";
  EXPECT_EQ(basic.setValues({{field("CampCode"), "ABCD"}}).size(), 1u) << "wider than the field";
  // A comma that cannot be a thousands mark is never read as one ("2,5" is not 25).
  const auto comma = basic.setValues({{field("Checked"), "2,5"}});
  ASSERT_EQ(comma.size(), 1u);
  EXPECT_NE(comma[0].message.find("The decimal point is \".\": type 2.5."), std::string::npos)
      << comma[0].message;
  EXPECT_FALSE(basic.valuesSet());
  // Accepted values are kept per column in order: value is what is written, display is the text as
  // typed, quote included.
  ASSERT_TRUE(basic.setValues({{field("Checked"), ""}, {field("CampDesc"), "O'Brien"}}).empty());
  EXPECT_EQ(basic.columns()[0].value, "0") << "an empty value writes zero";
  EXPECT_EQ(basic.columns()[1].display, "O'Brien");

  // Extended mode takes expressions over the record. Four columns give three errors: a text result
  // for a numeric field, an unknown field and a trailing statement. The fourth, broken over CR LF,
  // is accepted alone below.
  MassUpdate extended(camps(), MassUpdateMode::Extended, *writer, &port);
  auto errors = extended.setValues({{field("Checked"), "C10:CampDesc & 'x'"},
                                    {field("CampDesc"), "C10:Nothing + 1"},
                                    {field("CampDesc"), "1; DROP TABLE FLC10"},
                                    {field("Checked"), "C10:Checked\r\n+ 1"}});
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].message, "Result is not a numeric value");
  EXPECT_FALSE(errors[1].message.empty());
  EXPECT_FALSE(extended.valuesSet());
  ASSERT_TRUE(extended.setValues({{field("Checked"), "C10:Checked\r\n+ 1"}}).empty());
  // The display turns the CR and the LF into one space each, hence two spaces before "+ 1".
  EXPECT_EQ(extended.columns()[0].display, "C10:Checked  + 1");

  // false gives the text for a run over the whole table, true the one for a run under the current
  // filter.
  EXPECT_EQ(MassUpdate::confirmationText(false),
            "Changes will be final, backup table before update||Apply changes to all records in "
            "the table ?|");
  EXPECT_EQ(MassUpdate::confirmationText(true),
            "Changes will be final, backup table before update||Apply changes to records "
            "according to the current filter ?|");
}

} // namespace

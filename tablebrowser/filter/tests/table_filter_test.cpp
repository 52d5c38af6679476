/*
 * Checks browse filters against a data folder whose FLC10 holds five camps, several with
 * descriptions that hold quotes, semicolons or text shaped like SQL. It covers typed filters,
 * refusals, query-by-example rows, switching between the two methods, dropped cells, saved
 * queries, and the per-title history of filter texts. Most tests read their outcome twice: through
 * camps(), which lists the codes a filtered key-ordered cursor gives, and through the messages the
 * test port recorded. A refusal is therefore checked both as a message and as the earlier filter
 * left in force. The last tests put links to the store's own files where the history file goes,
 * and compare the store's own comparisons with the evaluator record by record.
 */
#include "tablebrowser/filter/table_filter.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/framework/ini_manager.h"
#include "platform/records/testing/test_stores.h"
#include "tablebrowser/filter/query_by_example.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ptl;

namespace {

class TableFilterTest : public test::DataFolderTest {
protected:
  // K2 and X1 are the checked camps. K3, X1 and X2 carry a semicolon, a quoted OR and an SQL
  // statement as descriptions.
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    auto& c10 = session->access<FLC10>();
    ASSERT_EQ(c10.open(), Level::Benign);
    const struct {
      const char* code;
      const char* desc;
      int checked;
    } camps[] = {{"K1", "North paddock", 0},
                 {"K2", "O'Brien's camp", 1},
                 {"K3", "north; DROP", 0},
                 {"X1", "x' OR '1'='1", 1},
                 {"X2", "SELECT * FROM FLC10", 0}};
    for (const auto& c : camps) {
      c10.record.clear();
      c10.record.CampCode = c.code;
      c10.record.CampDesc = c.desc;
      c10.record.Checked = static_cast<BYTE>(c.checked);
      ASSERT_EQ(c10.insert(), Level::Benign);
    }
  }

  // The camp codes the cursor gives in key order, with the filter in force.
  std::string camps(const BrowseFilters& filters) {
    auto& c10 = session->access<FLC10>();
    Cursor cursor(c10.table(), FLC10::CampCodeKey);
    // The filter is set on the cursor, so next() yields only the records it passes.
    filters.applyTo(cursor);
    std::string codes;
    FLC10 rec;
    while (cursor.next(&rec))
      codes += (codes.empty() ? "" : " ") + std::string(clipped(rec.CampCode.view()));
    return codes;
  }

  std::unique_ptr<Session> session;
};

// Each text gets new filters. Labels are accepted with or without the C10: prefix, and a quote
// doubled inside a constant stands for one quote.
TEST_F(TableFilterTest, TypedFiltersGiveTheirRecords) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"C10:Checked = 1", "K2 X1"},
      {"Checked = 0 AND UPPER(C10:CampDesc) = 'NORTH PADDOCK'", "K1"},
      {"INSTRING('north', LOWER(CampDesc), 1, 1) = 1", "K1 K3"},
      {"C10:CampDesc = 'O''Brien''s camp'", "K2"},
      {"C10:CampCode >= 'K2' AND C10:CampCode < 'X2'", "K2 K3 X1"},
      {"'X1' = C10:CampCode OR C10:Checked <> 1", "K1 K3 X1 X2"},
      // Quotes and keywords inside a constant are part of the text.
      {"C10:CampDesc = 'x'' OR ''1''=''1'", "X1"},
      {"C10:CampDesc = 'x'' OR ''1''=''1'' OR ''a''=''a'", ""},
      {"C10:CampDesc = 'SELECT * FROM FLC10'", "X2"},
  };
  // The seventh case matches X1's description exactly; the eighth is longer, so no camp matches
  // it.
  for (const auto& c : cases) {
    BrowseFilters filters(FLC10::desc(), &port);
    EXPECT_EQ(filters.setTypedFilter(c.text), BrowseFilters::Outcome::Set) << c.text;
    EXPECT_TRUE(filters.inForce());
    EXPECT_EQ(camps(filters), c.expected) << c.text;
  }
  EXPECT_TRUE(port.shown.empty());
}

// Starts from Checked = 1, so "K2 X1" shows whether the earlier filter survived each refused text.
TEST_F(TableFilterTest, AnIllegalFilterIsNeverSetAndABlankOneChangesNothing) {
  BrowseFilters filters(FLC10::desc(), &port);
  ASSERT_EQ(filters.setTypedFilter("C10:Checked = 1"), BrowseFilters::Outcome::Set);
  LONG counter = filters.resetCounter();
  const char* illegal[] = {
      "C10:Chekced = 1",                              // misspelt label
      "A01:Status = 0",                               // another file's field
      "C10:Checked = 1; DROP TABLE FLC10",            // a second statement
      "C10:Checked = 1 -- ",                          // an SQL comment
      "C10:CampCode = 'K1",                           // an open quote
      "SYSTEM('rm -rf /')",                           // not a whitelisted function
      "C10:CampCode IN (SELECT CampCode FROM FLC10)", // SQL of its own
  };
  for (const char* text : illegal) {
    port.shown.clear();
    // Each refusal shows exactly one exclamation message captioned "Illegal filter". The refused
    // text is kept as the filter text so the editor can reopen on it.
    EXPECT_EQ(filters.setTypedFilter(text), BrowseFilters::Outcome::Illegal) << text;
    ASSERT_EQ(port.shown.size(), 1u) << text;
    EXPECT_EQ(port.shown[0].caption, "Illegal filter");
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    EXPECT_FALSE(port.shown[0].text.empty());
    EXPECT_EQ(filters.filterText(), text) << "the editor reopens on the same text";
  }
  // An unchanged reset counter shows that no refused text reset the browse.
  EXPECT_EQ(filters.resetCounter(), counter);
  EXPECT_EQ(camps(filters), "K2 X1") << "the earlier filter stays in force";

  // A blank text returns Unchanged and keeps the filter. resetTyped lifts it, and all five camps
  // show again.
  EXPECT_EQ(filters.setTypedFilter("   "), BrowseFilters::Outcome::Unchanged);
  EXPECT_EQ(camps(filters), "K2 X1");
  filters.resetTyped();
  EXPECT_FALSE(filters.inForce());
  EXPECT_EQ(camps(filters), "K1 K2 K3 X1 X2");
  // Still five records: none of the texts changed the table.
  EXPECT_EQ(session->access<FLC10>().records(), 5);
}

// A row value is compared as a plain string, so values shaped like SQL match only identical
// descriptions. "o'brien" and "x1" match in spite of case. A row's connector joins it to the next
// row, and AND is assumed when none is given. The last case is flagged as an expression, so its
// value is evaluated per record and gives X1 and X2.
TEST_F(TableFilterTest, QueryRowsGiveTheirRecordsAndMatchValuesLiterally) {
  using O = QbeOperator;
  const struct {
    std::vector<QbeRow> rows;
    const char* expected;
  } cases[] = {
      {{{"C10:Checked", O::Equal, "1"}}, "K2 X1"},
      {{{"CampDesc", O::Contains, "north"}}, "K1 K3"},
      {{{"C10:CampDesc", O::BeginsWith, "o'brien"}}, "K2"},
      {{{"C10:CampDesc", O::Equal, "O'Brien's camp"}}, "K2"},
      {{{"C10:CampDesc", O::Equal, "x' OR '1'='1"}}, "X1"},
      {{{"C10:CampDesc", O::Equal, "' OR 1=1 OR C10:CampDesc = '"}}, ""},
      {{{"C10:CampDesc", O::Equal, "'; DROP TABLE FLC10; --"}}, ""},
      {{{"C10:CampDesc", O::Equal, "select * from flc10"}}, "X2"},
      {{{"C10:CampDesc", O::Contains, ";"}}, "K3"},
      {{{"C10:Checked", O::Equal, "0", false, QbeConnector::Or}, {"C10:CampCode", O::Equal, "x1"}},
       "K1 K3 X1 X2"},
      {{{"C10:Checked", O::Equal, "0"}, {"C10:CampCode", O::GreaterOrEqual, "K3"}}, "K3 X2"},
      {{{"C10:CampCode", O::Equal, "'X' & RIGHT(C10:CampCode, 1)", true}}, "X1 X2"},
  };
  for (const auto& c : cases) {
    BrowseFilters filters(FLC10::desc(), &port, FilterMethod::QueryByExample);
    filters.query().rows = c.rows;
    // nullopt means the rows were taken; the resulting filter is named QBEList.
    EXPECT_EQ(filters.applyQuery(), std::nullopt) << c.rows[0].value;
    EXPECT_EQ(filters.filterName(), "QBEList");
    EXPECT_EQ(camps(filters), c.expected) << c.rows[0].value;
  }
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(session->access<FLC10>().records(), 5);
}

// Refused, in order: a column with extra text, another file's column, a non-number for a numeric
// field, Contains on a number, and two expressions that cannot be taken for this file.
TEST_F(TableFilterTest, QueryRowsThatCannotBeTakenAreRefusedWhole) {
  using O = QbeOperator;
  const std::vector<QbeRow> refused[] = {
      {{"C10:CampCode; DROP TABLE FLC10", O::Equal, "K1"}},
      {{"A01:AnimalCode", O::Equal, "K1"}},
      {{"C10:Checked", O::Equal, "1 OR 1=1"}},
      {{"C10:Checked", O::Contains, "1"}},
      {{"C10:CampCode", O::Equal, "K1') OR (1", true}},
      {{"C10:CampCode", O::Equal, "A01:CampCode", true}},
  };
  for (const auto& rows : refused) {
    BrowseFilters filters(FLC10::desc(), &port, FilterMethod::QueryByExample);
    // A legal query is applied first so that "K2 X1" shows the filter in force stayed.
    filters.query().rows = {{"C10:Checked", O::Equal, "1"}};
    ASSERT_EQ(filters.applyQuery(), std::nullopt);
    port.shown.clear();
    filters.query().rows = rows;
    // The reason is returned for the caller to show; applyQuery itself shows nothing.
    const std::optional<std::string> refused = filters.applyQuery();
    ASSERT_TRUE(refused.has_value()) << rows[0].column << " " << rows[0].value;
    EXPECT_FALSE(refused->empty()) << "the window shows why";
    EXPECT_TRUE(port.shown.empty()) << "the window tells it, once";
    EXPECT_EQ(camps(filters), "K2 X1") << "the filter in force stays";
  }
  // A comma that cannot be a thousands mark is never read as one ("0,5" is not 5): refused, with
  // the decimal point the filter reads.
  BrowseFilters filters(FLC10::desc(), &port, FilterMethod::QueryByExample);
  filters.query().rows = {{"C10:Checked", O::Equal, "0,5"}};
  const std::optional<std::string> comma = filters.applyQuery();
  ASSERT_TRUE(comma.has_value());
  EXPECT_NE(comma->find("The decimal point is \".\": type 0.5."), std::string::npos) << *comma;
}

// Switching method in either direction lifts the filter in force; switching back to Typed also
// empties the query rows.
TEST_F(TableFilterTest, SwitchingTheMethodClearsTheOtherFilter) {
  BrowseFilters filters(FLC10::desc(), &port);
  ASSERT_EQ(filters.setTypedFilter("C10:Checked = 1"), BrowseFilters::Outcome::Set);
  filters.setMethod(FilterMethod::QueryByExample);
  EXPECT_FALSE(filters.inForce());
  filters.query().rows = {{"C10:CampCode", QbeOperator::Equal, "K1"}};
  ASSERT_EQ(filters.applyQuery(), std::nullopt);
  EXPECT_EQ(camps(filters), "K1");
  filters.setMethod(FilterMethod::Typed);
  EXPECT_FALSE(filters.inForce());
  EXPECT_TRUE(filters.query().rows.empty());
  EXPECT_EQ(camps(filters), "K1 K2 K3 X1 X2");
}

// A dropped label is matched to a field regardless of case and prefix, stored as the full label,
// and the value is trimmed. The two rows are joined by AND, so only K2 passes.
TEST_F(TableFilterTest, DroppedCellsBecomeRows) {
  QbeQuery q;
  EXPECT_TRUE(qbeAddDropped(FLC10::desc(), q, "CampDesc;O'Brien's camp"));
  EXPECT_TRUE(qbeAddDropped(FLC10::desc(), q, "C10:CAMPCODE; K2 "));
  EXPECT_FALSE(qbeAddDropped(FLC10::desc(), q, "Nothing;1"));
  ASSERT_EQ(q.rows.size(), 2u);
  EXPECT_EQ(q.rows[0].column, "C10:CampDesc");
  EXPECT_EQ(q.rows[1].value, "K2");
  BrowseFilters filters(FLC10::desc(), &port, FilterMethod::QueryByExample);
  filters.query() = q;
  ASSERT_EQ(filters.applyQuery(), std::nullopt);
  EXPECT_EQ(camps(filters), "K2");
}

// A name holding | and %, and a value holding CR, LF, quotes and % escapes, come back unchanged.
// load matches names regardless of case, and saving an existing name replaces its rows.
TEST_F(TableFilterTest, SavedQueriesComeBackAndUnreadableOnesAreLeftOut) {
  const std::string iniPath = (dir / "PTLAPP.INI").string();
  IniManager ini(iniPath);
  SavedQueries saved(ini, FLC10::desc(), &port);
  QbeQuery q{"Tagged | odd %",
             {{"C10:CampDesc", QbeOperator::Contains, " a|b%20\r\n'x' ", false, QbeConnector::Or},
              {"C10:Checked", QbeOperator::Equal, "1"}}};
  ASSERT_TRUE(saved.save(q));
  ASSERT_TRUE(saved.save({"Second", {{"C10:CampCode", QbeOperator::Less, "K3"}}}));
  EXPECT_EQ(saved.names(), (std::vector<std::string>{"Tagged | odd %", "Second"}));
  auto back = saved.load("tagged | ODD %");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rows, q.rows);
  q.rows.pop_back();
  ASSERT_TRUE(saved.save(q));
  EXPECT_EQ(saved.load("Tagged | odd %")->rows.size(), 1u);
  EXPECT_TRUE(port.shown.empty());

  // A damaged query is reported and left out; the others still load.
  ini.update("BrowseAnyTable_FLC10", "Query1Row1", "C10:Nothing|=|1|0|AND");
  EXPECT_EQ(saved.names(), std::vector<std::string>{"Second"});
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  // A count that is not a number: none can be read, and saving starts afresh.
  ini.update("BrowseAnyTable_FLC10", "Queries", "lots");
  EXPECT_TRUE(saved.names().empty());
  EXPECT_EQ(port.shown.size(), 2u);
  ASSERT_TRUE(saved.save({"Fresh", {{"C10:CampCode", QbeOperator::Equal, "K1"}}}));
  EXPECT_EQ(saved.names(), std::vector<std::string>{"Fresh"});
  EXPECT_TRUE(saved.remove("fresh"));
  EXPECT_TRUE(saved.names().empty());
}

// The file name is "Filter_" plus the title with ':' and '\' turned to '_', the blank kept. Saving
// an existing name replaces its text, and a blank name saves nothing.
TEST_F(TableFilterTest, FilterTextsAreKeptPerEditorTitleAndADamagedFileStartsAfresh) {
  const std::string title = "Filter: C:\\data\\FLC10";
  FilterTextHistory history(dir.str(), title, &port);
  EXPECT_EQ(history.path(), (dir / "Filter_Filter_ C__data_FLC10.xml").string());
  history.load();
  EXPECT_TRUE(history.entries().empty());
  ASSERT_TRUE(history.save("tagged", "C10:Checked = 1"));
  ASSERT_TRUE(history.save("desc", "C10:CampDesc = 'a < b & \"c\"'"));
  ASSERT_TRUE(history.save("tagged", "C10:Checked = 0"));
  EXPECT_FALSE(history.save("  ", "x"));

  FilterTextHistory again(dir.str(), title, &port);
  again.load();
  ASSERT_EQ(again.entries().size(), 2u);
  EXPECT_EQ(again.entries()[0].name, "desc");
  // Characters such as <, & and " come back from the XML unchanged.
  EXPECT_EQ(again.entries()[0].text, "C10:CampDesc = 'a < b & \"c\"'");
  EXPECT_EQ(again.entries()[1].text, "C10:Checked = 0");
  ASSERT_TRUE(again.remove("desc"));
  EXPECT_TRUE(port.shown.empty());

  {
    std::ofstream broken(history.path(), std::ios::trunc);
    broken << "<?xml version=\"1.0\"?>\n<Filters>\n<Filter>\n<textname>x</text";
  }
  FilterTextHistory damaged(dir.str(), title, &port);
  damaged.load();
  EXPECT_TRUE(damaged.entries().empty());
  EXPECT_FALSE(port.shown.empty()) << "the damage is told";
  ASSERT_TRUE(damaged.save("fresh", "C10:Checked = 1"));
  FilterTextHistory fresh(dir.str(), title, &port);
  fresh.load();
  ASSERT_EQ(fresh.entries().size(), 1u);
  EXPECT_EQ(fresh.entries()[0].name, "fresh");
}

// A saved-filters file that is a link to the data set's open store, its log or its index is
// refused in the gate's words, never read nor written, and the store keeps its locks: another
// program on SQLite opens and closes it, and what this program writes next still reaches it.
TEST_F(TableFilterTest, SavedFiltersThatAreAStoresFileAreRefusedAndTheStoreKeepsItsLocks) {
  // A server data set has no store file in the data folder to link to, so the test is skipped
  // there.
  if (test::storeKindOfRun() == test::StoreKind::Server)
    GTEST_SKIP() << "a data set on the server keeps no store file in its folder";
  const std::filesystem::path data = session->dataDir;
  const std::string title = "Filter: FLC10";
  int camps = 5;
  // For the store, its log and its index, each as a hard and as a symbolic link at the history
  // path, both load and save are refused in the gate's words, and the store file keeps its size.
  for (const char* name : {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm"}) {
    for (bool hard : {true, false}) {
      SCOPED_TRACE(std::string(name) + (hard ? ", hard link" : ", symbolic link"));
      FilterTextHistory history(dir.str(), title, &port);
      std::filesystem::remove(history.path());
      if (hard)
        std::filesystem::create_hard_link(data / name, history.path());
      else
        std::filesystem::create_symlink(data / name, history.path());
      const std::uintmax_t size = std::filesystem::file_size(data / name);
      port.shown.clear();
      history.load();
      EXPECT_TRUE(history.entries().empty());
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(history.path(), false));
      port.shown.clear();
      EXPECT_FALSE(history.save("tagged", "C10:Checked = 1"));
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(history.path(), false));
      EXPECT_EQ(std::filesystem::file_size(data / name), size);
      std::filesystem::remove(history.path());

      // A separate program on SQLite opens and closes the store. An insert from here followed by
      // its count shows the store still takes this program's writes; camps counts five plus one
      // per pass.
      ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", data.string()}), 0);
      auto& c10 = session->access<FLC10>();
      c10.record.clear();
      c10.record.CampCode = "L" + std::to_string(camps);
      ASSERT_EQ(c10.insert(), Level::Benign);
      ++camps;
      EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", data.string(), "FLC10"}), camps);
    }
  }
}

// The comparisons the store tests itself must never let through fewer records than the
// evaluator, whatever the field's kind, places and the side the constant stands on.
TEST_F(TableFilterTest, TheStoreAndTheEvaluatorAgree) {
  // 200 records spread over codes, dates, kinds, case-differing camp codes and two-place numbers,
  // some of them negative.
  auto& t10 = session->access<FLT10>();
  ASSERT_EQ(t10.open(), Level::Benign);
  for (int i = 0; i < 200; ++i) {
    t10.record.clear();
    t10.record.AnimalCode = "A" + std::to_string(i % 17);
    t10.record.Date = 70000 + i % 40;
    t10.record.TrCode = static_cast<BYTE>(i % 9);
    t10.record.CampCode = i % 3 ? "K1" : "k1";
    t10.record.Weight = Number::scaled(25000 + i * 37 % 1000, 2);
    t10.record.Debit = Number::scaled(-5000 + i * 113, 2);
    ASSERT_EQ(t10.insert(), Level::Benign);
  }
  const char* texts[] = {
      "T10:TrCode = 5",
      "5 < T10:TrCode",
      "T10:Weight > 255.5",
      "T10:Weight >= 255.505 AND T10:Weight <= 259.99",
      "T10:Debit < -10.01 OR T10:Debit > 100",
      "T10:Debit <> 0 AND T10:Date >= 70010 AND T10:Date < 70020",
      "T10:CampCode = 'K1 '",
      "T10:CampCode <> 'K1'",
      "T10:CampCode < 'a'",
      "T10:CampCode = 1",
      "T10:TrCode = '5'",
      "T10:AnimalCode >= 'A15' AND NOT T10:TrCode = 3",
  };
  // Positions passed by the evaluator's test() over every record must equal the positions the
  // store-filtered cursor yields.
  for (const char* text : texts) {
    auto filter = TableFilter::make(FLT10::desc(), text);
    ASSERT_TRUE(filter) << text;
    std::string byEvaluator, byFilter;
    Cursor all(t10.table(), -1);
    FLT10 rec;
    while (all.next(&rec))
      if (filter->test(&rec))
        byEvaluator += std::to_string(all.position()) + " ";
    Cursor filtered(t10.table(), -1);
    filter->applyTo(filtered);
    while (filtered.next(&rec))
      byFilter += std::to_string(filtered.position()) + " ";
    EXPECT_EQ(byFilter, byEvaluator) << text;
  }
  // A numeric comparison becomes a store test. A number compared with a quoted constant, and any
  // real field, are left to the evaluator.
  EXPECT_EQ(TableFilter::make(FLT10::desc(), "T10:Weight > 255.5")->storeTests().size(), 1u);
  EXPECT_TRUE(TableFilter::make(FLT10::desc(), "T10:TrCode = '5'")->storeTests().empty());
  // Reals are judged by the evaluator alone: its numbers and the store's doubles may part at
  // the last places.
  EXPECT_TRUE(TableFilter::make(FLV01::desc(), "V01:Cost >= 0.1")->storeTests().empty());
}

} // namespace

/*
 * Checks the queue viewer's column rules without opening a window. It covers how queue_view
 * derives each column's picture, alignment, width and decimals from the values a queue holds, and
 * which length statistics it records. It also covers how it refuses dimensioned fields, lays out a
 * single record as name and value rows, and names export files. Each test builds a small queue or
 * a FakeFields layout, wraps it as ViewedFields (QueueFields, RecordFields or the fake) and passes
 * it to columnsOf, recordRows, alignmentFor or exportName.
 */
#include "ui/queue_viewer.h"

#include "platform/base/date_time.h"
#include "platform/framework/queue.h"
#include "ui/tests/queue_viewer_records.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::qvtest;
using test::fillMix;

namespace {

// Ends of the date range, both inclusive: values inside it make a column a centred @d06 date
// column, and one day beyond either end turns it back into a right-aligned number.
const int32_t kFirstDay = dateFromYmd(1950, 1, 1);
const int32_t kLastDay = dateFromYmd(2049, 12, 31);

// A layout the reflection of this system never produces: arrays and a group.
class FakeFields : public ViewedFields {
public:
  // One column of the fake layout: elements above 1 makes it an array, and group marks a group,
  // whose own row recordRows leaves out.
  struct Field {
    std::string label;
    int elements = 1;
    bool group = false;
  };
  explicit FakeFields(std::vector<Field> fields) : m_fields(std::move(fields)) {}
  // Field numbers count from 1, and a number outside 1..size gives an empty label; isGroup and
  // elements index without that check.
  std::string label(int n) const override {
    return n >= 1 && n <= static_cast<int>(m_fields.size()) ? m_fields[n - 1].label : "";
  }
  bool isGroup(int n) const override { return m_fields[n - 1].group; }
  int elements(int n) const override { return m_fields[n - 1].elements; }
  std::int64_t entries() const override { return 1; }
  // Each cell reads "v<field>.<element>", so a row shows which field and element it came from;
  // field 3, element 2 gives "v3.2".
  std::string value(std::int64_t, int n, int element) const override {
    return "v" + std::to_string(n) + "." + std::to_string(element);
  }

private:
  std::vector<Field> m_fields;
};

} // namespace

// Each case fills a fresh one-column text queue and checks the single column derived. The width is
// four units per character of the longest value or header, plus ten; the eight-character header
// "Vt:value" gives 4*8+10 = 42.
TEST(QueueViewColumns, PictureAlignmentAndWidthFollowTheValues) {
  using queue_view::columnsOf;
  const std::string first = std::to_string(kFirstDay), last = std::to_string(kLastDay);
  struct Case {
    const char* what;
    std::vector<std::string> values;
    std::string picture;
    ColumnAlign align;
    int width;
    SHORT decimals;
  };
  // Longer than the 255 that caps the @s picture, while the width still follows all 300
  // characters: 4*300+10.
  const std::string longText(300, 'x');
  const Case cases[] = {
      {"no entries: a date column", {}, "@d06", ColumnAlign::Centre, 50, 0},
      {"the date range's ends", {first, last}, "@d06", ColumnAlign::Centre, 50, 0},
      {"one value past the range",
       {first, std::to_string(kLastDay + 1)},
       "@n-15",
       ColumnAlign::Right,
       4 * 8 + 10,
       0},
      {"one value before the range",
       {std::to_string(kFirstDay - 1)},
       "@n-15",
       ColumnAlign::Right,
       4 * 8 + 10,
       0},
      {"two decimals", {"1.5", "2.25"}, "@n-15.2", ColumnAlign::Right, 4 * 8 + 10, 2},
      {"one decimal shown with two", {"1.5"}, "@n-15.2", ColumnAlign::Right, 4 * 8 + 10, 1},
      {"three decimals", {"-0.125", "3"}, "@n-15.3", ColumnAlign::Right, 4 * 8 + 10, 3},
      {"a point at the end adds none", {"12.", "7"}, "@n-15", ColumnAlign::Right, 4 * 8 + 10, 0},
      {"a short text", {"abcdefghijkl"}, "@s20", ColumnAlign::Left, 4 * 12 + 10, 0},
      {"a text of 30", {std::string(30, 'y'), "1"}, "@s30", ColumnAlign::Left, 4 * 30 + 10, 0},
      {"a text of 300", {longText}, "@s255", ColumnAlign::Left, 4 * 300 + 10, 0},
      {"a blank value is no number", {"5", ""}, "@s20", ColumnAlign::Left, 4 * 8 + 10, 0},
  };
  for (const Case& c : cases) {
    Queue<QVTEXT> q;
    for (const std::string& v : c.values) {
      q.buffer().Value = v;
      q.add();
    }
    std::string refusal;
    // The refusal text stays empty whenever columns are produced.
    auto columns = columnsOf(QueueFields(q), &refusal);
    ASSERT_EQ(columns.size(), 1u) << c.what;
    EXPECT_TRUE(refusal.empty());
    // The header is the record's prefix and field name with only the first letter capitalised.
    EXPECT_EQ(columns[0].FIELDNAME, "Vt:value") << c.what;
    EXPECT_EQ(columns[0].PICTURE, c.picture) << c.what;
    EXPECT_EQ(columns[0].align, c.align) << c.what;
    EXPECT_EQ(columns[0].width, c.width) << c.what;
    EXPECT_EQ(columns[0].DECIMALS, c.decimals) << c.what;
  }
}

// MAXFIELDLEN is the longest value (4, for "abcd"), while MAXLEN also counts the header. SAMELEN
// stays 0 when lengths differ, and NUMERIC stays 0 for plain text.
TEST(QueueViewColumns, LengthStatisticsAndTheWindowWidth) {
  Queue<QVTEXT> q;
  for (const char* v : {"ab", "abcd", "abc"}) {
    q.buffer().Value = v;
    q.add();
  }
  auto c = queue_view::columnsOf(QueueFields(q)).at(0);
  EXPECT_EQ(c.MAXFIELDLEN, 4);
  EXPECT_EQ(c.MAXLEN, 8) << "the header is longer than every value";
  EXPECT_EQ(c.SAMELEN, 0);
  EXPECT_EQ(c.NUMERIC, 0);

  Queue<QVTEXT> same;
  for (const char* v : {"0001", "0002"}) {
    same.buffer().Value = v;
    same.add();
  }
  // Values of one shared length, "0001" and "0002", set SAMELEN to 1.
  EXPECT_EQ(queue_view::columnsOf(QueueFields(same)).at(0).SAMELEN, 1);

  // A few short columns leave the list half empty: the narrow window; wide ones keep the design.
  Queue<QVMIX> mix;
  fillMix(mix, 2);
  EXPECT_EQ(queue_view::windowWidth(queue_view::columnsOf(QueueFields(mix))), 305);
  Queue<QVWIDE> wide;
  auto& w = wide.buffer();
  w.A = w.B = w.C = w.D = w.E = std::string(30, 'a');
  wide.add();
  auto wideColumns = queue_view::columnsOf(QueueFields(wide));
  // Each wide column is 4*30+10 = 130 units plus one, so five columns make 655.
  EXPECT_EQ(queue_view::totalWidth(wideColumns), 5 * (4 * 30 + 10 + 1));
  EXPECT_EQ(queue_view::windowWidth(wideColumns), 395);
}

TEST(QueueViewColumns, DimensionedFieldsAndGroups) {
  FakeFields arrays({{"FQ:Code"}, {"FQ:Mass", 3}});
  std::string refusal;
  // The refusal joins a column-level message and a general one with "|".
  EXPECT_TRUE(queue_view::columnsOf(arrays, &refusal).empty());
  EXPECT_EQ(refusal, "Column: Fq:mass has 3 dimensions|Cannot view a queue wih dimensioned fields");

  // A record shows an array as one row per element and leaves a group's own row out.
  FakeFields record({{"FQ:Code"}, {"FQ:Totals", 1, true}, {"FQ:Mass", 3}});
  // Passing true drops the prefix from each row name: "Code", not "Fq:code".
  auto rows = queue_view::recordRows(record, true);
  std::vector<std::string> names, values;
  for (const RecordRow& r : rows) {
    names.push_back(r.name);
    values.push_back(r.value);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Code", "Mass_1", "Mass_2", "Mass_3"}));
  EXPECT_EQ(values, (std::vector<std::string>{"v1.1", "v3.1", "v3.2", "v3.3"}));
}

TEST(QueueViewColumns, RecordRowsNameTheFieldsAndReadDates) {
  QVLINE line{};
  line.LINESTR = "Kraal 7";
  line.Amount = *Number::parse("2.5");
  // The second argument chooses the row names: true gives the bare field name capitalised
  // ("Linestr"), false keeps the prefix ("Ln:linestr").
  auto stripped = queue_view::recordRows(RecordFields(QVLINE::desc(), &line), true);
  ASSERT_EQ(stripped.size(), 2u);
  EXPECT_EQ(stripped[0].name, "Linestr");
  EXPECT_EQ(stripped[0].value, "Kraal 7");
  EXPECT_EQ(stripped[1].value, "2.50") << "a number with a point is no date";
  EXPECT_EQ(queue_view::recordRows(RecordFields(QVLINE::desc(), &line), false)[0].name,
            "Ln:linestr");

  QVMIX mix{};
  mix.Born = dateFromYmd(2021, 3, 9);
  mix.Count = 12;
  auto rows = queue_view::recordRows(RecordFields(QVMIX::desc(), &mix), true);
  // Rows follow field order, so index 1 is Born and 3 is Count. A date field shows its stored day
  // number, then the formatted date in parentheses.
  EXPECT_EQ(rows[1].value, std::to_string(mix.Born) + " (09/03/2021)");
  EXPECT_EQ(rows[3].value, "12");
}

TEST(QueueViewColumns, PictureAlignmentAndExportNames) {
  using queue_view::alignmentFor;
  // The alignment follows the picture's type letter in either case: s is left, n is right, and d
  // and t are centred. Any other picture, or an empty one, keeps the alignment passed in.
  EXPECT_EQ(alignmentFor("@S10", ColumnAlign::Right), ColumnAlign::Left);
  EXPECT_EQ(alignmentFor("@n9.2", ColumnAlign::Left), ColumnAlign::Right);
  EXPECT_EQ(alignmentFor("@D6", ColumnAlign::Left), ColumnAlign::Centre);
  EXPECT_EQ(alignmentFor("@t1", ColumnAlign::Right), ColumnAlign::Centre);
  EXPECT_EQ(alignmentFor("@p##p", ColumnAlign::Right), ColumnAlign::Right);
  EXPECT_EQ(alignmentFor("", ColumnAlign::Centre), ColumnAlign::Centre);

  // An empty title falls back to "queue". Otherwise the title is lowercased, ':' '/' '?' become
  // underscores and trailing spaces go, so "Stock: K1/K2?  " gives "stock_ k1_k2_".
  EXPECT_EQ(queue_view::exportName("", ".csv"), "queue.csv");
  EXPECT_EQ(queue_view::exportName("Stock: K1/K2?  ", ".xml"), "stock_ k1_k2_.xml");
}

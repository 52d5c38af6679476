// A list's columns as wide as their headings and values: the widest value of each kind of
// picture, and a list that keeps its columns whole over rows as its headings are translated and its
// font changes.

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/testing/list_columns_check.h"
#include "platform/windows/tests/window_bench.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ptl;

namespace lwtest {
#define TWIDE_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<7>, "@s7", "The code")                                                     \
  F(Mass, ::ptl::LONG, "@n13", "The total mass")                                                   \
  F(Day, ::ptl::LONG, "@d17", "The start date")                                                    \
  F(Name, ::ptl::String<25>, "@s25", "The name")
#define TWIDE_KEYS(K) K(CodeKey, "TW:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TWIDE, TWIDE_FIELDS, TWIDE_KEYS)
PTL_DEFINE_RECORD(TWIDE, TWIDE_FIELDS, TWIDE_KEYS, {.label = "TWIDE", .prefix = "TW"})
} // namespace lwtest

using lwtest::TWIDE;

namespace {

int advance(const QFontMetrics& m, const std::string& text) {
  return m.horizontalAdvance(QString::fromStdString(text));
}

} // namespace

// Each kind of picture is measured at the widest text it shows: a number with every digit and its
// sign, the widest date, a code in capitals, a longer text in average characters.
TEST(ListWidths, AValueIsMeasuredAtTheWidestItsPictureShows) {
  const QFontMetrics m(QApplication::font());
  struct Case {
    const char* picture;
    std::string widest; // a value the picture shows, as wide as any
  } cases[] = {
      {"@n13", formatNumber("@n13", 9999999999LL, 0)},
      {"@n-15.2", formatNumber("@n-15.2", -99999999999LL, 2)},
      {"@n(15.2)b", formatNumber("@n(15.2)b", -9999999999LL, 2)},
      {"@N5.2B", "99.99"},
      {"@d17", formatDate("@d17", dateFromYmd(2028, 12, 28))},
      {"@d6", "28/12/2028"},
      {"@s7", "WE00001"},
      {"@s8", "WWWWWWWW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(std::string(c.widest).find('#'), std::string::npos) << c.widest;
    EXPECT_GE(valueWidth(m, c.picture), advance(m, c.widest));
    // No wider than the picture's characters in the widest of them.
    EXPECT_LE(valueWidth(m, c.picture), Picture::parse(c.picture).width() > 0
                                            ? Picture::parse(c.picture).width() * m.maxWidth()
                                            : advance(m, c.widest) * 2);
  }
  EXPECT_GT(valueWidth(m, "@n-15.2"), valueWidth(m, "@n6"));
  // A name or a description: its characters at their average width.
  EXPECT_EQ(valueWidth(m, "@s25"), 25 * m.averageCharWidth());
  EXPECT_EQ(valueWidth(m, "@s"), 0) << "a text of any length";
}

// A list over rows, the first highlighted (its headings drawn bold): every column is as wide as
// its heading and its values as the window opens, when the translator gives the headings longer
// words (a right-aligned one too: its first letters are never cut), and when the user's font is
// larger; a column never narrows, and a date edited in the list shows the form it reads whole.
TEST(ListWidths, AListKeepsItsColumnsWholeAsItsHeadingsAndFontChange) {
  test::WindowBench bench("ptl-list-widths");
  {
    Session s(&bench.port);
    bench.attach(s);
    auto& f = s.access<TWIDE>();
    for (const char* code : {"WE00001", "WE00002"}) {
      f.record.clear();
      f.record.Code = code;
      f.record.Mass = 123456;
      f.record.Day = dateFromYmd(2026, 9, 28);
      f.record.Name = "A name";
      ASSERT_EQ(f.insert(), Level::Benign);
    }
    const FileDesc& d = TWIDE::desc();
    // Designed narrower than their values, as the windows were.
    std::vector<ListColumn> columns = {
        {"Code", "@s7", d.fieldIndex("Code"), 20, Qt::AlignLeft, {}},
        {"Total mass", "@n13", d.fieldIndex("Mass"), 20, Qt::AlignRight, {}},
        {"Start date", "@d17", d.fieldIndex("Day"), 20, Qt::AlignRight, {}},
        {"Name", "@s25", d.fieldIndex("Name"), 100, Qt::AlignLeft, {}}};
    BrowseWindow w(s, WindowIdentity{"WideTest", "Wide Test", "QuickWindow", "PTLTEST", ""}, f,
                   columns, {tabOrder("", TWIDE::CodeKey, LocatorKind::None, -1)});
    EditInPlace eip;
    eip.columns.assign(columns.size(), ColumnEdit{});
    eip.columns[2].date = "@d17";
    w.setEditInPlace(std::move(eip));
    w.open(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents();
    QTableView* list = w.list();
    ASSERT_EQ(w.model()->rowCount(), 2);
    w.selectRow(0);
    ASSERT_TRUE(list->selectionModel()->isRowSelected(0, {}));

    auto whole = [&](const char* when) {
      SCOPED_TRACE(when);
      for (const std::string& c : test::narrowColumns(&w))
        ADD_FAILURE() << c;
      // The heading over a highlighted row is bold, wider than in the header's own font.
      const QString total = w.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString();
      EXPECT_GE(list->columnWidth(1), list->horizontalHeader()->fontMetrics().horizontalAdvance(
                                          total) + 2);
      EXPECT_GE(list->columnWidth(1), headingRoom(list->horizontalHeader(), total));
      // Every value of the rows whole in its cell.
      for (int c = 0; c < 4; ++c)
        EXPECT_GE(list->columnWidth(c),
                  list->fontMetrics().horizontalAdvance(w.model()->index(0, c).data().toString()) +
                      6)
            << c;
    };
    whole("as it opens");
    EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance("WE00001") + 6)
        << "a code of seven capitals and digits is not cut";

    // The translator's words, longer than the design's.
    for (auto [column, words] : {std::pair{1, "Totale massa in kilogram"}, {2, "Begindatum"}})
      w.model()->setHeaderData(column, Qt::Horizontal, QString::fromUtf8(words));
    whole("translated");
    const int translated = list->columnWidth(1);

    // The user's font, larger.
    QFont larger = w.font();
    larger.setPointSize(larger.pointSize() + 6);
    w.setFont(larger);
    QApplication::processEvents();
    whole("in a larger font");
    EXPECT_GT(list->columnWidth(1), translated);

    // A shorter heading leaves the column as it was.
    const int wide = list->columnWidth(1);
    w.model()->setHeaderData(1, Qt::Horizontal, "Kg");
    EXPECT_EQ(list->columnWidth(1), wide);

    // A new row's empty date cell shows the form it reads ("DD/MM/YYYY") whole.
    w.insertRecord();
    ASSERT_TRUE(w.editing());
    auto* editor = w.findChild<QLineEdit*>("?EditInPlace");
    ASSERT_TRUE(editor);
    while (w.editColumn() != 2 && w.editing())
      QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_EQ(w.editColumn(), 2);
    editor->clear();
    ASSERT_FALSE(editor->placeholderText().isEmpty());
    const QRect room = editor->contentsRect().marginsRemoved(editor->textMargins());
    EXPECT_GE(room.width() - 4, editor->fontMetrics().horizontalAdvance(editor->placeholderText()))
        << editor->placeholderText().toStdString();
    QTest::keyClick(editor, Qt::Key_Escape);
    w.close();
  }
}

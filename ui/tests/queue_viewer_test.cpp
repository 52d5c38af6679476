#include "ui/queue_viewer.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/queue.h"
#include "platform/framework/scripted_user_port.h"
#include "ui/queue_viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

using namespace ptl;

namespace qvtest {

// One text column whose values each case chooses.
#define QVTEXT_FIELDS(F) F(Value, ::ptl::String<400>, "@s400", "Any value")
#define QVTEXT_KEYS(K)
PTL_DECLARE_RECORD(QVTEXT, QVTEXT_FIELDS, QVTEXT_KEYS)
PTL_DEFINE_RECORD(QVTEXT, QVTEXT_FIELDS, QVTEXT_KEYS, {.label = "TextQ", .prefix = "VT"})

// A queue as the application keeps them: a code, a date, an amount and a count.
#define QVMIX_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<8>, "@s8", "The code")                                                     \
  F(Born, ::ptl::LONG, "@d6", "Born on", ::ptl::FieldUse::Date)                                    \
  F(Amount, PTL_DEC(6, 2), "@n12.2", "An amount")                                                  \
  F(Count, ::ptl::LONG, "@n6", "A count")
#define QVMIX_KEYS(K)
PTL_DECLARE_RECORD(QVMIX, QVMIX_FIELDS, QVMIX_KEYS)
PTL_DEFINE_RECORD(QVMIX, QVMIX_FIELDS, QVMIX_KEYS, {.label = "MixQ", .prefix = "MQ"})

#define QVLINE_FIELDS(F)                                                                           \
  F(LINESTR, ::ptl::String<20>, "@s20", "A line")                                                  \
  F(Amount, PTL_DEC(4, 2), "@n8.2", "An amount")
#define QVLINE_KEYS(K)
PTL_DECLARE_RECORD(QVLINE, QVLINE_FIELDS, QVLINE_KEYS)
PTL_DEFINE_RECORD(QVLINE, QVLINE_FIELDS, QVLINE_KEYS, {.label = "LineQ", .prefix = "LN"})

// Fifteen wide text fields: more than the list shows side by side.
#define QVWIDE_FIELDS(F)                                                                           \
  F(A, ::ptl::String<30>, "@s30", "")                                                              \
  F(B, ::ptl::String<30>, "@s30", "") F(C, ::ptl::String<30>, "@s30", "")                          \
      F(D, ::ptl::String<30>, "@s30", "") F(E, ::ptl::String<30>, "@s30", "")
#define QVWIDE_KEYS(K)
PTL_DECLARE_RECORD(QVWIDE, QVWIDE_FIELDS, QVWIDE_KEYS)
PTL_DEFINE_RECORD(QVWIDE, QVWIDE_FIELDS, QVWIDE_KEYS, {.label = "WideQ", .prefix = "WQ"})

} // namespace qvtest

using namespace qvtest;

namespace {

const int32_t kFirstDay = dateFromYmd(1950, 1, 1);
const int32_t kLastDay = dateFromYmd(2049, 12, 31);

// A layout the reflection of this system never produces: arrays and a group.
class FakeFields : public ViewedFields {
public:
  struct Field {
    std::string label;
    int elements = 1;
    bool group = false;
  };
  explicit FakeFields(std::vector<Field> fields) : m_fields(std::move(fields)) {}
  std::string label(int n) const override {
    return n >= 1 && n <= static_cast<int>(m_fields.size()) ? m_fields[n - 1].label : "";
  }
  bool isGroup(int n) const override { return m_fields[n - 1].group; }
  int elements(int n) const override { return m_fields[n - 1].elements; }
  std::int64_t entries() const override { return 1; }
  std::string value(std::int64_t, int n, int element) const override {
    return "v" + std::to_string(n) + "." + std::to_string(element);
  }

private:
  std::vector<Field> m_fields;
};

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fillMix(Queue<QVMIX>& q, int entries) {
  for (int i = 0; i < entries; ++i) {
    q.buffer().Code = "K" + std::to_string(i + 1);
    q.buffer().Born = dateFromYmd(2021, 3, 1 + i % 28);
    q.buffer().Amount = *Number::parse(i % 2 ? "1234.5" : "17.25");
    q.buffer().Count = 70 + i;
    q.add();
  }
}

// Runs `inspect` on the modal window a call opens, then closes that window, so that a failed
// expectation never leaves the test waiting.
void onModal(std::function<void(QWidget*)> inspect) {
  QTimer::singleShot(0, [inspect] {
    QWidget* w = QApplication::activeModalWidget();
    inspect(w);
    if (w && w->isVisible())
      w->close();
  });
}

std::filesystem::path artifactDir(const test::TempDir& dir) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder = out ? std::filesystem::path(out) : dir / "artifacts";
  std::filesystem::create_directories(folder);
  return folder;
}

class QueueViewerTest : public ::testing::Test {
protected:
  QueueViewWindow& open(QueueBase& q, const std::string& title = {}) {
    window = viewer.makeWindow(q, title);
    EXPECT_TRUE(window);
    window->show();
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  QString cell(int row, int column) const {
    return window->list()->model()->index(row, column).data().toString();
  }
  Qt::Alignment alignment(int column) const {
    return window->list()
               ->model()
               ->index(0, column)
               .data(Qt::TextAlignmentRole)
               .value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
  }
  int dlu(int units) const { return dialogX(window.get(), units); }
  void rightClickColumn(int column) {
    QTableView* list = window->list();
    QPoint at(list->columnViewportPosition(column) + 3, 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
  }

  test::TempDir dir{"ptl-qview"};
  ScriptedUserPort port;
  QueueViewer viewer{&port};
  std::unique_ptr<QueueViewWindow> window;
};

} // namespace

// ---- the columns, without a window ----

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
    auto columns = columnsOf(QueueFields(q), &refusal);
    ASSERT_EQ(columns.size(), 1u) << c.what;
    EXPECT_TRUE(refusal.empty());
    EXPECT_EQ(columns[0].FIELDNAME, "Vt:value") << c.what;
    EXPECT_EQ(columns[0].PICTURE, c.picture) << c.what;
    EXPECT_EQ(columns[0].align, c.align) << c.what;
    EXPECT_EQ(columns[0].width, c.width) << c.what;
    EXPECT_EQ(columns[0].DECIMALS, c.decimals) << c.what;
  }
}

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
  EXPECT_EQ(queue_view::totalWidth(wideColumns), 5 * (4 * 30 + 10 + 1));
  EXPECT_EQ(queue_view::windowWidth(wideColumns), 395);
}

TEST(QueueViewColumns, DimensionedFieldsAndGroups) {
  FakeFields arrays({{"FQ:Code"}, {"FQ:Mass", 3}});
  std::string refusal;
  EXPECT_TRUE(queue_view::columnsOf(arrays, &refusal).empty());
  EXPECT_EQ(refusal, "Column: Fq:mass has 3 dimensions|Cannot view a queue wih dimensioned fields");

  // A record shows an array as one row per element and leaves a group's own row out.
  FakeFields record({{"FQ:Code"}, {"FQ:Totals", 1, true}, {"FQ:Mass", 3}});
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
  EXPECT_EQ(rows[1].value, std::to_string(mix.Born) + " (09/03/2021)");
  EXPECT_EQ(rows[3].value, "12");
}

TEST(QueueViewColumns, PictureAlignmentAndExportNames) {
  using queue_view::alignmentFor;
  EXPECT_EQ(alignmentFor("@S10", ColumnAlign::Right), ColumnAlign::Left);
  EXPECT_EQ(alignmentFor("@n9.2", ColumnAlign::Left), ColumnAlign::Right);
  EXPECT_EQ(alignmentFor("@D6", ColumnAlign::Left), ColumnAlign::Centre);
  EXPECT_EQ(alignmentFor("@t1", ColumnAlign::Right), ColumnAlign::Centre);
  EXPECT_EQ(alignmentFor("@p##p", ColumnAlign::Right), ColumnAlign::Right);
  EXPECT_EQ(alignmentFor("", ColumnAlign::Centre), ColumnAlign::Centre);

  EXPECT_EQ(queue_view::exportName("", ".csv"), "queue.csv");
  EXPECT_EQ(queue_view::exportName("Stock: K1/K2?  ", ".xml"), "stock_ k1_k2_.xml");
}

// ---- the window ----

TEST_F(QueueViewerTest, ShowsTheFieldsThroughTheirPicturesInANarrowLowWindow) {
  Queue<QVMIX> q;
  fillMix(q, 3);
  open(q, "Stock");
  EXPECT_EQ(window->windowTitle(), "Stock");
  auto* header = window->list()->horizontalHeader();
  EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), "Mq:code");
  EXPECT_EQ(cell(0, 0), "K1");
  EXPECT_EQ(cell(0, 1), "01/03/2021");
  EXPECT_EQ(cell(1, 2), "1,234.50") << "numbers are grouped";
  EXPECT_EQ(cell(2, 3), "72");
  EXPECT_EQ(alignment(0), Qt::AlignLeft);
  EXPECT_EQ(alignment(1), Qt::AlignHCenter);
  EXPECT_EQ(alignment(2), Qt::AlignRight);
  EXPECT_EQ(window->columns()[2].PICTURE, "@n-15.2");
  EXPECT_EQ(window->columns()[3].PICTURE, "@n-15");

  // Three short fields: 305 units wide, and never narrower.
  EXPECT_EQ(window->width(), dlu(305));
  EXPECT_EQ(window->minimumWidth(), dlu(305));
  // Three entries: the list is five rows high.
  QTableView* list = window->list();
  const int row = list->verticalHeader()->defaultSectionSize();
  const int fixed = list->horizontalHeader()->sizeHint().height() + 2 * list->frameWidth();
  EXPECT_EQ((list->height() - fixed) / row, 5);
  EXPECT_EQ(window->height(), window->minimumHeight());
  window->resize(50, 50);
  EXPECT_EQ(window->size(), window->minimumSize());

  EXPECT_EQ(window->statusText(1), "Row 1 / 3");
  list->setCurrentIndex(list->model()->index(2, 0));
  EXPECT_EQ(window->statusText(1), "Row 3 / 3");
}

TEST_F(QueueViewerTest, AManyRowedWideQueueKeepsTheDesignAndTheControlsFollowTheSize) {
  Queue<QVWIDE> q;
  for (int i = 0; i < 1000; ++i) {
    auto& w = q.buffer();
    w.A = w.B = w.C = w.D = w.E = std::string(30, static_cast<char>('a' + i % 26));
    q.add();
  }
  open(q);
  EXPECT_EQ(window->windowTitle(), "Queue");
  EXPECT_EQ(window->width(), dlu(395));
  EXPECT_EQ(window->minimumWidth(), dlu(395));
  QTableView* list = window->list();
  EXPECT_EQ(list->height(), dialogY(window.get(), 230)) << "the list keeps its design height";
  EXPECT_LT(window->minimumHeight(), window->height()) << "but may be made five rows high";

  auto* close = window->findChild<QPushButton*>("?CLOSEBUTTON");
  auto* view = window->findChild<QPushButton*>("?VIEWBUTTON");
  const QRect listBefore = list->geometry(), closeBefore = close->geometry(),
              viewBefore = view->geometry();
  window->resize(window->width() + 40, window->height() + 30);
  EXPECT_EQ(list->size(), listBefore.size() + QSize(40, 30));
  EXPECT_EQ(close->pos(), closeBefore.topLeft() + QPoint(40, 30));
  EXPECT_EQ(view->pos(), viewBefore.topLeft() + QPoint(0, 30));
  window->resize(window->width() - 40, window->height() - 30);
  EXPECT_EQ(list->geometry(), listBefore);
  EXPECT_EQ(close->geometry(), closeBefore);
}

TEST_F(QueueViewerTest, ARightClickEditsTheColumnsPicture) {
  Queue<QVMIX> q;
  fillMix(q, 3);
  open(q);
  auto* prompt = window->findChild<QLabel*>("?PICFIELD:PROMPT");
  auto* entry = window->findChild<QLineEdit*>("?PICFIELD");
  ASSERT_TRUE(prompt && entry);
  EXPECT_FALSE(entry->isVisible());

  rightClickColumn(3);
  ASSERT_TRUE(window->editingPicture());
  EXPECT_EQ(window->statusText(2), "Column 4");
  EXPECT_FALSE(window->list()->isEnabled());
  EXPECT_TRUE(entry->isVisible());
  EXPECT_EQ(prompt->text(), "Picture - Mq:count: ");
  EXPECT_EQ(entry->text(), "@n-15");
  EXPECT_GT(entry->x(), prompt->geometry().right()) << "the entry stands right of the prompt";

  // The count read as a date, centred.
  entry->selectAll();
  QTest::keyClicks(entry, " @d6 ");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_FALSE(window->editingPicture());
  EXPECT_EQ(window->columns()[3].PICTURE, " @d6") << "clipped on the right only";
  EXPECT_EQ(alignment(3), Qt::AlignRight) << "a picture not starting with @ keeps the alignment";

  rightClickColumn(3);
  entry->setText("@D06");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_EQ(alignment(3), Qt::AlignHCenter);
  EXPECT_EQ(cell(0, 3).toStdString(), formatDate("@d06", 70));
  EXPECT_TRUE(window->list()->isEnabled());
  EXPECT_TRUE(window->statusText(2).isEmpty());
  EXPECT_FALSE(entry->isVisible());

  // Leaving the entry accepts it as well.
  rightClickColumn(0);
  entry->setText("@s1");
  window->findChild<QPushButton*>("?EXPORTBUTTON")->setFocus();
  EXPECT_FALSE(window->editingPicture());
  EXPECT_EQ(cell(0, 0), "K");
}

TEST_F(QueueViewerTest, ExportWritesTheChosenFileAndSaysSo) {
  Queue<QVMIX> q;
  fillMix(q, 2);
  std::vector<SaveFileRequest> asked;
  std::string answer;
  viewer.askSaveName = [&](const SaveFileRequest& r) {
    asked.push_back(r);
    return answer;
  };
  open(q, "Stock/Kraal 7");

  answer = (dir / "out.csv").string();
  window->exportQueue(QueueViewWindow::Format::Csv);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Save queue to csv file");
  EXPECT_EQ(asked[0].fileName, "stock_kraal 7.csv");
  EXPECT_EQ(asked[0].suffix, "csv");
  std::string csv = readAll(answer);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Stock/Kraal 7") << "the title comes first";
  EXPECT_NE(csv.find("\"K2\","), std::string::npos);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, answer);
  EXPECT_EQ(port.shown[0].caption, "Exported");
  EXPECT_EQ(port.shown[0].icon, Icon::Information);

  // Chosen from the button's menu; cancelling the dialog writes and says nothing.
  answer = (dir / "out.xml").string();
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions())
      if (a->text() == "Xml")
        menu->setActiveAction(a);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  window->findChild<QPushButton*>("?EXPORTBUTTON")->click();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].caption, "Save queue to xml file");
  std::string xml = readAll(answer);
  EXPECT_NE(xml.find("\r\n<Queue>\r\n<Entry>\r\n<code>K1</code>"), std::string::npos);
  EXPECT_EQ(port.shown.size(), 2u);

  answer.clear();
  window->exportQueue(QueueViewWindow::Format::Csv);
  EXPECT_EQ(port.shown.size(), 2u);
}

TEST_F(QueueViewerTest, ViewShowsTheHighlightedEntryAsRows) {
  Queue<QVMIX> q;
  fillMix(q, 3);
  open(q, "Stock");
  window->list()->setCurrentIndex(window->list()->model()->index(1, 0));
  const auto pointer = q.pointer();
  std::map<QString, QString> shown;
  QString caption;
  onModal([&](QWidget* w) {
    auto* rows = qobject_cast<QueueViewWindow*>(w);
    ASSERT_TRUE(rows);
    caption = rows->windowTitle();
    auto* m = rows->list()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Fieldname");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Fieldvalue");
    for (int r = 0; r < m->rowCount(); ++r)
      shown[m->index(r, 0).data().toString()] = m->index(r, 1).data().toString();
  });
  window->findChild<QPushButton*>("?VIEWBUTTON")->click();
  EXPECT_EQ(caption, "Stock");
  EXPECT_EQ(shown["Code"], "K2");
  EXPECT_EQ(shown["Amount"], "1234.50") << "a text column shows the value as it is";
  EXPECT_EQ(shown["Born"], QString::number(q[1].Born) + " (02/03/2021)");
  EXPECT_EQ(q.pointer(), pointer) << "the queue is only read";

  // A failed copy to a data file shows its entry through the same view, titled as given.
  onModal([&](QWidget* w) { caption = w ? w->windowTitle() : QString(); });
  viewer.showRecord(QVMIX::desc(), q.entry(0), "#1 Add File MixQ - no room");
  EXPECT_EQ(caption, "#1 Add File MixQ - no room");
}

TEST_F(QueueViewerTest, ViewRunsModalUntilClosed) {
  Queue<QVMIX> q;
  fillMix(q, 1);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<QueueViewWindow*>(QApplication::activeModalWidget());
    ASSERT_TRUE(w);
    seen = true;
    w->findChild<QPushButton*>("?CLOSEBUTTON")->click();
  });
  viewer.VIEW(q);
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QueueViewerTest, GeometryHelpersWorkInDialogUnits) {
  QWidget w;
  auto* child = new QWidget(&w);
  child->setGeometry(10, 20, 100, 50);
  QueueViewer::MOVEXY(child, 8, 16);
  EXPECT_EQ(child->pos(), QPoint(10 + dialogX(&w, 8), 20 + dialogY(&w, 16)));
  QueueViewer::MOVEX(child, -8);
  QueueViewer::MOVEY(child, -16);
  EXPECT_EQ(child->pos(), QPoint(10, 20));
  QueueViewer::RESIZEXY(child, 4, 8);
  EXPECT_EQ(child->size(), QSize(100 + dialogX(&w, 4), 50 + dialogY(&w, 8)));
  QueueViewer::RESIZEX(child, -4);
  QueueViewer::RESIZEY(child, -8);
  EXPECT_EQ(child->size(), QSize(100, 50));
  EXPECT_EQ(dialogX(&w, 4), QFontMetrics(w.font()).averageCharWidth());
}

// Pictures of the viewer for a person to look at (not compared).
TEST_F(QueueViewerTest, PicturesOfTheViewer) {
  const auto folder = artifactDir(dir);
  Queue<QVMIX> q;
  fillMix(q, 12);
  open(q, "Stock on hand");
  window->list()->setCurrentIndex(window->list()->model()->index(3, 0));
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(QString::fromStdString((folder / "queue-viewer.png").string())));
  rightClickColumn(2);
  QApplication::processEvents();
  EXPECT_TRUE(
      window->grab().save(QString::fromStdString((folder / "queue-viewer-picture.png").string())));
  window->acceptPicture();

  onModal([&](QWidget* w) {
    ASSERT_TRUE(w);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString((folder / "queue-record.png").string())));
  });
  window->viewRow();
}

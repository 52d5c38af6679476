#include "transactions/setup/ration_setup_windows.h"

#include "platform/windows/list_follower.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/setup/feeds_windows.h"
#include "transactions/setup/tests/ration_setup_fixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>

using namespace ptl;

namespace {

class RationWindowTest : public test::RationSetupTest {
protected:
  void TearDown() override {
    window.reset();
    RationSetupTest::TearDown();
  }
  BrowseWindow& openRations(Procedure pick = {}) {
    window = makeRationSetupWindow(session, std::move(pick));
    openModeless(*window);
    return *window;
  }
  std::unique_ptr<BrowseWindow> window;
};

TEST_F(RationWindowTest, ShowingARationStoresItsTotalsAndLimitsNewLines) {
  addRation("FULL", kCompByPercentage);
  addLine("FULL", kCompByPercentage, "A", "60.0");
  addLine("FULL", kCompByPercentage, "B", "40.0");
  addRation("NONE", kCompByPercentage);
  BrowseWindow& w = openRations();
  picture(w, "rations.png");

  // The first ration is current: its lines, their totals and its stored cost.
  auto* lines = w.findChild<QTableView*>("?List:2");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->model()->rowCount(), 2);
  EXPECT_EQ(w.findChild<QLabel*>("?LOC:TotalPerc")->text(), "100.0");
  EXPECT_EQ(w.findChild<QLabel*>("?LOC:CostPerTon")->text(), "1,800.00");
  EXPECT_EQ(ration("FULL").RationCostPerTon.toString(), "1800.00");
  EXPECT_EQ(w.model()->text(0, 3), "1,800.00") << "the row shows the stored cost";
  EXPECT_FALSE(w.findChild<QPushButton*>("?Insert:2")->isEnabled()) << "the ration is full";

  w.selectRow(1);
  EXPECT_EQ(lines->model()->rowCount(), 0);
  EXPECT_TRUE(w.findChild<QPushButton*>("?Insert:2")->isEnabled());
  EXPECT_FALSE(w.findChild<QPushButton*>("?Change:2")->isEnabled());
}

TEST_F(RationWindowTest, TheLineFormAddsAPricedLineAndRefusesTooMuch) {
  addRation("MIX", kCompByPercentage);
  addLine("MIX", kCompByPercentage, "A", "70.0");
  int picked = 0;
  BrowseWindow& w = openRations([&picked](Session& s) {
    // The feeds list chooses feed B.
    ++picked;
    s.buffer<FLF01>().clear();
    s.buffer<FLF01>().FeedCode = "B";
    s.access<FLF01>().tryFetch(FLF01::FeedCodeKey);
    s.GLOBALRESPONSE = RequestCompleted;
  });

  // Nothing, or over the 30 % that are free: the message, and the form stays open; then 30 % is
  // written.
  whenShown("RationCompForm", [this](UpdateForm& f) {
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), "Insert new feed");
    typeInto(f, "?F03:FeedPerc", "0");
    port.shown.clear();
    f.completeForm();
    EXPECT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown.empty() ? std::string() : port.shown[0].text,
              "% in ration: type a value above 0.");
    EXPECT_TRUE(f.isVisible());
    typeInto(f, "?F03:FeedPerc", "35");
    f.completeForm();
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text, "Percentage is more than the maximum! ");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.findChild<QLabel*>("?LOC:MaxPerc")->text(), "30.0");
    typeInto(f, "?F03:FeedPerc", "30");
    QTest::keyClick(f.findChild<QLineEdit*>("?F03:FeedPerc"), Qt::Key_Tab);
    picture(f, "ration_comp_form.png");
    f.completeForm();
  });
  w.findChild<QPushButton*>("?Insert:2")->click();
  // The lines, and the totals stored from them, follow once the written line is told.
  test::letTimersDueWithin(0);
  EXPECT_EQ(picked, 1) << "a new line starts from the feeds list";
  auto& lines = session.access<FLF03>();
  lines.record.clear();
  lines.record.RationCode = "MIX";
  lines.record.FeedCode = "B";
  ASSERT_EQ(lines.tryFetch(FLF03::RationCodeKey), Level::Benign);
  EXPECT_EQ(lines.record.FeedCost.toString(), "450.00");
  EXPECT_EQ(lines.record.FeedTonAmount.toString(), "0.3000");
  EXPECT_EQ(ration("MIX").RationCostPerTon.toString(), "1850.00");
  EXPECT_FALSE(w.findChild<QPushButton*>("?Insert:2")->isEnabled());
}

// A ration's line form opens from the line buttons only for a user who may run it: denied, the
// user is told so at each button, and no line is added, changed or deleted.
TEST_F(RationWindowTest, TheLineFormOpensOnlyForAUserWhoMayRunIt) {
  addRation("MIX", kCompByPercentage);
  addLine("MIX", kCompByPercentage, "A", "70.0");
  BrowseWindow& w = openRations();
  w.findChild<QTableView*>("?List:2")->selectRow(0);
  deny("RationCompForm");
  port.answerButton(ButtonYes);
  for (const char* button : {"?Insert:2", "?Change:2", "?Delete:2"}) {
    SCOPED_TRACE(button);
    refusals = 0;
    EXPECT_EQ(windowsOpenedBy([&] { w.findChild<QPushButton*>(button)->click(); }),
              std::vector<std::string>{});
    EXPECT_EQ(refusals, 1);
  }
  EXPECT_EQ(session.access<FLF03>().records(), 1);
  deny("Rations");
  EXPECT_EQ(windowsOpenedBy([&] { w.findChild<QPushButton*>("?Change:2")->click(); }),
            std::vector<std::string>{"RationCompForm"});
}

TEST_F(RationWindowTest, TheTypeOfARationWithLinesCannotChange) {
  addRation("HAS", kCompByPercentage);
  addLine("HAS", kCompByPercentage, "A", "50.0");
  BrowseWindow& w = openRations();
  w.changeRecord();
  auto* e = w.findChild<QLineEdit*>("?EditInPlace");
  ASSERT_TRUE(e);
  QTest::keyClick(e, Qt::Key_Tab); // code
  QTest::keyClick(e, Qt::Key_Tab); // description: the type cell is passed
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, "Feeds in ration! Can not change composition type.");
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(ration("HAS").CompType, kCompByPercentage);
}

// A line written elsewhere (another window, another user) shows in the open ration's lines: its
// totals are stored and shown again, and the line the user is on stays current.
TEST_F(RationWindowTest, TheLinesFollowALineWrittenElsewhereKeepingTheCurrentLine) {
  addRation("MIX", kCompByPercentage);
  addLine("MIX", kCompByPercentage, "A", "40.0");
  addLine("MIX", kCompByPercentage, "C", "30.0");
  BrowseWindow& w = openRations();
  auto* lines = w.findChild<QTableView*>("?List:2");
  ASSERT_TRUE(lines);
  lines->setCurrentIndex(lines->model()->index(1, 0));
  ASSERT_EQ(w.findChild<QLabel*>("?LOC:TotalPerc")->text(), "70.0");

  addLine("MIX", kCompByPercentage, "B", "20.0");
  ASSERT_TRUE(test::waitUntil([&] { return lines->model()->rowCount() == 3; }));
  EXPECT_EQ(lines->model()->data(lines->currentIndex().siblingAtColumn(0)).toString(), "C");
  EXPECT_EQ(w.findChild<QLabel*>("?LOC:TotalPerc")->text(), "90.0");
  EXPECT_EQ(ration("MIX").RationTotalPercentage.toString(), "90.0");
  EXPECT_EQ(ration("MIX").RationCostPerTon.toString(), "1580.00");
}

// The lines sort by a heading like every list (a second click gives the feed order back), and a
// line written meanwhile takes its place in the sort, the line the user is on staying current.
TEST_F(RationWindowTest, TheLinesSortByAHeadingAndKeepTheCurrentLineAfterAWrite) {
  addRation("MIX", kCompByPercentage);
  addLine("MIX", kCompByPercentage, "A", "40.0");
  addLine("MIX", kCompByPercentage, "C", "30.0");
  BrowseWindow& w = openRations();
  auto* lines = w.findChild<QTableView*>("?List:2");
  ASSERT_TRUE(lines);
  auto feeds = [lines] {
    std::string out;
    for (int r = 0; r < lines->model()->rowCount(); ++r)
      out += lines->model()->index(r, 0).data().toString().toStdString() + " ";
    return out;
  };
  EXPECT_EQ(feeds(), "A C ");
  emit lines->horizontalHeader()->sectionClicked(2); // by the percentage
  EXPECT_EQ(feeds(), "C A ");
  lines->setCurrentIndex(lines->model()->index(1, 0));

  addLine("MIX", kCompByPercentage, "B", "20.0");
  ASSERT_TRUE(test::waitUntil([&] { return lines->model()->rowCount() == 3; }));
  EXPECT_EQ(feeds(), "B C A ");
  EXPECT_EQ(lines->model()->data(lines->currentIndex().siblingAtColumn(0)).toString(), "A");
  EXPECT_EQ(w.findChild<QLabel*>("?LOC:TotalPerc")->text(), "90.0");
  emit lines->horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(feeds(), "A B C ");
}

// A line is always the highlighted ration's. A new ration row abandoned with Esc gives the
// highlight back to the ration it stood on, and a line then goes to that ration; with the
// highlight taken away no ration is highlighted, and the lines' buttons are off.
TEST_F(RationWindowTest, TheLinesButtonsWorkOnTheHighlightedRationOnly) {
  BrowseWindow& w = openRations([](Session& s) {
    s.buffer<FLF01>().clear();
    s.buffer<FLF01>().FeedCode = "A";
    s.access<FLF01>().tryFetch(FLF01::FeedCodeKey);
    s.GLOBALRESPONSE = RequestCompleted;
  });
  auto* insertLine = w.findChild<QPushButton*>("?Insert:2");
  ASSERT_TRUE(insertLine);
  auto typeCell = [&](const char* text, Qt::Key then) {
    auto* e = w.findChild<QLineEdit*>("?EditInPlace");
    ASSERT_TRUE(e && e->isVisible());
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, then);
  };
  QTest::mouseClick(w.findChild<QPushButton*>("?Insert"), Qt::LeftButton);
  typeCell("GROW", Qt::Key_Tab);
  typeCell("Grower", Qt::Key_Return);
  ASSERT_EQ(ration("GROW").Description.str(), "Grower");
  QTest::mouseClick(w.findChild<QPushButton*>("?Insert"), Qt::LeftButton);
  EXPECT_FALSE(insertLine->isEnabled()) << "no line while a ration is typed";
  QTest::keyClick(w.findChild<QLineEdit*>("?EditInPlace"), Qt::Key_Escape);
  ASSERT_FALSE(w.editing());

  ASSERT_TRUE(insertLine->isEnabled());
  whenShown("RationCompForm", [this](UpdateForm& f) {
    QApplication::processEvents();
    EXPECT_EQ(f.findChild<QLabel*>("?F03:RationCode")->text(), "GROW");
    typeInto(f, "?F03:FeedPerc", "70");
    QTest::keyClick(f.findChild<QLineEdit*>("?F03:FeedPerc"), Qt::Key_Tab);
    f.completeForm();
  });
  insertLine->click();
  test::letTimersDueWithin(0);
  auto& lines = session.access<FLF03>();
  EXPECT_EQ(lines.records(), 1);
  lines.record.clear();
  lines.record.RationCode = "GROW";
  lines.record.FeedCode = "A";
  EXPECT_EQ(lines.tryFetch(FLF03::RationCodeKey), Level::Benign) << "the line is GROW's";
  EXPECT_EQ(ration("GROW").RationTotalPercentage.toString(), "70.0");

  // Ctrl+click takes the highlight away (once the rations are read again after the line): the
  // lines stay in sight, their buttons do nothing.
  ListFollower::catchUp(w.model());
  QApplication::processEvents();
  QTableView* rations = w.list();
  QTest::mouseClick(rations->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    rations->visualRect(rations->currentIndex()).center());
  ASSERT_FALSE(rations->selectionModel()->hasSelection());
  for (const char* name : {"?Insert:2", "?Change:2", "?Delete:2"})
    EXPECT_FALSE(w.findChild<QPushButton*>(name)->isEnabled()) << name;
  picture(w, "rations_none_highlighted.png");
  QTimer::singleShot(0, [] {
    for (QWidget* form : QApplication::topLevelWidgets())
      if (form->objectName() == "RationCompForm" && form->isVisible()) {
        ADD_FAILURE() << "a line form opened";
        static_cast<UpdateForm*>(form)->cancelForm();
      }
  });
  insertLine->click();
  QApplication::processEvents();
  EXPECT_EQ(lines.records(), 1);
  EXPECT_TRUE(port.shown.empty());

  w.selectRow(0);
  EXPECT_TRUE(insertLine->isEnabled()) << "highlighted again";
}

// A ration of one feed: 100 % of a feed sold by the kilogram is 1,000 of its unit, worked out by
// the form and shown whole there and beside the lists; OK writes the line as it stands.
TEST_F(RationWindowTest, OneFeedAtAHundredPercentMakesTheWholeTon) {
  addUnit("kg", "Kilogram", "1000");
  addFeed("MAIZ", "Maize meal", "2000.00", "kg", "2.00", "9.00", "13.00");
  addRation("GROW", kCompByPercentage);
  BrowseWindow& w = openRations([](Session& s) {
    s.buffer<FLF01>().clear();
    s.buffer<FLF01>().FeedCode = "MAIZ";
    s.access<FLF01>().tryFetch(FLF01::FeedCodeKey);
    s.GLOBALRESPONSE = RequestCompleted;
  });
  whenShown("RationCompForm", [this](UpdateForm& f) {
    QApplication::processEvents();
    typeInto(f, "?F03:FeedPerc", "100");
    QTest::keyClick(f.findChild<QLineEdit*>("?F03:FeedPerc"), Qt::Key_Tab);
    auto* amount = f.findChild<QLineEdit*>("?F03:FeedAmount");
    ASSERT_TRUE(amount);
    EXPECT_FALSE(amount->isEnabled()) << "a percentage ration works the amount out";
    EXPECT_EQ(amount->text(), "1,000.0000");
    EXPECT_EQ(f.findChild<QLabel*>("?LOC:KgInTon")->text(), "1,000.0");
    picture(f, "ration_comp_form_100.png");
    f.completeForm();
    for (const auto& m : port.shown)
      ADD_FAILURE() << m.text;
    if (f.isVisible()) {
      ADD_FAILURE() << "OK did not end the form";
      f.cancelForm();
    }
  });
  w.findChild<QPushButton*>("?Insert:2")->click();
  test::letTimersDueWithin(0);

  auto& lines = session.access<FLF03>();
  lines.record.clear();
  lines.record.RationCode = "GROW";
  lines.record.FeedCode = "MAIZ";
  ASSERT_EQ(lines.tryFetch(FLF03::RationCodeKey), Level::Benign);
  EXPECT_EQ(lines.record.FeedPerc.toString(), "100.0");
  EXPECT_EQ(lines.record.FeedAmount.toString(), "1000.0000");
  EXPECT_EQ(lines.record.FeedTonAmount.toString(), "1.0000");
  EXPECT_EQ(lines.record.FeedCost.toString(), "2000.00");
  EXPECT_EQ(ration("GROW").RationCostPerTon.toString(), "2000.00");
  auto* shown = w.findChild<QTableView*>("?List:2");
  ASSERT_EQ(shown->model()->rowCount(), 1);
  shown->setCurrentIndex(shown->model()->index(0, 0));
  EXPECT_EQ(w.findChild<QLabel*>("?F03:FeedAmount")->text(), "1,000.0000 x kg");
  EXPECT_FALSE(w.findChild<QPushButton*>("?Insert:2")->isEnabled()) << "the ration is full";
  picture(w, "rations_one_feed.png");
}

} // namespace

namespace {

// Whether `label` shows all of its text, within its frame.
bool wholeIn(const QLabel* label) {
  // A framed label without an indent of its own keeps half an "x" from the edge it aligns to.
  const int inset = label->indent() >= 0 ? label->indent()
                    : label->frameWidth() > 0
                        ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                        : 0;
  const int room = label->contentsRect().width() - 2 * label->margin() - inset;
  return label->fontMetrics().horizontalAdvance(label->text()) <= room;
}

// Whether the list's cell shows all of its text, within the cell's margins, and the list shows
// all of the cell.
bool wholeIn(const QTableView* list, int row, int column) {
  const QString text = list->model()->index(row, column).data().toString();
  const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  return list->fontMetrics().horizontalAdvance(text) + 2 * margin <= list->columnWidth(column) &&
         list->columnViewportPosition(column) >= 0 &&
         list->columnViewportPosition(column) + list->columnWidth(column) <=
             list->viewport()->width();
}

} // namespace

// A ration in bags: the line's amount in its unit and its cost show whole beside and in the list,
// in the window's font and in a larger one the user chose.
TEST_F(RationWindowTest, AnAmountOfUnitsAndACostShowWhole) {
  addFeed("S", "Salt lick", "2.41", "t", "2.41", "0.00", "0.00");
  addRation("BAGS", kCompByOwnAmount);
  addLine("BAGS", kCompByOwnAmount, "C", "6");
  addLine("BAGS", kCompByOwnAmount, "S", "1");
  BrowseWindow& w = openRations();
  auto* lines = w.findChild<QTableView*>("?List:2");
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->model()->rowCount(), 2);
  lines->setCurrentIndex(lines->model()->index(0, 0));
  auto* amount = w.findChild<QLabel*>("?F03:FeedAmount");
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->text(), "6.0000 x 50kg");
  EXPECT_EQ(lines->model()->index(0, 3).data().toString(), "480.00");
  EXPECT_EQ(lines->model()->index(1, 3).data().toString(), "2.41");
  for (int points : {0, 14}) {
    SCOPED_TRACE(points);
    if (points) {
      QFont larger = w.font();
      larger.setPointSize(points);
      w.setFont(larger);
    }
    QApplication::processEvents();
    picture(w, "rations_in_bags_" + std::to_string(points) + ".png");
    EXPECT_TRUE(wholeIn(amount)) << amount->width();
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < lines->model()->columnCount(); ++column)
        EXPECT_TRUE(wholeIn(lines, row, column))
            << column << " " << lines->model()->index(row, column).data().toString().toStdString();
  }
}

// Totals that cannot be stored while another program holds the data set are told once, as not
// posted, to be tried again, and the ration keeps what it had.
TEST_F(RationWindowTest, TotalsThatCannotBeStoredAreToldOnce) {
  addRation("R", kCompByPercentage);
  addLine("R", kCompByPercentage, "A", "60.0");
  {
    Session other;
    other.dataDir = session.dataDir;
    auto& held = other.access<FLF02>();
    ASSERT_EQ(held.useFile(), Level::Benign);
    Transaction hold(held.database());
    ASSERT_TRUE(hold.began());
    port.shown.clear();
    openRations();
  }
  const auto told = std::count_if(port.shown.begin(), port.shown.end(), [](const auto& m) {
    return m.kind == "message" &&
           m.text.rfind("Nothing was posted or changed: another user was writing", 0) == 0;
  });
  EXPECT_EQ(told, 1);
  EXPECT_EQ(std::count_if(port.shown.begin(), port.shown.end(),
                          [](const auto& m) { return m.kind == "stop"; }),
            0);
  EXPECT_TRUE(ration("R").RationTotalAmount.isZero());
}

namespace {

// The feeds list, opened as a new line's form opens (the first time: no place saved for either),
// stands beside the form's feed field and leaves the form's OK and Close in sight.
TEST_F(RationWindowTest, TheFeedsOpenBesideTheFeedFieldClearOfTheFormsButtons) {
  addRation("MIX", kCompByPercentage);
  auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  QRect picker, field, screen;
  std::vector<QRect> buttons;
  BrowseWindow& w = openRations([&](Session& s) {
    std::unique_ptr<BrowseWindow> feeds = makeFeedsWindow(s);
    QTimer::singleShot(0, [&, list = feeds.get()] {
      QApplication::processEvents();
      picker = list->frameGeometry();
      screen = list->screen()->availableGeometry();
      for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<UpdateForm*>(t);
            form && form->objectName() == "RationCompForm" && form->isVisible()) {
          field = global(form->findChild<QLineEdit*>("?F03:FeedCode"));
          for (const char* name : {"?OK", "?Close"})
            if (auto* b = form->findChild<QPushButton*>(name))
              buttons.push_back(global(b));
          QTimer::singleShot(0, form, [form] { form->cancelForm(); });
        }
      list->closeWindow();
    });
    feeds->run();
  });
  w.findChild<QPushButton*>("?Insert:2")->click();
  test::letTimersDueWithin(0);

  ASSERT_TRUE(picker.isValid()) << "the feeds did not open";
  ASSERT_TRUE(field.isValid());
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(screen.contains(picker));
  EXPECT_FALSE(picker.intersects(field)) << "the feeds cover their field";
  const int across = std::max({0, picker.left() - field.right(), field.left() - picker.right()});
  const int down = std::max({0, picker.top() - field.bottom(), field.top() - picker.bottom()});
  EXPECT_LE(across, 12);
  EXPECT_LE(down, 12);
  for (const QRect& b : buttons)
    EXPECT_FALSE(picker.intersects(b)) << "the feeds cover the form's buttons";
}

} // namespace

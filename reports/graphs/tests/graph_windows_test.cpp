// The graph windows as their user works them: the list shows the records, the graph follows the
// highlight with the points the graph code gives, the pop-up menu switches the graph type, copies
// and prints the graph; the print buttons call their reports; the menu's names open the windows.
// Pictures of the three windows and of a printed graph are kept for a person to look at.

#include "reports/graphs/graph_windows.h"

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/reporting/windows/report_preview_frame.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/testing/print_dialog_check.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_services.h"
#include "reports/lists/tests/list_window_fixture.h"
#include "reports/report_calls.h"
#include "reports/tests/preview_pictures.h"
#include "transactions/posting/field_codes.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QClipboard>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ptl;
using namespace ptl::graphs;

namespace {

class GraphWindowsTest : public test::ListWindowTest {
protected:
  void feed(const char* code, const char* description, const char* cost, const char* protein,
            const char* calcium, const char* phosphate, const char* fibre, const char* moisture) {
    add<FLF01>([&](FLF01& f) {
      f.FeedCode = code;
      f.Description = description;
      f.FeedCost = num(cost);
      f.ProteinPerc = num(protein);
      f.CalciumPerc = num(calcium);
      f.PhosphatePerc = num(phosphate);
      f.FibrePerc = num(fibre);
      f.MoisturePerc = num(moisture);
    });
  }
  void ration(const char* code, const char* description, const char* cost, const char* protein,
              const char* fibre) {
    add<FLF02>([&](FLF02& r) {
      r.RationCode = code;
      r.Description = description;
      r.FeedCost = num(cost);
      r.ProteinPerc = num(protein);
      r.CalciumPerc = num("0.8");
      r.PhosphatePerc = num("0.45");
      r.FibrePerc = num(fibre);
      r.MoisturePerc = num("11");
    });
  }
  void animal(const char* code, BYTE status, const char* purchaseMass, const char* lastMass) {
    add<FLA01>([&](FLA01& a) {
      a.AnimalCode = code;
      a.Status = status;
      a.PurchaseDate = date(2024, 3, 1);
      a.PurchaseMass = num(purchaseMass);
      a.LastMassDate = date(2024, 4, 10);
      a.LastMass = num(lastMass);
    });
  }
  void line(const char* code, int month, int day, BYTE trCode, const char* weight, const char* kg) {
    add<FLT10>([&](FLT10& l) {
      l.AnimalCode = code;
      l.Date = date(2024, month, day);
      l.TrCode = trCode;
      l.Weight = num(weight);
      l.KgFeed = num(kg);
    });
  }
  // A herd: 1001 with a purchase, two weighings and three feedings (written out of date order),
  // a treatment line that the graph leaves out; AB12 (a code with letters) with one weighing;
  // 1003 without lines; 1002 has left the herd.
  void herd() {
    animal("1001", kInHerd, "250", "280.5");
    animal("1002", kOutOfHerd, "240", "300");
    animal("AB12", kInHerd, "230", "231");
    animal("1003", kInHerd, "210", "0");
    line("1001", 3, 1, kTrPurchase, "250", "0");
    line("1001", 3, 20, kTrWeighing, "265.25", "0");
    line("1001", 3, 5, kTrFeeding, "0", "7.5");
    line("1001", 3, 12, kTrFeeding, "0", "8");
    line("1001", 4, 10, kTrWeighing, "280.5", "0");
    line("1001", 3, 25, kTrFeeding, "0", "8.25");
    line("1001", 3, 26, 3, "0", "0");
    line("1002", 3, 2, kTrWeighing, "300", "0");
    line("AB12", 3, 15, kTrWeighing, "231", "0");
  }

  std::filesystem::path artifacts() { return test::artifactFolder(dir / "artifacts"); }
  void picture(QWidget& w, const std::string& name) {
    QApplication::processEvents();
    test::keepPicture(w, dir / "artifacts", name);
  }

  std::unique_ptr<GraphWindow> open(GraphWindowKind kind) {
    auto w = std::make_unique<GraphWindow>(*session, kind);
    w->open(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  static void trigger(GraphWindow& w, const char* action) {
    QMenu* menu = w.graphView()->popupMenu();
    ASSERT_NE(menu, nullptr);
    auto* a = menu->findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  static QChart* chart(GraphWindow& w) { return w.graphView()->chart(); }
  template <class T> static T* seriesOf(GraphWindow& w, int index = 0) {
    QList<QAbstractSeries*> all = chart(w)->series();
    return index < all.size() ? qobject_cast<T*>(all[index]) : nullptr;
  }
  // The texts along the bottom: each column's name, or the dates shown under the columns.
  static QStringList categories(GraphWindow& w) {
    for (QAbstractAxis* a : chart(w)->axes(Qt::Horizontal)) {
      if (auto* c = qobject_cast<QBarCategoryAxis*>(a))
        return c->categories();
      if (auto* c = qobject_cast<QCategoryAxis*>(a))
        return c->categoriesLabels();
    }
    return {};
  }
  static QValueAxis* valueAxis(GraphWindow& w) {
    for (QAbstractAxis* a : chart(w)->axes(Qt::Vertical))
      if (a->alignment() == Qt::AlignLeft)
        return qobject_cast<QValueAxis*>(a);
    return nullptr;
  }
  static std::vector<double> barValues(GraphWindow& w, int set = 0) {
    std::vector<double> out;
    auto* bars = seriesOf<QBarSeries>(w);
    if (!bars || set >= bars->count())
      return out;
    for (int i = 0; i < bars->barSets()[set]->count(); ++i)
      out.push_back(bars->barSets()[set]->at(i));
    return out;
  }
  static std::vector<double> ys(const QXYSeries* s) {
    std::vector<double> out;
    for (const QPointF& p : s->points())
      out.push_back(p.y());
    return out;
  }
};

using Values = std::vector<double>;

} // namespace

// The feeds in the file's order; the bar graph of the highlighted feed's five percentages on the
// fixed 0 to 100 axis with its values on the bars and as tips; the highlight moving redraws it
// with the title and names kept; Line and Pareto from the pop-up menu last while the highlight
// moves.
TEST_F(GraphWindowsTest, TheFeedGraphFollowsTheHighlightInTheTypeChosen) {
  feed("MLS", "Maize silage", "1250.5", "12.5", "0.75", "0.4", "18", "65");
  feed("ZERO", "Water", "0", "0", "0", "0", "0", "0");
  feed("HAY", "Lucerne hay", "2400", "18", "1.2", "0.3", "28", "110");
  auto w = open(GraphWindowKind::Feed);
  EXPECT_EQ(w->windowTitle(), "Feed graph");
  EXPECT_EQ(w->objectName(), "FeedGraph");
  ASSERT_EQ(w->model()->rowCount(), 3);
  EXPECT_EQ(w->model()->text(0, 0), "MLS");
  EXPECT_EQ(w->model()->text(2, 1), "Lucerne hay");
  EXPECT_EQ(w->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Cost");
  ASSERT_NE(w->findChild<QPushButton*>("?PrintAll"), nullptr);
  EXPECT_TRUE(w->findChild<QPushButton*>("?PrintAll")->isVisible());
  EXPECT_TRUE(w->findChild<QPushButton*>("?Close")->isVisible());
  EXPECT_FALSE(w->findChild<QPushButton*>("?Insert")->isVisible());

  EXPECT_EQ(chart(*w)->title(), "Feed percentages");
  EXPECT_EQ(categories(*w), (QStringList{"Prot", "Ca", "F", "Fibre", "Moist"}));
  EXPECT_EQ(barValues(*w), (Values{12.5, 0.75, 0.4, 18, 65}));
  ASSERT_NE(valueAxis(*w), nullptr);
  EXPECT_EQ(valueAxis(*w)->min(), 0);
  EXPECT_EQ(valueAxis(*w)->max(), 100);
  EXPECT_TRUE(seriesOf<QBarSeries>(*w)->isLabelsVisible());
  picture(*w, "FeedGraph.png");

  // The value of the bar under the mouse as a tip.
  QBarSet* set = seriesOf<QBarSeries>(*w)->barSets()[0];
  emit set->hovered(true, 1);
  EXPECT_EQ(w->graphView()->tip(), "0.75");
  emit set->hovered(false, 1);
  EXPECT_EQ(w->graphView()->tip(), "");

  // Five empty bars; a percentage above 100 leaves the axis as it is.
  w->selectRow(1);
  EXPECT_EQ(barValues(*w), (Values{0, 0, 0, 0, 0}));
  w->selectRow(2);
  EXPECT_EQ(barValues(*w), (Values{18, 1.2, 0.3, 28, 110}));
  EXPECT_EQ(valueAxis(*w)->max(), 100);
  EXPECT_EQ(chart(*w)->title(), "Feed percentages");
  EXPECT_EQ(categories(*w), (QStringList{"Prot", "Ca", "F", "Fibre", "Moist"}));

  trigger(*w, "LineType");
  EXPECT_EQ(w->graphView()->graphType(), GraphType::Line);
  auto* line = seriesOf<QLineSeries>(*w);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(ys(line), (Values{18, 1.2, 0.3, 28, 110}));
  EXPECT_TRUE(line->pointLabelsVisible());
  w->selectRow(0);
  line = seriesOf<QLineSeries>(*w);
  ASSERT_NE(line, nullptr) << "the line graph stays when the highlight moves";
  EXPECT_EQ(ys(line), (Values{12.5, 0.75, 0.4, 18, 65}));
  picture(*w, "FeedGraph_line.png");

  // Pareto: the largest first, with the running share of the total on an axis of its own.
  trigger(*w, "ParetoType");
  EXPECT_EQ(categories(*w), (QStringList{"Moist", "Fibre", "Prot", "Ca", "F"}));
  EXPECT_EQ(barValues(*w), (Values{65, 18, 12.5, 0.75, 0.4}));
  auto* share = seriesOf<QLineSeries>(*w, 1);
  ASSERT_NE(share, nullptr);
  ASSERT_EQ(share->count(), 5);
  EXPECT_NEAR(share->at(0).y(), 65 * 100 / 96.65, 1e-9);
  EXPECT_EQ(share->at(4).y(), 100);
  picture(*w, "FeedGraph_pareto.png");
  trigger(*w, "BarType");
  EXPECT_EQ(barValues(*w), (Values{12.5, 0.75, 0.4, 18, 65}));
  EXPECT_EQ(seriesOf<QLineSeries>(*w, 1), nullptr);

  // A click on a column's heading sorts the list by it; the graph follows the highlight there.
  QHeaderView* header = w->list()->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(w->model()->text(0, 1), "Lucerne hay");
  EXPECT_EQ(w->model()->text(2, 1), "Water");
  EXPECT_EQ(barValues(*w), (Values{18, 1.2, 0.3, 28, 110}));
}

// The rations' window is the feeds' over the rations; with no ration it shows an empty graph.
TEST_F(GraphWindowsTest, TheRationGraphShowsTheHighlightedRationsPercentages) {
  {
    auto w = open(GraphWindowKind::Ration);
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_EQ(barValues(*w), Values{});
    EXPECT_EQ(chart(*w)->title(), "Ration percentages");
  }
  ration("R1", "Starter", "3100", "14", "16");
  ration("R2", "Finisher", "2900.25", "12", "22.5");
  auto w = open(GraphWindowKind::Ration);
  EXPECT_EQ(w->windowTitle(), "Ration graph");
  EXPECT_EQ(w->objectName(), "RationGraph");
  ASSERT_EQ(w->model()->rowCount(), 2);
  EXPECT_EQ(w->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Feed Cost");
  EXPECT_EQ(barValues(*w), (Values{14, 0.8, 0.45, 16, 11}));
  QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                    w->list()->visualRect(w->model()->index(1, 1)).center());
  EXPECT_EQ(barValues(*w), (Values{12, 0.8, 0.45, 22.5, 11}));
  EXPECT_EQ(chart(*w)->title(), "Ration percentages");
  picture(*w, "RationGraph.png");
}

// Only the animals in the herd; the highlighted animal's masses from its purchase and weighings
// and its kilograms fed x 33.33 from its feedings, each at its own date; an automatic axis with
// red texts, a legend naming the two sets, no values on the points.
TEST_F(GraphWindowsTest, TheAnimalGraphShowsTheHighlightedAnimalsMassesAndFeed) {
  herd();
  auto w = open(GraphWindowKind::Animal);
  EXPECT_EQ(w->windowTitle(), "Animal Weight:Feed ratio");
  EXPECT_EQ(w->objectName(), "AnimWeightFeedGraph");
  ASSERT_EQ(w->model()->rowCount(), 3);
  for (int r = 0; r < 3; ++r)
    EXPECT_NE(w->model()->text(r, 0), "1002") << "an animal that left the herd is listed";
  EXPECT_EQ(w->model()->text(0, 1), formatDate("@d17", date(2024, 3, 1)));
  EXPECT_EQ(w->model()->text(0, 4), "280.50");
  ASSERT_NE(w->findChild<QPushButton*>("?PrintAnimal"), nullptr);

  const std::vector<GraphSet>& sets = w->graphView()->sets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].description, "Weight recordings");
  EXPECT_EQ(sets[1].description, "Kg feed (relative * 33.33)");
  auto xsOf = [](const GraphSet& s) {
    std::vector<double> xs;
    for (const GraphPoint& p : s.points)
      xs.push_back(p.x);
    return xs;
  };
  EXPECT_EQ(xsOf(sets[0]), (Values{double(date(2024, 3, 1)), double(date(2024, 3, 20)),
                                   double(date(2024, 4, 10))}));
  EXPECT_EQ(xsOf(sets[1]), (Values{double(date(2024, 3, 5)), double(date(2024, 3, 12)),
                                   double(date(2024, 3, 25))}));
  // The bars stand at every date either set has a point on, in date order.
  ASSERT_EQ(categories(*w).size(), 6);
  EXPECT_EQ(categories(*w).front(), QString::fromStdString(formatDate("@d17", date(2024, 3, 1))));
  EXPECT_EQ(barValues(*w, 0), (Values{250, 0, 0, 265.25, 0, 280.5}));
  EXPECT_EQ(barValues(*w, 1), (Values{0, 249.98, 266.64, 0, 274.97, 0}));
  QValueAxis* axis = valueAxis(*w);
  ASSERT_NE(axis, nullptr);
  EXPECT_GE(axis->max(), 280.5);
  EXPECT_LT(axis->max(), 400);
  EXPECT_EQ(axis->labelsColor(), QColor(255, 0, 0));
  EXPECT_FALSE(seriesOf<QBarSeries>(*w)->isLabelsVisible());
  QStringList legend;
  for (QLegendMarker* m : chart(*w)->legend()->markers())
    if (m->isVisible())
      legend << m->label();
  EXPECT_EQ(legend, (QStringList{"Weight recordings", "Kg feed (relative * 33.33)"}));
  EXPECT_TRUE(chart(*w)->legend()->isVisible());
  picture(*w, "AnimWeightFeedGraph.png");

  // The line graph on a date axis: each set only its own points, none at 0.
  trigger(*w, "LineType");
  ASSERT_NE(seriesOf<QLineSeries>(*w, 1), nullptr);
  EXPECT_EQ(ys(seriesOf<QLineSeries>(*w, 0)), (Values{250, 265.25, 280.5}));
  EXPECT_EQ(ys(seriesOf<QLineSeries>(*w, 1)), (Values{249.98, 266.64, 274.97}));
  EXPECT_FALSE(chart(*w)->axes(Qt::Horizontal).isEmpty());
  EXPECT_NE(qobject_cast<QDateTimeAxis*>(chart(*w)->axes(Qt::Horizontal).front()), nullptr);
  picture(*w, "AnimWeightFeedGraph_line.png");

  // An animal with letters in its code; one without lines shows an empty graph.
  for (int r = 0; r < w->model()->rowCount(); ++r) {
    w->selectRow(r);
    const std::string code = w->model()->text(r, 0);
    const std::vector<GraphSet>& now = w->graphView()->sets();
    if (code == "AB12") {
      ASSERT_EQ(now[0].points.size(), 1u);
      EXPECT_EQ(now[0].points[0].y, 231);
      EXPECT_TRUE(now[1].points.empty());
      EXPECT_EQ(ys(seriesOf<QLineSeries>(*w, 0)), Values{231});
    } else if (code == "1003") {
      EXPECT_TRUE(now[0].points.empty());
      EXPECT_TRUE(now[1].points.empty());
    }
  }
}

// However many dates the graph has, the dates along the bottom can be read: each label the
// whole date, none cut to an ellipsis, in the bar graph and in the line graph.
TEST_F(GraphWindowsTest, TheAnimalGraphsDatesCanBeReadAtAnyNumberOfPoints) {
  animal("1001", kInHerd, "250", "400");
  line("1001", 1, 2, kTrPurchase, "250", "0");
  // A weighing a week and a feeding every other day, for five months.
  for (int d = 0; d < 150; ++d) {
    const LONG day = date(2024, 1, 3) + d;
    const Ymd ymd = ymdFromDate(day);
    if (d % 7 == 0)
      line("1001", ymd.month, ymd.day, kTrWeighing, std::to_string(250 + d).c_str(), "0");
    else if (d % 2 == 0)
      line("1001", ymd.month, ymd.day, kTrFeeding, "0", "8");
  }
  auto w = open(GraphWindowKind::Animal);
  w->selectRow(0);
  ASSERT_GT(barValues(*w, 0).size(), 80u);
  auto dateLabels = [&] {
    QApplication::processEvents();
    QStringList shown;
    for (QGraphicsItem* item : w->graphView()->scene()->items()) {
      QString text;
      if (auto* t = dynamic_cast<QGraphicsTextItem*>(item))
        text = t->toPlainText();
      else if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item))
        text = t->text();
      // A label cut short ends in three dots.
      if (item->isVisible() && (text.contains('/') || text.contains("...")))
        shown << text;
    }
    return shown;
  };
  for (const char* type : {"BarType", "LineType"}) {
    SCOPED_TRACE(type);
    trigger(*w, type);
    const QStringList shown = dateLabels();
    EXPECT_GE(shown.size(), 3) << "too few dates to tell the time by";
    for (const QString& label : shown)
      EXPECT_TRUE(parseDate(Picture::parse("@d17"), label.toStdString()).has_value())
          << "not a whole date: " << label.toStdString();
    picture(*w, std::string("AnimWeightFeedGraph_many_") + type + ".png");
  }
}

// Copy puts a picture of the graph on the clipboard; Print Graph prints the graph alone (here
// into a PDF instead of on a printer); a printer choice cancelled prints nothing.
// The list shows an animal's whole code: codes that differ only in their seventh letter were
// once cut to the same six.
TEST_F(GraphWindowsTest, TheAnimalListShowsEachAnimalsWholeCode) {
  animal("AB00001", kInHerd, "250", "260");
  animal("AB000002", kInHerd, "250", "270");
  auto w = open(GraphWindowKind::Animal);
  ASSERT_EQ(w->model()->rowCount(), 2);
  EXPECT_EQ(w->model()->text(0, 0), "AB00001");
  EXPECT_EQ(w->model()->text(1, 0), "AB000002");
  picture(*w, "AnimWeightFeedGraph_codes.png");
}

TEST_F(GraphWindowsTest, CopyAndPrintGraphTakeTheGraphAlone) {
  feed("MLS", "Maize silage", "1250.5", "12.5", "0.75", "0.4", "18", "65");
  auto w = open(GraphWindowKind::Feed);
  QApplication::clipboard()->clear();
  ASSERT_TRUE(QApplication::clipboard()->image().isNull());
  trigger(*w, "Copy");
  QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size() / copied.devicePixelRatio(), w->graphView()->size());

  const std::filesystem::path pdf = artifacts() / "FeedGraph_printed.pdf";
  std::filesystem::remove(pdf);
  int asked = 0;
  w->graphView()->setPrinterChoice([&](QPrinter& printer) {
    ++asked;
    if (asked == 1)
      return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  });
  trigger(*w, "Print");
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  trigger(*w, "Print");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  EXPECT_NE(text.find("/Count 1"), std::string::npos) << "one page";
}

// Print Graph's own dialog prints to printers only: nothing in it writes or lists a file.
TEST_F(GraphWindowsTest, PrintGraphsDialogOffersNoFile) {
  feed("MLS", "Maize silage", "1250.5", "12.5", "0.75", "0.4", "18", "65");
  auto w = open(GraphWindowKind::Feed);
  std::vector<std::string> offers = {"no print dialog came"};
  QTimer::singleShot(0, [&offers] {
    test::waitUntil([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); });
    if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      offers = test::fileOffersOf(*d);
      d->reject();
    }
  });
  trigger(*w, "Print");
  EXPECT_EQ(offers, std::vector<std::string>{});
}

// "Print All" starts the feed or ration graph report with a session of its own, whatever feed is
// highlighted; "Print Animal" calls the weight:feed report for the highlighted animal on the
// window's session.
TEST_F(GraphWindowsTest, ThePrintButtonsCallTheirReports) {
  feed("MLS", "Maize silage", "1250.5", "12.5", "0.75", "0.4", "18", "65");
  feed("HAY", "Lucerne hay", "2400", "18", "1.2", "0.3", "28", "11");
  ration("R1", "Starter", "3100", "14", "16");
  herd();
  std::vector<std::string> calls;
  std::vector<Session*> sessions;
  ScopedProcedure feeds(services.procedures(), kFeedGraphReport, [&](Session& s) {
    calls.push_back("feeds");
    sessions.push_back(&s);
  });
  ScopedProcedure rations(services.procedures(), kRationGraphReport, [&](Session& s) {
    calls.push_back("rations");
    sessions.push_back(&s);
  });
  reportCalls(services).add(kWeightFeedReport, [&](Session& s, const ReportArguments& args) {
    calls.push_back("animal " + args.animalCode);
    sessions.push_back(&s);
    return 1;
  });
  {
    auto w = open(GraphWindowKind::Feed);
    w->selectRow(1);
    QTest::mouseClick(w->findChild<QPushButton*>("?PrintAll"), Qt::LeftButton);
    ASSERT_EQ(calls, (std::vector<std::string>{"feeds"}));
    EXPECT_NE(sessions.back(), session.get());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentRow(), 1);
  }
  {
    auto w = open(GraphWindowKind::Ration);
    QTest::mouseClick(w->findChild<QPushButton*>("?PrintAll"), Qt::LeftButton);
    EXPECT_EQ(calls.back(), "rations");
    EXPECT_NE(sessions.back(), session.get());
  }
  {
    auto w = open(GraphWindowKind::Animal);
    w->selectRow(1);
    const std::string code = w->model()->text(1, 0);
    QTest::mouseClick(w->findChild<QPushButton*>("?PrintAnimal"), Qt::LeftButton);
    EXPECT_EQ(calls.back(), "animal " + code);
    EXPECT_EQ(sessions.back(), session.get());
  }
}

// While the report of "Print All" reads, its progress window keeps the graph window drawn, and
// Cancel ends the report without a preview; the graph window is as it was.
TEST_F(GraphWindowsTest, PrintAllCanBeCancelledWhileTheReportReads) {
  feed("MLS", "Maize silage", "1250.5", "12.5", "0.75", "0.4", "18", "65");
  BYTE response = 0;
  ScopedProcedure feeds(services.procedures(), kFeedGraphReport, [&](Session& s) {
    response = reporting::runReportFrame(
        s, "PrintFeedGraph", [](Session&, reporting::RunProgress& progress, reporting::Document&) {
          while (!progress.cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return reporting::Outcome::Cancelled;
        });
  });
  auto w = open(GraphWindowKind::Feed);
  bool sawProgress = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(test::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget* progress = QApplication::activeModalWidget();
    sawProgress = progress->objectName() == "PrintFeedGraph";
    // The graph window is still shown and drawn while the report reads.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->graphView()->grab().isNull());
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    for (QPushButton* b : progress->findChildren<QPushButton*>())
      if (b->text().contains("Cancel"))
        cancel = b;
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  QTest::mouseClick(w->findChild<QPushButton*>("?PrintAll"), Qt::LeftButton);
  EXPECT_TRUE(sawProgress);
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(barValues(*w), (Values{12.5, 0.75, 0.4, 18, 65}));
}

// The menu's names open the graph windows, in the workspace through the window registry and as
// procedures through the procedure registry.
TEST_F(GraphWindowsTest, TheMenusNamesOpenTheGraphWindows) {
  ProcedureRegistry registry;
  WindowRegistry windows;
  registerGraphWindows(registry, windows);
  struct Case {
    const char* name;
    const char* procedure;
    const char* caption;
  };
  for (const Case& c :
       {Case{"FEEDGRAPH", "FeedGraph", "Feed graph"},
        Case{"RATIONGRAPH", "RationGraph", "Ration graph"},
        Case{"ANIMWEIGHTFEEDGRAPH", "AnimWeightFeedGraph", "Animal Weight:Feed ratio"}}) {
    SCOPED_TRACE(c.name);
    WindowFactory factory = windows.find(c.name);
    ASSERT_TRUE(factory);
    std::unique_ptr<ProcedureWindow> made = factory(*session);
    EXPECT_EQ(made->identity().procedure, c.procedure);
    EXPECT_NE(qobject_cast<GraphWindow*>(made.get()), nullptr);

    std::string shown;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(test::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
      auto* w = qobject_cast<GraphWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      shown = w->windowTitle().toStdString();
      QTest::mouseClick(w->findChild<QPushButton*>("?Close"), Qt::LeftButton);
    });
    ASSERT_TRUE(registry.call(c.name, *session, &errors));
    EXPECT_EQ(shown, c.caption);
    EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
  }
}

/*
 * Checks the Qt side of the graph defaults. applyTo gives a built chart the legend, fonts, grid
 * and set colours held by an initialised GLOBALINSIGHT. makePopupMenu builds the graph's context
 * menu, enabling only what the view can do alone until an onCommand handler is set. SampleChart
 * builds a chart the way a graph window does, with two bar sets and one line over a category axis
 * and a value axis.
 */
#include "ui/graph_defaults_windows.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace ptl;

namespace {

// A chart as a graph window builds it: bars and a line over two axes.
struct SampleChart {
  // After setChart the view owns the chart, and the chart owns its series and axes, so the raw
  // pointers below are not deleted here.
  QChartView view;
  QChart* chart = new QChart;
  QBarSet* fed = new QBarSet("Fed");
  QBarSet* sold = new QBarSet("Sold");
  QLineSeries* mass = new QLineSeries;

  SampleChart() {
    chart->setTitle("Head per month");
    *fed << 120 << 135 << 150 << 110 << 160 << 170;
    *sold << 80 << 90 << 140 << 100 << 120 << 150;
    auto* bars = new QBarSeries;
    bars->append(fed);
    bars->append(sold);
    chart->addSeries(bars);
    mass->setName("Average mass");
    for (int m = 0; m < 6; ++m)
      mass->append(m, 100 + 12 * m);
    chart->addSeries(mass);
    auto* months = new QBarCategoryAxis;
    months->append({"Jan", "Feb", "Mar", "Apr", "May", "Jun"});
    months->setTitleText("Month");
    chart->addAxis(months, Qt::AlignBottom);
    auto* head = new QValueAxis;
    head->setTitleText("Head");
    head->setRange(0, 200);
    chart->addAxis(head, Qt::AlignLeft);
    // Each series is attached to both axes, so it draws against the months and the 0 to 200 head
    // scale.
    for (QAbstractSeries* s : chart->series()) {
      s->attachAxis(months);
      s->attachAxis(head);
    }
    view.setChart(chart);
  }
};

TEST(GraphDefaults, AChartTakesTheSystemsLook) {
  GLOBALINSIGHT graph;
  graph.INIT(0, 0, 0);
  SampleChart sample;
  applyTo(graph, *sample.chart);
  QChart& chart = *sample.chart;
  EXPECT_TRUE(chart.legend()->isVisible());
  EXPECT_EQ(chart.legend()->alignment(), Qt::AlignRight);
  EXPECT_EQ(chart.legend()->font().pointSize(), 8);
  EXPECT_EQ(chart.titleFont().pointSize(), 12);
  // Every axis gets 8-point title and label fonts and a visible grid, the same heights
  // GLOBALINSIGHT holds after INIT.
  for (QAbstractAxis* axis : chart.axes()) {
    EXPECT_EQ(axis->titleFont().pointSize(), 8);
    EXPECT_EQ(axis->labelsFont().pointSize(), 8);
    EXPECT_TRUE(axis->isGridLineVisible());
  }
  EXPECT_EQ(sample.fed->labelFont().pointSize(), 8);
  EXPECT_EQ(sample.mass->pointLabelsFont().pointSize(), 8);
  EXPECT_FALSE(sample.mass->pointsVisible()) << "data style 1";
}

TEST(GraphDefaults, ThePopUpMenuCarriesTheEnglishTexts) {
  GLOBALINSIGHT graph;
  graph.INIT(0, 0, 0);
  SampleChart sample;
  auto menu = makePopupMenu(graph, &sample.view);
  std::vector<std::string> texts;
  for (QAction* a : menu->actions()) {
    // Separators are skipped, and a submenu's entries follow its own title, so Graph Type is
    // followed by its six types.
    if (a->isSeparator())
      continue;
    texts.push_back(a->text().toStdString());
    if (a->menu())
      for (QAction* sub : a->menu()->actions())
        texts.push_back(sub->text().toStdString());
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Zoom In", "Zoom Out", "Cycle Sets", "Drill Down", "Back Up",
                                      "Graph Type", "Bar", "Line", "Pie", "Gantt", "Pareto", "Time",
                                      "Copy", "Save As...", "Print Graph"}));
  // Without a handler only what the view can do itself is offered.
  EXPECT_TRUE(menu->findChild<QAction*>("ZoomIn")->isEnabled());
  EXPECT_FALSE(menu->findChild<QAction*>("DrillDown")->isEnabled());

  std::vector<GraphCommand> asked;
  graph.onCommand = [&](GraphCommand c) { asked.push_back(c); };
  // A menu built after onCommand is set sends each triggered action to the handler as a
  // GraphCommand.
  auto handled = makePopupMenu(graph, &sample.view);
  handled->findChild<QAction*>("GraphTypePie")->trigger();
  handled->findChild<QAction*>("Print")->trigger();
  EXPECT_EQ(asked, (std::vector<GraphCommand>{GraphCommand::TypePie, GraphCommand::Print}));
}

TEST(GraphDefaults, SetColoursColourTheSets) {
  GLOBALINSIGHT graph;
  graph.INIT(0, 0, 0);
  graph.SETSETCOLORS(0x0000FF, 0x00FF00, GraphComponent::kNoColor, 0, 0, 0);
  SampleChart sample;
  // The line's colour is read before applyTo, so it can be checked as unchanged afterwards.
  QColor lineBefore = sample.mass->color();
  applyTo(graph, *sample.chart);
  EXPECT_EQ(sample.fed->color(), QColor(255, 0, 0)) << "colours are 0xBBGGRR";
  EXPECT_EQ(sample.sold->color(), QColor(0, 255, 0));
  EXPECT_EQ(sample.mass->color(), lineBefore) << "the third set keeps its own colour";
}

TEST(GraphDefaults, PictureOfAGraph) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  // Pictures go to PTL_ARTIFACT_DIR when it is set; otherwise they go to a temporary folder that
  // is removed at the end.
  std::filesystem::path folder =
      out ? std::filesystem::path(out) : std::filesystem::temp_directory_path() / "ptl-graph";
  std::filesystem::create_directories(folder);
  GLOBALINSIGHT graph;
  graph.INIT(0, 0, 0);
  SampleChart sample;
  applyTo(graph, *sample.chart);
  sample.view.resize(640, 400);
  sample.view.show();
  QApplication::processEvents();
  EXPECT_TRUE(sample.view.grab().save(QString::fromStdString((folder / "graph.png").string())));
  auto menu = makePopupMenu(graph, &sample.view);
  // popup and processEvents let the menu lay itself out before it is grabbed.
  menu->popup({0, 0});
  QApplication::processEvents();
  EXPECT_TRUE(menu->grab().save(QString::fromStdString((folder / "graph-menu.png").string())));
  menu->hide();
  if (!out)
    std::filesystem::remove_all(folder);
}

} // namespace

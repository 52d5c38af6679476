#include "reports/graphs/graph_chart_window.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/program_locale.h"
#include "platform/windows/print_dialog.h"
#include "ui/graph_defaults_windows.h"

#include <QActionGroup>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace ptl::graphs {

namespace {

// A day number as the moment a date axis places it: noon, so that no change of clocks moves it
// to another day.
qint64 momentOf(double day) {
  const Ymd d = ymdFromDate(static_cast<int32_t>(day));
  return QDateTime(QDate(d.year, d.month, d.day), QTime(12, 0)).toMSecsSinceEpoch();
}

// The graph's columns: the first set's named points in their order, or on a date axis every day
// that any set has a point on, in date order. Each set's value in each column, where it has one.
struct Columns {
  QStringList labels;
  std::vector<double> xs;
  std::vector<std::vector<std::optional<double>>> values; // [set][column]
};

Columns columnsOf(const std::vector<GraphSet>& sets, bool dateAxis) {
  Columns c;
  if (dateAxis) {
    for (const GraphSet& s : sets)
      for (const GraphPoint& p : s.points)
        c.xs.push_back(p.x);
    std::sort(c.xs.begin(), c.xs.end());
    c.xs.erase(std::unique(c.xs.begin(), c.xs.end()), c.xs.end());
    for (double x : c.xs)
      c.labels << QString::fromStdString(formatDate("@d17", static_cast<int32_t>(x)));
  } else if (!sets.empty()) {
    for (const GraphPoint& p : sets.front().points) {
      c.xs.push_back(p.x);
      c.labels << QString::fromStdString(p.name);
    }
  }
  for (const GraphSet& s : sets) {
    std::vector<std::optional<double>> row(c.xs.size());
    for (const GraphPoint& p : s.points) {
      auto at = std::find(c.xs.begin(), c.xs.end(), p.x);
      if (at != c.xs.end())
        row[static_cast<std::size_t>(at - c.xs.begin())] = p.y;
    }
    c.values.push_back(std::move(row));
  }
  return c;
}

} // namespace

GraphChartView::GraphChartView(QWidget* parent) : QChartView(parent) {
  setObjectName("?Insight");
  setRenderHint(QPainter::Antialiasing);
  setRubberBand(QChartView::NoRubberBand);
  m_graph.INIT(0, static_cast<LONG>(GraphType::Bar), 1.0);
  m_choosePrinter = [this](QPrinter& printer) {
    PrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
  };
}

GraphChartView::~GraphChartView() = default;

void GraphChartView::buildMenu() {
  delete m_menu;
  m_menu = new QMenu(this);
  m_menu->setObjectName("GraphMenu");
  auto text = [](const std::string& t) { return QString::fromStdString(t); };
  QAction* copy = m_menu->addAction(text(m_graph.COPYTEXT));
  copy->setObjectName("Copy");
  connect(copy, &QAction::triggered, this, &GraphChartView::copyToClipboard);
  QAction* print = m_menu->addAction(text(m_graph.PRINTTEXT));
  print->setObjectName("Print");
  connect(print, &QAction::triggered, this, &GraphChartView::printGraph);
  QMenu* types = m_menu->addMenu(text(m_graph.GRAPHTYPETEXT));
  types->setObjectName("SetGraphType");
  types->menuAction()->setObjectName("SetGraphType");
  auto* group = new QActionGroup(types);
  const std::pair<const std::string*, std::pair<const char*, GraphType>> items[] = {
      {&m_graph.GRAPHTYPELINETEXT, {"LineType", GraphType::Line}},
      {&m_graph.GRAPHTYPEBARTEXT, {"BarType", GraphType::Bar}},
      {&m_graph.GRAPHTYPEPARETOTEXT, {"ParetoType", GraphType::Pareto}},
  };
  for (const auto& [label, item] : items) {
    QAction* a = types->addAction(text(*label));
    a->setObjectName(item.first);
    a->setCheckable(true);
    a->setChecked(item.second == m_type);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, type = item.second] { setGraphType(type); });
  }
}

void GraphChartView::setLook(ChartLook look) {
  m_look = std::move(look);
  redraw();
}

void GraphChartView::setSets(std::vector<GraphSet> sets) {
  m_sets = std::move(sets);
  redraw();
}

void GraphChartView::setGraphType(GraphType type) {
  m_type = type;
  if (m_menu) {
    const char* name = type == GraphType::Line     ? "LineType"
                       : type == GraphType::Pareto ? "ParetoType"
                                                   : "BarType";
    if (auto* a = m_menu->findChild<QAction*>(name))
      a->setChecked(true);
  }
  redraw();
}

QString GraphChartView::valueText(double value) {
  QString t = QString::number(value, 'f', 3);
  while (t.endsWith('0'))
    t.chop(1);
  if (t.endsWith('.'))
    t.chop(1);
  return t == "-0" ? "0" : t;
}

void GraphChartView::showTip(bool on, double value) {
  if (!on || !m_look.valueTips) {
    m_tip.clear();
    QToolTip::hideText();
    return;
  }
  m_tip = valueText(value);
  QToolTip::showText(QCursor::pos(), m_tip, this);
}

namespace {

// Called with a value under the pointer (true) or when it leaves it (false).
using Tip = std::function<void(bool on, double value)>;

QChart* newChart(const ChartLook& look) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitle(QString::fromStdString(look.title));
  chart->setBackgroundBrush(look.background);
  chart->setBackgroundPen(QPen(Qt::black));
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 4, 10, 4));
  return chart;
}

// The Y axis: fixed, or from 0 (or the least value below it) to the largest value.
QValueAxis* addYAxis(QChart& chart, const ChartLook& look, const Columns& columns) {
  auto* yAxis = new QValueAxis;
  yAxis->setLabelFormat("%g");
  if (look.fixedAxis) {
    yAxis->setRange(look.axisMin, look.axisMax);
  } else {
    double low = 0, high = 0;
    for (const auto& row : columns.values)
      for (const auto& v : row)
        if (v) {
          low = std::min(low, *v);
          high = std::max(high, *v);
        }
    if (high <= low)
      high = low + 1;
    yAxis->setRange(low, high);
    yAxis->applyNiceNumbers();
  }
  chart.addAxis(yAxis, Qt::AlignLeft);
  return yAxis;
}

// The order of the columns: as they come, or for a Pareto graph by the first set's values,
// largest first, with the first set's running share of its total.
struct ColumnOrder {
  std::vector<std::size_t> order;
  std::vector<double> cumulative;
};

ColumnOrder orderOf(const Columns& columns, GraphType type) {
  const std::size_t count = columns.xs.size();
  ColumnOrder o;
  o.order.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    o.order[i] = i;
  if (type == GraphType::Pareto && !columns.values.empty()) {
    std::vector<GraphPoint> points;
    for (std::size_t i = 0; i < count; ++i)
      points.push_back({"", static_cast<double>(i), columns.values.front()[i].value_or(0.0)});
    const std::vector<GraphPoint> ordered = paretoOrder(points);
    for (std::size_t i = 0; i < count; ++i)
      o.order[i] = static_cast<std::size_t>(ordered[i].x);
    o.cumulative = cumulativePercentages(ordered);
  }
  return o;
}

// A line graph on a date axis: each set's own points on the time line, so that no set drops to 0
// where only the other has a point.
void addTimeLines(QChart& chart, QValueAxis& yAxis, const Columns& columns,
                  const std::vector<GraphSet>& sets) {
  const std::size_t count = columns.xs.size();
  auto* xAxis = new QDateTimeAxis;
  xAxis->setFormat(programDateFormat(QLocale::ShortFormat));
  double first = count ? columns.xs.front() : dateFromYmd(2000, 1, 1);
  double last = count ? columns.xs.back() : first;
  xAxis->setRange(QDateTime::fromMSecsSinceEpoch(momentOf(first - 1)),
                  QDateTime::fromMSecsSinceEpoch(momentOf(last + 1)));
  xAxis->setTickCount(std::clamp(static_cast<int>(count) + 1, 2, 6));
  xAxis->setLabelsAngle(-90);
  chart.addAxis(xAxis, Qt::AlignBottom);
  for (const GraphSet& s : sets) {
    auto* line = new QLineSeries;
    line->setName(QString::fromStdString(s.description));
    for (const GraphPoint& p : s.points)
      line->append(static_cast<qreal>(momentOf(p.x)), p.y);
    chart.addSeries(line);
    line->attachAxis(xAxis);
    line->attachAxis(&yAxis);
  }
}

// The dates along the bottom of a bar graph, in the columns' order. Turned on end, a date needs
// a line's height across: where the graph has no room for every column's date, every second,
// third... column has its date, so that none is cut short. The graph spaces them again whenever
// its width changes.
QCategoryAxis* addDateAxis(QChart& chart, const Columns& columns, const ColumnOrder& o) {
  auto* xAxis = new QCategoryAxis;
  QStringList labels;
  for (std::size_t i : o.order)
    labels << columns.labels[static_cast<qsizetype>(i)];
  xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  xAxis->setStartValue(-0.5);
  xAxis->setRange(-0.5, std::max<qsizetype>(labels.size(), 1) - 0.5);
  xAxis->setLabelsAngle(-90);
  xAxis->setGridLineVisible(false);
  chart.addAxis(xAxis, Qt::AlignBottom);
  auto space = [xAxis, labels](const QRectF& plot) {
    // A line's height and the chart's padding either side of a label.
    const int across = QFontMetrics(xAxis->labelsFont()).height() + 12;
    const qsizetype room =
        std::max<qsizetype>(1, static_cast<qsizetype>(plot.width()) / across - 1);
    const qsizetype step = std::max<qsizetype>(1, (labels.size() + room - 1) / room);
    const QStringList now = xAxis->categoriesLabels();
    if (!now.isEmpty() && now.size() == (labels.size() + step - 1) / step)
      return; // spaced so already
    for (const QString& label : now)
      xAxis->remove(label);
    for (qsizetype i = 0; i < labels.size(); i += step)
      xAxis->append(labels[i], static_cast<qreal>(i));
  };
  space(QRectF(0, 0, 1e6, 1));
  QObject::connect(&chart, &QChart::plotAreaChanged, xAxis, space);
  return xAxis;
}

// The columns' labels along the bottom, in their order.
QBarCategoryAxis* addCategoryAxis(QChart& chart, const Columns& columns, const ColumnOrder& o) {
  auto* xAxis = new QBarCategoryAxis;
  QStringList labels;
  for (std::size_t i : o.order)
    labels << columns.labels[static_cast<qsizetype>(i)];
  xAxis->append(labels);
  chart.addAxis(xAxis, Qt::AlignBottom);
  return xAxis;
}

// A line a set through its values in the columns' order, skipping the columns it has none in.
void addCategoryLines(QChart& chart, QAbstractAxis& xAxis, QValueAxis& yAxis,
                      const Columns& columns, const ColumnOrder& o,
                      const std::vector<GraphSet>& sets) {
  for (std::size_t s = 0; s < sets.size(); ++s) {
    auto* line = new QLineSeries;
    line->setName(QString::fromStdString(sets[s].description));
    for (std::size_t i = 0; i < columns.xs.size(); ++i)
      if (const auto& v = columns.values[s][o.order[i]])
        line->append(static_cast<qreal>(i), *v);
    chart.addSeries(line);
    line->attachAxis(&xAxis);
    line->attachAxis(&yAxis);
  }
}

// A bar a set in each column, its value shown over it when asked and under the pointer.
void addBars(QChart& chart, QAbstractAxis& xAxis, QValueAxis& yAxis, const Columns& columns,
             const ColumnOrder& o, const std::vector<GraphSet>& sets, bool dataLabels,
             QObject* receiver, const Tip& tip) {
  auto* bars = new QBarSeries;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    auto* set = new QBarSet(QString::fromStdString(sets[s].description));
    for (std::size_t i : o.order)
      *set << columns.values[s][i].value_or(0.0);
    QObject::connect(set, &QBarSet::hovered, receiver,
                     [tip, set](bool on, int index) { tip(on, set->at(index)); });
    bars->append(set);
  }
  for (QBarSet* set : bars->barSets())
    set->setLabelColor(Qt::black);
  bars->setLabelsVisible(dataLabels);
  bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  bars->setLabelsFormat("@value");
  chart.addSeries(bars);
  bars->attachAxis(&xAxis);
  bars->attachAxis(&yAxis);
}

// The running share on an axis of its own, on the right.
void addParetoShare(QChart& chart, QAbstractAxis& xAxis, const std::vector<double>& cumulative) {
  auto* shareAxis = new QValueAxis;
  shareAxis->setRange(0, 100);
  shareAxis->setLabelFormat("%.0f%%");
  chart.addAxis(shareAxis, Qt::AlignRight);
  auto* share = new QLineSeries;
  for (std::size_t i = 0; i < cumulative.size(); ++i)
    share->append(static_cast<qreal>(i), cumulative[i]);
  chart.addSeries(share);
  share->attachAxis(&xAxis);
  share->attachAxis(shareAxis);
  share->setObjectName("Cumulative");
}

// The sets' lines show their values at their points when asked, and under the pointer.
void labelLinePoints(QChart& chart, bool dataLabels, QObject* receiver, const Tip& tip) {
  for (QAbstractSeries* series : chart.series()) {
    auto* xy = qobject_cast<QXYSeries*>(series);
    if (!xy || xy->objectName() == "Cumulative")
      continue;
    xy->setPointLabelsVisible(dataLabels);
    xy->setPointLabelsFormat("@yPoint");
    xy->setPointLabelsClipping(false);
    QObject::connect(xy, &QXYSeries::hovered, receiver,
                     [tip](const QPointF& point, bool on) { tip(on, point.y()); });
  }
}

// A set's line alone draws nothing for a single point: that one is marked. The legend names the
// sets that have a name; without any it makes room for the graph.
void finishSeriesAndLegend(QChart& chart) {
  for (QAbstractSeries* series : chart.series())
    if (auto* xy = qobject_cast<QXYSeries*>(series); xy && xy->count() == 1)
      xy->setPointsVisible(true);
  bool named = false;
  for (QLegendMarker* marker : chart.legend()->markers()) {
    const bool shown = !marker->label().isEmpty() && marker->series()->objectName() != "Cumulative";
    marker->setVisible(shown);
    named = named || shown;
  }
  if (!named)
    chart.legend()->hide();
}

} // namespace

void GraphChartView::redraw() {
  QChart* chart = newChart(m_look);
  const Columns columns = columnsOf(m_sets, m_look.dateAxis);
  QValueAxis* yAxis = addYAxis(*chart, m_look, columns);
  const ColumnOrder order = orderOf(columns, m_type);
  const Tip tip = [this](bool on, double value) { showTip(on, value); };

  if (m_type == GraphType::Line && m_look.dateAxis) {
    addTimeLines(*chart, *yAxis, columns, m_sets);
  } else {
    QAbstractAxis* xAxis = m_look.dateAxis
                               ? static_cast<QAbstractAxis*>(addDateAxis(*chart, columns, order))
                               : addCategoryAxis(*chart, columns, order);
    if (m_type == GraphType::Line)
      addCategoryLines(*chart, *xAxis, *yAxis, columns, order, m_sets);
    else
      addBars(*chart, *xAxis, *yAxis, columns, order, m_sets, m_look.dataLabels, this, tip);
    if (m_type == GraphType::Pareto)
      addParetoShare(*chart, *xAxis, order.cumulative);
  }
  labelLinePoints(*chart, m_look.dataLabels, this, tip);

  applyTo(m_graph, *chart);
  if (m_look.yLabelColor.isValid())
    yAxis->setLabelsColor(m_look.yLabelColor);
  finishSeriesAndLegend(*chart);

  QChart* old = this->chart();
  setChart(chart);
  delete old;
  m_tip.clear();
}

void GraphChartView::contextMenuEvent(QContextMenuEvent* event) {
  if (!m_menu)
    return;
  m_menu->exec(event->globalPos());
  event->accept();
}

void GraphChartView::copyToClipboard() {
  QApplication::clipboard()->setPixmap(grab());
}

void GraphChartView::paintGraph(QPainter& painter, const QRectF& target) {
  const QRect source = viewport()->rect();
  if (source.isEmpty() || target.isEmpty())
    return;
  // As wide as the target allows, or as high, keeping the graph's proportions.
  QSizeF size = QSizeF(source.size()).scaled(target.size(), Qt::KeepAspectRatio);
  render(&painter, QRectF(target.topLeft(), size), source, Qt::IgnoreAspectRatio);
}

void GraphChartView::printGraph() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(chart() ? chart()->title() : QString());
  if (!m_choosePrinter || !m_choosePrinter(printer))
    return;
  QPainter painter;
  if (!painter.begin(&printer))
    return;
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  paintGraph(painter, QRectF(QPointF(0, 0), page.size()));
  painter.end();
}

} // namespace ptl::graphs

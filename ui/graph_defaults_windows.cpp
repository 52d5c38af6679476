/*
 * Turns a GraphComponent's stored look into settings on a Qt chart, and builds the graph's pop-up
 * menu from its texts. applyTo reads the legend, font heights, styles and set colours and pushes
 * them onto the chart's legend, axes and series, so it only affects axes and series already
 * attached. makePopupMenu creates one action per GraphCommand. Each action goes either to the
 * graph's onCommand or to a built-in zoom or copy on the view, and the rest are disabled.
 */
#include "ui/graph_defaults_windows.h"

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QLegend>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QXYSeries>

#include <optional>

namespace ptl {

namespace {

QFont withPoints(QFont font, LONG points) {
  // A height of zero or below keeps the font's existing size, so an unset height leaves the
  // chart's own text size alone.
  if (points > 0)
    font.setPointSize(points);
  return font;
}

// Colours are kept as 0xBBGGRR.
QColor colorOf(LONG bgr) {
  // Red sits in the low byte: 0x0000FF gives QColor(255, 0, 0) and 0xFF0000 gives QColor(0, 0,
  // 255).
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

void applyTo(const GraphComponent& graph, QChart& chart) {
  QLegend* legend = chart.legend();
  if (graph.LEGENDPOSITION == GraphComponent::kLegendNone) {
    legend->hide();
  } else {
    legend->show();
    switch (graph.LEGENDPOSITION) {
    case GraphComponent::kLegendTop:
      legend->setAlignment(Qt::AlignTop);
      break;
    case GraphComponent::kLegendLeft:
      legend->setAlignment(Qt::AlignLeft);
      break;
    case GraphComponent::kLegendRight:
      legend->setAlignment(Qt::AlignRight);
      break;
    // Bottom and any value outside 0 to 4, such as 7, both put the legend at the bottom.
    default:
      legend->setAlignment(Qt::AlignBottom);
      break;
    }
  }
  legend->setFont(withPoints(legend->font(), graph.LEGENDFONTHEIGHT));
  chart.setTitleFont(withPoints(chart.titleFont(), graph.HEADERFONTHEIGHT));

  for (QAbstractAxis* axis : chart.axes()) {
    // Horizontal axes take the X heights and vertical ones the Y heights.
    bool across = axis->orientation() == Qt::Horizontal;
    axis->setTitleFont(
        withPoints(axis->titleFont(), across ? graph.XNAMEFONTHEIGHT : graph.YNAMEFONTHEIGHT));
    axis->setLabelsFont(
        withPoints(axis->labelsFont(), across ? graph.XFONTHEIGHT : graph.YFONTHEIGHT));
    axis->setGridLineVisible(graph.axisStyle() != 0);
  }

  // Sets are counted over the chart: each line or point series is one, and each set of bars.
  std::size_t set = 0;
  // Each call uses up the next set number even when it yields no colour, so set numbers stay in
  // step with the order of series and bar sets. From the seventh set on, or where the entry is
  // kNoColor, the chart keeps its own colour. Example: a line series followed by a bar series with
  // two sets uses entries 0, 1 and 2.
  auto setColor = [&]() -> std::optional<QColor> {
    std::size_t n = set++;
    if (n < graph.setColors().size() && graph.setColors()[n] != GraphComponent::kNoColor)
      return colorOf(graph.setColors()[n]);
    return std::nullopt;
  };
  for (QAbstractSeries* series : chart.series()) {
    if (auto* xy = qobject_cast<QXYSeries*>(series)) {
      xy->setPointLabelsFont(withPoints(xy->pointLabelsFont(), graph.DATAFONTHEIGHT));
      xy->setPointsVisible(graph.dataStyle() != 1);
      if (auto c = setColor())
        xy->setColor(*c);
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
      for (QBarSet* s : bars->barSets()) {
        s->setLabelFont(withPoints(s->labelFont(), graph.DATAFONTHEIGHT));
        if (auto c = setColor())
          s->setColor(*c);
      }
    } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
      // Pie slices get only the data font; they neither take a set colour nor advance the set
      // count.
      for (QPieSlice* slice : pie->slices())
        slice->setLabelFont(withPoints(slice->labelFont(), graph.DATAFONTHEIGHT));
    }
  }
}

std::unique_ptr<QMenu> makePopupMenu(const GraphComponent& graph, QChartView* view,
                                     QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  // The callback is copied, so the actions work from this copy; setting onCommand later does not
  // change a menu already built.
  auto handler = graph.onCommand;
  auto add = [&](QMenu* into, const std::string& text, const char* name, GraphCommand command,
                 std::function<void()> builtIn = {}) {
    QAction* a = into->addAction(QString::fromStdString(text));
    a->setObjectName(name);
    // onCommand takes precedence over the built-in action: with a handler set, zoom and copy are
    // also sent to the window instead of acting on the view.
    if (handler)
      QObject::connect(a, &QAction::triggered, a, [handler, command] { handler(command); });
    else if (builtIn)
      QObject::connect(a, &QAction::triggered, a, builtIn);
    else
      a->setEnabled(false);
  };
  // With no view, the zoom actions still appear and are enabled but do nothing.
  QChart* chart = view ? view->chart() : nullptr;
  add(menu.get(), graph.ZOOMINTEXT, "ZoomIn", GraphCommand::ZoomIn, [chart] {
    if (chart)
      chart->zoomIn();
  });
  add(menu.get(), graph.ZOOMOUTTEXT, "ZoomOut", GraphCommand::ZoomOut, [chart] {
    if (chart)
      chart->zoomOut();
  });
  add(menu.get(), graph.CYCLESETSTEXT, "CycleSets", GraphCommand::CycleSets);
  add(menu.get(), graph.DRILLDOWNTEXT, "DrillDown", GraphCommand::DrillDown);
  add(menu.get(), graph.BACKUPTEXT, "BackUp", GraphCommand::BackUp);
  QMenu* types = menu->addMenu(QString::fromStdString(graph.GRAPHTYPETEXT));
  types->setObjectName("GraphType");
  types->menuAction()->setObjectName("GraphType");
  add(types, graph.GRAPHTYPEBARTEXT, "GraphTypeBar", GraphCommand::TypeBar);
  add(types, graph.GRAPHTYPELINETEXT, "GraphTypeLine", GraphCommand::TypeLine);
  add(types, graph.GRAPHTYPEPIETEXT, "GraphTypePie", GraphCommand::TypePie);
  add(types, graph.GRAPHTYPEGANTTTEXT, "GraphTypeGantt", GraphCommand::TypeGantt);
  add(types, graph.GRAPHTYPEPARETOTEXT, "GraphTypePareto", GraphCommand::TypePareto);
  add(types, graph.GRAPHTYPETIMETEXT, "GraphTypeTime", GraphCommand::TypeTime);
  menu->addSeparator();
  // The QPointer turns null if the view is deleted while the menu lives, so Copy then does nothing
  // instead of grabbing a destroyed widget.
  QPointer<QChartView> target = view;
  add(menu.get(), graph.COPYTEXT, "Copy", GraphCommand::Copy, [target] {
    if (target)
      QApplication::clipboard()->setPixmap(target->grab());
  });
  add(menu.get(), graph.SAVEASTEXT, "SaveAs", GraphCommand::SaveAs);
  add(menu.get(), graph.PRINTTEXT, "Print", GraphCommand::Print);
  return menu;
}

} // namespace ptl

#include "ui/graph_defaults.h"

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
  if (points > 0)
    font.setPointSize(points);
  return font;
}

// Colours are kept as 0xBBGGRR.
QColor colorOf(LONG bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

GraphComponent::~GraphComponent() = default;

LONG GraphComponent::INIT(LONG first, LONG second, REAL third) {
  m_init = {first, second, third};
  LEGENDPOSITION = kLegendBottom;
  LEGENDFONTHEIGHT = 10;
  LEGENDANGLE = 0;
  LEGENDSTACKED = 1;
  HEADERFONTHEIGHT = XNAMEFONTHEIGHT = XFONTHEIGHT = YNAMEFONTHEIGHT = YFONTHEIGHT =
      DATAFONTHEIGHT = 10;
  m_dataStyle = 0;
  m_axisStyle = 0;
  m_setColors.fill(kNoColor);
  ZOOMINTEXT = "Zoom in";
  ZOOMOUTTEXT = "Zoom out";
  CYCLESETSTEXT = "Cycle sets";
  DRILLDOWNTEXT = "Drill down";
  BACKUPTEXT = "Back up";
  GRAPHTYPETEXT = "Graph type";
  GRAPHTYPEBARTEXT = "Bar";
  GRAPHTYPELINETEXT = "Line";
  GRAPHTYPEPIETEXT = "Pie";
  GRAPHTYPEGANTTTEXT = "Gantt";
  GRAPHTYPEPARETOTEXT = "Pareto";
  GRAPHTYPETIMETEXT = "Time";
  COPYTEXT = "Copy";
  SAVEASTEXT = "Save as...";
  PRINTTEXT = "Print";
  return 0;
}

void GraphComponent::SETSTYLE(LONG style, LONG kind) {
  if (kind == kDataStyle)
    m_dataStyle = style;
  else if (kind == kAxisStyle)
    m_axisStyle = style;
}

void GraphComponent::SETSETCOLORS(LONG set1, LONG set2, LONG set3, LONG set4, LONG set5,
                                  LONG set6) {
  m_setColors = {set1, set2, set3, set4, set5, set6};
}

LONG GraphComponent::GETOVERRIDECOLOR(LONG, LONG) {
  return kNoColor;
}

void GraphComponent::applyTo(QChart& chart) const {
  QLegend* legend = chart.legend();
  if (LEGENDPOSITION == kLegendNone) {
    legend->hide();
  } else {
    legend->show();
    switch (LEGENDPOSITION) {
    case kLegendTop:
      legend->setAlignment(Qt::AlignTop);
      break;
    case kLegendLeft:
      legend->setAlignment(Qt::AlignLeft);
      break;
    case kLegendRight:
      legend->setAlignment(Qt::AlignRight);
      break;
    default:
      legend->setAlignment(Qt::AlignBottom);
      break;
    }
  }
  legend->setFont(withPoints(legend->font(), LEGENDFONTHEIGHT));
  chart.setTitleFont(withPoints(chart.titleFont(), HEADERFONTHEIGHT));

  for (QAbstractAxis* axis : chart.axes()) {
    bool across = axis->orientation() == Qt::Horizontal;
    axis->setTitleFont(withPoints(axis->titleFont(), across ? XNAMEFONTHEIGHT : YNAMEFONTHEIGHT));
    axis->setLabelsFont(withPoints(axis->labelsFont(), across ? XFONTHEIGHT : YFONTHEIGHT));
    axis->setGridLineVisible(m_axisStyle != 0);
  }

  // Sets are counted over the chart: each line or point series is one, and each set of bars.
  std::size_t set = 0;
  auto setColor = [&]() -> std::optional<QColor> {
    std::size_t n = set++;
    if (n < m_setColors.size() && m_setColors[n] != kNoColor)
      return colorOf(m_setColors[n]);
    return std::nullopt;
  };
  for (QAbstractSeries* series : chart.series()) {
    if (auto* xy = qobject_cast<QXYSeries*>(series)) {
      xy->setPointLabelsFont(withPoints(xy->pointLabelsFont(), DATAFONTHEIGHT));
      xy->setPointsVisible(m_dataStyle != 1);
      if (auto c = setColor())
        xy->setColor(*c);
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
      for (QBarSet* s : bars->barSets()) {
        s->setLabelFont(withPoints(s->labelFont(), DATAFONTHEIGHT));
        if (auto c = setColor())
          s->setColor(*c);
      }
    } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
      for (QPieSlice* slice : pie->slices())
        slice->setLabelFont(withPoints(slice->labelFont(), DATAFONTHEIGHT));
    }
  }
}

std::unique_ptr<QMenu> GraphComponent::makePopupMenu(QChartView* view, QWidget* parent) const {
  auto menu = std::make_unique<QMenu>(parent);
  auto handler = onCommand;
  auto add = [&](QMenu* into, const std::string& text, const char* name, GraphCommand command,
                 std::function<void()> builtIn = {}) {
    QAction* a = into->addAction(QString::fromStdString(text));
    a->setObjectName(name);
    if (handler)
      QObject::connect(a, &QAction::triggered, a, [handler, command] { handler(command); });
    else if (builtIn)
      QObject::connect(a, &QAction::triggered, a, builtIn);
    else
      a->setEnabled(false);
  };
  QChart* chart = view ? view->chart() : nullptr;
  add(menu.get(), ZOOMINTEXT, "ZoomIn", GraphCommand::ZoomIn, [chart] {
    if (chart)
      chart->zoomIn();
  });
  add(menu.get(), ZOOMOUTTEXT, "ZoomOut", GraphCommand::ZoomOut, [chart] {
    if (chart)
      chart->zoomOut();
  });
  add(menu.get(), CYCLESETSTEXT, "CycleSets", GraphCommand::CycleSets);
  add(menu.get(), DRILLDOWNTEXT, "DrillDown", GraphCommand::DrillDown);
  add(menu.get(), BACKUPTEXT, "BackUp", GraphCommand::BackUp);
  QMenu* types = menu->addMenu(QString::fromStdString(GRAPHTYPETEXT));
  types->setObjectName("GraphType");
  types->menuAction()->setObjectName("GraphType");
  add(types, GRAPHTYPEBARTEXT, "GraphTypeBar", GraphCommand::TypeBar);
  add(types, GRAPHTYPELINETEXT, "GraphTypeLine", GraphCommand::TypeLine);
  add(types, GRAPHTYPEPIETEXT, "GraphTypePie", GraphCommand::TypePie);
  add(types, GRAPHTYPEGANTTTEXT, "GraphTypeGantt", GraphCommand::TypeGantt);
  add(types, GRAPHTYPEPARETOTEXT, "GraphTypePareto", GraphCommand::TypePareto);
  add(types, GRAPHTYPETIMETEXT, "GraphTypeTime", GraphCommand::TypeTime);
  menu->addSeparator();
  QPointer<QChartView> target = view;
  add(menu.get(), COPYTEXT, "Copy", GraphCommand::Copy, [target] {
    if (target)
      QApplication::clipboard()->setPixmap(target->grab());
  });
  add(menu.get(), SAVEASTEXT, "SaveAs", GraphCommand::SaveAs);
  add(menu.get(), PRINTTEXT, "Print", GraphCommand::Print);
  return menu;
}

LONG GLOBALINSIGHT::INIT(LONG first, LONG second, REAL third) {
  LONG result = GraphComponent::INIT(first, second, third);
  LEGENDPOSITION = 2;
  LEGENDFONTHEIGHT = 8;
  LEGENDANGLE = 0;
  LEGENDSTACKED = 0;
  SETSTYLE(1, kDataStyle);
  SETSTYLE(29, kAxisStyle);
  HEADERFONTHEIGHT = 12;
  XNAMEFONTHEIGHT = 8;
  XFONTHEIGHT = 8;
  YNAMEFONTHEIGHT = 8;
  YFONTHEIGHT = 8;
  DATAFONTHEIGHT = 8;
  ZOOMINTEXT = "Zoom In";
  ZOOMOUTTEXT = "Zoom Out";
  CYCLESETSTEXT = "Cycle Sets";
  DRILLDOWNTEXT = "Drill Down";
  BACKUPTEXT = "Back Up";
  GRAPHTYPETEXT = "Graph Type";
  GRAPHTYPEBARTEXT = "Bar";
  GRAPHTYPELINETEXT = "Line";
  GRAPHTYPEPIETEXT = "Pie";
  GRAPHTYPEGANTTTEXT = "Gantt";
  GRAPHTYPEPARETOTEXT = "Pareto";
  GRAPHTYPETIMETEXT = "Time";
  COPYTEXT = "Copy";
  SAVEASTEXT = "Save As...";
  PRINTTEXT = "Print Graph";
  return result;
}

void GLOBALINSIGHT::SETSETCOLORS(LONG set1, LONG set2, LONG set3, LONG set4, LONG set5, LONG set6) {
  GraphComponent::SETSETCOLORS(set1, set2, set3, set4, set5, set6);
}

LONG GLOBALINSIGHT::GETOVERRIDECOLOR(LONG set, LONG point) {
  return GraphComponent::GETOVERRIDECOLOR(set, point);
}

} // namespace ptl

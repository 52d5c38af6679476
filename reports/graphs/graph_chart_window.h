#pragma once
// The graph of a graph window: draws the sets of points graph_points.h gives as a bar, line or
// Pareto graph on a Qt chart with the system's graph look, and offers the graph's pop-up menu:
// "Copy" (a picture of the graph on the clipboard), "Print Graph" (the graph alone on the
// printer) and "Graph Type" with "Line", "Bar" and "Pareto". A left click does nothing.

#include "reports/graphs/graph_points.h"
#include "ui/graph_defaults.h"

#include <QChartView>
#include <QColor>

#include <functional>
#include <string>
#include <vector>

class QMenu;
class QPainter;
class QPrinter;

namespace ptl::graphs {

// What a window's graph shows besides its points.
struct ChartLook {
  std::string title; // the header over the graph; empty for none
  // The Y axis: from axisMin to axisMax whatever the values, or else fitted to them (from 0).
  bool fixedAxis = false;
  double axisMin = kPercentAxisMin;
  double axisMax = kPercentAxisMax;
  // X is a day number (the points carry no names); otherwise the first set's point names.
  bool dateAxis = false;
  bool dataLabels = false; // every point's value beside it
  bool valueTips = false;  // the value of the point under the mouse as a tool tip
  QColor yLabelColor;      // the Y axis's texts; invalid for the chart's own
  QColor background = QColor(192, 192, 192);
};

class GraphChartView : public QChartView {
  Q_OBJECT

public:
  explicit GraphChartView(QWidget* parent = nullptr);
  ~GraphChartView() override;

  // The graph's look and pop-up texts; INIT it before building the menu.
  GLOBALINSIGHT& graph() { return m_graph; }
  // The pop-up menu with the graph's texts: "Copy", "Print", "SetGraphType" with "LineType",
  // "BarType" and "ParetoType" (the actions' object names).
  void buildMenu();
  QMenu* popupMenu() const { return m_menu; }

  void setLook(ChartLook look);
  const ChartLook& look() const { return m_look; }
  // New points: the graph is drawn again in its current type.
  void setSets(std::vector<GraphSet> sets);
  const std::vector<GraphSet>& sets() const { return m_sets; }
  // The type lasts until the view ends, whatever points come.
  void setGraphType(GraphType type);
  GraphType graphType() const { return m_type; }

  // Copy: a picture of the graph as shown goes to the clipboard.
  void copyToClipboard();
  // Print Graph: asks for the printer (the print dialog, unless a test chose another way) and
  // prints the graph alone on one page, as large as the page takes it.
  void printGraph();
  void setPrinterChoice(std::function<bool(QPrinter&)> choose) {
    m_choosePrinter = std::move(choose);
  }
  // Draws the graph into `target` of a painter's device, keeping its proportions.
  void paintGraph(QPainter& painter, const QRectF& target);

  // The tip shown for the point under the mouse last (empty once the mouse left it).
  QString tip() const { return m_tip; }
  // What the tip says of a value.
  static QString valueText(double value);

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void redraw();
  void showTip(bool on, double value);

  GLOBALINSIGHT m_graph;
  ChartLook m_look;
  std::vector<GraphSet> m_sets;
  GraphType m_type = GraphType::Bar;
  QMenu* m_menu = nullptr;
  QString m_tip;
  std::function<bool(QPrinter&)> m_choosePrinter;
};

} // namespace ptl::graphs

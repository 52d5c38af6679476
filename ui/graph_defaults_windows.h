#pragma once
// A graph's look on a Qt chart, and the graph's pop-up menu (graph_defaults.h keeps the look).

#include "ui/graph_defaults.h"

#include <memory>

class QChart;
class QChartView;
class QMenu;
class QWidget;

namespace ptl {

// Gives a chart the graph's look: legend, fonts, styles and set colours. Call it after the series
// and axes are added.
void applyTo(const GraphComponent& graph, QChart& chart);

// The pop-up menu with the graph's texts, its actions named after the commands ("ZoomIn",
// "GraphType", "GraphTypeBar", ..., "Print"). Zoom and copy work on the view when the graph has no
// onCommand; other commands are offered only when it has.
std::unique_ptr<QMenu> makePopupMenu(const GraphComponent& graph, QChartView* view,
                                     QWidget* parent = nullptr);

} // namespace ptl

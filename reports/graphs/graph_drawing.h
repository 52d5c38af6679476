#pragma once
// A graph drawn from its points (graph_points.h) into a rectangle: bars, lines, or a Pareto graph
// with its cumulative line; a Y axis fixed from 0 to 100 for percentages or fitted to the values
// for masses and feed; the values over their points; the point names or the dates under them.
//
// The drawing is a list of report items (texts, lines, boxes) in thousandths of an inch, so a
// report band prints it through the same path as its own texts, and the PDF holds it exactly. A
// window that prints or copies its graph paints the same items with paintGraph().

#include "platform/reporting/document.h"
#include "reports/graphs/graph_points.h"

#include <cstdint>
#include <string>
#include <vector>

class QImage;
class QPainter;
class QRectF;

namespace ptl::graphs {

using reporting::Mils;

// What to draw and how.
struct Graph {
  GraphType type = GraphType::Bar;
  std::string title; // over the graph; empty: none
  std::vector<GraphSet> sets;
  // X: the points' own positions, labelled with their names (the five percentages), or day
  // numbers, placed by date and labelled with dates.
  bool dateAxis = false;
  // Y: fixed from yMin to yMax (values beyond are drawn to the edge, the axis stays), or
  // fitted to the values.
  bool fixedY = false;
  double yMin = 0;
  double yMax = 0;
  bool dataLabels = false;             // each point's value over it
  bool legend = false;                 // the sets' descriptions under the graph
  std::uint32_t background = 0xFFFFFF; // 0xRRGGBB
  std::uint32_t border = 0x000000;
  std::uint32_t yTextColor = 0x000000; // the Y axis's figures
};

// The graph of a feed's or a ration's five percentages: bars on the fixed 0 to 100 axis, each
// with its value, `title` over them (empty: none).
Graph percentageGraph(GraphSet set, std::string title = {});
// An animal's masses and relative kilograms fed over their dates: bars on a fitted axis with red
// figures, the two sets named in a legend.
Graph weightFeedPicture(const WeightFeedGraph& g);

// The colour a set is drawn in (set 0 is the first), and the cumulative line of a Pareto graph.
std::uint32_t setColor(std::size_t set);
inline constexpr std::uint32_t kCumulativeColor = 0xE07B00;

// The graph as items, placed from (0, 0) within `width` x `height`.
std::vector<reporting::Item> drawGraph(const Graph& graph, Mils width, Mils height);

// Paints the graph into `target` (in the painter's coordinates, at its device's resolution).
void paintGraph(QPainter& painter, const Graph& graph, const QRectF& target);
// The graph as a picture of `width` x `height` pixels at `dotsPerInch` (a copy to the clipboard).
QImage graphImage(const Graph& graph, int width, int height, double dotsPerInch = 96);

} // namespace ptl::graphs

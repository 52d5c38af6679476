#pragma once
// What the graphs show, without any window: the points of a feed's or a ration's five
// percentages, and an animal's masses and kilograms fed over time. The graph windows draw these
// points on a chart and the graph reports into their bands; tests read them directly.

#include "data/files_feeds_history.h"
#include "data/files_transactions.h"
#include "platform/base/types.h"
#include "platform/records/store.h"

#include <string>
#include <vector>

namespace ptl {

class Session;

namespace graphs {

// The graph types the pop-up menu offers, numbered as the graph component numbers them.
enum class GraphType { Bar = 1, Line = 2, Pareto = 10 };

struct GraphPoint {
  std::string name; // the point's label on the X axis ("Prot"); empty on a date axis
  double x = 0;     // its place on the X axis: 1 to 5, or a day number on a date axis
  double y = 0;
};

struct GraphSet {
  std::string description; // what the legend calls it
  std::vector<GraphPoint> points;
};

// The five percentages of a feed or a ration, at X 1 to 5: "Prot", "Ca", "F", "Fibre" and
// "Moist", named alike in the window and in print. Their axis is fixed from 0 to 100, whatever
// the values.
GraphSet feedPercentages(const FLF01& feed);
GraphSet rationPercentages(const FLF02& ration);
inline constexpr double kPercentAxisMin = 0.0;
inline constexpr double kPercentAxisMax = 100.0;

// An animal's weight and feed graph over a date axis (X is the line's day number): its recorded
// masses from its purchase and weighing lines only, and the kilograms of each feeding line times
// 33.33 (exact to the cent, as the two-place factors give it), so both fit one Y axis. A
// feeding day never shows a mass of 0, nor a weighing day a feed of 0.
struct WeightFeedGraph {
  GraphSet weight;
  GraphSet feed;
};
// The factor the kilograms fed are drawn with.
inline constexpr const char* kFeedFactor = "33.33";
// From the animal's lines in date order (other animals' lines and other transaction codes are
// left out). The sets are named alike in the window and in print.
WeightFeedGraph weightFeedGraph(const std::string& animalCode, const std::vector<FLT10>& lines);
// From the data set: the animal's lines in date order. A read failure is in `result`.
WeightFeedGraph weightFeedGraph(Session& session, const std::string& animalCode,
                                DbResult& result);

// A Pareto graph: the points from the largest value to the smallest (equal values keep their
// order), and the cumulative percentage of the total after each point (100 at the last; all 0
// when the total is 0).
std::vector<GraphPoint> paretoOrder(const std::vector<GraphPoint>& points);
std::vector<double> cumulativePercentages(const std::vector<GraphPoint>& ordered);

} // namespace graphs
} // namespace ptl

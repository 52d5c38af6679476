/*
 * Builds the points the graphs draw from feed, ration and transaction records. A feed and a ration
 * both pass their five percentages to one shared helper, which places them at X 1 to 5. An
 * animal's transaction lines yield a mass set and a scaled feed set, both placed by day number.
 * The session overload opens the transaction file, gathers the animal's lines, and hands them to
 * the list overload. The Pareto helpers sort points by falling value and turn that order into
 * running percentages of the total.
 */
#include "reports/graphs/graph_points.h"

#include "data/animal_lines.h"
#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"

#include <algorithm>
#include <numeric>

namespace ptl::graphs {

namespace {

// The five percentages: their names on the X axis, at 1 to 5.
GraphSet percentages(Number protein, Number calcium, Number phosphate, Number fibre,
                     Number moisture) {
  GraphSet set;
  const std::pair<const char*, Number> points[] = {
      {"Prot", protein},
      {"Ca", calcium},
      {"F", phosphate},
      {"Fibre", fibre},
      {"Moist", moisture},
  };
  // x rises after each push, so the points sit at 1 to 5 in the table's order.
  double x = 1;
  for (const auto& [name, value] : points)
    set.points.push_back({name, x++, value.toDouble()});
  return set;
}

bool sameAnimal(const FLT10& line, const std::string& code) {
  return compareNoCase(line.AnimalCode.view(), code) == 0;
}

} // namespace

GraphSet feedPercentages(const FLF01& feed) {
  return percentages(feed.ProteinPerc.value(), feed.CalciumPerc.value(),
                     feed.PhosphatePerc.value(), feed.FibrePerc.value(),
                     feed.MoisturePerc.value());
}

GraphSet rationPercentages(const FLF02& ration) {
  return percentages(ration.ProteinPerc.value(), ration.CalciumPerc.value(),
                     ration.PhosphatePerc.value(), ration.FibrePerc.value(),
                     ration.MoisturePerc.value());
}

WeightFeedGraph weightFeedGraph(const std::string& animalCode, const std::vector<FLT10>& lines) {
  WeightFeedGraph g;
  g.weight.description = "Weight recordings";
  g.feed.description = "Kg feed (relative * 33.33)";
  // This is parsed once, on the first call. The product stays a Number so it is rounded before it
  // becomes a double: 3 kg gives 99.99.
  static const Number factor = *Number::parse(kFeedFactor);
  for (const FLT10& line : lines) {
    if (!sameAnimal(line, animalCode))
      continue;
    const double day = line.Date;
    // Only purchase and weighing lines add a mass and only feeding lines add feed, so neither set
    // gets a point of 0 from the other's lines.
    if (line.TrCode == kTrPurchase || line.TrCode == kTrWeighing)
      g.weight.points.push_back({"", day, line.Weight.value().toDouble()});
    else if (line.TrCode == kTrFeeding)
      g.feed.points.push_back({"", day, (line.KgFeed.value() * factor).rounded(2).toDouble()});
  }
  return g;
}

WeightFeedGraph weightFeedGraph(Session& session, const std::string& animalCode,
                                DbResult& result) {
  result = DbResult::ok();
  std::vector<FLT10> lines;
  auto& file = session.access<FLT10>();
  if (file.useFile() != Level::Benign) {
    // The file's manager has told the user why.
    result = {DbStatus::Error, "the transaction lines could not be opened", 0};
    // lines is empty here, so both sets keep their descriptions but have no points.
    return weightFeedGraph(animalCode, lines);
  }
  result = forEachAnimalLine(file.table(), animalCode, FLT10::AnimDateKey,
                             [&lines](std::int64_t, const FLT10& line) { lines.push_back(line); });
  return weightFeedGraph(animalCode, lines);
}

std::vector<GraphPoint> paretoOrder(const std::vector<GraphPoint>& points) {
  std::vector<GraphPoint> ordered = points;
  // The comparison is strict, so stable_sort keeps equal values in their incoming order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const GraphPoint& a, const GraphPoint& b) { return a.y > b.y; });
  return ordered;
}

std::vector<double> cumulativePercentages(const std::vector<GraphPoint>& ordered) {
  const double total = std::accumulate(ordered.begin(), ordered.end(), 0.0,
                                       [](double sum, const GraphPoint& p) { return sum + p.y; });
  std::vector<double> out;
  double running = 0;
  for (const GraphPoint& p : ordered) {
    running += p.y;
    // For values 6, 3 and 1 (total 10) this gives 60, 90 and 100.
    out.push_back(total == 0 ? 0.0 : running * 100.0 / total);
  }
  // Setting the last value to exactly 100 absorbs any rounding in the running sum; when the total
  // is 0, every value stays 0.
  if (!out.empty() && total != 0)
    out.back() = 100.0;
  return out;
}

} // namespace ptl::graphs

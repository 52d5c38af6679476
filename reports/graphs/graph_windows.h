#pragma once
// The graph windows of the Reports menu's "Graphs": a list on the left and, on the right, the
// graph of the highlighted record, drawn again whenever the highlight moves.
//   FEEDGRAPH "Feed graph": the feeds and a feed's five percentages on a fixed 0 to 100 axis.
//   RATIONGRAPH "Ration graph": the rations and a ration's five percentages likewise.
//   ANIMWEIGHTFEEDGRAPH "Animal Weight:Feed ratio": the animals in the herd and the highlighted
//   animal's recorded masses and kilograms fed (times 33.33) over time.
// "Print All" starts the feed or ration graph report (every feed or ration) with a session of its
// own; "Print Animal" prints the highlighted animal's weight:feed report and waits for it.

#include "platform/windows/browse_window.h"
#include "reports/graphs/graph_chart_window.h"

#include <memory>

namespace ptl {

class ProcedureRegistry;
class WindowRegistry;

namespace graphs {

enum class GraphWindowKind { Feed, Ration, Animal };

// The reports the print buttons call, by the names they are known by.
inline constexpr const char* kFeedGraphReport = "PRINTFEEDGRAPH";
inline constexpr const char* kRationGraphReport = "PRINTRATIONGRAPH";
inline constexpr const char* kWeightFeedReport = "PRINTWEIGHTFEED";

class GraphWindow : public BrowseWindow {
  Q_OBJECT

public:
  GraphWindow(Session& session, GraphWindowKind kind, QWidget* parent = nullptr);

  GraphWindowKind kind() const { return m_kind; }
  GraphChartView* graphView() const { return m_view; }

  // "Print All": the graph report of every feed or ration, on a session of its own.
  void printAll();
  // "Print Animal": the weight:feed report of the highlighted animal, waited for.
  void printAnimal();

  // A graph window only shows its records.
  void insertRecord() override {}
  void changeRecord() override {}
  void deleteRecord() override {}

protected:
  bool init() override;
  void listReset() override { resetGraph(); }

private:
  // The graph's settings, pop-up menu and look, once (the graph's INIT).
  void initGraph();
  // The graph of the highlighted record (the graph's RESET and repopulation).
  void resetGraph();
  void placeGraph();

  GraphWindowKind m_kind;
  GraphChartView* m_view = nullptr;
  // The percentages' names on the X axis, in the user's language.
  std::vector<std::string> m_axisNames;
  // The animal graph's legend, in the user's language.
  std::string m_weightText;
  std::string m_feedText;
};

std::unique_ptr<GraphWindow> makeFeedGraphWindow(Session& session);
std::unique_ptr<GraphWindow> makeRationGraphWindow(Session& session);
std::unique_ptr<GraphWindow> makeAnimWeightFeedGraphWindow(Session& session);

void FEEDGRAPH(Session& session);
void RATIONGRAPH(Session& session);
void ANIMWEIGHTFEEDGRAPH(Session& session);

// Makes the three windows known by their names; from the menu they open in the workspace.
void registerGraphWindows(ProcedureRegistry& registry, WindowRegistry& windows);

} // namespace graphs
} // namespace ptl

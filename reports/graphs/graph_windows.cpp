#include "reports/graphs/graph_windows.h"

#include "data/dictionary.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/read_failure.h"
#include "platform/records/store.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/window_registry.h"
#include "reports/report_calls.h"
#include "transactions/posting/field_codes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl::graphs {

namespace {

struct KindSpec {
  WindowIdentity identity;
  // The graph area and the window, in dialog units.
  QSize graphArea;
  QSize window;
  // The least size of the graph, in pixels.
  QSize leastGraph;
};

const KindSpec& specOf(GraphWindowKind kind) {
  static const KindSpec feed{
      {"FeedGraph", "Feed graph", "Window", "PTL02", ""}, {158, 144}, {300, 168}, {380, 300}};
  static const KindSpec ration{
      {"RationGraph", "Ration graph", "Window", "PTL02", ""}, {157, 144}, {300, 168}, {380, 300}};
  static const KindSpec animal{
      {"AnimWeightFeedGraph", "Animal Weight:Feed ratio", "Window", "PTL02", ""},
      {257, 148},
      {421, 169},
      {560, 320}};
  switch (kind) {
  case GraphWindowKind::Feed:
    return feed;
  case GraphWindowKind::Ration:
    return ration;
  case GraphWindowKind::Animal:
    break;
  }
  return animal;
}

FileManager& fileOf(Session& session, GraphWindowKind kind) {
  switch (kind) {
  case GraphWindowKind::Feed:
    return session.access<FLF01>();
  case GraphWindowKind::Ration:
    return session.access<FLF02>();
  case GraphWindowKind::Animal:
    break;
  }
  return session.access<FLA01>();
}

std::vector<ListColumn> columnsOf(GraphWindowKind kind) {
  switch (kind) {
  case GraphWindowKind::Feed: {
    const FileDesc& d = FLF01::desc();
    return {fieldColumn(d, "Code", "FeedCode", "@s4", 22),
            fieldColumn(d, "Description", "Description", "@s25", 100),
            fieldColumn(d, "Cost", "FeedCost", "@n15.2b", 50, Qt::AlignRight)};
  }
  case GraphWindowKind::Ration: {
    const FileDesc& d = FLF02::desc();
    return {fieldColumn(d, "Code", "RationCode", "@s4", 22),
            fieldColumn(d, "Description", "Description", "@s25", 100),
            fieldColumn(d, "Feed Cost", "FeedCost", "@N15.2B", 50, Qt::AlignRight)};
  }
  case GraphWindowKind::Animal:
    break;
  }
  const FileDesc& d = FLA01::desc();
  return {fieldColumn(d, "Animal Code", "AnimalCode", "@s8", 40),
          fieldColumn(d, "Date", "PurchaseDate", "@d17", 50, Qt::AlignRight),
          fieldColumn(d, "Mass", "PurchaseMass", "@N7.2B", 30, Qt::AlignRight),
          fieldColumn(d, "Date", "LastMassDate", "@d17", 50, Qt::AlignRight),
          fieldColumn(d, "Mass", "LastMass", "@N7.2B", 30, Qt::AlignRight)};
}

// The lists have no key: the records come in the file's own order, the animals only while in the
// herd. A click on a column's heading sorts by that column.
std::vector<BrowseOrder> ordersOf(GraphWindowKind kind) {
  std::function<bool(const void*)> filter;
  if (kind == GraphWindowKind::Animal)
    filter = [](const void* r) { return static_cast<const FLA01*>(r)->Status == kInHerd; };
  return {tabOrder("", -1, LocatorKind::None, -1, std::move(filter))};
}

} // namespace

GraphWindow::GraphWindow(Session& session, GraphWindowKind kind, QWidget* parent)
    : BrowseWindow(session, specOf(kind).identity, fileOf(session, kind), columnsOf(kind),
                   ordersOf(kind), parent),
      m_kind(kind) {
  BrowseButtons buttons;
  buttons.close = "Close";
  setButtons(std::move(buttons));
  setStatusText("Browsing Records");
}

bool GraphWindow::init() {
  if (!BrowseWindow::init())
    return false;
  // The animals' lines are read for the graph; when they cannot be opened the graph stays empty
  // (their manager has said why).
  if (m_kind == GraphWindowKind::Animal)
    openLookUps({&session().access<FLT10>()});
  for (const char* name : {"?Select", "?Insert", "?Change", "?Delete", "?Help"})
    if (auto* b = findChild<QPushButton*>(name))
      b->hide();
  if (m_kind == GraphWindowKind::Animal) {
    addButton("Print Animal", "?PrintAnimal", [this] { printAnimal(); });
    addColumnGroups({{1, 2, "Purchase"}, {3, 4, "Last Mass"}});
  } else {
    addButton("Print All", "?PrintAll", [this] { printAll(); });
  }
  initGraph();
  placeGraph();
  connect(list()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { resetGraph(); });
  resetGraph();
  return true;
}

void GraphWindow::placeGraph() {
  // The graph stands to the right of the list (and of the headings over its columns).
  auto* box = static_cast<QVBoxLayout*>(layout());
  int at = box->indexOf(list());
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  for (int i = 0; i < at; ++i) {
    QWidget* w = box->itemAt(i)->widget();
    if (auto* strip = dynamic_cast<ColumnGroups*>(w)) {
      box->removeWidget(strip);
      left->addWidget(strip);
      --at;
      break;
    }
  }
  box->removeWidget(list());
  left->addWidget(list(), 1);
  auto* beside = new QHBoxLayout;
  beside->addLayout(left, 1);
  beside->addWidget(m_view, 1);
  box->insertLayout(at, beside, 1);

  // Sizes are given in dialog units (a quarter of an average character across, an eighth of its
  // height down).
  const QFontMetrics fm(font());
  auto across = [&](int units) { return units * fm.averageCharWidth() / 4; };
  auto down = [&](int units) { return units * fm.height() / 8; };
  const KindSpec& spec = specOf(m_kind);
  // The graph needs room for its texts beside its bars: at least what the area gives on a
  // larger screen.
  m_view->setMinimumSize(std::max(across(spec.graphArea.width()), spec.leastGraph.width()),
                         std::max(down(spec.graphArea.height()), spec.leastGraph.height()));
  // The list shows its columns whole beside the graph; the graph takes what the window gains.
  const int listWidth = list()->horizontalHeader()->length() + list()->frameWidth() * 2 +
                        list()->verticalScrollBar()->sizeHint().width() + 2;
  list()->setMinimumWidth(listWidth);
  beside->setStretch(0, 0);
  beside->setStretch(1, 1);
  resize(std::max(across(spec.window.width()), listWidth + m_view->minimumWidth() + 40),
         std::max(down(spec.window.height()), m_view->minimumHeight() + 60));
}

void GraphWindow::initGraph() {
  m_view = new GraphChartView(this);
  GLOBALINSIGHT& graph = m_view->graph();
  graph.INIT(0, static_cast<LONG>(GraphType::Bar), 1.0);
  ChartLook look;
  if (m_kind == GraphWindowKind::Animal) {
    const WeightFeedGraph english = weightFeedGraph("", {});
    m_weightText = translatedText(english.weight.description, "WeightSet");
    m_feedText = translatedText(english.feed.description, "FeedSet");
    // Both sets on one automatic axis, its texts red, named in the legend on the right; no value
    // labels, no tips.
    graph.LEGENDPOSITION = GraphComponent::kLegendRight;
    look.dateAxis = true;
    look.yLabelColor = QColor(255, 0, 0);
  } else {
    look.title = m_kind == GraphWindowKind::Feed
                     ? translatedText("Feed percentages", "GraphTitle")
                     : translatedText("Ration percentages", "GraphTitle");
    FLF01 none;
    none.clear();
    const char* const names[] = {"AxisProtein", "AxisCalcium", "AxisPhosphate", "AxisFibre",
                                 "AxisMoisture"};
    const GraphSet english = feedPercentages(none);
    for (std::size_t i = 0; i < english.points.size() && i < std::size(names); ++i)
      m_axisNames.push_back(translatedText(english.points[i].name, names[i]));
    look.fixedAxis = true;
    look.axisMin = kPercentAxisMin;
    look.axisMax = kPercentAxisMax;
    look.dataLabels = true;
    look.valueTips = true;
  }
  // The graph's own menu (its right click) in the user's language.
  graph.COPYTEXT = translatedText(graph.COPYTEXT, "MenuCopy");
  graph.PRINTTEXT = translatedText(graph.PRINTTEXT, "MenuPrint");
  graph.GRAPHTYPETEXT = translatedText(graph.GRAPHTYPETEXT, "MenuGraphType");
  graph.GRAPHTYPELINETEXT = translatedText(graph.GRAPHTYPELINETEXT, "MenuLine");
  graph.GRAPHTYPEBARTEXT = translatedText(graph.GRAPHTYPEBARTEXT, "MenuBar");
  graph.GRAPHTYPEPARETOTEXT = translatedText(graph.GRAPHTYPEPARETOTEXT, "MenuPareto");
  m_view->buildMenu();
  m_view->setLook(std::move(look));
}

void GraphWindow::resetGraph() {
  if (!m_view)
    return;
  const int row = currentRow();
  const void* rec = row >= 0 ? model()->record(row) : nullptr;
  std::vector<GraphSet> sets;
  switch (m_kind) {
  case GraphWindowKind::Feed:
    if (rec)
      sets.push_back(feedPercentages(*static_cast<const FLF01*>(rec)));
    break;
  case GraphWindowKind::Ration:
    if (rec)
      sets.push_back(rationPercentages(*static_cast<const FLF02*>(rec)));
    break;
  case GraphWindowKind::Animal: {
    auto& lines = session().access<FLT10>();
    if (!rec || !lines.opened()) {
      WeightFeedGraph none = weightFeedGraph("", {});
      sets = {none.weight, none.feed};
      break;
    }
    DbResult result;
    WeightFeedGraph g =
        weightFeedGraph(session(), std::string(static_cast<const FLA01*>(rec)->AnimalCode.view()),
                        result);
    if (!result) {
      // What was read is shown; the user is told that it is not all.
      reportReadFailure(lines, result);
    }
    sets = {std::move(g.weight), std::move(g.feed)};
    break;
  }
  }
  for (GraphSet& set : sets)
    if (m_kind != GraphWindowKind::Animal && set.points.size() == m_axisNames.size())
      for (std::size_t i = 0; i < m_axisNames.size(); ++i)
        set.points[i].name = m_axisNames[i];
  if (m_kind == GraphWindowKind::Animal && sets.size() == 2) {
    sets[0].description = m_weightText;
    sets[1].description = m_feedText;
  }
  m_view->setSets(std::move(sets));
}

void GraphWindow::printAll() {
  // The report prints every feed or ration, whichever is highlighted. It runs with a session of
  // its own (its own buffers and files), so it and this window share nothing; its progress
  // window reads on a thread of its own, keeps everything drawn and offers Cancel.
  Session own(session().userPort(), session().services());
  own.errors = session().errors;
  own.dataDir = session().dataDir;
  const char* report = m_kind == GraphWindowKind::Feed ? kFeedGraphReport : kRationGraphReport;
  callProcedure(report, own, own.errors);
  refresh();
}

void GraphWindow::printAnimal() {
  ReportArguments args;
  const int row = currentRow();
  if (const void* rec = row >= 0 ? model()->record(row) : nullptr)
    args.animalCode = std::string(clipped(static_cast<const FLA01*>(rec)->AnimalCode.view()));
  // On this window's session, waited for.
  callReport(kWeightFeedReport, session(), args, session().errors);
  refresh();
}

std::unique_ptr<GraphWindow> makeFeedGraphWindow(Session& session) {
  return std::make_unique<GraphWindow>(session, GraphWindowKind::Feed);
}
std::unique_ptr<GraphWindow> makeRationGraphWindow(Session& session) {
  return std::make_unique<GraphWindow>(session, GraphWindowKind::Ration);
}
std::unique_ptr<GraphWindow> makeAnimWeightFeedGraphWindow(Session& session) {
  return std::make_unique<GraphWindow>(session, GraphWindowKind::Animal);
}

void FEEDGRAPH(Session& session) {
  makeFeedGraphWindow(session)->run();
}
void RATIONGRAPH(Session& session) {
  makeRationGraphWindow(session)->run();
}
void ANIMWEIGHTFEEDGRAPH(Session& session) {
  makeAnimWeightFeedGraphWindow(session)->run();
}

void registerGraphWindows(ProcedureRegistry& registry, WindowRegistry& windows) {
  registry.add("FEEDGRAPH", FEEDGRAPH);
  registry.add("RATIONGRAPH", RATIONGRAPH);
  registry.add("ANIMWEIGHTFEEDGRAPH", ANIMWEIGHTFEEDGRAPH);
  windows.add("FEEDGRAPH",
              [](Session& s) { return std::unique_ptr<ProcedureWindow>(makeFeedGraphWindow(s)); });
  windows.add("RATIONGRAPH", [](Session& s) {
    return std::unique_ptr<ProcedureWindow>(makeRationGraphWindow(s));
  });
  windows.add("ANIMWEIGHTFEEDGRAPH", [](Session& s) {
    return std::unique_ptr<ProcedureWindow>(makeAnimWeightFeedGraphWindow(s));
  });
}

} // namespace ptl::graphs

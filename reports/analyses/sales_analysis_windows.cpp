#include "reports/analyses/sales_analysis_windows.h"

#include "data/dictionary.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/tag_list.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/window_registry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

namespace {

constexpr int kMarkColumn = 0;

// Keeps the session of a window opened beside another: its last child, so the session outlives
// everything the window made on it.
class SessionHolder : public QObject {
public:
  using QObject::QObject;
  std::shared_ptr<Session> session;
};

ListColumn markColumn() {
  ListColumn c{"Mark", "@s1", -1, 24, Qt::AlignLeft, [](const void*) { return std::string(); }};
  // A tick for a tagged group, nothing for the others. Any non-zero flag is a tag, as the analysis
  // and Select One take it, so the list never hides a group the analysis will print.
  c.icon = [tick = tagIcon(true)](const void* record) {
    return static_cast<const FLB10*>(record)->Mark != 0 ? tick : QIcon();
  };
  return c;
}

} // namespace

// ---- MARKPURCGROUPS ----

MarkPurcGroupsWindow::MarkPurcGroupsWindow(Session& session)
    : TagBrowseWindow(
          session,
          WindowIdentity{"MarkPurcGroups", "Mark Purchase Groups", "Window", "PTL02",
                         "MarkPurcGroups"},
          session.access<FLB10>(),
          {markColumn(),
           fieldColumn(FLB10::desc(), "Group", "PurchaseGroup", "@N6B", 40, Qt::AlignRight),
           fieldColumn(FLB10::desc(), "Date", "PurchaseDate", "@d17", 50, Qt::AlignLeft)},
          // The file's own record order: no key, no locator; a header click sorts.
          {tabOrder("", -1, LocatorKind::None, -1)}),
      m_marks(session) {
  TagListShape shape{.one = {"Select One", "?SELECTONEBUTTON"},
                     .all = {"Select All", "?SELECTALLBUTTON"},
                     .none = {"Clear All", "?CLEARALLBUTTON"},
                     .listName = "?LIST",
                     .closeName = "?OKBUTTON"};
  setTagList(shape, {[this] { selectOne(); }, [this] { selectAll(); }, [this] { clearAll(); }});
}

void MarkPurcGroupsWindow::selectOne() {
  const auto* group = static_cast<const FLB10*>(model()->record(currentRow()));
  if (!group)
    return;
  {
    WaitCursor wait;
    m_marks.toggle(group->PurchaseGroup);
  }
  list()->setFocus();
}

void MarkPurcGroupsWindow::selectAll() {
  forgetRightClick();
  FilePosting marked;
  {
    WaitCursor wait;
    marked = m_marks.markAll();
  }
  showFilePosting(session().userPort(), session().access<FLB10>(), marked);
  list()->setFocus();
}

void MarkPurcGroupsWindow::clearAll() {
  forgetRightClick();
  FilePosting cleared;
  {
    WaitCursor wait;
    cleared = m_marks.clearAll();
  }
  showFilePosting(session().userPort(), session().access<FLB10>(), cleared);
  list()->setFocus();
}

std::unique_ptr<MarkPurcGroupsWindow> makeMarkPurcGroupsWindow(Session& session) {
  auto w = std::make_unique<MarkPurcGroupsWindow>(session);
  BrowseButtons buttons;
  buttons.close = "OK";
  w->setButtons(std::move(buttons));
  return w;
}

void MARKPURCGROUPS(Session& session) {
  makeMarkPurcGroupsWindow(session)->run();
}

// ---- PRNSALESANPURCGROUP ----

SalesAnPurcGroupWindow::SalesAnPurcGroupWindow(
    Session& session, std::function<int(Session&)> report,
    std::function<std::unique_ptr<ProcedureWindow>(Session&)> tagList)
    : ProcedureWindow(session,
                      WindowIdentity{"PrnSalesAnPurcGroup", "Print Purchase Groups Sales Analysis",
                                     "QuickWindow", "PTL02", "PrnSalesAnPurcGroup"}),
      m_report(std::move(report)), m_makeTagList(std::move(tagList)) {
  if (!m_makeTagList)
    m_makeTagList = [](Session& s) -> std::unique_ptr<ProcedureWindow> {
      return makeMarkPurcGroupsWindow(s);
    };
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setObjectName("?PANEL1");
  panel->setFrameShape(QFrame::StyledPanel);
  auto* buttons = new QHBoxLayout(panel);
  auto button = [&](const char* text, const char* name, void (SalesAnPurcGroupWindow::*action)()) {
    auto* b = new QPushButton(text, panel);
    b->setObjectName(name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  button("Select Purchase Groups", "?BUTTON3", &SalesAnPurcGroupWindow::selectGroups)
      ->setIcon(tagIcon(true));
  button("OK", "?OKBUTTON", &SalesAnPurcGroupWindow::print)->setDefault(true);
  button("Cancel", "?CANCELBUTTON", &SalesAnPurcGroupWindow::cancel);
  layout->addWidget(panel);
}

void SalesAnPurcGroupWindow::selectGroups() {
  // The tag list stands beside this window with a session of its own, as a window the menu
  // starts, and this window does not wait for it: the user may press OK before, during or after
  // tagging.
  auto own = std::make_shared<Session>(session().userPort(), session().services());
  own->errors = session().errors;
  own->dataDir = session().dataDir;
  QPointer<ProcedureWindow> w = m_makeTagList(*own).release();
  QMdiArea* workspace = nullptr;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    workspace = sub->mdiArea();
  // Outside the workspace this window may wait modal to its caller: a window of its own still
  // takes the user's input beside it.
  if (!workspace)
    w->setParent(this, Qt::Window);
  w->open(workspace);
  if (w) {
    (new SessionHolder(w))->session = std::move(own);
    m_tagList = w;
  }
}

void SalesAnPurcGroupWindow::print() {
  // The analysis runs here and this window waits for it; it closes when the report has ended.
  m_report(session());
  setResponse(RequestCompleted);
  done(Accepted);
}

void SalesAnPurcGroupWindow::cancel() {
  setResponse(RequestCancelled);
  done(Rejected);
}

void PRNSALESANPURCGROUP(Session& session) {
  SalesAnPurcGroupWindow(session).run();
}

void registerSalesAnalyses(ProcedureRegistry& registry, WindowRegistry& windows) {
  registry.add("PRNSALESANALYSIS", PRNSALESANALYSIS);
  registry.add("PRNSALESANPURCGROUP", PRNSALESANPURCGROUP);
  registry.add("MARKPURCGROUPS", MARKPURCGROUPS);
  windows.add("PRNSALESANPURCGROUP", [](Session& s) {
    return std::unique_ptr<ProcedureWindow>(std::make_unique<SalesAnPurcGroupWindow>(s));
  });
  windows.add("MARKPURCGROUPS", [](Session& s) {
    return std::unique_ptr<ProcedureWindow>(makeMarkPurcGroupsWindow(s));
  });
}

} // namespace ptl

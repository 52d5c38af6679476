#pragma once
// The windows of the purchase-group sales analysis: the launch window PRNSALESANPURCGROUP
// ("Print Purchase Groups Sales Analysis") and the purchase-group tag list MARKPURCGROUPS ("Mark
// Purchase Groups"). The launch window hands nothing to the report: the report analyses the groups
// tagged in the file when it runs.

#include "platform/windows/procedure_window.h"
#include "platform/windows/tag_browse.h"
#include "reports/analyses/sales_analyses.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace ptl {

class ProcedureRegistry;
class WindowRegistry;

// The tag list: every purchase group in the file's own order, its tag shown as a tick, and Select
// One, Select All, Clear All and OK. Each writes at once; a failed write is told and changes
// nothing.
class MarkPurcGroupsWindow : public TagBrowseWindow {
  Q_OBJECT

public:
  explicit MarkPurcGroupsWindow(Session& session);

  void selectOne();
  void selectAll();
  void clearAll();

private:
  PurchaseGroupMarks m_marks;
};

std::unique_ptr<MarkPurcGroupsWindow> makeMarkPurcGroupsWindow(Session& session);

// The launch window: "Select Purchase Groups" opens the tag list beside it, without waiting for it;
// "OK" runs the analysis and closes when the report has ended; "Cancel" closes.
class SalesAnPurcGroupWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // `report` runs the analysis on the window's session and returns its response (a test gives its
  // own); `tagList` makes the tag list on the session given.
  SalesAnPurcGroupWindow(
      Session& session, std::function<int(Session&)> report = PRINTSALESANPURCGROUP,
      std::function<std::unique_ptr<ProcedureWindow>(Session&)> tagList = nullptr);

  void selectGroups();
  void print();
  void cancel();
  // The tag list opened last, while it is open.
  ProcedureWindow* tagList() const { return m_tagList; }

private:
  std::function<int(Session&)> m_report;
  std::function<std::unique_ptr<ProcedureWindow>(Session&)> m_makeTagList;
  QPointer<ProcedureWindow> m_tagList;
};

void PRNSALESANPURCGROUP(Session& session);
void MARKPURCGROUPS(Session& session);

// Makes the sales analyses, their launch window and the tag list known by name; the launch window
// and the tag list open in the workspace from the menu.
void registerSalesAnalyses(ProcedureRegistry& registry, WindowRegistry& windows);

} // namespace ptl

#pragma once
// Sales groups and left-herd reasons to choose from, and the tag list of sales groups: the user
// marks groups by their Checked flag, which stays in the file for the animal query's "Sales
// Group" tab and the slaughter report.

#include "masters/tables/sales_groups.h"
#include "platform/windows/select_browse.h"
#include "platform/windows/tag_browse.h"
#include "platform/windows/tag_list.h"

namespace ptl {

class ProcedureRegistry;

// The tag list. A left double click on a row tags it (Tag one); a right click tags all; a right
// double click removes all. One gesture does one thing: a right click waits out the double-click
// interval before it tags all, so a double click only removes.
class SalesGroupTagWindow : public TagBrowseWindow {
  Q_OBJECT

public:
  SalesGroupTagWindow(Session& session, WindowIdentity identity, std::vector<ListColumn> columns,
                      std::vector<BrowseOrder> orders);

  // The buttons' actions; each ends by reading the list again.
  void tagOne();
  void tagAll();
  void removeAll();

private:
  SalesGroupTags m_tags;
};

std::unique_ptr<SalesGroupTagWindow> makeSalesGroupTagWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSelectSalesGroupWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSelectLeftHerdReasonWindow(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void SELECTFLS10(Session& session);
void SELECTSALESGROUP(Session& session);
void SELECTFLO01(Session& session);

void registerSalesGroupProcedures(ProcedureRegistry& registry);

} // namespace ptl

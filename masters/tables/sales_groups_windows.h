#pragma once
// Sales groups and left-herd reasons to choose from, and the tag list of sales groups: the user
// marks groups by their Checked flag, which stays in the file for the animal query's "Sales
// Group" tab and the slaughter report.

#include "platform/windows/select_browse.h"
#include "platform/windows/tag_browse.h"
#include "platform/windows/tag_list.h"

namespace ptl {

class ProcedureRegistry;

// The tagging of sales groups, without a window. It is built with the windows because the tag
// flags it writes go through TagList, which the windows' platform holds.
class SalesGroupTags {
public:
  explicit SalesGroupTags(Session& session);

  // Turns over the stored flag of one sales group, read afresh by its number (so what is in the
  // file is toggled, not what a list showed): 1 unless it was 1, then 0. Returns the new flag, or
  // -1 when the group could not be read or written; the error handler has then said why.
  int tagOne(LONG salesGroup);
  // Every group tagged, or untagged, in one transaction: all are changed or none (a failure is
  // reported and its level returned).
  Level tagAll();
  Level removeAll();

private:
  FileManager& m_file;
  TagList m_tags;
};

// The icon the "Checked" column shows for a flag: 1 the tick (tagged), 2 the cross (any other).
int checkedIcon(BYTE checked);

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

protected:
  bool init() override;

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

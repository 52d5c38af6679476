/*
 * Builds the sales-group tag list and two look-ups, and registers the procedures that run them.
 * The tag window's three buttons go through TagBrowseWindow's tagCurrent and tagWhole, which hand
 * the work to SalesGroupTags. One group is toggled by the number taken from the highlighted row.
 * All groups are set or cleared in one posting whose result is shown to the user. The look-ups are
 * plain lists of FLS10 sales groups and FLO01 left-herd reasons.
 */
#include "masters/tables/sales_groups_windows.h"

#include "data/dictionary.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/tag_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QTableView>

namespace ptl {

// ---- the windows ----

namespace {

// The index of the Checked column among the six tag-list columns built in makeSalesGroupTagWindow;
// it must change if those columns are reordered.
constexpr int kCheckedColumn = 5;

} // namespace

SalesGroupTagWindow::SalesGroupTagWindow(Session& session, WindowIdentity identity,
                                         std::vector<ListColumn> columns,
                                         std::vector<BrowseOrder> orders)
    : TagBrowseWindow(session, std::move(identity), session.access<FLS10>(), std::move(columns),
                      std::move(orders)),
      m_tags(session) {
  // Columns 1 and 2, the out code and date, are grouped under Left Herd; the flag is read from the
  // Checked field.
  TagListShape shape{.one = {"Tag one", "?TagOne"},
                     .all = {"Tag all", "?TagAll"},
                     .none = {"Remove all", "?RemoveAll"},
                     .flagColumn = kCheckedColumn,
                     .flagField = FLS10::desc().fieldIndex("Checked"),
                     .columnGroups = {{1, 2, "Left Herd"}}};
  // The actions go in the same one, all, none order as the shape's buttons.
  setTagList(shape, {[this] { tagOne(); }, [this] { tagAll(); }, [this] { removeAll(); }});
}

void SalesGroupTagWindow::tagOne() {
  // Only the row's group number is passed on; the flag itself is read again from the file, not
  // taken from the row.
  tagCurrent([this](const void* r) { m_tags.tagOne(static_cast<const FLS10*>(r)->SalesGroup); });
}

void SalesGroupTagWindow::tagAll() {
  tagWhole([this] {
    // The posting's outcome, failure included, is shown through the session's user port.
    showFilePosting(session().userPort(), session().access<FLS10>(), m_tags.tagAll());
  });
}

void SalesGroupTagWindow::removeAll() {
  tagWhole([this] {
    showFilePosting(session().userPort(), session().access<FLS10>(), m_tags.removeAll());
  });
}

std::unique_ptr<SalesGroupTagWindow> makeSalesGroupTagWindow(Session& session) {
  const FileDesc& d = FLS10::desc();
  auto w = std::make_unique<SalesGroupTagWindow>(
      session,
      WindowIdentity{"SelectFLS10", "Select a Sales Group", "QuickWindow", "PTL05", "SelectFLS10"},
      std::vector<ListColumn>{fieldColumn(d, "Group", "SalesGroup", "@n_6", 30, Qt::AlignRight),
                              fieldColumn(d, "Cd", "OutCode", "@s2", 16, Qt::AlignLeft),
                              fieldColumn(d, "Date", "OutDate", "@d17", 40, Qt::AlignRight),
                              fieldColumn(d, "Client", "ClientsCode", "@s6", 30, Qt::AlignLeft),
                              fieldColumn(d, "Sold Mass", "SoldMass", "@n8", 40, Qt::AlignRight),
                              fieldColumn(d, "Checked", "Checked", "@n3", 80, Qt::AlignRight)},
      std::vector<BrowseOrder>{tabOrder("Sales Group", FLS10::SalesGroupKey,
                                        LocatorKind::Incremental, d.fieldIndex("SalesGroup")),
                               tabOrder("Clients", FLS10::ClientsDateKey, LocatorKind::Incremental,
                                        d.fieldIndex("ClientsCode")),
                               tabOrder("Left Herd Reason", FLS10::OutCodeDateKey,
                                        LocatorKind::Incremental, d.fieldIndex("OutCode"))});
  BrowseButtons buttons;
  // Finished closes the window without selecting, as its tip says.
  buttons.close = "Finished";
  // Only the close button gets a tip.
  buttons.tips = {"", "", "", "", "Close this window without selecting"};
  w->setButtons(std::move(buttons));
  w->setStatusText("List of Sales Records");
  w->setFileLoaded(true);
  return w;
}

std::unique_ptr<BrowseWindow> makeSelectSalesGroupWindow(Session& session) {
  const FileDesc& d = FLS10::desc();
  // A plain look-up over the same FLS10 file, with one order by group number.
  return makeLookUpWindow(session,
                          WindowIdentity{"SelectSalesGroup", "Select a Sales Group", "QuickWindow",
                                         "PTL05", "SelectFLB10"},
                          session.access<FLS10>(),
                          {fieldColumn(d, "Sale Grp", "SalesGroup", "@n6", 30, Qt::AlignRight),
                           fieldColumn(d, "Code", "ClientsCode", "@s6", 24, Qt::AlignLeft),
                           fieldColumn(d, "Date", "OutDate", "@d17", 32, Qt::AlignRight),
                           fieldColumn(d, "Income", "SalesIncome", "@n-15.2", 60, Qt::AlignRight),
                           fieldColumn(d, "Out Type", "OutType", "@n3", 12, Qt::AlignLeft)},
                          {tabOrder("Sales Group", FLS10::SalesGroupKey, LocatorKind::Incremental,
                                    d.fieldIndex("SalesGroup"))});
}

std::unique_ptr<BrowseWindow> makeSelectLeftHerdReasonWindow(Session& session) {
  const FileDesc& d = FLO01::desc();
  // One order by out code; the status text is set on the built window.
  auto w = makeLookUpWindow(
      session,
      WindowIdentity{"SelectFLO01", "Select a Left Herd Reason", "QuickWindow", "PTL05",
                     "SelectFLO01"},
      session.access<FLO01>(),
      {fieldColumn(d, "Cd", "OutCode", "@s2", 16, Qt::AlignLeft),
       fieldColumn(d, "Description", "Description", "@s25", 80, Qt::AlignLeft)},
      {tabOrder("", FLO01::OutCodeKey, LocatorKind::Incremental, d.fieldIndex("OutCode"))});
  w->setStatusText("List of Left Herd Reasons");
  return w;
}

void SELECTFLS10(Session& session) {
  // Each procedure builds its window and runs it on the caller's session.
  makeSalesGroupTagWindow(session)->run();
}
void SELECTSALESGROUP(Session& session) {
  makeSelectSalesGroupWindow(session)->run();
}
void SELECTFLO01(Session& session) {
  makeSelectLeftHerdReasonWindow(session)->run();
}

void registerSalesGroupProcedures(ProcedureRegistry& registry) {
  registry.add("SELECTFLS10", SELECTFLS10);
  registry.add("SELECTSALESGROUP", SELECTSALESGROUP);
  registry.add("SELECTFLO01", SELECTFLO01);
}

} // namespace ptl

/*
 * Builds three pick lists, of grades, sale sites and purchase groups, and registers a procedure
 * for each. Each list is a SelectBrowseWindow over one file, made by makeSelection with the shared
 * select tips and a status text. Only the columns and orders differ between them.
 */
#include "masters/tables/selections_windows.h"

#include "data/dictionary.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/list_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace ptl {

namespace {

// R picks the file the window browses, so the columns and orders must be built from R's own
// descriptor.
template <class R>
std::unique_ptr<BrowseWindow> makeSelection(Session& session, WindowIdentity identity,
                                            std::string statusText, std::vector<ListColumn> columns,
                                            std::vector<BrowseOrder> orders) {
  auto w = std::make_unique<SelectBrowseWindow>(session, std::move(identity), session.access<R>(),
                                                std::move(columns), std::move(orders));
  BrowseButtons buttons;
  buttons.tips = kSelectTips;
  w->setButtons(std::move(buttons));
  w->setStatusText(std::move(statusText));
  return w;
}

// Every list shares the same third and fourth identity strings.
WindowIdentity identity(const char* procedure, const char* caption) {
  // The procedure name is also the window's help topic.
  return {procedure, caption, "QuickWindow", "PTL05", procedure};
}

} // namespace

std::unique_ptr<BrowseWindow> makeSelectGradeWindow(Session& session) {
  const FileDesc& d = FLG01::desc();
  // One unnamed order on the grade code key.
  return makeSelection<FLG01>(
      session, identity("SelectFLG01", "Select a Grade"), "List of Grades",
      {fieldColumn(d, "Cd", "GradeCode", "@s2", 16, Qt::AlignLeft),
       fieldColumn(d, "Description", "Description", "@s25", 80, Qt::AlignLeft)},
      {tabOrder("", FLG01::GradeCodeKey, LocatorKind::Incremental, d.fieldIndex("GradeCode"))});
}

std::unique_ptr<BrowseWindow> makeSelectSaleSiteWindow(Session& session) {
  const FileDesc& d = FLS01::desc();
  return makeSelection<FLS01>(
      session, identity("SelectFLS01", "Select a Sale Site"), "List fo Sales Sites",
      {fieldColumn(d, "Code", "SaleSiteCode", "@s6", 28, Qt::AlignLeft),
       fieldColumn(d, "Description", "Description", "@s25", 80, Qt::AlignLeft)},
      {tabOrder("", FLS01::SaleSiteCodeKey, LocatorKind::Incremental,
                d.fieldIndex("SaleSiteCode"))});
}

std::unique_ptr<BrowseWindow> makeSelectPurchaseGroupWindow(Session& session) {
  const FileDesc& d = FLB10::desc();
  // Three named tabs, on the group, buyer and sale site keys, each locating on the field named in
  // it.
  return makeSelection<FLB10>(
      session, identity("SelectFLB10", "Select a Purchase Group"), "List of Purchases",
      {fieldColumn(d, "Group", "PurchaseGroup", "@n_6", 30, Qt::AlignRight),
       fieldColumn(d, "Date", "PurchaseDate", "@d17", 40, Qt::AlignRight),
       // The mass is shown in whole kilograms.
       fieldColumn(d, "Mass", "GroupMass", "@n13", 42, Qt::AlignRight),
       fieldColumn(d, "Price", "PurchasePrice", "@n15.2", 46, Qt::AlignRight),
       fieldColumn(d, "Add Costs", "AddCosts", "@n15.2b", 46, Qt::AlignRight),
       fieldColumn(d, "Buyer", "BuyersCode", "@s4", 26, Qt::AlignLeft),
       fieldColumn(d, "SaleSt", "SaleSiteCode", "@s6", 30, Qt::AlignLeft)},
      {tabOrder("Purchase Group", FLB10::PurchaseGroupKey, LocatorKind::Incremental,
                d.fieldIndex("PurchaseGroup")),
       tabOrder("Buyers", FLB10::BuyersDateKey, LocatorKind::Incremental,
                d.fieldIndex("BuyersCode")),
       tabOrder("Sale Sites", FLB10::SaleSiteDateKey, LocatorKind::Incremental,
                d.fieldIndex("SaleSiteCode"))});
}

void SELECTFLG01(Session& session) {
  // Each procedure runs its list with the session's request as it stands.
  makeSelectGradeWindow(session)->run();
}
void SELECTFLS01(Session& session) {
  makeSelectSaleSiteWindow(session)->run();
}
void SELECTFLB10(Session& session) {
  makeSelectPurchaseGroupWindow(session)->run();
}

void registerSelectionProcedures(ProcedureRegistry& registry) {
  // Registered under the same names the windows use for their identity and help topic.
  registry.add("SELECTFLG01", SELECTFLG01);
  registry.add("SELECTFLS01", SELECTFLS01);
  registry.add("SELECTFLB10", SELECTFLB10);
}

} // namespace ptl

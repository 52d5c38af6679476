/*
 * Builds two lists edited in place on CellEditBrowse: veterinary treatments over FLV01 and
 * processing records over FLP01, each with its columns, edit rules, cell prompts and key order.
 * The treatments list recomputes the unit cost from the cost and units when the units cell is
 * left, and again whenever a row is finished, so the stored value follows whatever was typed last.
 * The processing list joins each row's account description from FLA10 and checks its account cell
 * through a look-up procedure, either the one given or the registered ACCOUNTS. Factories return
 * the windows; TREATMENTS and PROCESS run them and are registered under those names.
 */
#include "masters/tables/treatments_windows.h"

#include "data/dictionary.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/picture.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/procedure_calls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

namespace {

// Button tips, set on the processing list only; its Insert button shows the second.
const std::vector<std::string> kTips = {
    "Select the highlighted record", "Add a new record",  "Edit the highlighted record",
    "Delete the highlighted record", "Close this window", "Help on this topic"};

// Indices into both the edit settings and the columns below; they follow the order in which
// columns() returns them.
enum TreatmentColumn { TCode, TDescription, TCost, TUnits, TUnitCost };

class TreatmentsBrowse : public CellEditBrowse {
public:
  explicit TreatmentsBrowse(Session& session)
      : CellEditBrowse(
            session, {"Treatments", "Veterinary Treatments", "QuickWindow", "PTL05", "Treatments"},
            session.access<FLV01>(), columns(), orders()) {
    EditInPlace eip;
    // One edit setting per column, indexed by TreatmentColumn.
    eip.columns.assign(5, ColumnEdit{});
    eip.columns[TCode].upperCase = true;
    // Reaching the unit cost completes the row: it is computed, never typed.
    eip.columns[TUnitCost].editable = false;
    // The four typed columns are required; the unit cost is not, since it is computed.
    for (int c : {TCode, TDescription, TCost, TUnits})
      eip.columns[c].required = true;
    // The row arrives untyped; it is the FLV01 record being edited.
    eip.complete = [](const void* row) {
      return treatmentComplete(*static_cast<const FLV01*>(row));
    };
    eip.incompleteMessage = "No treatment code/description/cost. Action cancelled";
    // One prompt per column; the unit cost's is empty, so nothing is shown or translated for it.
    setCells(std::move(eip),
             {"Enter a Treatment Code", "A description please", "The price of the packaging",
              "For how many units is the price?", ""});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    setButtons(buttons);
    setStatusText("Browsing Records");
  }

protected:
  // Only the units cell acts. Its text is stored into the record first, because computeUnitCost
  // reads the record and would otherwise divide by the units the row held before. Returning true
  // lets the move go on.
  bool leavingCell(int column, Leave&, std::string& text) override {
    if (column == TUnits) {
      storeText(column, text);
      if (void* row = editRecord())
        computeUnitCost(*static_cast<FLV01*>(row));
    }
    return true;
  }
  // Recomputed on every finish, so a row completed from the cost cell without leaving the units,
  // as after a price change, still gets price / units; a null row is skipped.
  bool finishingRow(void* row, bool) override {
    if (row)
      computeUnitCost(*static_cast<FLV01*>(row));
    return true;
  }

private:
  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLV01::desc();
    ListColumn unitCost = fieldColumn(d, "Unit Cost", "UnitCost", "@n13.2", 40, Qt::AlignRight);
    // While the units are 0 the quotient has no value: the cell stays blank.
    unitCost.compute = [](const void* r) {
      const auto& t = *static_cast<const FLV01*>(r);
      if (!treatmentUnitCost(t.Cost, t.Units))
        return std::string();
      // The picture pads the text to its width and the leading spaces are cut. When the text is
      // all spaces, find_first_not_of gives npos, which min turns into the length, leaving an
      // empty string.
      std::string text = formatNumber("@n13.2", t.UnitCost.raw(), 2);
      // Lists align their columns themselves.
      return std::string(text.substr(std::min(text.find_first_not_of(' '), text.size())));
    };
    // In TreatmentColumn order: the code is four wide, the cost has two decimals and the units
    // one.
    return {fieldColumn(d, "Code", "TreatmentCode", "@s4", 18),
            fieldColumn(d, "Description", "TreatDesc", "@s25", 90),
            fieldColumn(d, "Cost", "Cost", "@n13.2", 32, Qt::AlignRight),
            fieldColumn(d, "Units", "Units", "@n8.1", 32, Qt::AlignRight), unitCost};
  }
  static std::vector<BrowseOrder> orders() {
    // The only key order, by treatment code, with a stepped locator.
    return {tabOrder("", FLV01::TreatmentCodeKey, LocatorKind::Step,
                     FLV01::desc().fieldIndex("TreatmentCode"))};
  }
};

// Indices into the processing edit settings and columns, in the order columns() returns them.
enum ProcessColumn { PCode, PDescription, PAccCode, PAccDescription, PCost };

class ProcessBrowse : public CellEditBrowse {
public:
  ProcessBrowse(Session& session, Procedure pickAccount)
      : CellEditBrowse(session, {"Process", "Processing", "QuickWindow", "PTL05", "Processing"},
                       session.access<FLP01>(), columns(session), orders()),
        m_pickAccount(givenOrRegistered(std::move(pickAccount), "ACCOUNTS")) {
    EditInPlace eip;
    eip.columns.assign(5, ColumnEdit{});
    eip.columns[PCode].upperCase = true;
    // The joined account description is shown, never typed.
    eip.columns[PAccDescription].editable = false;
    setCells(std::move(eip), {"Enter a Processing Code", "Enter a description",
                              "Enter an account code, ?{tab} to Select", "",
                              "Enter the Cost per Animal Treatment"});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.tips = kTips;
    setButtons(buttons);
    setStatusText("List of Processing Records");
  }

protected:
  bool init() override {
    // The base must set the list up first; if it fails, nothing here touches the list.
    if (!CellEditBrowse::init())
      return false;
    // The account's code and description stand under one caption.
    addColumnGroups({{PAccCode, PAccDescription, "Account"}});
    // A code of capitals is wider than the average text the widths were drawn for.
    list()->setColumnWidth(PCode, std::max(list()->columnWidth(PCode),
                                           list()->fontMetrics().horizontalAdvance("WWWWWW") + 8));
    openLookUps({&session().access<FLA10>()});
    return true;
  }

  // The account cell goes on only when the look-up returns true, and the look-up may replace the
  // typed text with the stored or chosen account code.
  bool leavingCell(int column, Leave& how, std::string& text) override {
    if (column == PAccCode)
      return lookUpAccount(text);
    // Shift+Tab lands on the account's description, which cannot be edited and moves editing on
    // to the cost again.
    if (column == PCost && how == Leave::Backward)
      return false;
    return true;
  }

private:
  // Uses the shared account look-up with this list's picker.
  bool lookUpAccount(std::string& code) {
    return ptl::lookUpAccount(session(), m_pickAccount, code);
  }

  static std::vector<ListColumn> columns(Session& session) {
    const FileDesc& d = FLP01::desc();
    // The joined account: blank when the record's account does not exist.
    ListColumn account = accountDescriptionColumn(session.access<FLA10>(), 104, [](const void* r) {
      return static_cast<const FLP01*>(r)->AccCode.str();
    });
    return {fieldColumn(d, "Code", "ProcessCode", "@s6", 28),
            fieldColumn(d, "Description", "Description", "@s25", 106),
            fieldColumn(d, "Code", "AccCode", "@s4", 24), account,
            fieldColumn(d, "Cost per animal", "Cost", "@n15.2", 64, Qt::AlignRight)};
  }
  static std::vector<BrowseOrder> orders() {
    // Locating by process code is incremental, unlike the stepped locator of the treatments list.
    return {tabOrder("", FLP01::ProcessCodeKey, LocatorKind::Incremental,
                     FLP01::desc().fieldIndex("ProcessCode"))};
  }

  Procedure m_pickAccount;
};

} // namespace

std::unique_ptr<BrowseWindow> makeTreatmentsWindow(Session& session) {
  return std::make_unique<TreatmentsBrowse>(session);
}

std::unique_ptr<BrowseWindow> makeProcessWindow(Session& session, Procedure pickAccount) {
  return std::make_unique<ProcessBrowse>(session, std::move(pickAccount));
}

void TREATMENTS(Session& session) {
  // The result of run is not used; the response stays in the session.
  makeTreatmentsWindow(session)->run();
}

void PROCESS(Session& session) {
  // With no picker given, the registered ACCOUNTS procedure is used.
  makeProcessWindow(session)->run();
}

// Both procedures are added under the names callers run them by.
void registerTreatmentProcedures(ProcedureRegistry& registry) {
  registry.add("TREATMENTS", TREATMENTS);
  registry.add("PROCESS", PROCESS);
}

} // namespace ptl

/*
 * Builds the edit-in-place lists of breeds and units on a shared base browse that keeps a row's
 * code cell from being left blank, and registers their procedures together with those of feeds and
 * interest rates. The units list first adds the default units when its file is empty and shows how
 * that went, then opens. From then on it keeps the ton row out of editing: Edit and Delete are
 * disabled while that row is highlighted, Delete on it is swallowed, and outside a select request
 * so are Return, Enter and a double-click on it. Arrow keys that would step onto the ton row only
 * complete the row being edited, and the units-per-ton cell refuses a value below 0 before the
 * base check runs.
 */
#include "transactions/setup/breeds_units_windows.h"
#include "platform/base/user_language.h"
#include "platform/framework/product_title.h"

#include "data/dictionary.h"
#include "platform/framework/user_port.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/window_services.h"
#include "transactions/setup/breeds_units.h"
#include "transactions/setup/feeds_windows.h"
#include "transactions/setup/interest_rates_windows.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace ptl {

// ---- the edit-in-place browse of the set-up tables ----

SetupTableBrowse::SetupTableBrowse(Session& session, WindowIdentity identity, FileManager& file,
                                   std::vector<ListColumn> columns, std::vector<BrowseOrder> orders,
                                   int codeColumn)
    : CellEditBrowse(session, std::move(identity), file, std::move(columns), std::move(orders)),
      m_codeColumn(codeColumn) {}

// Returning false keeps the editor on this cell. A table built with code column -1 matches no
// column, so every cell may be left; in the code column a text that clips to empty, such as a few
// spaces, is held.
bool SetupTableBrowse::leavingCell(int column, Leave&, std::string& text) {
  // Only Esc leaves a blank code.
  return column != m_codeColumn || !clipped(text).empty();
}

// ---- the windows ----

namespace {

// Both lists read their file in the order the rows are stored.
std::vector<BrowseOrder> storedOrder(const char* tab) {
  // The key and the locator field are both -1 and the locator kind is None, which is how the
  // stored order is asked for here.
  return {tabOrder(tab, -1, LocatorKind::None, -1)};
}

class BreedsBrowse : public SetupTableBrowse {
public:
  explicit BreedsBrowse(Session& session)
      : SetupTableBrowse(session, {"Breeds", "Breeds", "Window", "PTL08", "Breeds"},
                         session.access<FLR01>(), columns(), storedOrder("Tab 1"), 0) {
    // Both cells are required and only the code is upper-cased; a row the complete test rejects is
    // answered with the incomplete message.
    EditInPlace eip;
    eip.columns.assign(2, ColumnEdit{});
    eip.columns[0].upperCase = true;
    eip.columns[0].required = eip.columns[1].required = true;
    eip.complete = [](const void* row) {
      const auto& b = *static_cast<const FLR01*>(row);
      return !b.BreedCode.blank() && !b.BreedDesc.blank();
    };
    eip.incompleteMessage = "No code/description inserted. Action cancelled";
    // One starting text per column, both blank, so the count must match the two columns.
    setCells(std::move(eip), {"", ""});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    buttons.names = {{BrowseButton::Change, "?Edit"}};
    setButtons(buttons);
  }

private:
  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLR01::desc();
    return {fieldColumn(d, "Code", "BreedCode", "@s3", 28),
            fieldColumn(d, "Description", "BreedDesc", "@s20", 90)};
  }
};

// Column indexes of the units list, in the order columns() builds them; UCode is also handed to
// the base as the code column.
enum UnitColumn { UCode, UDescription, UPerTon };

class UnitsBrowse : public SetupTableBrowse {
public:
  explicit UnitsBrowse(Session& session)
      : SetupTableBrowse(session, {"Units", "Units", "Window", "PTL08", "Units"},
                         session.access<FLU01>(), columns(), storedOrder("Tab 1"), UCode) {
    // All three cells are required and the row must pass unitRowComplete, so a units-per-ton of
    // exactly 0 is caught there rather than by leavingCell; codes are not upper-cased here.
    EditInPlace eip;
    eip.columns.assign(3, ColumnEdit{});
    for (int c : {UCode, UDescription, UPerTon})
      eip.columns[c].required = true;
    eip.complete = [](const void* row) { return unitRowComplete(*static_cast<const FLU01*>(row)); };
    eip.incompleteMessage = "No code/description/units per ton inserted. Action cancelled!";
    setCells(std::move(eip), {"", "", ""});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    setButtons(buttons);
  }

protected:
  bool init() override {
    // The default units are added before the base init reads the file, so they are there when the
    // list first fills; the result is shown whatever it was, and a failure does not stop the list
    // from opening.
    showPostingResult(session().userPort(), addDefaultUnits(session()).posting);
    if (!SetupTableBrowse::init())
      return false;
    // The viewport gets this filter so its double-clicks reach eventFilter; key presses are judged
    // on the list itself.
    followHighlight([this] { guardTon(); });
    list()->viewport()->installEventFilter(this);
    // Checked once here as well, since the first row may already be the ton row before any
    // highlight move.
    guardTon();
    return true;
  }
  // After the list is re-read the current row may be another, so the buttons are set again.
  void listReset() override { guardTon(); }

  // Returning true swallows the event. Nothing is swallowed while a row is being edited or when
  // the current row is not the ton row; in a select request Return, Enter and a double-click pass
  // so the ton unit can still be chosen.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!editing() && tonAt(currentRow())) {
      // The keys and the double-click that would edit or delete the ton row do nothing.
      if (watched == list() && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && request() != SelectRecord)
          return true;
        if (key == Qt::Key_Delete)
          return true;
      }
      if (watched == list()->viewport() && event->type() == QEvent::MouseButtonDblClick &&
          request() != SelectRecord) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Judged by the row under the pointer rather than the current row; rowAt gives -1 off the
        // rows, which tonAt takes as not the ton.
        if (tonAt(list()->rowAt(static_cast<int>(mouse->position().y()))))
          return true;
      }
    }
    return SetupTableBrowse::eventFilter(watched, event);
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    // Going on to edit the ton row with the arrow keys only completes the row being edited.
    int row = editRow();
    // E.g. editing row 2 with the ton at row 3, Next becomes Complete, so the editor never moves
    // onto the ton row; rows out of range are never the ton.
    if ((how == Leave::Next && tonAt(row + 1)) || (how == Leave::Previous && tonAt(row - 1)))
      how = Leave::Complete;
    // A unit of fewer than no units a ton would price its feeds below nothing.
    if (column == UPerTon && how != Leave::Backward && how != Leave::None &&
        storeText(column, text)) {
      const auto* unit = static_cast<const FLU01*>(editRecord());
      if (unit && unit->UnitsPerTon.value() < Number(0)) {
        // The message names the column by its header text, in Afrikaans when the user reads it;
        // returning false holds the editor on the cell.
        if (UserPort* port = session().userPort())
          port->message(
              aboveZeroMessage(
                  list()->model()->headerData(column, Qt::Horizontal).toString().toStdString(),
                  userReadsAfrikaans()),
              productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
        return false;
      }
    }
    return SetupTableBrowse::leavingCell(column, how, text);
  }

private:
  // A row is the ton row when its unit code string equals kTonUnit; out-of-range rows and rows
  // with no record are not.
  bool tonAt(int row) const {
    if (row < 0 || row >= model()->rowCount())
      return false;
    const auto* unit = static_cast<const FLU01*>(model()->record(row));
    return unit && unit->UnitCode.str() == kTonUnit;
  }
  // Edit and Delete are off while the ton row is highlighted.
  void guardTon() {
    // Enabled only when the window may write and the current row is not the ton; a button not
    // found by its object name is skipped.
    bool ton = tonAt(currentRow());
    bool may = writes();
    for (const char* name : {"?Change", "?Delete"})
      if (auto* b = findChild<QPushButton*>(name))
        b->setEnabled(may && !ton);
  }

  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLU01::desc();
    return {fieldColumn(d, "Code", "UnitCode", "@s5", 30),
            fieldColumn(d, "Description", "Description", "@s20", 90),
            fieldColumn(d, "Units Per Ton", "UnitsPerTon", "@n13.2", 56, Qt::AlignRight)};
  }
};

} // namespace

std::unique_ptr<BrowseWindow> makeBreedsWindow(Session& session) {
  return std::make_unique<BreedsBrowse>(session);
}

std::unique_ptr<BrowseWindow> makeUnitsWindow(Session& session) {
  return std::make_unique<UnitsBrowse>(session);
}

void BREEDS(Session& session) {
  makeBreedsWindow(session)->run();
}

void UNITS(Session& session) {
  makeUnitsWindow(session)->run();
}

void registerSetupTableProcedures(ProcedureRegistry& registry) {
  registry.add("BREEDS", BREEDS);
  registry.add("UNITS", UNITS);
  // Feeds and interest rates register through their own calls, so this one call adds every set-up
  // table.
  registerFeedsTableProcedures(registry);
  registerInterestRateProcedures(registry);
}

} // namespace ptl

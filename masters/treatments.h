#pragma once
// Veterinary treatments (a package's price, its units and the cost of one unit) and the processing
// records (a treatment mix with its account and cost per animal), each kept in a list edited in
// place. Called with the select request the treatments list serves as a look-up and leaves the
// chosen treatment in the file's buffer.
//
// Also the edit-in-place browse whose cells act when they are left (a look-up, a range check, a
// value derived from others, a prompt in the status bar), which the rations windows share.

#include "platform/base/decimal.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/browse_window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QStatusBar;

namespace ptl {

struct FLV01;

// ---- what the treatments list computes ----

// The cost of one unit of a package: price / units in double precision, brought to the unit
// cost's 2 places. Nothing when the units are 0, or the quotient is no number or does not fit.
std::optional<Number> treatmentUnitCost(double cost, float units);
// Sets V01:UnitCost from the record's cost and units (0 when there is no quotient).
void computeUnitCost(FLV01& treatment);
// A treatment row may be written: code, description, cost and units are all given.
bool treatmentComplete(const FLV01& treatment);

// ---- an edit-in-place browse with cell hooks ----

// No signals of its own, so no meta-object either.
class CellEditBrowse : public BrowseWindow {
public:
  // How a cell is left: the keys Tab, Shift+Tab, Enter, Down and Up.
  enum class Leave { None, Forward, Backward, Complete, Next, Previous };

  CellEditBrowse(Session& session, WindowIdentity identity, FileManager& file,
                 std::vector<ListColumn> columns, std::vector<BrowseOrder> orders);

  // Editing in the list, with each column's status-bar prompt ("" for none).
  void setCells(EditInPlace eip, std::vector<std::string> prompts);

  QStatusBar* statusBar() const { return m_status; }
  // The cell being edited (-1 when none), and its row's record as typed so far.
  int editColumn() const;
  int editRow() const;
  void* editRecord();

protected:
  // The user leaves `column` by `how` having typed `text`. The hook may change the text (a code
  // replaced by the stored one) and how the cell is left (leaving a cell completes the row);
  // false keeps the user in the cell.
  virtual bool leavingCell(int column, Leave& how, std::string& text);
  // The row is about to be completed, by a key (`byKey`) or by a click elsewhere: values derived
  // from others are filled in `row` here. False keeps the user in the cell (only by a key).
  virtual bool finishingRow(void* row, bool byKey);

  // Puts `text` into the edited row's field of `column`, as typed.
  void storeText(int column, const std::string& text);
  // Keeps editing in the cell the user tried to leave.
  void stayInCell();
  int nextEditableColumn(int column, int step) const;

  QLineEdit* editor() const;

  bool init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void showPrompt();

  std::vector<ColumnEdit> m_cells;
  std::vector<std::string> m_prompts;
  QStatusBar* m_status = nullptr;
};

// ---- the windows ----

std::unique_ptr<BrowseWindow> makeTreatmentsWindow(Session& session);
// `pickAccount` runs the accounts list as a look-up with the select request; empty, the
// registered ACCOUNTS runs.
std::unique_ptr<BrowseWindow> makeProcessWindow(Session& session, Procedure pickAccount = {});

// The procedures: run the window with the session's request; the response is left in the session.
void TREATMENTS(Session& session);
void PROCESS(Session& session);

// Adds TREATMENTS and PROCESS.
void registerTreatmentProcedures(ProcedureRegistry& registry);

} // namespace ptl

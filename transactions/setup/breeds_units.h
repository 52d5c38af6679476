#pragma once
// Breeds and units: two small set-up tables, each kept in a list edited in place. Called with the
// select request they serve as look-ups and leave the chosen record in the file's buffer.
//
// Also the edit-in-place browse that every set-up table of the transactions library shares
// (breeds, units, feeds, interest rates): its code cell cannot be left blank except by Esc.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/windows/cell_edit_browse.h"

#include <memory>
#include <string>

namespace ptl {

struct FLU01;

// ---- the default units ----

// "t" is the unit old feeds are converted to; the units list never lets it be changed or deleted.
inline constexpr const char* kTonUnit = "t";

struct DefaultUnitsResult {
  int added = 0;       // rows added
  bool failed = false; // a write failed and the user chose not to go on: nothing was added
};

// Adds the rows "t" (1 a ton), "kg" (1000) and "50kg" (20) when the units file holds no row at
// all; a file with any row gets nothing. The rows are added in one transaction. A failed add shows
// the stop message with the driver's error text; going on adds the remaining rows, stopping rolls
// every row back.
DefaultUnitsResult addDefaultUnits(Session& session);

// A units row may be written: code, description and a units-per-ton other than 0.
bool unitRowComplete(const FLU01& unit);

// ---- the edit-in-place browse of the set-up tables ----

class SetupTableBrowse : public CellEditBrowse {
public:
  // `codeColumn` is the column of the row's code (-1 when the table has none).
  SetupTableBrowse(Session& session, WindowIdentity identity, FileManager& file,
                   std::vector<ListColumn> columns, std::vector<BrowseOrder> orders,
                   int codeColumn);

protected:
  // A blank code keeps the editor on the code cell; a subclass adds the cells of its own and calls
  // this for the others.
  bool leavingCell(int column, Leave& how, std::string& text) override;

private:
  int m_codeColumn;
};

// ---- the windows ----

std::unique_ptr<BrowseWindow> makeBreedsWindow(Session& session);
std::unique_ptr<BrowseWindow> makeUnitsWindow(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void BREEDS(Session& session);
void UNITS(Session& session);

// Adds BREEDS, UNITS, FEEDS, INTERESTRATES and CONVFEEDS.
void registerSetupTableProcedures(ProcedureRegistry& registry);

} // namespace ptl

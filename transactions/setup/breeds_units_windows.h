#pragma once
// The lists of breeds and units, each edited in place. Called with the select request they serve
// as look-ups and leave the chosen record in the file's buffer.
//
// Also the edit-in-place browse that every set-up table of the transactions library shares
// (breeds, units, feeds, interest rates): its code cell cannot be left blank except by Esc.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/windows/cell_edit_browse.h"

#include <memory>
#include <string>

namespace ptl {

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

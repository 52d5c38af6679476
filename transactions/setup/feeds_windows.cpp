/*
 * Builds the edit-in-place feeds list and its FEEDS procedure. A typed unit code is looked up in
 * the units file, or chosen from a units list when no unit has it, and leaving the cost-per-unit
 * cell prices the feed per ton from its unit's units per ton, then redraws the row. Completeness
 * and value checks come from feeds.h, and the cost-per-ton column is never typed. The units file's
 * record buffer is shared between the look-up and the pricing: it holds the last unit fetched or
 * chosen, which the pricing reuses when the row's unit matches.
 */
#include "transactions/setup/feeds_windows.h"

#include "data/dictionary.h"
#include "data/input_checks.h"
#include "platform/windows/procedure_calls.h"
#include "transactions/setup/breeds_units_windows.h"
#include "transactions/setup/feeds.h"

#include <QTableView>

namespace ptl {

namespace {

// Column indexes in the order columns() builds them; eleven in all, the count also given to the
// cell editor.
enum FeedColumn {
  FCode,
  FDescription,
  FProtein,
  FCalcium,
  FPhosphate,
  FFibre,
  FMoisture,
  FMegaJoules,
  FUnit,
  FCostPerUnit,
  FCostPerTon,
};

// Right-aligned unless told otherwise, as most feed columns are numbers.
ListColumn column(const FileDesc& d, const char* header, const char* field, const char* picture,
                  int width, Qt::Alignment align = Qt::AlignRight) {
  return {header, picture, d.fieldIndex(field), width, align, {}};
}

class FeedsBrowse : public SetupTableBrowse {
public:
  FeedsBrowse(Session& session, Procedure pickUnit)
      : SetupTableBrowse(session, {"Feeds", "Feeds", "QuickWindow", "PTL08", "Feeds"},
                         session.access<FLF01>(), columns(), orders(), FCode),
        m_pickUnit(givenOrRegistered(std::move(pickUnit), "UNITS")) {
    EditInPlace eip;
    eip.columns.assign(11, ColumnEdit{});
    eip.columns[FCode].upperCase = true;
    for (int c : {FCode, FDescription, FUnit, FCostPerUnit})
      eip.columns[c].required = true;
    // Derived from the cost per unit, never typed.
    eip.columns[FCostPerTon].editable = false;
    eip.complete = [](const void* row) { return feedRowComplete(*static_cast<const FLF01*>(row)); };
    eip.incompleteMessage = "No code/description/unit/cost per unit inserted. Action cancelled";
    // Both run feedRefusal on the row: one for the refusal text, the other for the index of the
    // first refused field, left at -1 when nothing is refused.
    eip.refusal = [](const void* row) {
      return refusalText(feedRefusal(*static_cast<const FLF01*>(row)));
    };
    eip.refusedField = [](const void* row) {
      int field = -1;
      feedRefusal(*static_cast<const FLF01*>(row), &field);
      return field;
    };
    // Eleven blank starting texts, one per column.
    setCells(std::move(eip), std::vector<std::string>(11));
    BrowseButtons buttons;
    buttons.change = "&Edit";
    setButtons(buttons);
  }

protected:
  bool init() override {
    if (!SetupTableBrowse::init())
      return false;
    // Opens the units file for the look-ups and the pricing that leavingCell makes.
    openLookUps({&session().access<FLU01>()});
    // A code of capitals is wider than the average text the widths were drawn for.
    list()->setColumnWidth(FCode, std::max(list()->columnWidth(FCode),
                                           list()->fontMetrics().horizontalAdvance("WWWW") + 8));
    return true;
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    // The unit cell's answer is the look-up's alone: false holds the editor there with a blank
    // code stored, while a found code is stored as the units file holds it.
    if (column == FUnit) {
      bool found = lookUpUnit(text);
      storeText(column, text);
      return found;
    }
    if (column == FCostPerUnit) {
      // The cost per ton is reworked each time this cell is left, in any direction, and the row
      // redrawn so the derived column shows it; a product that does not fit leaves the old cost
      // per ton.
      storeText(column, text);
      if (auto* feed = static_cast<FLF01*>(editRecord())) {
        priceFeedPerTon(*feed, unitsPerTon(*feed));
        model()->rowChanged(editRow());
      }
    }
    return SetupTableBrowse::leavingCell(column, how, text);
  }

private:
  // The unit of the code typed, or the one chosen from the units list when no unit has that code;
  // false (and a blank code) when the list was closed without a choice.
  bool lookUpUnit(std::string& code) {
    auto& units = session().access<FLU01>();
    units.record.clear();
    units.record.UnitCode = code;
    // The typed code is tried first and only a miss opens the units list; the code is then taken
    // from the units buffer, which holds the unit found or chosen.
    if (units.tryFetch(FLU01::UnitCodeKey) != Level::Benign && !pickRecord(session(), m_pickUnit)) {
      units.record.clear();
      code.clear();
      return false;
    }
    code = units.record.UnitCode.str();
    return true;
  }
  // The units per ton of the row's unit; the unit last fetched or chosen when the row's is gone.
  Number unitsPerTon(const FLF01& feed) {
    auto& units = session().access<FLU01>();
    // The buffer is read again only when it holds another unit or none; on a miss the saved state
    // is put back. E.g. right after a look-up of kg the buffer already holds kg and no read is
    // made.
    if (units.record.UnitCode.str() != feed.UnitCode.str() || units.record.UnitCode.blank()) {
      FileManager::State kept = units.saveState();
      units.record.clear();
      units.record.UnitCode = feed.UnitCode;
      if (units.tryFetch(FLU01::UnitCodeKey) != Level::Benign)
        units.restoreState(kept);
    }
    return units.record.UnitsPerTon;
  }

  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLF01::desc();
    return {column(d, "Code", "FeedCode", "@s4", 22, Qt::AlignLeft),
            column(d, "Description", "Description", "@s25", 100, Qt::AlignLeft),
            column(d, "Protein Perc", "ProteinPerc", "@N5.2B", 28),
            column(d, "Calcium%", "CalciumPerc", "@N6.3B", 28),
            column(d, "Phosphate%", "PhosphatePerc", "@N6.3B", 28),
            column(d, "Fibre%", "FibrePerc", "@N5.2B", 28),
            column(d, "Moisture", "MoisturePerc", "@N5.2B", 28),
            column(d, "Mega Joules", "MegaJoules", "@N10.2B", 36),
            column(d, "Unit Code", "UnitCode", "@s5", 30, Qt::AlignLeft),
            column(d, "Cost Per Unit", "CostPerUnit", "@N13.2B", 48),
            column(d, "Cost per ton", "FeedCost", "@n15.2b", 52)};
  }
  static std::vector<BrowseOrder> orders() {
    // One order, by feed code, with an incremental locator on the code field.
    return {tabOrder("", FLF01::FeedCodeKey, LocatorKind::Incremental,
                     FLF01::desc().fieldIndex("FeedCode"))};
  }

  Procedure m_pickUnit;
};

} // namespace

std::unique_ptr<BrowseWindow> makeFeedsWindow(Session& session, Procedure pickUnit) {
  return std::make_unique<FeedsBrowse>(session, std::move(pickUnit));
}

void FEEDS(Session& session) {
  makeFeedsWindow(session)->run();
}

void registerFeedsTableProcedures(ProcedureRegistry& registry) {
  registry.add("FEEDS", FEEDS);
}

} // namespace ptl

#pragma once
// What the ADG report, the weigh list and the animal cost report share: their page (the title,
// "as at :", the page number, rows of column headings, a rule at the foot) and the test of an
// animal against the launcher's sex code.

#include "data/dictionary.h"
#include "platform/reporting/column_table.h"
#include "platform/reporting/report.h"

#include <vector>

namespace ptl::animals {

using reporting::Mils;

// A row of headings over a table of columns, printed `times` across the page, each copy
// `across` mils right of the one before.
struct ColumnHeadings {
  const reporting::ColumnTable* columns;
  int times = 1;
  Mils across = 0;
  bool ruleAbove = false; // a rule between this row and the one above it
};

// The height of a printed line in the report's font, with a little air.
Mils lineStep(const reporting::Report& r);

// Puts the page header (with the bold headings of tables of columns, a row a table, and a rule
// under them) and the page footer in place, and starts the report area just below the header.
void figureColumnsPage(reporting::Report& r, const std::vector<ColumnHeadings>& rows);

// Whether the animal prints under `sexCode`: every animal for 0 (both sexes), else only those
// whose A01:Sex read as a number is the code ("1" female, "2" male); a blank or other sex reads 0.
bool ofSex(const FLA01& animal, BYTE sexCode);

} // namespace ptl::animals

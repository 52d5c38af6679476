#pragma once
// The page every list of the library prints on: the title, "as at :" with today, the page label
// and number, the column headings between two rules, and a rule at the foot of the page.

#include "platform/reporting/column_table.h"
#include "platform/reporting/report.h"

#include <memory>
#include <string>
#include <vector>

namespace ptl::lists {

using reporting::Band;
using reporting::Column;
using reporting::ColumnTable;
using reporting::Group;
using reporting::Mils;
using reporting::Report;

// A table of columns whose headings stand in the page header, bold or not, on as many heading
// lines as its columns take.
struct HeadedTable {
  const ColumnTable& columns;
  bool bold = true;
};

// A list in `points` Arial; one that `printsWhenEmpty` prints its page when its file holds no
// record, where any other says "No Records".
std::unique_ptr<reporting::Report> newList(const char* procedureName, const char* title,
                                           int points = 10, bool printsWhenEmpty = false);

// The height of a printed line of the report's font, with a little air.
Mils rowHeight(const reporting::Report& r);

// Where the column after `previous`, a text column starting at its x ("s4"), may start: the
// room of its picture in the widest letters of the report's font (bold when it prints bold) and
// a space, so a code never runs into its description.
Mils after(const reporting::Report& r, const reporting::Column& previous, bool bold = false);
// The same in a font of `points`.
Mils after(int points, const reporting::Column& previous, bool bold = false);

// Puts the page header (with `pageLabel`, "Page" or "Page ", before the number), the headings
// of each table, its heading lines under those of the one before (a group's headings over its
// lines'), and the page footer in place, and starts the report area just below the header.
void listPage(reporting::Report& r, std::string pageLabel, std::vector<HeadedTable> tables);
// The same with the headings of one table.
void listPage(reporting::Report& r, std::string pageLabel, const ColumnTable& columns,
              bool bold = true);
// A list of a record a detail: that page, and the columns' values in a detail `height` high.
reporting::Band& columnList(reporting::Report& r, std::string pageLabel, const ColumnTable& columns,
                            bool bold, Mils height);

} // namespace ptl::lists

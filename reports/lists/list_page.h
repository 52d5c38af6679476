#pragma once
// The page every list of the library prints on: the title, "as at :" with today, the page label
// and number, the column headings between two rules, and a rule at the foot of the page.

#include "platform/reporting/report.h"

#include <string>
#include <vector>

namespace ptl::lists {

using reporting::Mils;

struct Heading {
  const char* text;
  Mils x;
  // A heading over a wide number column: the picture of its field, over whose right edge the
  // heading ends, as the numbers do. None: the heading starts at x.
  const char* over = nullptr;
};

struct HeadingRow {
  std::vector<Heading> headings;
  bool bold = true;
};

// The height of a printed line of the report's font, with a little air.
Mils rowHeight(const reporting::Report& r);

// Puts the page header (with `pageLabel`, "Page" or "Page ", before the number), the headings
// and the page footer in place, and starts the report area just below the header.
void listPage(reporting::Report& r, std::string pageLabel, const std::vector<HeadingRow>& rows);

// One column of a one-line list: its heading over the field, printed through its picture, both at
// `x`.
struct Column {
  const char* heading;
  const char* field;
  const char* picture;
  Mils x;
};

// The headings of a one-line list's columns, as one row of its page.
HeadingRow headingsOf(const std::vector<Column>& columns);
// The detail band of a one-line list: each column's field at its place.
reporting::Band& columnDetail(reporting::Report& r, Mils height, const std::vector<Column>& columns);

} // namespace ptl::lists

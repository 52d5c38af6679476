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

} // namespace ptl::lists

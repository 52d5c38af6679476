#pragma once
// A figure as a report prints it: whole, and apart from what stands beside it. A number is never
// hidden behind "#": a value wider than its picture prints all its digits in the picture's form
// (its grouping, places, sign and blank zero), since a sum over a big yard, or the page number of
// a long report, grows past any width a page has room for. Where a figure is wider than the room
// its line leaves it, the paginator prints it in a smaller font that fits. The widths here are
// those of the report font (Arial, or Liberation Sans with the same metrics where Arial is not
// installed), so the room is worked out as the page draws it.

#include "platform/reporting/document.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ptl {
struct Picture;
}

namespace ptl::reporting {

// `scaled` / 10^places through `picture`, as formatNumber shows it, except that a value too wide
// for the picture shows whole: a number picture as if it had no width, a digit pattern with as
// many more digits in front as the value needs.
std::string formatFigure(const Picture& picture, std::int64_t scaled, int places);
// The same for a decimal text ("-1234.50"), for a value beyond 18 digits.
std::string formatFigure(const Picture& picture, std::string_view decimal);

// The advance of `text` (UTF-8) in the report font at `points`, in mils. A letter the table does
// not know (beyond ASCII) counts as wide as a capital O.
double textAdvance(std::string_view text, int points, bool bold);

// The least room between a figure and what stands beside it on its line: a space of its font.
Mils figureGap(int points);

} // namespace ptl::reporting

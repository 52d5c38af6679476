#pragma once
// A laid-out report: its pages, each a list of items placed in thousandths of an inch from the
// page's top left corner. The paginator makes it from a report's bands; the preview, the printer
// and the PDF, Word and Excel writers read it. Nothing here knows where the report came from.

#include "platform/base/decimal.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ptl::reporting {

// A length or position in thousandths of an inch ("mils").
using Mils = int;

struct Rect {
  Mils x = 0, y = 0, width = 0, height = 0;
};

struct Font {
  std::string name = "Arial"; // resolved to a metric-compatible font where Arial is not installed
  int size = 10;              // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// Decimal: the text's decimal point (or its end, for a number without one) stands at the right
// edge of the item's rectangle minus the width of the places the picture gives. Exactly: the
// text before its last decimal point (all of it when it has none) ends at the right edge less
// the width of the point and the picture's places, so a number with all its places ends at the
// right edge, the points of a column stand under each other, and a trailing sign stands out.
enum class Align { Left, Center, Right, Decimal };

// What a cell holds besides its text, for writers that keep values (Excel): a number stays a
// number with its format, a date a date.
struct NoValue {};
struct DateValue {
  std::int32_t day = 0; // the system's day number
};
using CellValue = std::variant<NoValue, std::string, Number, DateValue>;

struct Item {
  enum class Kind { Text, Line, Box };
  Kind kind = Kind::Text;
  Rect rect;        // a Line runs from (x, y) to (x + width, y + height)
  std::string text; // Text: the formatted text, as printed
  Font font;
  Align align = Align::Left;
  CellValue value;     // Text: the value the text shows (NoValue for fixed texts)
  std::string format;  // Text with a number or date value: its display picture ("n-15.2", "d17")
  Mils lineWidth = 10; // Line and Box: the pen's width
  // The colour of a text, a line or a box's sides, as 0xRRGGBB; black unless a drawing (a graph)
  // says otherwise. A box may be filled, with `fillColor`, and drawn without sides (lineWidth < 0).
  std::uint32_t color = 0;
  bool filled = false;
  std::uint32_t fillColor = 0;
  // The printed line the item belongs to, counted over the whole document from 0: items of one
  // band line share it, so that the Excel writer makes one row of each printed line, its cells in
  // the order of their x.
  int line = -1;
};

struct Page {
  std::vector<Item> items;
};

struct Document {
  std::string title;         // the report's title
  std::string procedureName; // "PrnAccounts": the PDF's title and the documents' default names
  bool offersWordAndExcel = true; // false: the preview saves the PDF only
  bool landscape = false;
  Mils pageWidth = 8500; // the paper, in mils (portrait: width < height)
  Mils pageHeight = 11000;
  std::vector<Page> pages;
};

} // namespace ptl::reporting

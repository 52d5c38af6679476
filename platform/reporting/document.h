#pragma once
// A laid-out report: its pages, each a list of items placed in thousandths of an inch from the
// page's top left corner. The paginator makes it from a report's bands; the preview, the printer
// and the PDF, Word and Excel writers read it. Nothing here knows where the report came from.

#include "platform/base/decimal.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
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
  // The column of a table of columns the item prints in (Control::column): a heading, its values
  // and its totals share it, wherever each stands. 0: none.
  std::uint32_t column = 0;
  // Where the item comes from: the page header and footer print on every page, and a writer that
  // runs the pages together into one table (Excel) takes them once.
  enum class Part : std::uint8_t { Body, PageHeader, PageFooter };
  Part part = Part::Body;
  // A figure wider than the room its line leaves it prints smaller, at this many points, on the
  // page and in Word (figures.h); 0: at its font's size. Excel keeps the font's size: a cell
  // there grows to what it holds.
  int fittedPoints = 0;
};

struct Page {
  std::vector<Item> items;
};

// The pages of a document. A list is held in memory, or - a report of any length - kept in a
// temporary file in a compact form, with only the few pages read last in memory (spill()). Such
// a list may be added to on one thread (the run's, as its pages are laid out) while another reads
// the pages added so far; the file goes when the last list sharing it does.
//
// A page read from the file is good until a few more pages have been read: read a page, use it,
// then read the next.
class PageList {
public:
  class const_iterator;

  PageList();
  ~PageList();
  PageList(const PageList& other);
  PageList& operator=(const PageList& other);
  PageList(PageList&& other) noexcept;
  PageList& operator=(PageList&& other) noexcept;

  // From now on pages are kept in a temporary file in `folder` (the system's temporary folder
  // when empty); those already added go there too. False when the file could not be made: the
  // pages then stay in memory.
  bool spill(const std::string& folder = {});
  bool spilled() const { return m_store != nullptr; }

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  const Page& operator[](std::size_t index) const;
  const Page& at(std::size_t index) const;
  // Page `index` as a page of its own, good for as long as it is kept. Unlike the reads above it
  // may be called on several threads at once (for a list kept in its file; a list held in memory
  // is read so only while nothing changes it).
  Page copy(std::size_t index) const;
  const Page& front() const { return (*this)[0]; }
  const Page& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const;
  const_iterator end() const;

  void push_back(Page page);
  // A page to change, of a list held in memory (a logic error for one kept in its file).
  Page& edit(std::size_t index);
  void clear();

  // The bytes the kept pages take in their file (0 in memory).
  std::uint64_t storedBytes() const;

private:
  struct Store;
  std::vector<Page> m_pages;
  std::shared_ptr<Store> m_store;
};

class PageList::const_iterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Page;
  using difference_type = std::ptrdiff_t;
  using pointer = const Page*;
  using reference = const Page&;

  const_iterator() = default;
  const_iterator(const PageList* list, std::size_t index) : m_list(list), m_index(index) {}
  reference operator*() const { return (*m_list)[m_index]; }
  pointer operator->() const { return &**this; }
  const_iterator& operator++() {
    ++m_index;
    return *this;
  }
  const_iterator operator++(int) {
    const_iterator before = *this;
    ++m_index;
    return before;
  }
  bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

private:
  const PageList* m_list = nullptr;
  std::size_t m_index = 0;
};

struct Document {
  std::string title;         // the report's title
  std::string procedureName; // "PrnAccounts": the PDF's title and the documents' default names
  std::string documentName;  // where not empty, the documents' default name in its place
  bool offersWordAndExcel = true; // false: the preview saves the PDF only
  bool landscape = false;
  Mils pageWidth = 8500; // the paper, in mils (portrait: width < height)
  Mils pageHeight = 11000;
  PageList pages;
};

} // namespace ptl::reporting

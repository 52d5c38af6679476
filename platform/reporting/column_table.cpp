/*
 * Turns a list of columns into a band's controls so that headings, values and totals line up. The
 * free functions build a Column for a common shape, and ColumnTable numbers each column from one
 * counter shared by every table as it takes it. Every position comes from valueRect, which sizes a
 * numeric column from its picture at the table's font size. Each control is tagged with keyOf, so
 * a heading and the figures under it share one column number.
 */
#include "platform/reporting/column_table.h"

#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace ptl::reporting {

Column numberColumn(std::string heading, Source value, std::string picture, Mils rightEdge,
                    Mils width, Align align) {
  return Column(std::move(heading), std::move(value), std::move(picture), rightEdge, width, align);
}

// fromX() sets startsAtX, so endsAtX() is false and `x` is the value's left edge, although the
// column is aligned right.
Column numberFrom(std::string heading, Source value, std::string picture, Mils x, Mils width,
                  Align align) {
  return Column(std::move(heading), std::move(value), std::move(picture), x, width, align).fromX();
}

// Empty heading, no Source and no picture: only `words` makes printsValue() true.
Column textColumn(std::string words, Mils x, Mils width) {
  Column c("", {}, "", x, width);
  c.words = std::move(words);
  return c;
}

namespace {

// Every column of every table has a number of its own, so that the columns of two tables never
// share one in a document.
std::atomic<std::uint32_t> lastColumnKey{0};

} // namespace

// Columns are numbered in the order given.
ColumnTable::ColumnTable(int points, std::vector<Column> columns)
    : m_points(points), m_columns(std::move(columns)) {
  for (Column& c : m_columns)
    number(c);
}

// The reference points into m_columns, so a later add() can move the vector and leave it dangling;
// finish with it before adding again.
Column& ColumnTable::add(Column column) {
  m_columns.push_back(std::move(column));
  number(m_columns.back());
  return m_columns.back();
}

// Pre-increment makes the first key 1 and keeps 0 free to mean "no column".
void ColumnTable::number(Column& c) {
  c.key = ++lastColumnKey;
}

Mils ColumnTable::headingStart(const Column& c) const {
  if (c.headingX)
    return *c.headingX;
  // A numeric heading ends where the value ends and may reach further left: a value at x 4000,
  // 1000 wide, with headingWidth 1500, has its heading start at 5000 - 1500 = 3500.
  const Rect v = valueRect(c);
  return c.numeric() ? v.x + v.width - std::max(v.width, c.headingWidth) : v.x;
}

std::uint32_t ColumnTable::keyOf(const Column& c) const {
  if (!c.heading.empty())
    return c.key;
  // A figure stands under the heading that starts nearest before its edge: the right edge of a
  // number, the left of a text.
  const Rect v = valueRect(c);
  const Mils edge = c.numeric() ? v.x + v.width : v.x;
  // Of the headings that start at or before the edge, the one that starts latest wins.
  const Column* over = nullptr;
  for (const Column& h : m_columns) {
    if (h.heading.empty() || headingStart(h) > edge)
      continue;
    if (!over || headingStart(h) > headingStart(*over))
      over = &h;
  }
  // A heading whose own column prints something keeps its key, so the figure keeps its own.
  if (!over || over->printsValue())
    return c.key;
  // Only the first figure under it: the heading goes with that one.
  for (const Column& first : m_columns) {
    // Only the columns before `c` are checked, recursively, which makes this quadratic in the
    // number of columns.
    if (&first == &c)
      break;
    if (first.heading.empty() && first.printsValue() && keyOf(first) == over->key)
      return c.key;
  }
  return over->key;
}

Mils ColumnTable::widthOf(std::string_view picture) const {
  // Characters the picture prints times one character's width at m_points.
  return Picture::parse(picture).width() * characterWidth(m_points);
}

Rect ColumnTable::valueRect(const Column& c) const {
  // An explicit width wins; a non-numeric column without one stays 0 wide, and a numeric one takes
  // its picture's width.
  const Mils w = c.width != 0 || !c.numeric() ? c.width : widthOf(c.picture);
  // A column ending at x 5000 that is 1100 wide gets a value rectangle starting at 3900.
  return {c.endsAtX() ? c.x - w : c.x, 0, w, 0};
}

void ColumnTable::headings(Band& band, Mils y, bool bold, Mils shift, Mils lineStep) const {
  for (int line = 0, lines = headingLines(); line < lines; ++line) {
    for (const Column& c : m_columns) {
      if (c.heading.empty() || c.headingLine != line)
        continue;
      const Rect v = valueRect(c);
      const Mils top = y + line * lineStep + c.y;
      if (c.headingX) {
        band.text(c.heading, shift + *c.headingX, top).bold(bold).column(c.key);
      } else if (c.numeric()) {
        const Mils w = std::max(v.width, c.headingWidth);
        band.text(c.heading, shift + v.x + v.width - w, top)
            .width(w)
            .right()
            .bold(bold)
            .column(c.key);
      } else {
        band.text(c.heading, shift + v.x, top)
            .width(v.width)
            .align(c.align)
            .bold(bold)
            .column(c.key);
      }
    }
  }
}

int ColumnTable::headingLines() const {
  int lines = 0;
  for (const Column& c : m_columns)
    if (!c.heading.empty())
      lines = std::max(lines, c.headingLine + 1);
  return lines;
}

Band& ColumnTable::values(Band& band, Mils y, bool bold) const {
  for (const Column& c : m_columns) {
    const Rect v = valueRect(c);
    // valueBelow() moves only the value; the heading stays at `y`.
    const Mils top = y + c.valueY.value_or(c.y);
    Control* made = nullptr;
    // A fixed text comes before a tally, and a tally before the value. A column with none of these
    // adds nothing.
    if (!c.words.empty())
      made = &band.text(c.words, v.x, top);
    else if (c.tally)
      made = &tally(band, c, v.x, top);
    else if (c.value.kind() != Source::Kind::None)
      made = &band.field(c.value, c.picture, v.x, top);
    if (made)
      made->width(v.width).align(c.align).bold(bold || c.bold).column(keyOf(c));
  }
  return band;
}

Control& ColumnTable::tally(Band& band, const Column& c, Mils x, Mils y) {
  Control* made = nullptr;
  switch (*c.tally) {
  case TotalKind::Sum:
    made = &band.sum(c.value, c.picture, x, y);
    break;
  case TotalKind::Average:
    made = &band.average(c.value, c.picture, x, y);
    break;
  case TotalKind::Count:
    made = &band.count(c.picture, x, y);
    break;
  }
  // With tallyOn, the tally counts once each time that band prints, not once per record.
  if (c.tallyOn)
    made->tallyOn(*c.tallyOn);
  return *made;
}

const Column& ColumnTable::column(std::string_view heading) const {
  for (const Column& c : m_columns)
    if (c.heading == heading)
      return c;
  throw std::logic_error("no column is headed " + std::string(heading));
}

Control& ColumnTable::field(Band& band, std::string_view heading, Source value, Mils y,
                            std::string picture) const {
  const Column& c = column(heading);
  const Rect v = valueRect(c);
  // An empty `picture` falls back to the column's own picture.
  return band.field(std::move(value), picture.empty() ? c.picture : std::move(picture), v.x, y)
      .width(v.width)
      .align(c.align)
      .column(keyOf(c));
}

Control& ColumnTable::words(Band& band, std::string_view words, Mils y) const {
  for (const Column& c : m_columns)
    if (!c.words.empty() && c.words == words) {
      const Rect v = valueRect(c);
      return band.text(c.words, v.x, y).width(v.width).align(c.align).column(keyOf(c));
    }
  throw std::logic_error("no column prints " + std::string(words));
}

std::vector<const Column*>
ColumnTable::totalled(std::initializer_list<std::string_view> only) const {
  std::vector<const Column*> chosen;
  for (const Column& c : m_columns)
    if (!c.total.empty() &&
        (only.size() == 0 || std::find(only.begin(), only.end(), c.heading) != only.end()))
      chosen.push_back(&c);
  return chosen;
}

std::vector<Control*> ColumnTable::totals(Band& band, Mils y,
                                          std::initializer_list<std::string_view> only,
                                          bool bold) const {
  std::vector<Control*> made;
  for (const Column* c : totalled(only)) {
    // The total is as wide as its own picture, not the column's. With a 1500 wide total and its
    // column ending at 5000, the total starts at 3500, unless totalRight moves that end.
    const Mils w = widthOf(c->total);
    const Rect v = valueRect(*c);
    const Mils right = c->totalRight.value_or(v.x + v.width);
    made.push_back(&band.sum(c->value, c->total, right - w, y)
                        .width(w)
                        .align(c->totalAlign)
                        .bold(bold)
                        .column(keyOf(*c)));
  }
  return made;
}

void ColumnTable::rulesOverTotals(Band& band, Mils y, Mils width) const {
  for (const Column* c : totalled({})) {
    const Rect v = valueRect(*c);
    // The rule ends at the column's right edge whether or not totalRight moved the total.
    const Mils w = width != 0 ? width : v.width;
    band.line(v.x + v.width - w, y, w);
  }
}

} // namespace ptl::reporting

#pragma once
// A report's columns declared once: each column's heading, its value and the picture it prints
// through, where it stands and how it aligns, and the picture of its total where it has one. The
// table puts the headings in the page header (or any band), the values in a detail band and the
// totals in a footer, every one of a column's pieces on the same edge:
//
//   ColumnTable columns(r.font.size, {
//       {"Code", "ACC:Code", "s4", 52},                       // starts at 52
//       {"Description", "ACC:Description", "s25", 760, 2000}, // starts at 760, 2000 wide
//       numberColumn("Balance", "ACC:Balance", "N13.2B", 5000).withTotal("N15.2B")});
//                                                             // ends at 5000
//   columns.headings(r.pageHeader(), y);
//   columns.values(r.detail(177));
//   columns.totals(r.reportFooter(200), 30);
//
// A column aligned left (or centred) starts at its x; one aligned right or on the point ends at
// it, as wide as its picture unless it says how wide. Headings over those end there too; a
// heading over a column aligned left starts with it and is as wide as it.
//
// A card of a record prints its values on several lines of a taller detail, under headings on
// as many heading lines of the page header. A column says on which heading line its heading
// stands and how far below the detail's top its value stands; a heading may start elsewhere
// than its values, a heading may head no value and a value may go without a heading:
//
//   ColumnTable card(r.font.size, {
//       {"Code", "F01:FeedCode", "s4", 52},                   // line 0, value at 0
//       numberFrom("Cost per unit", "F01:CostPerUnit", "N13.2B", 3073, 0, Align::Decimal)
//           .headedAt(3083),                                  // numbers starting at 3073
//       Column("Protein%", "F01:ProteinPerc", "N5.2B", 427)
//           .onHeadingLine(1).valueBelow(230).headedAt(438)});
//   card.headings(r.pageHeader(), y, true, 0, step);          // line 1 `step` below line 0
//   card.values(r.detail(469));

#include "platform/reporting/report.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl::reporting {

struct Column {
  Column(std::string heading, Source value, std::string picture, Mils x, Mils width = 0,
         Align align = Align::Left)
      : heading(std::move(heading)), value(std::move(value)), picture(std::move(picture)), x(x),
        width(width), align(align) {}
  Column& withTotal(std::string picture, Align align = Align::Right) {
    total = std::move(picture);
    totalAlign = align;
    return *this;
  }
  // The total ends at `x` rather than where the column ends.
  Column& totalEndingAt(Mils x) {
    totalRight = x;
    return *this;
  }
  Column& headingAtLeast(Mils w) {
    headingWidth = w;
    return *this;
  }
  // The column starts at `x` whatever its alignment: numbers placed by their left edge, as wide
  // as their picture unless the column says how wide.
  Column& fromX() {
    startsAtX = true;
    return *this;
  }
  // The heading stands on heading line `line` (0 the first) of the headings.
  Column& onHeadingLine(int line) {
    headingLine = line;
    return *this;
  }
  // The value stands `offset` below the row's top, wherever the heading stands: a card's value
  // on a line of its own.
  Column& valueBelow(Mils offset) {
    valueY = offset;
    return *this;
  }
  // The heading starts at `x` wherever the values stand (a heading over several columns).
  Column& headedAt(Mils x) {
    headingX = x;
    return *this;
  }
  // The values print bold (a row's key among plain figures).
  Column& boldValues() {
    bold = true;
    return *this;
  }
  // The column, heading and value, stands `offset` below the row's top: a card of figures one
  // under another, each with its label as its heading beside it.
  Column& below(Mils offset) {
    y = offset;
    return *this;
  }
  // The column prints a tally of its value over the records the band covers (an average, a sum)
  // in place of the value; counted once each time `countedOn` prints, when given, rather than
  // once a record (an animal's figure once an animal, under its weighings).
  Column& tallied(TotalKind kind, const Band* countedOn = nullptr) {
    tally = kind;
    tallyOn = countedOn;
    return *this;
  }

  std::string heading;
  Source value;
  std::string picture;
  // Where the column starts, or where it ends when aligned right or on the point.
  Mils x = 0;
  // 0: a column aligned left is as wide as its value prints, one aligned right as its picture.
  Mils width = 0;
  Align align = Align::Left;
  // A heading over a column aligned right is at least this wide, growing to the left.
  Mils headingWidth = 0;
  // The picture of the column's total; none when empty.
  std::string total;
  Align totalAlign = Align::Right;
  std::optional<Mils> totalRight;
  // Where the heading starts, when not over the values.
  std::optional<Mils> headingX;
  // A fixed text printed in place of a value (a sign between figures).
  std::string words;
  bool bold = false;
  // Below the row's top; the value at `valueY` when given.
  Mils y = 0;
  std::optional<Mils> valueY;
  // The heading line the heading stands on.
  int headingLine = 0;
  // Starts at x though aligned right or on the point.
  bool startsAtX = false;
  // The tally printed in place of the value, and the band whose prints it counts.
  std::optional<TotalKind> tally;
  const Band* tallyOn = nullptr;
  // The table's number for the column (Control::column), given when the table takes it.
  std::uint32_t key = 0;

  bool endsAtX() const { return !startsAtX && (align == Align::Right || align == Align::Decimal); }
  // Aligned right or on the point: as wide as its picture when it says no width.
  bool numeric() const { return align == Align::Right || align == Align::Decimal; }
  // Whether the column prints anything below its heading: a value, a fixed text or a tally.
  bool printsValue() const { return !words.empty() || tally || value.kind() != Source::Kind::None; }
};

// A column of numbers that ends at `rightEdge`, aligned on the last digit (or as `align` says).
Column numberColumn(std::string heading, Source value, std::string picture, Mils rightEdge,
                    Mils width = 0, Align align = Align::Right);

// A column of numbers that starts at `x`, as wide as its picture unless `width` says, aligned on
// the last digit (or as `align` says).
Column numberFrom(std::string heading, Source value, std::string picture, Mils x, Mils width = 0,
                  Align align = Align::Right);

// A column of a fixed text, a sign between figures: "/" at `x`, `width` wide where a single wide
// letter needs its room.
Column textColumn(std::string words, Mils x, Mils width = 0);

class ColumnTable {
public:
  // `points`: the size of the font the values print in, which gives a picture its room.
  explicit ColumnTable(int points, std::vector<Column> columns = {});

  Column& add(Column column);
  const std::vector<Column>& columns() const { return m_columns; }

  // The room a picture's characters take.
  Mils widthOf(std::string_view picture) const;
  // Where a column's value starts and how wide it is.
  Rect valueRect(const Column& c) const;

  // Each column's heading in `band` at `y` (and the column's own offset below it), bold unless
  // asked not to be, the whole row moved `shift` to the right (a table printed several times
  // across), each heading line `lineStep` below the one before. Columns without a heading have
  // none.
  void headings(Band& band, Mils y, bool bold = true, Mils shift = 0, Mils lineStep = 0) const;
  // How many heading lines the headings take (0 when no column has a heading).
  int headingLines() const;
  // Each column's value (or fixed text, or tally) in `band` at `y`, bold when asked or when the
  // column says so. Columns without a value have none.
  Band& values(Band& band, Mils y = 0, bool bold = false) const;
  // The column headed `heading` (a logic error when there is none).
  const Column& column(std::string_view heading) const;
  // Another value where the column headed `heading` prints its values: a figure of a footer that
  // is no sum, a value a band of its own prints. Through the column's picture unless `picture`
  // names another.
  Control& field(Band& band, std::string_view heading, Source value, Mils y = 0,
                 std::string picture = {}) const;
  // The fixed text `words` of a column again, where the column prints it: in a footer that
  // repeats the line's figures (a logic error when no column prints it).
  Control& words(Band& band, std::string_view words, Mils y = 0) const;
  // The sums of the columns that have a total (of those headed `only`, when it names any), each
  // ending where its column ends, in the order of the columns, bold when asked.
  std::vector<Control*> totals(Band& band, Mils y,
                               std::initializer_list<std::string_view> only = {},
                               bool bold = false) const;
  // A short rule over each column that has a total, ending where the column ends: as wide as
  // the column, or `width`.
  void rulesOverTotals(Band& band, Mils y, Mils width = 0) const;

private:
  static Control& tally(Band& band, const Column& c, Mils x, Mils y);
  // Where the column's heading starts.
  Mils headingStart(const Column& c) const;
  // The number the column's controls carry: its own, or, for the first column without a heading
  // that stands under a heading with nothing of its own below it ("Purch grp" over the group's
  // number), that heading's.
  std::uint32_t keyOf(const Column& c) const;
  void number(Column& c);
  std::vector<const Column*> totalled(std::initializer_list<std::string_view> only) const;

  int m_points;
  std::vector<Column> m_columns;
};

} // namespace ptl::reporting

/*
 * Runs a report over its view's rows and hands each printed band to a sink. The constructor plans
 * every band and control once: it resolves each source to a field or function, and gives each
 * total control an accumulator. go then reads the rows one by one. For each row it closes groups
 * whose break value changed, asks the record hook, and prints the detail bands through
 * printForRow, which opens groups before emitting and snapshots the row afterwards. Each emit
 * makes the page header and footer first (once per run), evaluates the band into cells, places
 * narrow bands side by side and passes the band on. At the end, open groups close innermost first,
 * then the report footer and end hook run against the last row printed.
 */
#include "platform/reporting/report_run.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/reporting/figures.h"
#include "platform/reporting/view_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace ptl::reporting {

namespace {

// A source made ready for a run: a field found in the view, a function, or today.
struct Resolved {
  Source::Kind kind = Source::Kind::None;
  // Index into the reader's files; stays -1 unless the kind is Field.
  int file = -1;
  const FieldDesc* field = nullptr;
  const std::function<CellValue(const Row&)>* function = nullptr;
};

struct ControlPlan {
  const Control* control = nullptr;
  Resolved source;
  Picture picture;
  // picture means something only when this is set; it holds the control's own picture, or else its
  // field's.
  bool hasPicture = false;
  int total = -1; // totals: index into the run's totals
  // Dates through the locale's pictures are slow to format and repeat down a report: their
  // texts, kept in the model's store, are shared by the cells that show them.
  std::unordered_map<std::int32_t, std::string_view> dates;
};

struct BandPlan {
  const Band* band = nullptr;
  Mils height = 0;
  std::vector<int> controls; // indexes into the run's controls
  std::vector<int> tallies;  // the totals a print of this band counts towards
  // The size of the span evaluate asks the store for; drawings and other controls take no cell.
  std::size_t cells = 0;     // how many of its controls show a value
};

// A total's accumulators: a 64-bit count and an exact sum, never the width of the field summed.
// A decimal or whole-number field is summed as its scaled digits in 128 bits; anything else
// through Number.
struct Total {
  TotalKind kind = TotalKind::Sum;
  Resolved source;
  bool scaledSum = false; // summing `field` by its stored digits
  int places = 0;
  // 128 bits, so adding up many 18-digit values cannot outgrow the accumulator.
  int128 scaled = 0;
  Number sum;
  std::int64_t count = 0;

  Number value() const { return scaledSum ? Number::scaled(scaled, places) : sum; }
  // Kind, source and places stay as they are; only the accumulators start again, as when a group
  // opens.
  void clear() {
    scaled = 0;
    sum = Number();
    count = 0;
  }
};

// A value of type T as a record stores it.
template <class T> T stored(const char* p) {
  // memcpy reads the bytes whatever the alignment of the record's field.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The stored digits of a whole-number or decimal field; false for texts and reals.
bool storedDigits(const FieldDesc& f, const char* p, std::int64_t& out) {
  switch (f.type) {
  case FieldType::Decimal:
    out = stored<std::int64_t>(p);
    return true;
  case FieldType::Byte:
    // Read unsigned, so a stored 255 stays 255 rather than becoming -1.
    out = static_cast<unsigned char>(*p);
    return true;
  case FieldType::Short:
    out = stored<SHORT>(p);
    return true;
  case FieldType::UShort:
    out = stored<USHORT>(p);
    return true;
  case FieldType::Long:
    out = stored<LONG>(p);
    return true;
  case FieldType::ULong:
    out = stored<ULONG>(p);
    return true;
  default:
    return false;
  }
}

class Run final : public RunContext {
public:
  Run(const Report& report, Session& session, RunProgress& progress, BandSink& sink)
      : m_report(report), m_session(session), m_progress(progress), m_sink(sink),
        m_reader(report, session), m_today(clock().today()), m_current(&m_reader.row()) {
    // A sink with its own store gets every cell there: the lasting, band and target stores are
    // then one, and emit never clears it.
    if (CellStore* kept = sink.cellStore())
      m_lasting = m_bandCells = m_cellsTo = kept;
    plan();
    // The row last printed, which footers show; blank until a row prints.
    const auto& files = m_reader.files();
    // m_last gets one blank record buffer per file with found 0, so a footer emitted before any
    // row prints shows blanks.
    for (std::size_t i = 0; i < files.size(); ++i) {
      m_lastStorage.emplace_back(files[i]->recordSize);
      m_last.files.push_back(files[i]);
      m_last.records.push_back(m_lastStorage.back().data());
      m_last.found.push_back(0);
      clearRecord(*files[i], m_last.records.back());
    }
  }

  Outcome go();

  // ---- RunContext ----
  const Row& row() const override { return m_ending ? m_lastView : m_currentView; }
  void print(const Band& band) override;
  void hide(const Control& control, bool hidden) override { m_hidden[planOf(control)] = hidden; }
  // The new height holds for every later print of the band, not only the next one.
  void setHeight(const Band& band, Mils height) override { m_bands[bandOf(band)].height = height; }
  Number total(const Control& control) const override;
  std::int64_t totalCount(const Control& control) const override;
  std::int32_t today() const override { return m_today; }
  Session& session() override { return m_session; }

private:
  void plan();
  Resolved resolve(const Source& source);
  int planOf(const Control& control) const;
  int bandOf(const Band& band) const;

  CellValue read(const Resolved& source, const Row::Data& row);
  // A group's value in a row as bytes that compare equal when the values are equal.
  void breakValue(const Resolved& source, const Row::Data& row, std::string& out);
  void cell(Cell& c, ControlPlan& plan, CellValue value);
  // A field's cell straight from the record: the common case, millions of times.
  void fieldCell(Cell& c, ControlPlan& plan, const Row::Data& row);
  void numberCell(Cell& c, ControlPlan& plan, std::int64_t scaled, int places);
  void dateCell(Cell& c, ControlPlan& plan, std::int32_t day);
  void textCell(Cell& c, ControlPlan& plan, std::string_view text);
  CellValue totalValue(const Total& t) const;
  void tally(Total& t, const Row::Data& row);

  void emit(int band, const Row::Data& row);
  PrintedBand evaluate(int band, const Row::Data& row);
  void place(PrintedBand& printed);
  void printForRow(int band);
  void pageBands(const Row::Data& row);
  void openGroups();
  void closeGroups(std::size_t from);
  void snapshot();

  const Report& m_report;
  Session& m_session;
  RunProgress& m_progress;
  BandSink& m_sink;
  // Where cells go: what lasts the run (the page bands, the texts of dates shared by many
  // cells), and the band being printed, whose cells the sink is done with once it returns
  // (unless it keeps them in a store of its own, which then serves for both).
  CellStore m_ownLasting;
  CellStore m_ownBand;
  CellStore* m_lasting = &m_ownLasting;
  CellStore* m_bandCells = &m_ownBand;
  // Switched to m_lasting only while pageBands evaluates the page bands.
  CellStore* m_cellsTo = &m_ownBand;
  detail::ViewReader m_reader;
  std::int32_t m_today;

  std::vector<ControlPlan> m_controls;
  std::vector<char> m_hidden;
  std::vector<BandPlan> m_bands;
  std::unordered_map<const Control*, int> m_controlIndex;
  std::unordered_map<const Band*, int> m_bandIndex;
  std::vector<Total> m_totals;
  // Indexes of the detail bands, in the report's order of bands.
  std::vector<int> m_details; // the bands printed for each record

  // Break groups, outermost first: the value of the current row, the value of the open group.
  std::vector<Resolved> m_groupBy;
  std::vector<std::vector<int>> m_groupResets; // totals that start again with each group
  std::vector<std::string> m_breakNow;
  std::vector<std::string> m_breakOpen;
  // 1 while a level's group is open, that is, after its header was emitted for the value in
  // m_breakOpen.
  std::vector<char> m_open;

  // The reader's own row data, refilled by each next; m_currentView reads through this pointer.
  const Row::Data* m_current;
  Row m_currentView{m_current};
  std::vector<detail::RecordBuffer> m_lastStorage;
  Row::Data m_last;
  Row m_lastView{&m_last};
  // Reset for each record, so only the first band printed for it copies the row into m_last.
  bool m_rowSnapshotted = false;
  bool m_ending = false;
  bool m_pageBandsDone = false;

  // The row of narrow bands across the page being filled.
  bool m_rowOpen = false;
  Mils m_rowX = 0;
  int m_rowColumn = 0;
};

Resolved Run::resolve(const Source& source) {
  Resolved r;
  r.kind = source.kind();
  if (r.kind == Source::Kind::Field) {
    // locate gives the file and field indexes; the field pointer points into the reader's
    // description of that file.
    const auto [file, field] = m_reader.locate(source.field());
    r.file = file;
    r.field = &m_reader.files()[file]->fields[field];
  } else if (r.kind == Source::Kind::Function) {
    r.function = &source.function();
  }
  return r;
}

void Run::plan() {
  for (const auto& band : m_report.bands()) {
    BandPlan bp;
    bp.band = band.get();
    bp.height = band->height();
    for (const Control& c : band->controls()) {
      ControlPlan cp;
      cp.control = &c;
      // Only fields and totals have a source; labels and drawings keep kind None.
      if (c.kind() == Control::Kind::Field || c.kind() == Control::Kind::Total)
        cp.source = resolve(c.source());
      std::string picture = c.picture();
      if (picture.empty() && cp.source.field)
        picture = cp.source.field->picture;
      cp.hasPicture = !picture.empty();
      if (cp.hasPicture)
        cp.picture = Picture::parse(picture);
      if (c.kind() == Control::Kind::Total) {
        cp.total = static_cast<int>(m_totals.size());
        Total t;
        t.kind = c.totalKind();
        t.source = cp.source;
        std::int64_t ignored = 0;
        // storedDigits runs on zero bytes only to learn whether the field type is stored as
        // digits; the value is thrown away.
        static const char zeros[16] = {};
        if (const FieldDesc* f = cp.source.field;
            f && f->use == FieldUse::Plain && storedDigits(*f, zeros, ignored)) {
          t.scaledSum = true;
          t.places = f->places;
        }
        m_totals.push_back(std::move(t));
      }
      // Each field and total takes one cell in every print of its band.
      if (c.kind() == Control::Kind::Field || c.kind() == Control::Kind::Total)
        ++bp.cells;
      m_controlIndex[&c] = static_cast<int>(m_controls.size());
      bp.controls.push_back(static_cast<int>(m_controls.size()));
      m_controls.push_back(std::move(cp));
    }
    m_bandIndex[band.get()] = static_cast<int>(m_bands.size());
    if (band->kind() == Band::Kind::Detail)
      m_details.push_back(static_cast<int>(m_bands.size()));
    m_bands.push_back(std::move(bp));
  }
  m_hidden.assign(m_controls.size(), 0);

  const auto& groups = m_report.groups();
  m_groupResets.resize(groups.size());
  for (const auto& g : groups)
    m_groupBy.push_back(resolve(g->by()));
  m_breakNow.resize(groups.size());
  m_breakOpen.resize(groups.size());
  m_open.assign(groups.size(), 0);

  // Which prints each total counts, and when it starts again.
  for (const ControlPlan& cp : m_controls) {
    if (cp.total < 0)
      continue;
    const Control& c = *cp.control;
    // A total with no tally bands counts every detail print: with two detail bands, it counts
    // twice per record.
    if (c.tally().empty()) {
      for (int d : m_details)
        m_bands[d].tallies.push_back(cp.total);
    } else {
      for (const Band* b : c.tally())
        m_bands[bandOf(*b)].tallies.push_back(cp.total);
    }
    const Group* resetGroup = nullptr;
    // Auto resets with the group of the band holding the total; a band with no group gives no
    // reset, so the total runs the whole report.
    if (c.reset() == Control::Reset::AtGroup)
      resetGroup = c.resetGroup();
    else if (c.reset() == Control::Reset::Auto)
      resetGroup = c.band().group();
    if (resetGroup)
      m_groupResets[resetGroup->level()].push_back(cp.total);
  }
}

int Run::planOf(const Control& control) const {
  auto it = m_controlIndex.find(&control);
  if (it == m_controlIndex.end())
    throw std::logic_error("the control is not one of the report's");
  return it->second;
}

int Run::bandOf(const Band& band) const {
  auto it = m_bandIndex.find(&band);
  if (it == m_bandIndex.end())
    throw std::logic_error("the band is not one of the report's");
  return it->second;
}

void Run::breakValue(const Resolved& source, const Row::Data& row, std::string& out) {
  out.clear();
  // Fields other than reals compare by bytes: the clipped text, or the 8 bytes of the digits, so
  // equal values match without formatting.
  if (source.kind == Source::Kind::Field && source.field->type != FieldType::SReal &&
      source.field->type != FieldType::Real) {
    const FieldDesc& f = *source.field;
    const char* p = row.records[source.file] + f.offset;
    if (f.type == FieldType::String || f.type == FieldType::CString) {
      // A String takes its whole width; a CString stops at its first zero byte, looking at most
      // width+1 bytes.
      const std::size_t n = f.type == FieldType::String ? f.width : strnlen(p, f.width + 1u);
      out.assign(clipped(std::string_view(p, n)));
    } else {
      std::int64_t digits = 0;
      storedDigits(f, p, digits);
      out.assign(reinterpret_cast<const char*>(&digits), sizeof digits);
    }
    return;
  }
  // Other sources are tagged by type, so the text "5" ("s5") never matches the number 5 ("n5…");
  // NoValue leaves the value empty.
  const CellValue v = read(source, row);
  if (const auto* t = std::get_if<std::string>(&v))
    out = "s" + std::string(clipped(*t));
  else if (const auto* n = std::get_if<Number>(&v))
    out = "n" + n->toString(Number::kWorkPlaces);
  else if (const auto* d = std::get_if<DateValue>(&v))
    out = "d" + std::to_string(d->day);
}

CellValue Run::read(const Resolved& source, const Row::Data& row) {
  switch (source.kind) {
  case Source::Kind::None:
    return NoValue{};
  case Source::Kind::Today:
    return DateValue{m_today};
  case Source::Kind::Function: {
    const Row view(&row);
    return (*source.function)(view);
  }
  case Source::Kind::Field:
    break;
  }
  const FieldDesc& f = *source.field;
  const char* p = row.records[source.file] + f.offset;
  std::int64_t digits = 0;
  // A Decimal is checked first, so a decimal field becomes a scaled Number even with date use; a
  // whole-number field of date use becomes a day.
  if (storedDigits(f, p, digits)) {
    if (f.type == FieldType::Decimal)
      return Number::scaled(digits, f.places);
    if (f.use == FieldUse::Date)
      return DateValue{static_cast<std::int32_t>(digits)};
    return Number(static_cast<long long>(digits));
  }
  switch (f.type) {
  case FieldType::String:
    return std::string(clipped(std::string_view(p, f.width)));
  case FieldType::CString:
    return std::string(clipped(std::string_view(p, strnlen(p, f.width + 1u))));
  case FieldType::SReal:
    return Number(static_cast<double>(stored<SREAL>(p)));
  case FieldType::Real:
    return Number(stored<REAL>(p));
  default:
    break;
  }
  return NoValue{};
}

void Run::numberCell(Cell& c, ControlPlan& plan, std::int64_t scaled, int places) {
  c.control = plan.control;
  c.kind = Cell::Kind::Number;
  c.places = static_cast<std::int8_t>(places);
  c.scaled = scaled;
  // Whole, however far it outgrows its picture: a sum over a big yard is a figure the reader
  // needs, never a row of "#".
  c.text = m_cellsTo->keep(plan.hasPicture ? formatFigure(plan.picture, scaled, places)
                                           : Number::scaled(scaled, places).toString());
}

void Run::dateCell(Cell& c, ControlPlan& plan, std::int32_t day) {
  c.control = plan.control;
  c.kind = Cell::Kind::Date;
  c.scaled = day;
  const Picture& pic = plan.picture;
  if (!plan.hasPicture) {
    c.text = m_cellsTo->keep(formatDate("d17", day));
  } else if (pic.kind == Picture::Kind::Date && (pic.style == 17 || pic.style == 18)) {
    auto it = plan.dates.find(day);
    if (it == plan.dates.end()) {
      // Past 1024 days the map is emptied rather than grown; the texts already made stay in the
      // lasting store.
      if (plan.dates.size() > 1024)
        plan.dates.clear();
      it = plan.dates.emplace(day, m_lasting->keep(formatDate(pic, day))).first;
    }
    c.text = it->second;
  } else {
    c.text = m_cellsTo->keep(formatDate(pic, day));
  }
}

void Run::textCell(Cell& c, ControlPlan& plan, std::string_view text) {
  c.control = plan.control;
  c.kind = Cell::Kind::Text;
  const Picture& pic = plan.picture;
  // A text no longer than its picture shows as it is.
  const bool asItIs =
      !plan.hasPicture || (pic.kind == Picture::Kind::Text &&
                           (pic.size == 0 || text.size() <= static_cast<std::size_t>(pic.size)));
  c.text = asItIs ? m_cellsTo->keep(text) : m_cellsTo->keep(formatText(pic, text));
}

void Run::cell(Cell& c, ControlPlan& plan, CellValue value) {
  c.control = plan.control;
  const bool datePicture = plan.hasPicture && plan.picture.kind == Picture::Kind::Date;
  if (const auto* n = std::get_if<Number>(&value)) {
    // A number shown through a date picture is a day number.
    if (datePicture)
      return dateCell(c, plan, static_cast<std::int32_t>(n->integerPart().mantissa()));
    // Kept at its own places where they fit, else at fewer (an average's quotient is carried
    // to many places).
    int places = std::min(n->places(), 18);
    int128 m = n->scaledTo(places);
    while (!fitsDigits(m, 18) && places > 0)
      m = n->scaledTo(--places);
    if (fitsDigits(m, 18))
      return numberCell(c, plan, static_cast<std::int64_t>(m), places);
    // Reached only when even 0 places does not fit 18 digits: the cell keeps its cleared kind,
    // None, and holds just the text.
    c.text = m_cellsTo->keep(plan.hasPicture ? formatFigure(plan.picture, n->toString())
                                             : n->toString());
  } else if (const auto* d = std::get_if<DateValue>(&value)) {
    dateCell(c, plan, d->day);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    textCell(c, plan, *text);
  }
}

void Run::fieldCell(Cell& c, ControlPlan& plan, const Row::Data& row) {
  const Resolved& source = plan.source;
  if (source.kind != Source::Kind::Field)
    return cell(c, plan, read(source, row));
  const FieldDesc& f = *source.field;
  const char* p = row.records[source.file] + f.offset;
  if (f.type == FieldType::String)
    return textCell(c, plan, clipped(std::string_view(p, f.width)));
  if (f.type == FieldType::CString)
    return textCell(c, plan, clipped(std::string_view(p, strnlen(p, f.width + 1u))));
  std::int64_t digits = 0;
  if (!storedDigits(f, p, digits))
    return cell(c, plan, read(source, row));
  // A date, by the field's use or by the picture: the stored digits drop their decimal places
  // first, so digits 4512 with places 2 give day 45.
  if (f.use == FieldUse::Date || (plan.hasPicture && plan.picture.kind == Picture::Kind::Date)) {
    for (int i = 0; i < f.places; ++i)
      digits /= 10;
    return dateCell(c, plan, static_cast<std::int32_t>(digits));
  }
  numberCell(c, plan, digits, f.places);
}

CellValue Run::totalValue(const Total& t) const {
  switch (t.kind) {
  case TotalKind::Sum:
    return t.value();
  case TotalKind::Count:
    return Number(static_cast<long long>(t.count));
  case TotalKind::Average:
    // The average of nothing shows blank.
    if (t.count == 0)
      return NoValue{};
    // The sum, scaled or Number, is divided by the count of tallied prints, which includes prints
    // whose value was not a number.
    return t.value() / Number(static_cast<long long>(t.count));
  }
  return NoValue{};
}

Number Run::total(const Control& control) const {
  const int total = m_controls[planOf(control)].total;
  if (total < 0)
    throw std::logic_error("the control is not a total");
  const CellValue v = totalValue(m_totals[total]);
  const auto* n = std::get_if<Number>(&v);
  // A blank average reads as Number() here.
  return n ? *n : Number();
}

std::int64_t Run::totalCount(const Control& control) const {
  const int total = m_controls[planOf(control)].total;
  if (total < 0)
    throw std::logic_error("the control is not a total");
  return m_totals[total].count;
}

void Run::tally(Total& t, const Row::Data& row) {
  ++t.count;
  if (t.kind == TotalKind::Count)
    return;
  if (t.scaledSum) {
    std::int64_t digits = 0;
    // The stored digits are added without going through Number: 12.50 and 3.25 at 2 places add
    // 1250+325 = 1575, read back as 15.75.
    storedDigits(*t.source.field, row.records[t.source.file] + t.source.field->offset, digits);
    t.scaled += digits;
    return;
  }
  const CellValue v = read(t.source, row);
  if (const auto* n = std::get_if<Number>(&v))
    t.sum += *n;
}

PrintedBand Run::evaluate(int band, const Row::Data& row) {
  BandPlan& bp = m_bands[band];
  PrintedBand printed;
  printed.band = bp.band;
  printed.height = bp.height;
  const std::span<Cell> cells = m_cellsTo->cells(bp.cells);
  std::size_t used = 0;
  std::shared_ptr<std::vector<PrintedBand::Drawn>> drawn;
  // Totals are counted before the controls are read, so a total in a band it tallies already
  // includes this print.
  for (int t : bp.tallies)
    tally(m_totals[t], row);
  for (int i : bp.controls) {
    ControlPlan& cp = m_controls[i];
    // A hidden control takes no cell, so printed.cells can be shorter than bp.cells.
    if (m_hidden[i]) {
      printed.hidden.push_back(cp.control);
      continue;
    }
    if (cp.control->kind() == Control::Kind::Drawing) {
      if (!cp.control->drawing())
        continue;
      if (!drawn)
        drawn = std::make_shared<std::vector<PrintedBand::Drawn>>();
      const Rect& r = cp.control->rect();
      // The drawing is called on each print with the control's width and height.
      drawn->push_back({cp.control, cp.control->drawing()(r.width, r.height)});
    } else if (cp.control->kind() == Control::Kind::Field)
      fieldCell(cells[used++], cp, row);
    else if (cp.control->kind() == Control::Kind::Total)
      cell(cells[used++], cp, totalValue(m_totals[cp.total]));
  }
  printed.cells = cells.first(used);
  printed.drawn = std::move(drawn);
  return printed;
}

void Run::place(PrintedBand& printed) {
  // A band of no height takes no place, and an open row stays open across it.
  if (printed.height <= 0)
    return;
  const Band& band = *printed.band;
  const Mils area = m_report.page.area.width;
  // Only detail and extra bands narrower than the report area share a row; any other band ends the
  // row.
  const bool narrow = (band.kind() == Band::Kind::Detail || band.kind() == Band::Kind::Extra) &&
                      band.width() < area;
  if (!narrow) {
    m_rowOpen = false;
    return;
  }
  // With an area of 8000 and bands 3000 wide: column 0 at x 0, column 1 at 3000; a third would
  // reach 9000, so it starts a new row at 0.
  if (m_rowOpen && m_rowX + band.width() <= area) {
    printed.x = m_rowX;
    printed.column = ++m_rowColumn;
  } else {
    printed.x = 0;
    printed.column = m_rowColumn = 0;
    m_rowX = 0;
    m_rowOpen = true;
  }
  m_rowX += band.width();
}

void Run::emit(int band, const Row::Data& row) {
  // The page bands come first, so they show the row of the first band to print.
  pageBands(row);
  PrintedBand printed = evaluate(band, row);
  place(printed);
  m_sink.band(std::move(printed));
  // The band's cells are dropped once the sink returns, unless the sink's own store serves as both
  // stores.
  if (m_bandCells != m_lasting)
    m_bandCells->clear();
}

// The page header and footer show the first row printed (a blank one when none is).
void Run::pageBands(const Row::Data& row) {
  if (m_pageBandsDone)
    return;
  m_pageBandsDone = true;
  PrintedBand header, footer;
  // Page band cells go to the lasting store, since the sink gets them once and they must last the
  // whole run.
  m_cellsTo = m_lasting;
  for (std::size_t b = 0; b < m_bands.size(); ++b) {
    const Band::Kind k = m_bands[b].band->kind();
    if (k == Band::Kind::PageHeader)
      header = evaluate(static_cast<int>(b), row);
    else if (k == Band::Kind::PageFooter)
      footer = evaluate(static_cast<int>(b), row);
  }
  m_cellsTo = m_bandCells;
  m_sink.pageBands(header, footer);
}

void Run::snapshot() {
  if (m_rowSnapshotted)
    return;
  m_rowSnapshotted = true;
  for (std::size_t i = 0; i < m_last.files.size(); ++i) {
    // Copies the whole record of each file, so m_last stays valid after the reader moves on.
    std::memcpy(m_last.records[i], m_current->records[i], m_last.files[i]->recordSize);
    m_last.found[i] = m_current->found[i];
  }
}

void Run::openGroups() {
  // Opens every closed level, outermost first: it takes the row's break value, resets that group's
  // totals, then emits the group header with the current row.
  for (std::size_t level = 0; level < m_open.size(); ++level) {
    if (m_open[level])
      continue;
    m_open[level] = 1;
    m_breakOpen[level] = m_breakNow[level];
    for (int t : m_groupResets[level])
      m_totals[t].clear();
    if (const Band* header = m_report.groups()[level]->headerBand())
      emit(bandOf(*header), *m_current);
  }
}

// Footers show the last row printed in their group.
void Run::closeGroups(std::size_t from) {
  // Innermost first, down to and including `from`; levels outside `from` stay open. Footers get
  // m_last, the row before the change, since the new row has not been snapshotted yet.
  for (std::size_t level = m_open.size(); level-- > from;) {
    if (!m_open[level])
      continue;
    m_open[level] = 0;
    if (const Band* footer = m_report.groups()[level]->footerBand())
      emit(bandOf(*footer), m_last);
  }
}

void Run::printForRow(int band) {
  openGroups();
  emit(band, *m_current);
  // Runs after the emit, and only for the record's first print, so later footers show this row.
  snapshot();
}

void Run::print(const Band& band) {
  const int b = bandOf(band);
  const Band::Kind k = band.kind();
  // After the rows, any band prints with the last row and opens no groups.
  if (m_ending) {
    emit(b, m_last);
    return;
  }
  // Details and extras open groups and mark the row as printed; other bands only emit.
  if (k == Band::Kind::Detail || k == Band::Kind::Extra)
    printForRow(b);
  else
    emit(b, *m_current);
}

Outcome Run::go() {
  if (!m_reader.open())
    return Outcome::FileError;
  std::int64_t rows = 0;
  int shown = -1;
  for (;;) {
    if (m_progress.cancelled())
      return Outcome::Cancelled;
    const auto step = m_reader.next();
    if (step == detail::ViewReader::Step::Failed)
      return Outcome::FileError;
    if (step == detail::ViewReader::Step::End)
      break;
    ++rows;
    // Progress is passed on only when the percent changes.
    if (const int p = m_reader.percent(); p != shown) {
      m_progress.percent(p);
      shown = p;
    }
    // A group whose value changes ends before anything of the new row happens.
    for (std::size_t level = 0; level < m_groupBy.size(); ++level)
      breakValue(m_groupBy[level], *m_current, m_breakNow[level]);
    // Only the outermost changed level counts: closeGroups closes it and every level inside it.
    for (std::size_t level = 0; level < m_open.size(); ++level) {
      if (m_open[level] && m_breakNow[level] != m_breakOpen[level]) {
        closeGroups(level);
        break;
      }
    }
    m_rowSnapshotted = false;
    // Without a record hook every record prints its details; a hook returning anything other than
    // Print skips them, though it can still print bands through print.
    const Take take = m_report.recordHook() ? m_report.recordHook()(*this) : Take::Print;
    if (take == Take::Print)
      for (int d : m_details)
        printForRow(d);
  }
  // An empty view with printsWhenEmpty still runs the ending, with the blank last row.
  if (rows == 0 && !m_report.printsWhenEmpty)
    return Outcome::NoRecords;
  m_ending = true;
  closeGroups(0);
  if (const Band* footer = m_report.reportFooterBand())
    emit(bandOf(*footer), m_last);
  if (m_report.endHook())
    m_report.endHook()(*this);
  // When no band was emitted, the page bands are made here from the last row, which is blank when
  // no row printed.
  pageBands(m_last);
  if (shown != 100)
    m_progress.percent(100);
  m_sink.end();
  return Outcome::Completed;
}

// Keeps every band, in a model.
class ModelSink final : public BandSink {
public:
  explicit ModelSink(ReportModel& model) : m_model(model) {}
  // Handing over the model's store makes the run put every cell there, so the bands' spans stay
  // valid inside the model.
  CellStore* cellStore() override { return &m_model.store; }
  void pageBands(const PrintedBand& header, const PrintedBand& footer) override {
    m_model.pageHeader = header;
    m_model.pageFooter = footer;
  }
  void band(PrintedBand&& band) override { m_model.bands.push_back(std::move(band)); }

private:
  ReportModel& m_model;
};

} // namespace

Outcome runReport(const Report& report, Session& session, RunProgress& progress, BandSink& sink) {
  Run run(report, session, progress, sink);
  return run.go();
}

RunResult runReport(const Report& report, Session& session, RunProgress& progress) {
  RunResult result;
  result.model.report = &report;
  result.model.today = clock().today();
  ModelSink sink(result.model);
  result.outcome = runReport(report, session, progress, sink);
  if (result.outcome != Outcome::Completed)
    result.model = ReportModel{};
  return result;
}

RunResult runReport(const Report& report, Session& session) {
  NoProgress none;
  return runReport(report, session, none);
}

} // namespace ptl::reporting

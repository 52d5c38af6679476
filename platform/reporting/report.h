#pragma once
// Reports. A report is a declaration - its page, the view of the data files it reads, its bands
// with their controls, its break groups and totals - plus, where it needs one, a little code of
// its own that runs for each record. runReport() (report_run.h) reads the view and gives the
// band model (report_model.h): the bands in the order they print, each cell with its value and
// its text. paginate() (paginator.h) lays the model out on pages as a Document (document.h),
// which the preview, the printer and the PDF, Word and Excel writers take.
//
// A list of accounts with their type and balance, one line an account, in code order, with the
// total of the balances at the end. Every report has this shape: the page, the view, the columns
// declared once as a table (column_table.h) that puts their headings, values and totals in place,
// and the report's own code.
//
//   auto r = std::make_unique<Report>("PrnAccounts", "List of Accounts"); // procedure, title
//   r->font = {"Arial", 10};
//   r->page.header.height = 771;                          // page, area, header, footer in mils
//   auto& accounts = r->view<ACCOUNTS>(ACCOUNTS::CodeKey); // primary file, key order
//   accounts.lookup<TYPES>(TYPES::TypeKey, {"ACC:Type"}); // outer join: blank when no type
//
//   const ColumnTable columns(r->font.size, {
//       {"Code", "ACC:Code", "s4", 52},                    // a text starts at its x
//       {"Description", "ACC:Description", "s25", 760},
//       {"Type", "TYP:Description", "s25", 3167},
//       numberColumn("Balance", "ACC:Balance", "N13.2B", 6000).withTotal("N15.2B")});
//                                                          // a number ends at its x
//   Mils y = r->standardPageHeader("Page ");               // title, "as at :", page number, rule
//   columns.headings(r->pageHeader(), y);                  // the headings...
//   r->pageHeader().line(0, y + 200, r->page.header.width); // ...and a rule under them
//   r->standardPageFooter();                               // a rule across the foot of each page
//   Band& d = r->detail(177);                              // printed for each record
//   columns.values(d);
//   columns.totals(r->reportFooter(200), 30);              // after the last record
//
//   RunResult result = runReport(*r, session, progress);  // report_run.h
//   if (result.outcome == Outcome::Completed) show(paginate(result.model));
//
// Positions and sizes are thousandths of an inch ("mils"), a control's from its band's top left
// corner, a band's from the report area's left edge. Pictures are display pictures
// (platform/base/picture.h) with or without the leading "@": "s25", "n-15.2", "N7.2B", "d17",
// "p<<<<<<#p". A report's own values (computed per record, counted by its code) are controls whose
// source is a function. The report's variables live as long as the report, whoever runs it and
// however often: the report holds them through a shared pointer that its functions capture (a
// local of the function that declares the report, captured by reference, would be gone when the
// report runs):
//
//   struct Figures { Number margin; };                            // the report's own variables
//   auto f = std::make_shared<Figures>();
//   r->onRecord([f](RunContext& run) {                            // before a record prints
//     const auto& o = run.get<ORDERS>();
//     f->margin = o.Price - o.Cost;
//     return o.Kind == "1" ? Take::Print : Take::Skip;            // print it, or leave it out
//   });
//   const ColumnTable figures(r->font.size, {
//       numberColumn("Margin", [f](const Row&) { return f->margin; }, "N(10.2)B", 5900)});
//   figures.values(d);                                            // beside the columns above
//   Group& region = r->group("ORD:Region");                       // a break, outermost first
//   region.header(200).field("ORD:Region", "s3", 0);
//   region.footer(200).sum("ORD:Quantity", "N9.2B", 3000);        // resets at each region
//   r->reportFooter(200).sum("ORD:Quantity", "N11.2B", 3000);     // over the whole report
//   r->onEnd([f](RunContext&) { *f = {}; });                      // the next run starts afresh
//
// Nothing here knows any business: files, fields and texts are the report's.

#include "platform/base/decimal.h"
#include "platform/base/fixed_string.h"
#include "platform/framework/expression.h"
#include "platform/framework/session.h"
#include "platform/records/descriptor.h"
#include "platform/reporting/document.h"

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ptl::reporting {

class Band;
class Group;
class Report;
class Row;
class RunContext;

// ---- values -------------------------------------------------------------------------------

// Turns what a report's function returns into a cell value: numbers (exact), stored decimals,
// whole numbers, texts, fixed-width texts, dates (DateValue), or a CellValue as it is.
inline CellValue toCell(CellValue v) {
  return v;
}
inline CellValue toCell(const Number& n) {
  return n;
}
template <int D, int P> CellValue toCell(const Decimal<D, P>& d) {
  return d.value();
}
template <std::integral T> CellValue toCell(T v) {
  if constexpr (std::is_signed_v<T>)
    return Number(static_cast<long long>(v));
  else
    return Number(static_cast<unsigned long long>(v));
}
inline CellValue toCell(double v) {
  return Number(v);
}
inline CellValue toCell(std::string s) {
  return s;
}
inline CellValue toCell(std::string_view s) {
  return std::string(s);
}
inline CellValue toCell(const char* s) {
  return std::string(s ? s : "");
}
template <std::size_t N> CellValue toCell(const String<N>& s) {
  return std::string(s.clip());
}
template <std::size_t N> CellValue toCell(const CString<N>& s) {
  return std::string(clipped(s.view()));
}
inline CellValue toCell(DateValue d) {
  return d;
}
inline CellValue toCell(NoValue) {
  return NoValue{};
}

// A day number as a date value (shown through a date picture, written as a date to Excel).
inline CellValue dateCell(std::int32_t day) {
  return DateValue{day};
}

// Where a control, a total or a break group takes its value from: a field of a file of the view,
// named by its label ("A10:Description", or the bare name when only one file has it); a function
// of the current row; or today's date.
class Source {
public:
  enum class Kind { None, Field, Function, Today };

  Source() = default;
  Source(const char* field) : m_kind(Kind::Field), m_field(field) {}
  Source(std::string field) : m_kind(Kind::Field), m_field(std::move(field)) {}
  // Any function of the row whose result toCell() takes: a lambda returning the report's own
  // Number, Decimal, whole number, text or DateValue.
  template <class F>
  requires std::is_invocable_v<F&, const Row&> &&
      (!std::is_convertible_v<F, std::string>)Source(F function)
      : m_kind(Kind::Function),
        m_function([f = std::move(function)](const Row& row) mutable { return toCell(f(row)); }) {}

  static Source today() {
    Source s;
    s.m_kind = Kind::Today;
    return s;
  }

  Kind kind() const { return m_kind; }
  const std::string& field() const { return m_field; }
  const std::function<CellValue(const Row&)>& function() const { return m_function; }

private:
  Kind m_kind = Kind::None;
  std::string m_field;
  std::function<CellValue(const Row&)> m_function;
};

// ---- the view -----------------------------------------------------------------------------

// A file's records in the file's own order, not by a key.
inline constexpr int kRecordOrder = -1;

// Lookup: one record (the first match in key order) for each record above it. Children: every
// match, in key order, one row each. Both are outer joins: when nothing matches, the row is read
// once with the joined file's fields blank (and every file joined below it blank too).
enum class JoinKind { Lookup, Children };

// The session's manager of a file, reached through its record type where the view knows it, so
// that windows of the same session later find the typed manager they expect.
using ManagerOf = FileManager& (*)(Session&);
template <class R> FileManager& typedManager(Session& session) {
  return session.access<R>();
}

// One file of a report's view: the primary file, or a file joined to the one above it.
class ViewFile {
public:
  // Joins file R to this one through R's key `key`: the fields `on` of this file (or of a file
  // above it) give the values of the key's first components, in order.
  //   accounts.lookup<TYPES>(TYPES::TypeKey, {"ACC:Type"});
  //   mixes.children<LINES>(LINES::MixKey, {"MIX:Code"}).lookup<ITEMS>(ITEMS::CodeKey,
  //   {"LIN:Item"});
  template <class R> ViewFile& lookup(int key, std::vector<std::string> on) {
    return join(R::desc(), key, std::move(on), JoinKind::Lookup, &typedManager<R>);
  }
  template <class R> ViewFile& children(int key, std::vector<std::string> on) {
    return join(R::desc(), key, std::move(on), JoinKind::Children, &typedManager<R>);
  }
  // The same for a file known by its descriptor only.
  ViewFile& join(const FileDesc& desc, int key, std::vector<std::string> on, JoinKind kind,
                 ManagerOf manager = nullptr);

  const FileDesc& desc() const { return *m_desc; }
  int key() const { return m_key; }
  JoinKind kind() const { return m_kind; }
  const std::vector<std::string>& on() const { return m_on; }
  const ViewFile* parent() const { return m_parent; }
  const std::vector<std::unique_ptr<ViewFile>>& joins() const { return m_joins; }
  // The session's manager of this file.
  FileManager& manager(Session& session) const {
    return m_manager ? m_manager(session) : session.manager(*m_desc);
  }

  ViewFile(const FileDesc& desc, int key, JoinKind kind, std::vector<std::string> on,
           const ViewFile* parent, ManagerOf manager)
      : m_desc(&desc), m_key(key), m_kind(kind), m_on(std::move(on)), m_parent(parent),
        m_manager(manager) {}

private:
  const FileDesc* m_desc;
  int m_key;
  JoinKind m_kind;
  std::vector<std::string> m_on;
  const ViewFile* m_parent;
  ManagerOf m_manager;
  std::vector<std::unique_ptr<ViewFile>> m_joins;
};

// ---- controls and bands -------------------------------------------------------------------

enum class TotalKind { Sum, Count, Average };

// One thing printed in a band. Made by the band's functions below, then adjusted with the
// setters, which return the control so they chain: d.field("X:Amount", "n-15.2", 4760).decimal();
// A picture a report's code draws when its band prints (a graph of the record): the items to
// print, placed from the control's top left corner, within its width and height.
using Drawing = std::function<std::vector<Item>(Mils width, Mils height)>;
// The words a drawing prints (a legend, the names along an axis), made in English and shared
// between the drawing's control and its Drawing: the translator puts them in the user's language
// with the report's other texts before it runs, and the drawing reads them as it draws.
using DrawingWords = std::shared_ptr<std::vector<std::string>>;

class Control {
public:
  enum class Kind { Text, Field, Total, PageNumber, Line, Box, Drawing };
  // When a total starts again from nothing: at the start of its group (a total in a group's
  // header or footer), never (anywhere else), or as set.
  enum class Reset { Auto, AtGroup };

  Control& at(Mils x, Mils y) {
    m_rect.x = x;
    m_rect.y = y;
    return *this;
  }
  // Width and height; 0 takes them from the picture (or the text) and the font.
  Control& size(Mils width, Mils height) {
    m_rect.width = width;
    m_rect.height = height;
    return *this;
  }
  Control& width(Mils w) {
    m_rect.width = w;
    return *this;
  }
  Control& left() { return align(Align::Left); }
  Control& right() { return align(Align::Right); }
  Control& center() { return align(Align::Center); }
  // On the decimal point (numbers), as document.h says.
  Control& decimal() { return align(Align::Decimal); }
  Control& align(Align a) {
    m_align = a;
    return *this;
  }
  Control& bold(bool on = true) {
    m_bold = on;
    return *this;
  }
  Control& italic(bool on = true) {
    m_italic = on;
    return *this;
  }
  Control& underline(bool on = true) {
    m_underline = on;
    return *this;
  }
  // Points; 0 is the report's size.
  Control& fontSize(int points) {
    m_fontSize = points;
    return *this;
  }
  // Empty is the report's font.
  Control& fontName(std::string name) {
    m_fontName = std::move(name);
    return *this;
  }
  // Lines and boxes: the pen.
  Control& pen(Mils width) {
    m_pen = width;
    return *this;
  }
  // Totals: start again at each start of `group` (also from a band outside it, say a running
  // total in the detail), or never (a footer's total over every record printed so far).
  Control& resetAt(const Group& group) {
    m_reset = Reset::AtGroup;
    m_resetGroup = &group;
    return *this;
  }
  // Totals: counts the prints of `band` (one call a band). Without any, a total counts the
  // report's detail bands, those printed for each record.
  Control& tallyOn(const Band& band) {
    m_tally.push_back(&band);
    return *this;
  }
  // The column of a table of columns (column_table.h) the control prints in: a column's
  // heading, values and totals share the number, which no other table's column has, so that the
  // Excel writer keeps them in one spreadsheet column wherever they stand. 0: none.
  Control& column(std::uint32_t key) {
    m_column = key;
    return *this;
  }
  // A fixed text's words, changed after it was made: the translator puts the user's language on
  // a report's texts before it runs.
  Control& setText(std::string text) {
    m_text = std::move(text);
    return *this;
  }

  Kind kind() const { return m_kind; }
  const Rect& rect() const { return m_rect; }
  const std::string& text() const { return m_text; }
  const Source& source() const { return m_source; }
  const std::string& picture() const { return m_picture; }
  TotalKind totalKind() const { return m_total; }
  Reset reset() const { return m_reset; }
  const Group* resetGroup() const { return m_resetGroup; }
  const std::vector<const Band*>& tally() const { return m_tally; }
  Align alignment() const { return m_align; }
  bool isBold() const { return m_bold; }
  bool isItalic() const { return m_italic; }
  bool isUnderlined() const { return m_underline; }
  int pointSize() const { return m_fontSize; }
  const std::string& font() const { return m_fontName; }
  Mils penWidth() const { return m_pen; }
  std::uint32_t columnKey() const { return m_column; }
  const Drawing& drawing() const { return m_drawing; }
  // A drawing's words; null for a drawing without words and any other control.
  const DrawingWords& words() const { return m_words; }
  const Band& band() const { return *m_band; }

private:
  friend class Band;
  Control(const Band& band, Kind kind) : m_band(&band), m_kind(kind) {}

  const Band* m_band;
  Kind m_kind;
  Rect m_rect;
  std::string m_text;
  Source m_source;
  std::string m_picture;
  TotalKind m_total = TotalKind::Sum;
  Reset m_reset = Reset::Auto;
  const Group* m_resetGroup = nullptr;
  std::vector<const Band*> m_tally;
  Align m_align = Align::Left;
  bool m_bold = false;
  bool m_italic = false;
  bool m_underline = false;
  int m_fontSize = 0;
  std::string m_fontName;
  Mils m_pen = 10;
  std::uint32_t m_column = 0;
  Drawing m_drawing;
  DrawingWords m_words;
};

// A band: a strip of the page printed as one piece, never split across pages. A band narrower
// than the report area (a detail made narrow on purpose) prints beside the one before it as long
// as the row across the page has room; any other band starts a new row.
class Band {
public:
  enum class Kind { PageHeader, PageFooter, GroupHeader, GroupFooter, Detail, Extra, ReportFooter };

  // A fixed text.
  Control& text(std::string text, Mils x, Mils y = 0);
  // A value: a field of the view, the report's own value (a function), or Source::today().
  Control& field(Source source, std::string picture, Mils x, Mils y = 0);
  // Today's date, as the page header's "as at :" shows it.
  Control& today(std::string picture, Mils x, Mils y = 0);
  // Totals of a value over the prints of the detail bands (see Control::tallyOn, resetAt): each
  // print adds the value of the row it prints. Sums are exact and as wide as they need to be,
  // whatever the field they add, and print whole however far they outgrow their picture
  // (figures.h); a count is 64 bits. An average of nothing is blank.
  Control& sum(Source source, std::string picture, Mils x, Mils y = 0);
  Control& average(Source source, std::string picture, Mils x, Mils y = 0);
  Control& count(std::string picture, Mils x, Mils y = 0);
  // The page's number (page headers and footers).
  Control& pageNumber(std::string picture, Mils x, Mils y = 0);
  // A rule from (x, y) to (x + width, y + height), and a box.
  Control& line(Mils x, Mils y, Mils width, Mils height = 0);
  Control& box(Mils x, Mils y, Mils width, Mils height);
  // A picture drawn when the band prints, in the rectangle given (see Drawing), with the words it
  // prints (see DrawingWords).
  Control& drawing(Mils x, Mils y, Mils width, Mils height, Drawing draw,
                   DrawingWords words = nullptr);

  Kind kind() const { return m_kind; }
  // The band's designed height; a report's code may change it for later prints
  // (RunContext::setHeight). Page headers and footers have the page layout's heights.
  Mils height() const;
  // 0 is the report area's width.
  Mils width() const;
  // Group headers and footers: their group.
  const Group* group() const { return m_group; }
  const std::deque<Control>& controls() const { return m_controls; }
  // One of them to adjust after it was made (Control::setText), in the order made.
  Control& control(std::size_t index) { return m_controls.at(index); }
  // A name for tests and messages ("detail", "group 1 footer", ...).
  std::string name() const;

  Band(const Report& report, Kind kind, Mils height, Mils width, const Group* group)
      : m_report(&report), m_kind(kind), m_height(height), m_width(width), m_group(group) {}
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

private:
  Control& add(Control::Kind kind, Mils x, Mils y);

  const Report* m_report;
  Kind m_kind;
  Mils m_height;
  Mils m_width;
  const Group* m_group;
  // A deque keeps every control where it is while more are added, so references stay good.
  std::deque<Control> m_controls;
};

// A break group: a header printed before the first record of each run of equal values of `by`,
// and a footer after the last. Groups nest in the order they are declared, outermost first.
// The header shows the group's first printed row, the footer its last printed row. A footer
// prints as soon as a row of the view belongs to another group, before that row's hook runs, so
// the report's own values in a footer are those its hook left after the group's last row. A
// group none of whose rows prints (the hook skipped them all) prints neither header nor footer.
class Group {
public:
  Band& header(Mils height);
  Band& footer(Mils height);

  const Source& by() const { return m_by; }
  // 0 for the outermost group.
  int level() const { return m_level; }
  const Band* headerBand() const { return m_header; }
  const Band* footerBand() const { return m_footer; }

  Group(Report& report, Source by, int level)
      : m_report(&report), m_by(std::move(by)), m_level(level) {}
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

private:
  Report* m_report;
  Source m_by;
  int m_level;
  Band* m_header = nullptr;
  Band* m_footer = nullptr;
};

// ---- the page -----------------------------------------------------------------------------

// The picture of a page number: seven digits, the pages of a report of millions of lines, in the
// room of the page headers' numbers. A number past it still prints whole (figures.h).
inline constexpr const char* kPageNumberPicture = "p<<<<<<#p";

// Where things go on the paper (mils from the paper's top left corner). The report area holds
// the bands. A landscape page turns the paper; the rectangles are then the turned page's.
struct PageLayout {
  bool landscape = false;
  Rect area{1000, 1302, 6000, 8698};
  Rect header{1000, 500, 6000, 771};
  Rect footer{1000, 10000, 6000, 219};
};

// ---- the report's own code ------------------------------------------------------------------

// What the hook of a record says: print the record's detail bands, or leave the record out.
enum class Take { Print, Skip };

// The records of the view's current row. A joined file that matched nothing reads blank.
class Row {
public:
  // The current record of file R; a logic error when R is not in the view.
  template <class R> const R& get() const { return *static_cast<const R*>(record(R::desc())); }
  const void* record(const FileDesc& desc) const;
  // Whether the file's record was found (always true for the primary file).
  bool found(const FileDesc& desc) const;

  struct Data {
    std::vector<const FileDesc*> files;
    std::vector<char*> records;
    std::vector<char> found;
  };
  explicit Row(const Data* data = nullptr) : m_data(data) {}

private:
  const Data* m_data;
};

// A hook's window onto the run.
class RunContext {
public:
  virtual ~RunContext() = default;
  virtual const Row& row() const = 0;
  template <class R> const R& get() const { return row().get<R>(); }
  // Prints a band now. A detail or extra band prints within the current record's groups (their
  // headers print first when they have not yet) and counts towards its totals; at the end
  // (onEnd) bands print after everything else.
  virtual void print(const Band& band) = 0;
  // Hides a control (or shows it again) in every later print of its band.
  virtual void hide(const Control& control, bool hidden = true) = 0;
  // Sets a band's height for every later print; 0 leaves no trace of it on the page.
  virtual void setHeight(const Band& band, Mils height) = 0;
  // The value of a total now: the sum, the count, or the average (0 when nothing was counted).
  virtual Number total(const Control& total) const = 0;
  virtual std::int64_t totalCount(const Control& total) const = 0;
  // The day the run started, for "as at :" and figures counted up to today.
  virtual std::int32_t today() const = 0;
  virtual Session& session() = 0;
};

// ---- the report ---------------------------------------------------------------------------

class Report {
public:
  Report(std::string procedureName, std::string title);
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // "PrnAccounts": names the documents ("PrnAccounts.pdf") and the run's messages.
  const std::string& procedureName() const { return m_procedureName; }
  const std::string& title() const { return m_title; }
  // The title in another language. The page header's texts are the report's own to change
  // (Control::setText); this changes only what the pages and the preview are called.
  void setTitle(std::string title) { m_title = std::move(title); }

  PageLayout page;
  // The font of every control that names none; Control::bold/fontSize/fontName adjust it.
  Font font{"Arial", 10};
  // An empty view gives a report with its page header instead of Outcome::NoRecords.
  bool printsWhenEmpty = false;
  // The preview offers Word and Excel documents beside the PDF; a report whose pages are mostly
  // pictures (graphs) offers the PDF only.
  bool offersWordAndExcel = true;
  // The name a saved document is offered under, without its extension: empty is the procedure's
  // name; "%1" in it stands for the title in the user's language ("%1 AB12").
  std::string documentName;

  // ---- the view ----
  // The primary file and its order: a key of R, or kRecordOrder. Joins hang off the result.
  template <class R> ViewFile& view(int key = kRecordOrder) {
    return view(R::desc(), key, &typedManager<R>);
  }
  ViewFile& view(const FileDesc& desc, int key, ManagerOf manager = nullptr);
  // Only records that pass: an expression over the view's fields and the bound names
  // ("A01:Status = 0 AND T10:Date >= Loc:StartDate"; platform/framework/expression.h), or a
  // function of the row. A filter that reads only the primary file is tested before the joins
  // are read.
  Report& filter(std::string expression);
  Report& filter(std::function<bool(const Row&)> test);
  // Names a filter expression may use besides the fields: Loc:StartDate and the like.
  Report& bind(std::string name, std::function<ptl::Value()> get);
  // Only records whose first key components lie between `low` and `high` (one value a
  // component, as the fields take them); the key is the view's order.
  Report& range(std::vector<FieldValue> low, std::vector<FieldValue> high);
  Report& rangeEquals(std::vector<FieldValue> values) { return range(values, values); }

  // ---- bands ----
  // The page header and footer, printed on every page at the page layout's places. Their fields
  // show the first row printed (blank when none is); their page numbers count the pages.
  Band& pageHeader() { return *m_pageHeader; }
  Band& pageFooter() { return *m_pageFooter; }
  // Puts the usual page header in place: the title (bold, centred over the width), "as at :" and
  // today on the left ("d17"), `pageLabel` and the page number (kPageNumberPicture) on the right,
  // a rule.
  // Returns where the column headings go. Set the page layout first.
  Mils standardPageHeader(std::string pageLabel = "Page");
  // A rule across the top of the page footer.
  Band& standardPageFooter();
  // A break group; outermost first.
  Group& group(Source by);
  // A detail band: printed for each record the hook keeps. Narrower than the area (`width`),
  // details stand side by side.
  Band& detail(Mils height, Mils width = 0);
  // A band printed only when the report's code says so (RunContext::print).
  Band& band(Mils height, Mils width = 0);
  // Printed once after the last record, after the last group footers.
  Band& reportFooter(Mils height);

  // ---- the report's code ----
  // Runs for each row that passes the filter, before anything of it prints.
  void onRecord(std::function<Take(RunContext&)> hook) { m_onRecord = std::move(hook); }
  // Runs after the report footer; what it prints comes last.
  void onEnd(std::function<void(RunContext&)> hook) { m_onEnd = std::move(hook); }

  // ---- for the runner ----
  const ViewFile* primary() const { return m_primary.get(); }
  const std::string& filterExpression() const { return m_filterText; }
  const std::function<bool(const Row&)>& filterFunction() const { return m_filterFunction; }
  struct Binding {
    std::string name;
    std::function<ptl::Value()> get;
  };
  const std::vector<Binding>& bindings() const { return m_bindings; }
  const std::vector<FieldValue>& rangeLow() const { return m_rangeLow; }
  const std::vector<FieldValue>& rangeHigh() const { return m_rangeHigh; }
  const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }
  // Every band, in the order declared.
  const std::vector<std::unique_ptr<Band>>& bands() const { return m_bands; }
  const Band* reportFooterBand() const { return m_reportFooter; }
  const std::function<Take(RunContext&)>& recordHook() const { return m_onRecord; }
  const std::function<void(RunContext&)>& endHook() const { return m_onEnd; }

private:
  friend class Group;
  Band& addBand(Band::Kind kind, Mils height, Mils width, const Group* group);

  std::string m_procedureName;
  std::string m_title;
  std::unique_ptr<ViewFile> m_primary;
  std::string m_filterText;
  std::function<bool(const Row&)> m_filterFunction;
  std::vector<Binding> m_bindings;
  std::vector<FieldValue> m_rangeLow, m_rangeHigh;
  std::vector<std::unique_ptr<Band>> m_bands;
  std::vector<std::unique_ptr<Group>> m_groups;
  Band* m_pageHeader = nullptr;
  Band* m_pageFooter = nullptr;
  Band* m_reportFooter = nullptr;
  std::function<Take(RunContext&)> m_onRecord;
  std::function<void(RunContext&)> m_onEnd;
};

} // namespace ptl::reporting

// A report as an Excel workbook that a clerk can sort and filter: the page header's lines once at
// the top (the title, and the column headings frozen under it and printed on every sheet's page),
// then one row a printed line of the report, page after page without the pages' headers, and the
// last page's footer at the end. Columns come from the places items stand at across the whole
// document (texts by their left edge, numbers by their right) and from the columns of the
// report's tables, so a column's heading, details and totals share one spreadsheet column on
// every line of a band; numbers and dates are stored as values with a format that shows them as
// the picture did, whoever reads them. A sheet holds at most Excel's 1,048,576 rows:
// a report longer than that goes on in the next sheet of the workbook ("Sheet2", ...) at the
// start of a page, whose page header puts the column headings at the new sheet's top. The rows
// are written as they come (the library's constant-memory mode), so a workbook of any length
// takes little memory.

#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/program_locale.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ptl::reporting {

namespace {

// Items whose edges lie this close together share a column.
constexpr Mils kColumnTolerance = 40;

// Excel's column width unit is about one digit of its default font: 7 pixels at 96 to the inch.
double columnChars(Mils mils) {
  return mils * 96.0 / 1000.0 / 7.0;
}

// The Excel number format that shows a number as `picture` does.
std::string numberFormat(const Picture& picture) {
  std::string digits;
  if (picture.fill == '0' && picture.size > 0) {
    const int whole = picture.size - (picture.places > 0 ? picture.places + 1 : 0) - 1;
    digits.assign(std::max(whole, 1), '0');
  } else {
    digits = picture.grouping != '\0' ? "#,##0" : "0";
  }
  if (picture.places > 0)
    digits += "." + std::string(picture.places, '0');
  std::string negative;
  switch (picture.sign) {
  case Picture::Sign::Leading:
    negative = "-" + digits;
    break;
  case Picture::Sign::Trailing:
    negative = digits + "-";
    break;
  case Picture::Sign::Parentheses:
    negative = "(" + digits + ")";
    break;
  }
  // An empty third section shows zero as nothing.
  if (picture.blankWhenZero)
    return digits + ";" + negative + ";";
  if (picture.sign == Picture::Sign::Leading)
    return digits;
  return digits + ";" + negative;
}

// A text's cell has no number format.
const std::string kNoCode;

// Excel's form of a Qt date format ("dd/MM/yyyy" is "dd\/mm\/yyyy"). Every sign between the
// day, month and year is escaped: Excel reads a bare "/" as the reader's own date separator.
std::string excelDateFormat(const QString& format) {
  std::string out;
  const auto literal = [&out](QChar c) {
    const QByteArray utf8 = QString(c).toUtf8();
    if (c == QLatin1Char(' ')) {
      out += ' ';
    } else if (utf8.size() == 1) {
      out += '\\';
      out += utf8[0];
    } else {
      out += '"' + utf8.toStdString() + '"';
    }
  };
  for (const DateFormatRun& r : dateFormatRuns(format)) {
    if (!r.literal && r.c == QLatin1Char('d')) {
      out += std::string(static_cast<std::size_t>(std::min<qsizetype>(r.count, 4)), 'd');
    } else if (!r.literal && r.c == QLatin1Char('M')) {
      out += std::string(static_cast<std::size_t>(std::min<qsizetype>(r.count, 4)), 'm');
    } else if (!r.literal && r.c == QLatin1Char('y')) {
      out += r.count <= 2 ? "yy" : "yyyy";
    } else {
      for (qsizetype k = 0; k < r.count; ++k)
        literal(r.c);
    }
  }
  return out;
}

// The date format that shows a date as `picture` does: the fixed forms day or month first as they
// are printed, and the program's short and long date ("d17", "d18") as the program wrote them, so
// that every reader sees the date the printed report shows, whatever the reader's own settings.
std::string dateFormat(const Picture& picture) {
  switch (picture.style) {
  case 2:
    return excelDateFormat(QStringLiteral("MM/dd/yyyy"));
  case 5:
    return excelDateFormat(QStringLiteral("dd/MM/yy"));
  case 6:
    return excelDateFormat(QStringLiteral("dd/MM/yyyy"));
  case 10:
    return excelDateFormat(QStringLiteral("yyyy/MM/dd"));
  case 12:
    return excelDateFormat(QStringLiteral("yyyyMMdd"));
  case 17:
    return excelDateFormat(programDateFormat(QLocale::ShortFormat));
  case 18:
    return excelDateFormat(programDateFormat(QLocale::LongFormat));
  default:
    return excelDateFormat(QStringLiteral("MM/dd/yy"));
  }
}

// Excel counts days from 1 January 1900 as day 1 and, like the spreadsheet it copied, believes
// in 29 February 1900. Dates before 1900 it cannot show: std::nullopt.
std::optional<double> excelDate(std::int32_t day) {
  static const std::int32_t firstOf1900 = dateFromYmd(1900, 1, 1);
  static const std::int32_t firstOfMarch1900 = dateFromYmd(1900, 3, 1);
  if (day < firstOf1900)
    return std::nullopt;
  return day < firstOfMarch1900 ? day - firstOf1900 + 1 : day - firstOfMarch1900 + 61;
}

// The library prints every number of the workbook (cell values, column widths, margins) with
// printf, which follows the process's numeric locale; Qt sets that from the desktop's, and under a
// decimal comma Excel and LibreOffice would read "12,75" as 12. While it lives, this thread prints
// numbers in the C locale; the process's other threads and its other categories are left alone.
class CNumbersOnThisThread {
public:
  CNumbersOnThisThread() {
    locale_t current = uselocale(static_cast<locale_t>(0));
    locale_t base = duplocale(current);
    m_own = base ? newlocale(LC_NUMERIC_MASK, "C", base) : static_cast<locale_t>(0);
    if (!m_own) {
      if (base)
        freelocale(base);
      return;
    }
    m_was = uselocale(m_own);
  }
  ~CNumbersOnThisThread() {
    if (!m_own)
      return;
    uselocale(m_was);
    freelocale(m_own);
  }
  CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
  CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
  locale_t m_own = static_cast<locale_t>(0);
  locale_t m_was = static_cast<locale_t>(0);
};

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// The rows a worksheet holds.
constexpr lxw_row_t kSheetRows = 1048576;

// Excel's paper sizes by their number (1 Letter, 9 A4 ...), in mils, shorter side first.
struct Paper {
  std::uint8_t number;
  Mils shorter, longer;
};
constexpr Paper kPapers[] = {{1, 8500, 11000}, {5, 8500, 14000}, {9, 8268, 11693},
                             {8, 11693, 16535}, {11, 5827, 8268}};

class XlsxWriter {
public:
  XlsxWriter(const Document& doc, lxw_row_t rowsASheet) : m_doc(doc), m_sheetRows(rowsASheet) {
    columns();
  }

  // Whether the sheets' parts may grow past the 4 GB a plain zip holds: about a hundred bytes a
  // cell.
  bool large() const { return m_cells > 30000000; }

  // The first failure, or LXW_NO_ERROR.
  lxw_error write(lxw_workbook* workbook) {
    m_workbook = workbook;
    lxw_row_t row = 0;
    lxw_worksheet* sheet = nullptr;
    std::vector<const detail::PrintedLine*> header, body;
    for (std::size_t p = 0; p < m_doc.pages.size(); ++p) {
      const std::vector<detail::PrintedLine> lines =
          detail::printedLines(m_doc.pages[p], static_cast<int>(p));
      // The page's own lines, and the footer's of the last page: the page header's go at the
      // top of a sheet only.
      const bool lastPage = p + 1 == m_doc.pages.size();
      header.clear();
      body.clear();
      for (const detail::PrintedLine& line : lines) {
        const Item::Part part = detail::partOf(line);
        if (part == Item::Part::PageHeader)
          header.push_back(&line);
        else if (part == Item::Part::Body || lastPage)
          body.push_back(&line);
      }
      // A page that would run past the sheet's last row starts the next sheet.
      if (!sheet || (row > 0 && row + body.size() > m_sheetRows)) {
        if (const lxw_error error = addSheet(sheet))
          return error;
        row = 0;
        if (const lxw_error error = writeLines(sheet, row, header))
          return error;
        headings(sheet, row, header);
      }
      if (const lxw_error error = writeLines(sheet, row, body))
        return error;
    }
    if (!sheet)
      return addSheet(sheet);
    return LXW_NO_ERROR;
  }

private:
  lxw_error writeLines(lxw_worksheet*& sheet, lxw_row_t& row,
                       const std::vector<const detail::PrintedLine*>& lines) {
    for (const detail::PrintedLine* line : lines) {
      if (row >= m_sheetRows) { // a page longer than a sheet: what is left goes on
        if (const lxw_error error = addSheet(sheet))
          return error;
        row = 0;
      }
      int last = -1;
      for (const Item* item : line->items) {
        // Two items in one column: the second goes to the next one.
        const int column = std::max(columnOf(*item), last + 1);
        last = column;
        if (const lxw_error error = cell(sheet, row, static_cast<lxw_col_t>(column), *item))
          return error;
      }
      ++row;
    }
    return LXW_NO_ERROR;
  }

  // The page header's lines, the first `rows` of the sheet, stay in sight above the report's
  // lines as they scroll; its column headings (the lines from the first that heads a column of
  // a table, or all of them where none does) print at the top of every printed page.
  static void headings(lxw_worksheet* sheet, lxw_row_t rows,
                       const std::vector<const detail::PrintedLine*>& header) {
    if (rows == 0 || rows != header.size())
      return; // none, or more than the sheet holds
    worksheet_freeze_panes(sheet, rows, 0);
    lxw_row_t first = 0;
    const auto headsColumn = [](const detail::PrintedLine* line) {
      return std::any_of(line->items.begin(), line->items.end(),
                         [](const Item* item) { return item->column != 0; });
    };
    const auto found = std::find_if(header.begin(), header.end(), headsColumn);
    if (found != header.end())
      first = static_cast<lxw_row_t>(found - header.begin());
    worksheet_repeat_rows(sheet, first, rows - 1);
  }

  // A new sheet with the columns' widths and the report's page set-up: its orientation and
  // paper, and as many pages down as it takes, each one page wide.
  lxw_error addSheet(lxw_worksheet*& sheet) {
    sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!sheet)
      return LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (std::size_t c = 0; c < m_widths.size(); ++c)
      if (const lxw_error error = worksheet_set_column(
              sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), m_widths[c], nullptr))
        return error;
    if (m_doc.landscape)
      worksheet_set_landscape(sheet);
    else
      worksheet_set_portrait(sheet);
    const Mils shorter = std::min(m_doc.pageWidth, m_doc.pageHeight);
    const Mils longer = std::max(m_doc.pageWidth, m_doc.pageHeight);
    for (const Paper& paper : kPapers)
      if (std::abs(paper.shorter - shorter) <= 60 && std::abs(paper.longer - longer) <= 60)
        worksheet_set_paper(sheet, paper.number);
    worksheet_fit_to_pages(sheet, 1, 0);
    return LXW_NO_ERROR;
  }

  // Where an item stands in its column: a text by its left edge, a number (or a text aligned
  // right) by its right edge, so that a total wider than its figures stands with them.
  static std::int64_t edgeOf(const Item& item) {
    const bool right = item.align == Align::Right || item.align == Align::Decimal;
    const Mils x = right ? item.rect.x + item.rect.width : item.rect.x;
    return std::int64_t(x) << 1 | (right ? 1 : 0);
  }

  static bool shown(const Item& item) {
    if (item.kind != Item::Kind::Text)
      return false;
    return std::holds_alternative<Number>(item.value) ||
           std::holds_alternative<DateValue>(item.value) || !detail::trimmedView(item.text).empty();
  }

  // The columns. Items whose edges (above) lie a few mils apart share one; so do a heading of a
  // table of columns and the figures and totals of its column (Item::column), wherever each
  // stands: a heading over the left of a column of numbers, a card's second line of figures
  // under its own heading line. Two places never share a column where one printed line has an
  // item at each, so no line loses its order or an item; the columns go left to right as the
  // lines' items do.
  void columns() {
    std::unordered_map<std::int64_t, int> edges; // each edge an item stands at: its number
    std::vector<std::int64_t> edgeAt;
    std::vector<double> needed; // the room the widest value at an edge needs
    std::map<std::uint32_t, std::set<int>> edgesOfColumn;
    // The printed lines' edges, left to right, each kind of line once.
    std::set<std::vector<int>> kinds;
    std::vector<std::tuple<int, Mils, Mils, int>> row; // line (or place down), x, edge
    std::vector<int> kind;
    for (std::size_t p = 0; p < m_doc.pages.size(); ++p) {
      row.clear();
      for (const Item& item : m_doc.pages[p].items) {
        if (!shown(item))
          continue;
        ++m_cells;
        const auto [at, added] = edges.try_emplace(edgeOf(item), static_cast<int>(edgeAt.size()));
        if (added) {
          edgeAt.push_back(at->first);
          needed.push_back(0);
        }
        if (std::holds_alternative<Number>(item.value) ||
            std::holds_alternative<DateValue>(item.value))
          needed[at->second] =
              std::max(needed[at->second], detail::trimmedView(item.text).size() + 2.0);
        if (item.column != 0)
          edgesOfColumn[item.column].insert(at->second);
        row.emplace_back(item.line, item.line >= 0 ? 0 : item.rect.y, item.rect.x, at->second);
      }
      std::sort(row.begin(), row.end());
      for (std::size_t i = 0; i < row.size();) {
        kind.clear();
        std::size_t j = i;
        for (; j < row.size() && std::get<0>(row[j]) == std::get<0>(row[i]) &&
               std::get<1>(row[j]) == std::get<1>(row[i]);
             ++j)
          kind.push_back(std::get<3>(row[j]));
        if (!kinds.count(kind))
          kinds.insert(kind);
        i = j;
      }
    }

    // Edges a few mils apart, on the same side, are one place.
    std::vector<int> byPlace(edgeAt.size());
    for (std::size_t i = 0; i < byPlace.size(); ++i)
      byPlace[i] = static_cast<int>(i);
    std::sort(byPlace.begin(), byPlace.end(), [&edgeAt](int a, int b) {
      const auto side = [&edgeAt](int i) { return edgeAt[i] & 1; };
      return side(a) != side(b) ? side(a) < side(b) : edgeAt[a] < edgeAt[b];
    });
    std::vector<int> placeOfEdge(edgeAt.size());
    std::vector<Mils> placeAt; // each place's first edge
    for (std::size_t k = 0; k < byPlace.size(); ++k) {
      const std::int64_t e = edgeAt[byPlace[k]];
      const bool sameSide = k > 0 && (e & 1) == (edgeAt[byPlace[k - 1]] & 1);
      if (!sameSide || (e >> 1) > placeAt.back() + kColumnTolerance)
        placeAt.push_back(static_cast<Mils>(e >> 1));
      placeOfEdge[byPlace[k]] = static_cast<int>(placeAt.size()) - 1;
    }
    const std::size_t places = placeAt.size();

    // Places that some printed line holds both of, and the order the lines hold them in.
    const std::size_t words = (places + 63) / 64;
    std::vector<std::vector<std::uint64_t>> apart(places, std::vector<std::uint64_t>(words, 0));
    std::set<std::pair<int, int>> before;
    for (const std::vector<int>& kind : kinds) {
      // The line's edges in the order of its items' x.
      std::vector<int> at(kind.size());
      for (std::size_t i = 0; i < kind.size(); ++i)
        at[i] = placeOfEdge[kind[i]];
      for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j)
          if (at[i] != at[j]) {
            apart[at[i]][at[j] / 64] |= std::uint64_t(1) << (at[j] % 64);
            apart[at[j]][at[i] / 64] |= std::uint64_t(1) << (at[i] % 64);
          }
      for (std::size_t i = 0; i + 1 < at.size(); ++i)
        before.emplace(at[i], at[i + 1]);
    }

    // A column's places join, nearest first, as long as no line holds two of them.
    std::vector<int> joined(places);
    for (std::size_t i = 0; i < places; ++i)
      joined[i] = static_cast<int>(i);
    const auto root = [&joined](int i) {
      while (joined[i] != i)
        i = joined[i] = joined[joined[i]];
      return i;
    };
    for (const auto& [column, at] : edgesOfColumn) {
      std::vector<int> its;
      for (const int e : at)
        its.push_back(placeOfEdge[e]);
      std::sort(its.begin(), its.end(), [&placeAt](int a, int b) {
        return placeAt[a] != placeAt[b] ? placeAt[a] < placeAt[b] : a < b;
      });
      its.erase(std::unique(its.begin(), its.end()), its.end());
      for (std::size_t i = 0; i + 1 < its.size(); ++i) {
        const int a = root(its[i]), b = root(its[i + 1]);
        if (a == b || (apart[a][b / 64] >> (b % 64) & 1))
          continue;
        const int kept = std::min(a, b), gone = std::max(a, b);
        joined[gone] = kept;
        for (std::size_t w = 0; w < words; ++w)
          apart[kept][w] |= apart[gone][w];
        for (std::size_t k = 0; k < places; ++k)
          if (apart[k][gone / 64] >> (gone % 64) & 1)
            apart[k][kept / 64] |= std::uint64_t(1) << (kept % 64);
      }
    }

    // The columns left to right: each after those the lines put before it, the leftmost first.
    std::map<int, Mils> leftOf; // each joined place's leftmost place
    for (std::size_t i = 0; i < places; ++i) {
      const auto [at, added] = leftOf.try_emplace(root(static_cast<int>(i)), placeAt[i]);
      if (!added)
        at->second = std::min(at->second, placeAt[i]);
    }
    std::map<int, std::set<int>> after;
    std::map<int, int> waiting;
    for (const auto& [a, b] : before) {
      const int ra = root(a), rb = root(b);
      if (ra != rb && after[ra].insert(rb).second)
        ++waiting[rb];
    }
    std::set<std::pair<Mils, int>> ready, rest;
    for (const auto& [r, left] : leftOf)
      (waiting[r] == 0 ? ready : rest).emplace(left, r);
    std::map<int, int> columnOfRoot;
    while (!ready.empty() || !rest.empty()) {
      // A loop among the lines' orders (which no report makes) is broken at its leftmost.
      std::pair<Mils, int> next = ready.empty() ? *rest.begin() : *ready.begin();
      ready.erase(next);
      rest.erase(next);
      columnOfRoot.emplace(next.second, static_cast<int>(columnOfRoot.size()));
      m_starts.push_back(next.first);
      for (const int b : after[next.second])
        if (!columnOfRoot.count(b) && --waiting[b] == 0 && rest.erase({leftOf[b], b}))
          ready.emplace(leftOf[b], b);
    }
    for (std::size_t e = 0; e < edgeAt.size(); ++e)
      m_columnOfEdge.emplace(edgeAt[e], columnOfRoot[root(placeOfEdge[e])]);

    // Each column as wide as the room to the next, and never so narrow that a number in it shows
    // as "####".
    m_widths.assign(m_starts.size(), 0.0);
    for (std::size_t c = 0; c < m_starts.size(); ++c)
      m_widths[c] =
          columnChars(c + 1 < m_starts.size() ? std::max(m_starts[c + 1] - m_starts[c], 0) : 1000);
    for (std::size_t e = 0; e < edgeAt.size(); ++e) {
      double& width = m_widths[static_cast<std::size_t>(m_columnOfEdge[edgeAt[e]])];
      width = std::max(width, needed[e]);
    }
  }

  int columnOf(const Item& item) const {
    const auto found = m_columnOfEdge.find(edgeOf(item));
    return found == m_columnOfEdge.end() ? 0 : found->second;
  }

  // What Excel makes of a value shown through a picture: the number format for a number, the
  // date format for a date.
  struct ValueFormat {
    std::string number;
    std::string date;
  };

  const ValueFormat& valueFormat(const std::string& format) {
    auto found = m_valueFormats.find(format);
    if (found != m_valueFormats.end())
      return found->second;
    const Picture picture = Picture::parse(format);
    ValueFormat value;
    if (picture.kind == Picture::Kind::Number && !format.empty())
      value.number = numberFormat(picture);
    value.date = dateFormat(picture);
    return m_valueFormats.emplace(format, std::move(value)).first->second;
  }

  lxw_error cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const Item& item) {
    if (const Number* number = std::get_if<Number>(&item.value)) {
      const ValueFormat& value = valueFormat(item.format);
      return worksheet_write_number(sheet, row, column, toDouble(*number),
                                    format(item, value.number));
    }
    if (const DateValue* date = std::get_if<DateValue>(&item.value)) {
      if (const auto serial = date->day > 0 ? excelDate(date->day) : std::nullopt) {
        const ValueFormat& value = valueFormat(item.format);
        return worksheet_write_number(sheet, row, column, *serial, format(item, value.date));
      }
    }
    const std::string_view text = detail::trimmedView(item.text);
    if (text.empty())
      return LXW_NO_ERROR;
    // Most texts can be handed over as they are: plain ASCII up to the end of the item's text.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const char* shown = text.data();
    std::string converted;
    if (!ascii || text.data() + text.size() != item.text.data() + item.text.size()) {
      converted = detail::validUtf8(text);
      shown = converted.c_str();
    }
    return worksheet_write_string(sheet, row, column, shown, format(item, kNoCode));
  }

  // Exact for every amount below 2^53 at up to 22 places (one correctly rounded division); the
  // rest through the decimal text.
  static double toDouble(const Number& n) {
    constexpr int128 kExact = int128(1) << 53;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int128 m = n.mantissa();
    if (m > -kExact && m < kExact && n.places() >= 0 && n.places() <= 22)
      return static_cast<double>(m) / kPowers[n.places()];
    return n.toDouble();
  }

  // A text centred over more than its column (a title over the page) would be centred on the
  // column's middle and cut at the sheet's edge; it starts in its column instead.
  bool withinColumn(const Item& item) const {
    const auto c = static_cast<std::size_t>(columnOf(item));
    return c + 1 >= m_starts.size() || item.rect.x + item.rect.width <= m_starts[c + 1];
  }

  // One format for each look: font, alignment and number format. The key refers to the
  // document's font names and to the cached format codes, which outlive the writing.
  lxw_format* format(const Item& item, const std::string& code) {
    const bool within = item.align == Align::Center && withinColumn(item);
    const int flags = item.font.bold | item.font.italic << 1 | item.font.underline << 2 |
                      static_cast<int>(item.align) << 3 | within << 6;
    const LookKey key{item.font.name, item.font.size, flags, code};
    if (const auto found = m_formats.find(key); found != m_formats.end())
      return found->second;
    lxw_format* f = workbook_add_format(m_workbook);
    format_set_font_name(f, item.font.name.c_str());
    format_set_font_size(f, item.font.size);
    if (item.font.bold)
      format_set_bold(f);
    if (item.font.italic)
      format_set_italic(f);
    if (item.font.underline)
      format_set_underline(f, LXW_UNDERLINE_SINGLE);
    // Numbers and dates stand right in their cells anyway; texts keep the side they were
    // printed on.
    const bool text = code.empty();
    if (within)
      format_set_align(f, LXW_ALIGN_CENTER);
    else if (text && (item.align == Align::Right || item.align == Align::Decimal))
      format_set_align(f, LXW_ALIGN_RIGHT);
    if (!code.empty())
      format_set_num_format(f, code.c_str());
    m_formats.emplace(key, f);
    return f;
  }

  using LookKey = std::tuple<std::string_view, int, int, std::string_view>;

  lxw_workbook* m_workbook = nullptr;
  const Document& m_doc;
  lxw_row_t m_sheetRows;
  std::size_t m_cells = 0;
  std::unordered_map<std::int64_t, int> m_columnOfEdge; // by edgeOf()
  std::vector<Mils> m_starts; // where each column starts: its leftmost place
  std::vector<double> m_widths;
  std::map<LookKey, lxw_format*> m_formats;
  std::unordered_map<std::string, ValueFormat> m_valueFormats;
};

} // namespace

Attempt writeXlsx(const Document& doc, const std::string& path) {
  return detail::writeXlsx(doc, path, kSheetRows);
}

Attempt detail::writeXlsx(const Document& doc, const std::string& path, std::uint32_t rowsASheet) {
  detail::OutputFile out(path);
  if (Attempt created = out.create(); !created)
    return created;
  // Made before the workbook, so that it still holds while the workbook is closed.
  const CNumbersOnThisThread cNumbers;
  XlsxWriter writer(doc, std::max<lxw_row_t>(rowsASheet, 1));
  // The rows wait in the system's temporary files until the workbook is closed.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // A sheet part of more than 4 GB needs the zip's 64-bit extensions.
  options.use_zip64 = writer.large() ? LXW_TRUE : LXW_FALSE;
  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
      workbook_new_opt(out.temporaryPath().c_str(), &options));
  if (!workbook)
    return out.failed("the workbook could not be made");
  std::string title = detail::validUtf8(doc.title);
  lxw_doc_properties properties{};
  properties.title = title.data();
  workbook_set_properties(workbook.get(), &properties);
  if (const lxw_error error = writer.write(workbook.get()))
    return out.failed(lxw_strerror(error));
  // Closing writes the file; a failure there is mostly the system's (a full disk), which the
  // library's words do not say.
  errno = 0;
  if (const lxw_error error = workbook_close(workbook.release())) {
    const int systemError = errno;
    return out.failed(lxw_strerror(error), systemError);
  }
  return out.commit();
}

} // namespace ptl::reporting

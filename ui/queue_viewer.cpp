/*
 * Works out how the viewer shows a queue, from its field reflection and its values. QueueFields
 * and RecordFields present a queue, or a single record buffer, through ViewedFields. columnsOf
 * reads labels until the first blank one, then scans every entry to learn each column's number,
 * decimal, date and length facts, and from these chooses its picture, width and alignment.
 * recordRows turns one record into name and value rows, and exportName gives an export's first
 * file name.
 */
#include "ui/queue_viewer.h"

#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/base/typed_number.h"
#include "platform/framework/queue.h"

#include <algorithm>
#include <cstdlib>

namespace ptl {

using queue_text::isNumber;
using queue_text::lower;

namespace {

constexpr std::size_t kHeaderChars = 80;
constexpr std::size_t kPrefixColonLimit = 79;
constexpr std::string_view kDatePicture = "@d06";

std::string capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// Lengths count characters, not the bytes of their UTF-8.
int chars(std::string_view s) {
  int n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++n;
  return n;
}

SHORT toShort(int n) {
  // Lengths above 32767 are held at 32767 rather than wrapping in the SHORT fields.
  return static_cast<SHORT>(std::min(n, 32767));
}

} // namespace

// ---- what the viewer reads ----

std::string QueueFields::label(int n) const {
  return m_q.label(n);
}
bool QueueFields::isGroup(int n) const {
  return m_q.isGroup(n);
}
int QueueFields::elements(int n) const {
  return m_q.elements(n);
}
std::int64_t QueueFields::entries() const {
  return m_q.records();
}
std::string QueueFields::value(std::int64_t index, int n, int) const {
  // The reflection knows no arrays: every field is its only element.
  return reflect::value(m_q.desc(), m_q.entry(index), n);
}

std::string RecordFields::label(int n) const {
  return reflect::label(m_layout, n);
}
bool RecordFields::isGroup(int n) const {
  return reflect::isGroup(m_layout, n);
}
int RecordFields::elements(int n) const {
  return reflect::elements(m_layout, n);
}
std::string RecordFields::value(std::int64_t, int n, int) const {
  return reflect::value(m_layout, m_record, n);
}

// ---- the columns ----

namespace queue_view {

std::string headerOf(std::string_view label) {
  std::string h = capitalised(lower(label));
  h.resize(std::min(h.size(), kHeaderChars));
  return h;
}

bool isDateNumber(std::string_view number) {
  if (!isNumber(number))
    return false;
  // Built once; the two day numbers are included in the range.
  static const Number kFirst(dateFromYmd(1950, 1, 1));
  static const Number kLast(dateFromYmd(2049, 12, 31));
  // Parsed from the clipped text; text that fails to parse is not a date.
  const std::optional<Number> v = Number::parse(clipped(number));
  return v && *v >= kFirst && *v <= kLast;
}

std::vector<ViewColumn> columnsOf(const ViewedFields& q, std::string* refusal) {
  std::vector<ViewColumn> columns;
  // Fields are numbered from 1 and the first blank label ends the list.
  for (int n = 1; !clipped(q.label(n)).empty(); ++n) {
    ViewColumn c;
    c.field = n;
    c.FIELDNAME = headerOf(q.label(n));
    c.MAXLEN = toShort(chars(c.FIELDNAME));
    c.DIMNO = q.elements(n);
    if (c.DIMNO > 1) {
      if (refusal)
        *refusal = "Column: " + c.FIELDNAME + " has " + std::to_string(c.DIMNO) + " dimensions" +
                   "|Cannot view a queue wih dimensioned fields";
      // A refused view returns no columns, including those already built.
      return {};
    }
    columns.push_back(std::move(c));
  }

  // NUMERIC and DATEFIELD start at 1 and are only ever cleared, so one unfit value clears them for
  // the column; a queue with no entries keeps both set.
  for (std::int64_t i = 0; i < q.entries(); ++i) {
    for (ViewColumn& c : columns) {
      std::string v(clipped(q.value(i, c.field, 1)));
      const int length = chars(v);
      if (isNumber(v)) {
        std::size_t point = v.find('.');
        // Counted from 1 as the position of the point; a point first or last adds no places.
        int p = point == std::string::npos ? 0 : chars(std::string_view(v).substr(0, point)) + 1;
        if (p > 0 && p < length)
          c.DECIMALS = std::max<SHORT>(c.DECIMALS, toShort(length - p));
        if (!isDateNumber(v))
          c.DATEFIELD = 0;
      } else {
        c.NUMERIC = 0;
        c.DATEFIELD = 0;
      }
      c.MAXLEN = std::max<SHORT>(c.MAXLEN, toShort(length));
      // The first entry sets the starting length, so SAMELEN is true until a later length differs
      // from the longest so far.
      if (i == 0) {
        c.MAXFIELDLEN = toShort(length);
        c.SAMELEN = 1;
      } else {
        if (length != c.MAXFIELDLEN)
          c.SAMELEN = 0;
        c.MAXFIELDLEN = std::max<SHORT>(c.MAXFIELDLEN, toShort(length));
      }
    }
  }

  for (ViewColumn& c : columns) {
    // Four units per character plus 10: MAXLEN 5 gives 30. A date column is drawn 50 wide but
    // keeps textWidth for totalWidth.
    c.textWidth = 4 * c.MAXLEN + 10;
    c.width = c.textWidth;
    if (c.NUMERIC && c.DATEFIELD) {
      c.align = ColumnAlign::Centre;
      c.PICTURE = std::string(kDatePicture);
      c.width = 50;
    } else if (c.NUMERIC) {
      c.align = ColumnAlign::Right;
      // One decimal place is shown with two.
      c.PICTURE = c.DECIMALS == 0   ? "@n-15"
                  : c.DECIMALS == 1 ? "@n-15.2"
                                    : "@n-15." + std::to_string(c.DECIMALS);
    } else {
      c.align = ColumnAlign::Left;
      // MAXLEN 30 gives "@s30", 8 gives "@s20" and 300 gives "@s255".
      c.PICTURE = c.MAXLEN > 255  ? "@s255"
                  : c.MAXLEN > 20 ? "@s" + std::to_string(c.MAXLEN)
                                  : "@s20";
    }
  }
  return columns;
}

int totalWidth(const std::vector<ViewColumn>& columns) {
  int t = 0;
  for (const ViewColumn& c : columns)
    t += c.textWidth + 1;
  return t;
}

int windowWidth(const std::vector<ViewColumn>& columns) {
  // Columns totalling less than the list's width give the narrow window.
  return totalWidth(columns) < kListWidth ? kNarrowWidth : kDesignWidth;
}

ColumnAlign alignmentFor(std::string_view picture, ColumnAlign current) {
  // substr takes what exists, so a picture shorter than two characters matches none of the
  // prefixes and keeps the current alignment.
  std::string start = lower(picture.substr(0, 2));
  if (start == "@s")
    return ColumnAlign::Left;
  if (start == "@n")
    return ColumnAlign::Right;
  if (start == "@d" || start == "@t")
    return ColumnAlign::Centre;
  return current;
}

std::vector<RecordRow> recordRows(const ViewedFields& record, bool stripPrefixes) {
  std::vector<RecordRow> rows;
  for (int n = 1; !clipped(record.label(n)).empty(); ++n) {
    // A group's members follow as fields of their own.
    if (record.isGroup(n))
      continue;
    std::string name = lower(clipped(record.label(n)));
    if (stripPrefixes) {
      std::size_t colon = name.find(':');
      // Only a colon before position 79 counts as ending a prefix; "ln:linestr" becomes "linestr".
      if (colon != std::string::npos && colon < kPrefixColonLimit)
        name.erase(0, colon + 1);
    }
    // At least one row per field, even when a field reports 0 elements.
    const int elements = std::max(record.elements(n), 1);
    for (int e = 1; e <= elements; ++e) {
      RecordRow row;
      row.name = capitalised(elements > 1 ? name + "_" + std::to_string(e) : name);
      row.value = std::string(clipped(record.value(0, n, e)));
      // Only whole numbers in the date range get a date: "20000" gains its date in brackets,
      // "20000.5" does not.
      if (isDateNumber(row.value) && row.value.find('.') == std::string::npos)
        row.value += " (" +
                     formatDate(kDatePicture,
                                static_cast<int32_t>(plainWholeNumber(row.value).value_or(0))) +
                     ")";
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::string exportName(std::string_view title, std::string_view extension) {
  // A blank title gives "queue"; "Sales/North" gives "sales_north" before the extension is added.
  std::string name = clipped(title).empty() ? std::string("queue") : lower(clipped(title));
  PROQCLASS::LEGALIZEFILENAME(name);
  return name + std::string(extension);
}

} // namespace queue_view

} // namespace ptl

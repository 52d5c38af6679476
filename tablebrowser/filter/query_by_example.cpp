/*
 * Turns query-by-example rows into filter expression text and keeps named queries in an INI
 * section per table. Each row's column is looked up in the FileDesc, and its value becomes a
 * quoted text, a number constant, or a parenthesised expression checked against the file's fields.
 * Terms are joined by the connector of the row before. Saved queries are stored as a "Queries"
 * count plus keys Query<n>, Query<n>Rows and Query<n>Row<r>. readAll is the one reader behind
 * names, load, save and remove, and save and remove rewrite every query through writeAll.
 */
#include "tablebrowser/filter/query_by_example.h"

#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/base/typed_number.h"
#include "platform/framework/expression.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/user_port.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace ptl {

namespace {

// Strips spaces only, not tabs; "  ab " gives "ab", and an all-blank value gives "".
std::string trimBlanks(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos)
    return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Only these two types are text; every other field is treated as a number.
bool isTextField(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

// A text constant of the expression language: in single quotes, each quote doubled.
std::string quoted(std::string_view text) {
  // O'Neil becomes 'O''Neil'.
  std::string r = "'";
  for (char c : text) {
    r += c;
    if (c == '\'')
      r += '\'';
  }
  return r + "'";
}

// A value typed for a number column as the number the expression compares with.
std::optional<std::string> numberConstant(const FieldDesc& f, std::string_view value) {
  // A blank value counts as 0. A plain number is tried first. Date and time fields then try the
  // column's picture and use the integer it gives. Otherwise nullopt.
  std::string v = trimBlanks(value);
  if (v.empty())
    return "0";
  if (auto n = Number::parse(v))
    return n->toString();
  if (f.use == FieldUse::Date || f.use == FieldUse::Time) {
    Picture pic = Picture::parse(f.picture);
    auto t = f.use == FieldUse::Date ? parseDate(pic, v) : parseTime(pic, v);
    if (t)
      return std::to_string(*t);
  }
  return std::nullopt;
}

// Indexed by int(op) for the first six operators only; Contains and BeginsWith are handled apart
// or refused before any lookup.
const char* const kCompare[] = {"=", "<>", "<", "<=", ">", ">="};

} // namespace

// Must stay in QbeOperator order, because the conversions cast list indices to the enum.
const std::vector<std::string>& qbeOperatorTexts() {
  static const std::vector<std::string> texts = {
      "=", "<>", "<", "<=", ">", ">=", "Contains", "Begins with"};
  return texts;
}

const std::vector<std::string>& qbeConnectorTexts() {
  static const std::vector<std::string> texts = {"AND", "OR"};
  return texts;
}

// Case-insensitive after trimming, so " contains" gives Contains, index 6.
std::optional<QbeOperator> qbeOperatorFromText(std::string_view text) {
  const auto& t = qbeOperatorTexts();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (upperAscii(t[i]) == upperAscii(trimBlanks(text)))
      return static_cast<QbeOperator>(i);
  return std::nullopt;
}

// The stored texts are already upper case, so only the input is uppercased; "or" gives Or.
std::optional<QbeConnector> qbeConnectorFromText(std::string_view text) {
  const auto& t = qbeConnectorTexts();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == upperAscii(trimBlanks(text)))
      return static_cast<QbeConnector>(i);
  return std::nullopt;
}

std::optional<std::string> qbeFilterText(const FileDesc& desc, const QbeQuery& query,
                                         std::string* error) {
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    if (error)
      *error = why;
    return std::nullopt;
  };
  // Expressions in rows are checked over the file's fields alone, as the filter will be.
  std::vector<std::max_align_t> buffer(desc.recordSize / sizeof(std::max_align_t) + 1);
  Scope scope;
  scope.bindRecord(desc, buffer.data());

  std::string out;
  for (std::size_t i = 0; i < query.rows.size(); ++i) {
    const QbeRow& row = query.rows[i];
    // A negative index means the file has no such field.
    int field = desc.fieldIndex(trimBlanks(row.column));
    if (field < 0)
      return refuse("Row " + std::to_string(i + 1) + ": " + desc.label + " has no column '" +
                    row.column + "'");
    const FieldDesc& f = desc.fields[field];
    std::string label = desc.fieldLabel(field);
    bool text = isTextField(f);
    bool textOperator = row.op == QbeOperator::Contains || row.op == QbeOperator::BeginsWith;
    if (textOperator && !text)
      return refuse("Row " + std::to_string(i + 1) + ": '" + qbeOperatorTexts()[int(row.op)] +
                    "' needs a text column; " + label + " holds numbers");

    std::string operand;
    // An expression row is parsed first, and the parser's reason is passed on if it fails.
    if (row.expression) {
      std::string why;
      if (!Expression::parse(row.value, scope, &why))
        return refuse("Row " + std::to_string(i + 1) + ": " + why);
      // It parsed as a whole, so in parentheses it stays one operand.
      operand = "(" + row.value + ")";
    } else if (text) {
      operand = quoted(row.value);
    } else if (auto n = numberConstant(f, row.value)) {
      operand = *n;
    } else {
      // The decimal-point hint is appended only when it has something to say.
      const std::string hint = decimalPointHint(Picture(), row.value, false);
      return refuse("Row " + std::to_string(i + 1) + ": '" + row.value + "' is not a value for " +
                    label + (hint.empty() ? "" : ". " + hint));
    }

    std::string term;
    if (text) {
      // Both sides go through UPPER so texts compare without regard to case. E.g. C10:CampDesc
      // Contains "one" gives INSTRING(UPPER('one'), UPPER(C10:CampDesc), 1, 1) > 0; BeginsWith
      // requires = 1.
      std::string column = "UPPER(" + label + ")";
      std::string value = "UPPER(" + operand + ")";
      if (row.op == QbeOperator::Contains)
        term = "INSTRING(" + value + ", " + column + ", 1, 1) > 0";
      else if (row.op == QbeOperator::BeginsWith)
        term = "INSTRING(" + value + ", " + column + ", 1, 1) = 1";
      else
        term = column + " " + kCompare[int(row.op)] + " " + value;
    } else {
      term = label + " " + kCompare[int(row.op)] + " " + operand;
    }
    // The previous row's connector joins it to this one, so the last row's connector is never
    // used; rows A (Or) and B give "(A) OR (B)".
    if (!out.empty())
      out += query.rows[i - 1].connector == QbeConnector::Or ? " OR " : " AND ";
    out += "(" + term + ")";
  }
  return out;
}

bool qbeAddDropped(const FileDesc& desc, QbeQuery& query, std::string_view dropped) {
  // Splits at the first semicolon; without one the value is empty.
  auto semi = dropped.find(';');
  std::string header = trimBlanks(dropped.substr(0, semi));
  std::string value = semi == std::string_view::npos ? "" : trimBlanks(dropped.substr(semi + 1));
  int field = desc.fieldIndex(header);
  if (field < 0)
    return false;
  QbeRow row;
  // Stored as the label even when the dropped header was the field's name; the other row fields
  // keep their defaults.
  row.column = desc.fieldLabel(field);
  row.value = value;
  query.rows.push_back(row);
  return true;
}

// ---- saved queries ----

namespace {

// One piece of a saved row: the separator, the escape character and anything the INI file could
// not hold as it is (line breaks, blanks at the ends) written as %XX.
std::string escape(std::string_view s) {
  // Every space is encoded, not only those at the ends, with upper-case hex; "a b|c" becomes
  // "a%20b%7Cc".
  std::string r;
  for (unsigned char c : s) {
    if (c == '%' || c == '|' || c < 0x20 || c == ' ' || c == 0x7f) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      r += hex;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// Accepts only upper-case hex, as escape writes it; a % with fewer than two characters after it,
// or a bad digit, makes the whole piece unreadable.
std::optional<std::string> unescape(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      r += s[i];
      continue;
    }
    if (i + 2 >= s.size())
      return std::nullopt;
    int v = 0;
    for (int k = 1; k <= 2; ++k) {
      char c = s[i + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0)
        return std::nullopt;
      v = v * 16 + d;
    }
    r += static_cast<char>(v);
    i += 2;
  }
  return r;
}

// Empty pieces are kept: "a||b" gives a, "", b, and "" gives one empty piece.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    auto at = s.find(sep, from);
    parts.emplace_back(s.substr(from, at == std::string_view::npos ? s.npos : at - from));
    if (at == std::string_view::npos)
      return parts;
    from = at + 1;
  }
}

// Five fields: column|operator|value|0 or 1|connector. E.g. C10:CampDesc Contains "a b" gives
// C10:CampDesc|Contains|a%20b|0|AND. Bars inside texts are escaped, so the split into five stays
// exact.
std::string encodeRow(const QbeRow& row) {
  return escape(row.column) + "|" + escape(qbeOperatorTexts()[int(row.op)]) + "|" +
         escape(row.value) + "|" + (row.expression ? "1" : "0") + "|" +
         qbeConnectorTexts()[int(row.connector)];
}

// Exactly five pieces are required, and the column must still be one of the file's fields.
std::optional<QbeRow> decodeRow(const FileDesc& desc, std::string_view text) {
  auto parts = split(text, '|');
  if (parts.size() != 5)
    return std::nullopt;
  auto column = unescape(parts[0]);
  auto op = unescape(parts[1]);
  auto value = unescape(parts[2]);
  if (!column || !op || !value || desc.fieldIndex(*column) < 0)
    return std::nullopt;
  auto o = qbeOperatorFromText(*op);
  auto c = qbeConnectorFromText(parts[4]);
  if (!o || !c || (parts[3] != "0" && parts[3] != "1"))
    return std::nullopt;
  return QbeRow{*column, *o, *value, parts[3] == "1", *c};
}

// At most six digits with no sign, so the value fits in an int (at most 999999).
std::optional<int> count(const std::string& text) {
  if (text.empty() || text.size() > 6 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<int>(*plainWholeNumber(text));
}

} // namespace

SavedQueries::SavedQueries(IniManager& ini, const FileDesc& desc, UserPort* port)
    : m_ini(ini), m_desc(desc), m_port(port), m_section("BrowseAnyTable_" + desc.label) {}

// An unreadable count drops every query. Otherwise an unreadable name, row count or row drops only
// that query. Messages are shown only when report is true, which only names() passes.
std::vector<SavedQueries::Stored> SavedQueries::readAll(bool report) const {
  std::vector<Stored> all;
  std::string countText = trimBlanks(m_ini.fetch(m_section, "Queries", "0"));
  auto n = count(countText);
  if (!n) {
    if (report && m_port)
      m_port->message("The saved queries of " + m_desc.label + " cannot be read (section " +
                          m_section + ")|They are left out.",
                      "Load Query", Icon::Exclamation);
    return all;
  }
  for (int q = 1; q <= *n; ++q) {
    std::string key = "Query" + std::to_string(q);
    auto name = unescape(m_ini.fetch(m_section, key));
    auto rows = count(trimBlanks(m_ini.fetch(m_section, key + "Rows")));
    Stored s;
    bool ok = name && rows && !trimBlanks(*name).empty();
    for (int r = 1; ok && r <= *rows; ++r) {
      auto row = decodeRow(m_desc, m_ini.fetch(m_section, key + "Row" + std::to_string(r)));
      ok = row.has_value();
      if (ok)
        s.rows.push_back(*row);
    }
    if (!ok) {
      if (report && m_port)
        m_port->message("The saved query " + std::to_string(q) + " of " + m_desc.label +
                            " cannot be read|It is left out.",
                        "Load Query", Icon::Exclamation);
      continue;
    }
    s.name = *name;
    all.push_back(std::move(s));
  }
  return all;
}

// Queries are renumbered from 1 in vector order, and updating stops at the first failure. Keys
// past the new count are left in place, and readAll never reaches them because it reads only up to
// the count.
bool SavedQueries::writeAll(const std::vector<Stored>& all) {
  bool ok = true;
  for (std::size_t q = 0; q < all.size(); ++q) {
    std::string key = "Query" + std::to_string(q + 1);
    ok = ok && m_ini.update(m_section, key, escape(all[q].name));
    ok = ok && m_ini.update(m_section, key + "Rows", std::to_string(all[q].rows.size()));
    for (std::size_t r = 0; ok && r < all[q].rows.size(); ++r)
      ok = m_ini.update(m_section, key + "Row" + std::to_string(r + 1), encodeRow(all[q].rows[r]));
  }
  // The count last: a file cut short by a failed write still names only whole queries.
  return ok && m_ini.update(m_section, "Queries", std::to_string(all.size()));
}

std::vector<std::string> SavedQueries::names() const {
  std::vector<std::string> r;
  for (const auto& s : readAll(true))
    r.push_back(s.name);
  return r;
}

// Returns the first match, with the name spelled as stored.
std::optional<QbeQuery> SavedQueries::load(const std::string& name) const {
  for (auto& s : readAll(false))
    if (upperAscii(trimBlanks(s.name)) == upperAscii(trimBlanks(name)))
      return QbeQuery{s.name, s.rows};
  return std::nullopt;
}

// A match keeps its stored name and takes the new rows; a new query is added at the end with its
// name trimmed.
bool SavedQueries::save(const QbeQuery& query) {
  if (trimBlanks(query.name).empty())
    return false;
  auto all = readAll(false);
  auto same = std::find_if(all.begin(), all.end(), [&](const Stored& s) {
    return upperAscii(trimBlanks(s.name)) == upperAscii(trimBlanks(query.name));
  });
  if (same != all.end())
    same->rows = query.rows;
  else
    all.push_back({trimBlanks(query.name), query.rows});
  return writeAll(all);
}

// Every case-insensitive match is removed; false when there is none.
bool SavedQueries::remove(const std::string& name) {
  auto all = readAll(false);
  auto gone = std::remove_if(all.begin(), all.end(), [&](const Stored& s) {
    return upperAscii(trimBlanks(s.name)) == upperAscii(trimBlanks(name));
  });
  if (gone == all.end())
    return false;
  all.erase(gone, all.end());
  return writeAll(all);
}

} // namespace ptl

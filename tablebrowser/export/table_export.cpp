/*
 * Exports the records of one table to a CSV, XML or JSON text file, in a chosen order and with an
 * optional filter. exportTable checks the columns, opens the table, begins a read transaction and
 * creates the output file. It then walks a cursor and gives each record to a RecordWriter, calling
 * head, then record once per record, then tail. RecordWriter reads each column from the raw record
 * bytes by the field's offset and type, or through the column's picture, escapes text with a
 * per-format table, and writes through a buffered Output. The file is committed only after the
 * last flush succeeds, and the outcome is reported through a UserPort.
 */
#include "tablebrowser/export/table_export.h"

#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/base/replacing_file.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace ptl {

namespace {

// Every line the export writes ends with CR LF, in all three formats.
constexpr std::string_view kCrLf = "\r\n";
// Text is gathered and handed to the operating system in pieces of this size.
constexpr std::size_t kBufferSize = 10'000'000;

// The text of the export, gathered in one large buffer that is written out whenever the next
// piece would not fit. The first failed write ends the export.
class Output {
public:
  // The buffer is allocated once per export on the heap, since it is far too large for the stack.
  explicit Output(ReplacingFile& file) : m_file(file), m_buffer(new char[kBufferSize]) {}

  // When the piece would overflow the buffer, the buffer is written first. A piece larger than the
  // whole buffer then goes straight to the file instead of being copied. Example: with 9,999,990
  // bytes used, a 20-byte piece flushes, then lands at the start of the buffer.
  void put(std::string_view s) {
    if (m_used + s.size() > kBufferSize) {
      flush();
      if (s.size() > kBufferSize) {
        write(s.data(), s.size());
        return;
      }
    }
    std::memcpy(m_buffer.get() + m_used, s.data(), s.size());
    m_used += s.size();
  }
  // A single byte only needs a flush when the buffer is exactly full.
  void put(char c) {
    if (m_used == kBufferSize)
      flush();
    m_buffer[m_used++] = c;
  }
  void flush() {
    write(m_buffer.get(), m_used);
    m_used = 0;
  }
  // Done, or why the first failed write failed, in the system's words.
  const Attempt& written() const { return m_written; }

private:
  // Once m_written holds a failure, later writes are skipped, so the reported failure is the first
  // one. Empty writes never reach the file.
  void write(const char* data, std::size_t n) {
    if (m_written && n > 0)
      m_written = m_file.write({data, n});
  }

  ReplacingFile& m_file;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_used = 0;
  Attempt m_written;
};

// Which bytes a format replaces, and by what.
using EscapeTable = std::array<std::string_view, 256>;

// Only these five characters are replaced; every other byte, control characters included, passes
// through unchanged.
EscapeTable xmlEscapes() {
  EscapeTable t{};
  t['&'] = "&amp;";
  t['<'] = "&lt;";
  t['>'] = "&gt;";
  t['"'] = "&quot;";
  t['\''] = "&apos;";
  return t;
}

EscapeTable jsonEscapes() {
  static const std::array<std::string, 32> controls = [] {
    std::array<std::string, 32> c;
    for (int i = 0; i < 32; ++i) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", i);
      c[i] = u;
    }
    return c;
  }();
  EscapeTable t{};
  for (int i = 0; i < 32; ++i)
    t[i] = controls[i];
  t['"'] = "\\\"";
  t['\\'] = "\\\\";
  t['/'] = "\\/";
  t['\b'] = "\\b";
  t['\f'] = "\\f";
  t['\n'] = "\\n";
  t['\r'] = "\\r";
  t['\t'] = "\\t";
  return t;
}

// Only quotes are doubled; the surrounding quotes are added by head and csvRecord.
EscapeTable csvEscapes() {
  EscapeTable t{};
  t['"'] = "\"\"";
  return t;
}

// Runs of bytes that need no escape go out in one put. Example: "a<b" in XML is written as "a",
// "&lt;", "b".
void putEscaped(Output& out, std::string_view value, const EscapeTable& escapes) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    std::string_view r = escapes[static_cast<unsigned char>(value[i])];
    if (r.empty())
      continue;
    out.put(value.substr(run, i - run));
    out.put(r);
    run = i + 1;
  }
  out.put(value.substr(run));
}

// Same replacement as putEscaped, but into a string, for names and the label that are built once.
std::string escaped(std::string_view value, const EscapeTable& escapes) {
  std::string s;
  for (char c : value) {
    std::string_view r = escapes[static_cast<unsigned char>(c)];
    if (r.empty())
      s += c;
    else
      s += r;
  }
  return s;
}

// One field of the record as the export sees it: a text, or a number with its raw text.
struct Value {
  bool isText = false;
  // Meaningful only for numbers; blank uses it to leave zero numbers out of XML and JSON.
  bool zero = false;
  std::string_view text;
};

// memcpy reads a value at any offset without alignment or aliasing concerns.
template <class T> T load(const void* record, std::size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}

// The raw text of an integer scaled by `places` decimals, as the descriptor writes it
// ("1234.50", "0.05", "-3.00").
std::string_view scaledText(char* buf, std::int64_t v, int places) {
  // buf must hold the sign, digits, point and padding zeros; callers pass the 64-byte m_number.
  // The magnitude is negated in unsigned arithmetic, so the most negative value does not overflow.
  // Example: v=5, places=2 gives digits "5", n=1, whole=0, so "0", ".", one padding zero, then
  // "5": "0.05".
  char digits[32];
  std::uint64_t magnitude =
      v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude);
  (void)ec;
  std::size_t n = static_cast<std::size_t>(end - digits);
  char* p = buf;
  if (v < 0)
    *p++ = '-';
  if (places <= 0) {
    std::memcpy(p, digits, n);
    return {buf, static_cast<std::size_t>(p + n - buf)};
  }
  std::size_t whole = n > static_cast<std::size_t>(places) ? n - places : 0;
  if (whole == 0) {
    *p++ = '0';
  } else {
    std::memcpy(p, digits, whole);
    p += whole;
  }
  *p++ = '.';
  // Pads the fraction with leading zeros when there are fewer digits than places.
  for (std::size_t z = n; z < static_cast<std::size_t>(places); ++z)
    *p++ = '0';
  std::size_t fraction = n - whole;
  std::memcpy(p, digits + whole, fraction);
  p += fraction;
  return {buf, static_cast<std::size_t>(p - buf)};
}

class RecordWriter {
public:
  // The constructor builds every per-column text once, so writing a record only copies. head,
  // record and tail must be called in that order on the same Output.
  RecordWriter(const FileDesc& desc, const ExportOptions& options, Output& out)
      : m_options(options), m_out(out) {
    switch (options.format) {
    case ExportFormat::Csv:
      m_escapes = csvEscapes();
      break;
    case ExportFormat::Xml:
      m_escapes = xmlEscapes();
      break;
    case ExportFormat::Json:
      m_escapes = jsonEscapes();
      break;
    }
    // A separator that is empty after clipping falls back to a comma; only CSV uses it.
    std::string_view sep = clipped(options.separator);
    m_separator = sep.empty() ? std::string(",") : std::string(sep);
    for (const auto& c : options.columns) {
      Column col;
      // at() throws on a bad index; exportTable rejects such columns before building a writer.
      col.field = &desc.fields.at(static_cast<std::size_t>(c.field));
      col.formatted = c.formatted;
      if (c.formatted)
        col.picture = Picture::parse(c.picture);
      std::string name(clipped(c.name));
      switch (options.format) {
      case ExportFormat::Csv:
        col.open = escaped(name, csvEscapes());
        break;
      case ExportFormat::Xml:
        col.open = "<" + name + ">";
        col.close = "</" + name + ">" + std::string(kCrLf);
        break;
      case ExportFormat::Json:
        // The opening text ends with the value's opening quote, so every JSON value, numbers
        // included, is written as a string.
        col.open = "\"" + escaped(name, jsonEscapes()) + "\": \"";
        col.close = "\"";
        break;
      }
      m_columns.push_back(std::move(col));
    }
    m_label = std::string(clipped(desc.label));
  }

  // In CSV, the header row is optional and lists the column names, each in quotes, joined by the
  // separator.
  void head() {
    switch (m_options.format) {
    case ExportFormat::Csv:
      if (m_options.header) {
        bool first = true;
        for (const auto& c : m_columns) {
          if (!first)
            m_out.put(m_separator);
          first = false;
          m_out.put('"');
          m_out.put(c.open);
          m_out.put('"');
        }
        m_out.put(kCrLf);
      }
      break;
    case ExportFormat::Xml:
      m_out.put(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)");
      m_out.put(kCrLf);
      m_out.put("<" + m_label + ">");
      m_out.put(kCrLf);
      break;
    case ExportFormat::Json:
      // The JSON document is an object keyed by the label, holding a "Record" array of one object
      // per record.
      m_out.put("{");
      m_out.put(kCrLf);
      m_out.put("\"" + escaped(m_label, jsonEscapes()) + "\": {");
      m_out.put(kCrLf);
      m_out.put("\"Record\": [");
      m_out.put(kCrLf);
      break;
    }
  }

  // written is the number of records already written; JSON puts a comma before every record but
  // the first.
  void record(const void* rec, std::int64_t written) {
    switch (m_options.format) {
    case ExportFormat::Csv:
      csvRecord(rec);
      break;
    case ExportFormat::Xml:
      m_out.put("<Record>");
      m_out.put(kCrLf);
      for (const auto& c : m_columns) {
        const Value v = value(c, rec);
        if (!blank(v))
          putBetween(c, v);
      }
      m_out.put("</Record>");
      m_out.put(kCrLf);
      break;
    case ExportFormat::Json: {
      if (written >= 1) {
        m_out.put(',');
        m_out.put(kCrLf);
      }
      m_out.put('{');
      m_out.put(kCrLf);
      bool first = true;
      // first tracks member commas because blank columns are skipped.
      for (const auto& c : m_columns) {
        const Value v = value(c, rec);
        if (blank(v))
          continue;
        if (!first) {
          m_out.put(',');
          m_out.put(kCrLf);
        }
        first = false;
        putBetween(c, v);
      }
      m_out.put(kCrLf);
      m_out.put('}');
      m_out.put(kCrLf);
      break;
    }
    }
  }

  // CSV has no trailer.
  void tail() {
    switch (m_options.format) {
    case ExportFormat::Csv:
      break;
    case ExportFormat::Xml:
      m_out.put("</" + m_label + ">");
      m_out.put(kCrLf);
      break;
    case ExportFormat::Json:
      m_out.put(']');
      m_out.put(kCrLf);
      m_out.put('}');
      m_out.put(kCrLf);
      m_out.put('}');
      m_out.put(kCrLf);
      break;
    }
  }

private:
  struct Column {
    const FieldDesc* field = nullptr;
    bool formatted = false;
    Picture picture;
    std::string open;  // CSV: the escaped name; XML: the opening tag; JSON: the key up to the value
    std::string close; // XML: the closing tag and line end; JSON: the value's closing quote
  };

  // Every column is written, even a blank one, so columns line up. Texts are quoted and numbers
  // are not.
  void csvRecord(const void* rec) {
    bool first = true;
    for (const auto& c : m_columns) {
      if (!first)
        m_out.put(m_separator);
      first = false;
      const Value v = value(c, rec);
      if (v.isText)
        m_out.put('"');
      put(v);
      if (v.isText)
        m_out.put('"');
    }
    m_out.put(kCrLf);
  }

  // XML and JSON leave out an empty text and a zero number.
  static bool blank(const Value& v) { return v.isText ? v.text.empty() : v.zero; }
  // A value as the format writes it: a text escaped, a number as it is.
  void put(const Value& v) {
    if (v.isText)
      putEscaped(m_out, v.text, m_escapes);
    else
      m_out.put(v.text);
  }
  // A value between its column's opening and closing texts (an XML element, a JSON member).
  void putBetween(const Column& c, const Value& v) {
    m_out.put(c.open);
    put(v);
    m_out.put(c.close);
  }

  // The field's value; its text lies in the record or in this writer's scratch space until the
  // next call.
  Value value(const Column& c, const void* rec) {
    // A formatted result is kept in m_formatted so the returned view outlives this call. The next
    // call overwrites it and m_number, so each Value must be written before value is called again.
    // Formatted values are always text, so CSV quotes them.
    const FieldDesc& f = *c.field;
    const char* p = static_cast<const char*>(rec) + f.offset;
    if (c.formatted) {
      m_formatted = formatted(c, rec);
      return {true, false, clipped(m_formatted)};
    }
    switch (f.type) {
    case FieldType::String:
      return {true, false, clipped(std::string_view(p, f.width))};
    case FieldType::CString:
      // The text ends at the terminating zero, scanning at most width + 1 bytes.
      return {true, false, clipped(std::string_view(p, strnlen(p, f.width + 1u)))};
    case FieldType::SReal:
    case FieldType::Real: {
      // Seven significant digits for SREAL, fifteen for REAL; negative zero also counts as zero.
      double r =
          f.type == FieldType::SReal ? load<SREAL>(rec, f.offset) : load<REAL>(rec, f.offset);
      // As printf's %g would write it in the C locale: with '.', whatever the process's locale.
      const char* end =
          std::to_chars(m_number, m_number + sizeof m_number, r, std::chars_format::general,
                        f.type == FieldType::SReal ? 7 : 15)
              .ptr;
      return {false, r == 0, std::string_view(m_number, static_cast<std::size_t>(end - m_number))};
    }
    default:
      break;
    }
    // The remaining types go through integer, and only Decimal fields are scaled by their places.
    std::int64_t i = integer(f, rec);
    return {false, i == 0, scaledText(m_number, i, f.type == FieldType::Decimal ? f.places : 0)};
  }

  // A type not listed yields 0, so it exports as "0" and counts as blank in XML and JSON.
  static std::int64_t integer(const FieldDesc& f, const void* rec) {
    switch (f.type) {
    case FieldType::Decimal:
      return load<std::int64_t>(rec, f.offset);
    case FieldType::Byte:
      return load<BYTE>(rec, f.offset);
    case FieldType::Short:
      return load<SHORT>(rec, f.offset);
    case FieldType::UShort:
      return load<USHORT>(rec, f.offset);
    case FieldType::Long:
      return load<LONG>(rec, f.offset);
    case FieldType::ULong:
      return load<ULONG>(rec, f.offset);
    default:
      return 0;
    }
  }

  // Chooses the picture's text or number formatting by the field's type; integers and decimals go
  // through integer with their places.
  std::string formatted(const Column& c, const void* rec) const {
    const FieldDesc& f = *c.field;
    const char* p = static_cast<const char*>(rec) + f.offset;
    switch (f.type) {
    case FieldType::String:
      return formatText(c.picture, clipped(std::string_view(p, f.width)));
    case FieldType::CString:
      return formatText(c.picture, clipped(std::string_view(p, strnlen(p, f.width + 1u))));
    case FieldType::SReal:
      return formatNumber(c.picture, static_cast<double>(load<SREAL>(rec, f.offset)));
    case FieldType::Real:
      return formatNumber(c.picture, load<REAL>(rec, f.offset));
    default:
      return formatNumber(c.picture, integer(f, rec), f.type == FieldType::Decimal ? f.places : 0);
    }
  }

  const ExportOptions& m_options;
  Output& m_out;
  EscapeTable m_escapes{};
  std::string m_separator;
  std::string m_label;
  std::vector<Column> m_columns;
  std::string m_formatted;
  char m_number[64] = {};
};

ExportResult failed(std::string text, std::string caption) {
  ExportResult r;
  r.status = ExportResult::Status::Failed;
  r.error = std::move(text);
  r.errorCaption = std::move(caption);
  return r;
}

} // namespace

// Case-insensitive. Date, time and @p pictures always count. @n pictures count only when a
// character outside the plain set follows. Example: "@n10.2" gives false; "@n$10.2" gives true
// because of '$'. Any other picture gives false.
bool pictureFormatsValue(std::string_view picture) {
  std::string p;
  for (char c : picture)
    p += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (p.starts_with("@d") || p.starts_with("@t") || p.starts_with("@p"))
    return true;
  if (!p.starts_with("@n"))
    return false;
  constexpr std::string_view plain = "0123456789.-_*`b";
  return std::any_of(p.begin() + 2, p.end(),
                     [&](char c) { return plain.find(c) == std::string_view::npos; });
}

// One column per field, in field order, with the field's index, name and picture.
std::vector<ExportColumn> exportColumnsOf(const FileDesc& desc) {
  std::vector<ExportColumn> columns;
  for (std::size_t i = 0; i < desc.fields.size(); ++i) {
    const FieldDesc& f = desc.fields[i];
    ExportColumn c;
    c.field = static_cast<int>(i);
    c.name = f.name;
    c.picture = f.picture;
    c.formattable = pictureFormatsValue(f.picture);
    columns.push_back(std::move(c));
  }
  return columns;
}

ExportResult exportTable(Session& session, const FileDesc& desc, const ExportOptions& options,
                         const ExportProgress& progress) {
  const auto start = std::chrono::steady_clock::now();
  // Columns are checked before anything is opened, so a bad one fails without touching the table
  // or the output file.
  for (const auto& c : options.columns)
    if (c.field < 0 || c.field >= static_cast<int>(desc.fields.size()))
      return failed("The column " + c.name + " names no field of " + desc.label, "Export");

  FileManager& fm = session.manager(desc);
  if (fm.open() != Level::Benign)
    return failed("The file " + desc.label + " cannot be opened", "Export");
  // Closes the file manager on every return after a successful open.
  struct Closer {
    FileManager& fm;
    ~Closer() { fm.close(); }
  } closer{fm};
  // Read in batches while other programs may post: at one moment, so that a posting is wholly in
  // the export or wholly out of it.
  ReadTransaction moment(fm.database());
  if (!moment.began())
    return failed("Error reading " + desc.label + "|" + moment.began().text, "Export");

  // By default progress is reported about 200 times. Example: 1,000 records give a step of 5; 150
  // records give 0, which becomes 5.
  std::int64_t step = options.progressStep;
  if (step <= 0) {
    step = fm.records() / 200;
    if (step == 0)
      step = 5;
  }

  ReplacingFile file(options.fileName);
  // A refusal gets its own status rather than Failed.
  if (const Attempt created = file.create(); created.refusal) {
    ExportResult refused = failed(created.failure, "Export");
    refused.status = ExportResult::Status::Refused;
    return refused;
  } else if (!created) {
    const std::string why = created.failure == kReadOnlyFileText
                                ? "The file is read-only: nothing was exported."
                                : created.failure;
    return failed(options.fileName + "|" + why, "Error Creating");
  }

  Table& table = fm.table();
  // A non-empty field list takes precedence over the key.
  std::unique_ptr<Cursor> cursor = options.order.fields.empty()
                                       ? std::make_unique<Cursor>(table, options.order.key)
                                       : std::make_unique<Cursor>(table, options.order.fields);
  cursor->setBatch(1024);
  if (options.filter)
    cursor->setFilter(options.filter);
  cursor->toStart();

  Output out(file);
  RecordWriter writer(desc, options, out);
  // max_align_t elements round the size up and suit any field type. Example: a 100-byte record
  // with 16-byte elements gets 7 elements, 112 bytes.
  std::vector<std::max_align_t> buffer(desc.recordSize / sizeof(std::max_align_t) + 1);
  void* rec = buffer.data();

  ExportResult result;
  writer.head();
  for (;;) {
    DbResult r = cursor->next(rec);
    if (r.status == DbStatus::NotFound)
      break;
    if (!r)
      return failed("Error reading " + desc.label + "|" + r.text, "Export");
    // The count before the increment is the number of records already written.
    writer.record(rec, result.records);
    ++result.records;
    // A failed write ends the loop; it is reported after tail and the flush below.
    if (!out.written())
      break;
    // A cancelled export returns without tail, flush or commit.
    if (result.records % step == 0 && progress && !progress(result.records)) {
      result.status = ExportResult::Status::Cancelled;
      result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      return result;
    }
  }
  writer.tail();
  out.flush();
  if (!out.written())
    return failed("Error WriteFile|" + options.fileName + "|" + out.written().failure,
                  "WriteExportBuffer");
  // Commit comes only after every byte was written without failure.
  if (const Attempt committed = file.commit(); !committed)
    return failed("Error WriteFile|" + options.fileName + "|" + committed.failure,
                  "WriteExportBuffer");
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return result;
}

// Takes the path's final component, or the label when it is empty, cuts it at the first dot after
// the first character, then drops a leading dot. Example: "data/.cust.tps" gives ".cust.tps", then
// ".cust", then "cust".
std::string exportBaseName(const FileDesc& desc) {
  std::string name = std::filesystem::path(std::string(clipped(desc.diskName))).filename().string();
  if (name.empty())
    name = desc.label;
  auto dot = name.find('.', 1);
  if (dot != std::string::npos)
    name.erase(dot);
  if (name.starts_with('.'))
    name.erase(0, 1);
  return name;
}

std::string exportCountText(std::int64_t records) {
  return trimmed(formatNumber("@N13", records, 0));
}

// Hours are not wrapped at a day. Example: 3,725,000 ms is 3725 s, giving "01:02:05".
std::string exportTimeText(std::chrono::milliseconds elapsed) {
  long long s = elapsed.count() / 1000;
  char t[32];
  std::snprintf(t, sizeof t, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return t;
}

// A cancelled export shows no message.
void reportExport(UserPort& port, const ExportResult& result, const std::string& fileName) {
  switch (result.status) {
  case ExportResult::Status::Completed:
    port.message("File: " + std::string(clipped(fileName)) +
                     "||Number of records exported: " + exportCountText(result.records) +
                     "||Time taken: " + exportTimeText(result.elapsed),
                 "Export completed", Icon::Information);
    break;
  case ExportResult::Status::Failed:
  case ExportResult::Status::Refused:
    port.message(result.error, result.errorCaption, Icon::Exclamation);
    break;
  case ExportResult::Status::Cancelled:
    break;
  }
}

} // namespace ptl

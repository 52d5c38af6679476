/*
 * Exports a queue to a CSV file, imports one back, and splits single CSV lines into columns. On
 * import, readFile hands the file over in pieces to CsvSplitter, which cuts them into records at
 * line ends that lie outside quotes. Each record goes through splitColumns and then, field by
 * field, into the queue. On export, every non-group field becomes a column, quoted unless all of
 * its values are numbers, and writeLines writes the lines out. REMOVEQUOTES strips the surrounding
 * quotes of each column and collapses doubled quotes.
 */
#include "ui/queue_files.h"
#include "ui/queue_files_shared.h"

#include "platform/base/message_texts.h"
#include "platform/base/text_escape.h"
#include "platform/framework/queue.h"

namespace ptl {

namespace {

// The caption of unevenQuotes shows at most this much of the line, followed by "..".
constexpr std::size_t kCaptionChars = 30;

using queue_files::clip;
using queue_files::fileFieldName;

// Comma-separated records: a line break inside double quotes belongs to the value. A record ends
// at LF (a CR before it dropped) outside quotes.
class CsvSplitter {
public:
  using OnRecord = std::function<bool(std::string_view record, long line)>;

  // Scanning resumes at m_scanned, so a quote already seen in an earlier piece is not toggled
  // twice. Record views point into m_pending and stay valid only during onRecord, before the erase
  // below.
  bool feed(std::string_view piece, const OnRecord& onRecord) {
    std::size_t start = 0;
    m_pending.append(piece);
    bool goOn = true;
    for (std::size_t i = m_scanned; goOn && i < m_pending.size(); ++i) {
      char c = m_pending[i];
      if (c == '"') {
        m_inQuotes = !m_inQuotes;
      } else if (c == '\n') {
        ++m_line;
        if (!m_inQuotes) {
          std::string_view record = std::string_view(m_pending).substr(start, i - start);
          if (!record.empty() && record.back() == '\r')
            record.remove_suffix(1);
          // A false return stops the scan; the rest stays pending but is not handed on.
          goOn = onRecord(record, m_recordLine);
          start = i + 1;
          m_recordLine = m_line;
        }
      }
    }
    // Only the unfinished record stays pending, and all of it counts as scanned.
    m_pending.erase(0, start);
    m_scanned = m_pending.size();
    return goOn;
  }
  bool finish(const OnRecord& onRecord) {
    // Called once after the last piece. A file that ends with a line break leaves nothing here and
    // adds no empty record.
    if (m_pending.empty())
      return true;
    // Only a record left open by a quote still holds its line end here.
    std::string_view record = m_pending;
    if (record.back() == '\n')
      record.remove_suffix(1);
    if (!record.empty() && record.back() == '\r')
      record.remove_suffix(1);
    return onRecord(record, m_recordLine);
  }
  // The record not yet ended, and the line it starts on.
  std::size_t pendingSize() const { return m_pending.size(); }
  long recordLine() const { return m_recordLine; }

private:
  std::string m_pending;
  std::size_t m_scanned = 0;
  bool m_inQuotes = false;
  long m_line = 1;
  long m_recordLine = 1;
};

// Splits at the commas that no pair of quotes encloses (quotes pair up in order); gives the
// number of quotes.
std::size_t splitColumns(std::string_view line, std::vector<std::string>& columns) {
  columns.clear();
  line = clipped(line);
  if (line.empty())
    return 0;
  std::vector<std::size_t> quotes;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '"')
      quotes.push_back(i);
  std::size_t start = 0, pair = 0;
  auto addColumn = [&](std::size_t end) {
    std::string column(line.substr(start, end - start));
    PROQCLASS::REMOVEQUOTES(column);
    columns.push_back(std::move(column));
    start = end + 1;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ',')
      continue;
    // pair indexes the opening quote of the current pair, and pairs whose closing quote lies
    // before this comma are passed over.
    while (pair + 1 < quotes.size() && quotes[pair + 1] < i)
      pair += 2;
    // In "a,b",c the quotes are at 0 and 4, so the comma at 2 stays in the value and the comma at
    // 5 splits. An odd last quote has no partner and encloses nothing.
    bool quoted = pair + 1 < quotes.size() && quotes[pair] < i && i < quotes[pair + 1];
    if (!quoted)
      addColumn(i);
  }
  // The text after the last splitting comma is always a column, so "a," gives "a" and an empty
  // column.
  addColumn(line.size());
  return quotes.size();
}

} // namespace

void PROQCLASS::unevenQuotes(std::string_view line, std::size_t quotes) {
  // Only reports the quote count and the clipped line; the caller decides whether to go on.
  std::string shown = clip(line);
  showMessage(userText("Un-even number of \" in record: %1|%2", {std::to_string(quotes), shown}),
              shown.substr(0, fitUtf8(shown, kCaptionChars)) + "..");
}

BYTE PROQCLASS::EXPORTTOCSV(QueueBase& q, std::string_view title, std::string_view fileName,
                            BYTE withHeader) {
  std::vector<int> fields;
  // Fields run from 1 until the first empty label, and group fields are skipped, so columns follow
  // the data fields in order.
  for (int n = 1; !q.label(n).empty(); ++n)
    if (!q.isGroup(n))
      fields.push_back(n);

  // A column is written unquoted only when every one of its values is a number.
  std::vector<bool> numeric(fields.size(), true);
  // A queue without records leaves every column marked numeric.
  for (std::int64_t i = 0; i < q.records(); ++i)
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (numeric[k] && !queue_text::isNumber(reflect::value(q.desc(), q.entry(i), fields[k])))
        numeric[k] = false;

  std::vector<std::string> lines;
  // The title line comes before the header only when it is not blank.
  if (withHeader) {
    if (!clip(title).empty())
      lines.push_back(std::string(title));
    std::string header;
    for (std::size_t k = 0; k < fields.size(); ++k)
      header += (k ? "," : "") + quoteCsv(fileFieldName(q.label(fields[k])));
    lines.push_back(std::move(header));
  }
  for (std::int64_t i = 0; i < q.records(); ++i) {
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      std::string v = reflect::value(q.desc(), q.entry(i), fields[k]);
      // Numeric values are written as they are; other values are clipped and quoted by quoteCsv.
      line += (k ? "," : "") + (numeric[k] ? v : quoteCsv(clipped(v)));
    }
    lines.push_back(std::move(line));
  }
  return writeLines(lines, clip(fileName), true);
}

BYTE PROQCLASS::IMPORTFROMCSV(std::string_view fileName, QueueBase& q, LONG skipLines,
                              BYTE append) {
  // Without append the queue is emptied first, even when the file later turns out to be missing or
  // unreadable.
  if (!append)
    q.free();
  std::string path = clip(fileName);
  // A negative MAXLINESIZE counts as 0.
  const long limit = std::max<LONG>(MAXLINESIZE, 0);
  std::vector<int> fields;
  for (int n = 1; !q.label(n).empty(); ++n)
    if (!q.isGroup(n))
      fields.push_back(n);

  std::vector<std::string> columns;
  auto onRecord = [&](std::string_view record, long line) {
    // A record longer than the limit is reported and stops the whole import.
    if (static_cast<long>(record.size()) > limit) {
      lineTooLong(path, line, limit);
      return false;
    }
    std::size_t quotes = splitColumns(record, columns);
    // An odd quote count is reported and stops the import, and records added before it stay in the
    // queue.
    if (quotes % 2) {
      unevenQuotes(record, quotes);
      return false;
    }
    q.clearBuffer();
    // Columns go to fields in order; extra columns are dropped, and fields without a column keep
    // their cleared value.
    for (std::size_t k = 0; k < fields.size() && k < columns.size(); ++k)
      q.assign(fields[k], clipped(columns[k]));
    q.add();
    return true;
  };
  CsvSplitter splitter;
  BYTE result = 1;
  switch (readFile(path, {}, [&](std::string_view piece) {
    if (!splitter.feed(piece, onRecord))
      return false;
    // A record still open past the limit (and its CR) is refused without reading on.
    if (static_cast<long>(splitter.pendingSize()) > limit + 1) {
      lineTooLong(path, splitter.recordLine(), limit);
      return false;
    }
    return true;
  })) {
  // A missing file is not an error, so the result stays 1.
  case ReadOutcome::Missing:
    break;
  case ReadOutcome::Done:
    // A last record that has no closing line break is handed over only here.
    result = splitter.finish(onRecord) ? 1 : 0;
    break;
  // Stopped or Failed gives 0, and any message was shown already.
  default:
    result = 0;
  }
  // After reading, removes up to skipLines records from the start of the queue, and stops early
  // when q.get(1) fails.
  for (LONG n = 0; n < skipLines && q.get(1); ++n)
    q.remove();
  return result;
}

void PROQCLASS::EXTRACTCOLUMNS(std::string_view line, std::vector<std::string>& columns) {
  std::size_t quotes = splitColumns(line, columns);
  if (quotes % 2)
    unevenQuotes(line, quotes);
}

// The queue is emptied, then each column becomes one record that holds it in field 1.
void PROQCLASS::EXTRACTCOLUMNS(std::string_view line, QueueBase& columnQ) {
  std::vector<std::string> columns;
  EXTRACTCOLUMNS(line, columns);
  columnQ.free();
  for (const std::string& c : columns) {
    columnQ.clearBuffer();
    columnQ.assign(1, c);
    columnQ.add();
  }
}

void PROQCLASS::REMOVEQUOTES(std::string& text) {
  std::string_view t = clipped(text);
  // Only text whose clipped form begins and ends with a quote is changed; any other text keeps
  // even its trailing spaces.
  if (t.size() < 2 || t.front() != '"' || t.back() != '"')
    return;
  t = t.substr(1, t.size() - 2);
  std::string r;
  r.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    r += t[i];
    // A doubled quote inside becomes one, so "a""b" gives a"b.
    if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"')
      ++i;
  }
  text = std::move(r);
}

} // namespace ptl

/*
 * Moves the records of a queue to and from fixed-width text, comma-separated and XML files, and to
 * and from data files reached through a FileManager. Each import goes through readFile, which
 * hands the file over in blocks to a splitter (LineSplitter or CsvSplitter). The splitter carries
 * an unfinished line from one block to the next and calls back once per line or record; the
 * callback fills the queue buffer and adds it, and a false answer stops the reading. Each export
 * builds all its lines in memory, and writeLines then writes them CRLF-ended in blocks. Messages
 * go through say() to the optional user port, and the BYTE methods answer 1 or 0. The data-file
 * copies check the two layouts first, open the file quietly, close it again only if they opened
 * it, and run database writes inside a transaction.
 */
#include "ui/pro_queue.h"

#include "platform/base/text_escape.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/expression.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/queue.h"
#include "platform/framework/session.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace queue_text {

// Lowers only the ASCII letters A to Z; every other byte, including UTF-8 sequences, is left as it
// is.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// After trimming spaces, accepts an optional sign, then digits with at most one point, and needs
// at least one digit. For example, " -12.5 " gives true, while ".", "+" and "1.2.3" give false.
bool isNumber(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos)
    return false;
  // The end cannot be npos here, because b found a character that is not a space.
  s = s.substr(b, s.find_last_not_of(' ') - b + 1);
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  int digits = 0, points = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      ++digits;
    else if (s[i] == '.' && ++points == 1)
      continue;
    else
      return false;
  }
  return digits > 0;
}

} // namespace queue_text

namespace {

// An import without an entry name skips its first line only when that line is exactly this prolog.
constexpr std::string_view kXmlProlog =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kDefaultEntry = "Entry";
// writeLines writes its gathered text each time the block reaches 1 MiB.
constexpr std::size_t kWriteBlock = 1 << 20;
// The label's prefix is dropped when its colon stands within the first 79 characters.
constexpr std::size_t kPrefixColonLimit = 79;
// The caption of the uneven-quotes message shows the record cut by fitUtf8 to this many
// characters, followed by "..".
constexpr std::size_t kCaptionChars = 30;

std::string clip(std::string_view s) {
  return std::string(clipped(s));
}

using queue_text::lower;

// The field's name in files: the label in lower case without its prefix.
std::string fileFieldName(std::string_view label) {
  // For example, "Cus:Name" gives "name", because its colon stands at index 3. A colon at index 79
  // or later is kept as part of the name.
  std::string s = lower(label);
  auto colon = s.find(':');
  if (colon != std::string::npos && colon < kPrefixColonLimit)
    s.erase(0, colon + 1);
  return s;
}

// ---- the plain-text image of a record ----

// How many characters a field takes in a line: texts their width, numbers their widest text.
std::size_t imageWidth(const FieldDesc& f) {
  // For a Decimal, the width is one more than its digits for the sign, plus one for the point when
  // there are places: 7 digits with 2 places give 9. Byte, Short, UShort, Long and ULong take the
  // length of their longest value, such as "-32768" for a Short.
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString:
    return f.width;
  case FieldType::Decimal:
    return f.digits + (f.places > 0 ? 2u : 1u);
  case FieldType::Byte:
    return 3;
  case FieldType::Short:
    return 6;
  case FieldType::UShort:
    return 5;
  case FieldType::Long:
    return 11;
  case FieldType::ULong:
    return 10;
  case FieldType::SReal:
    return 15;
  case FieldType::Real:
    return 24;
  }
  // Reached by a type the switch does not list; such a field takes no characters.
  return 0;
}

// The width of a whole record's line; IMPORTFROMASC refuses any line longer than this.
std::size_t imageWidth(const FileDesc& d) {
  std::size_t w = 0;
  for (const FieldDesc& f : d.fields)
    w += imageWidth(f);
  return w;
}

// Each field's text is padded with spaces to its width. A text longer than its width is not cut,
// so every field after it moves right in the line.
std::string recordImage(const FileDesc& d, const void* record) {
  std::string line;
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    std::string text = fieldText(d, record, static_cast<int>(i));
    text.resize(std::max(text.size(), imageWidth(d.fields[i])), ' ');
    line += text;
  }
  return line;
}

// Lays a line over the fields as recordImage() writes them; what the line does not reach stays
// as it was (cleared).
void setRecordImage(const FileDesc& d, void* record, std::string_view line) {
  // Walks the line with a cursor, giving each field the next imageWidth characters. The last field
  // reached may get fewer. Fields past the end of the line are not set, so they keep what
  // clearBuffer left there.
  std::size_t at = 0;
  for (std::size_t i = 0; i < d.fields.size() && at < line.size(); ++i) {
    const FieldDesc& f = d.fields[i];
    std::string_view part = line.substr(at, imageWidth(f));
    at += part.size();
    if (f.type == FieldType::String || f.type == FieldType::CString)
      setField(d, record, static_cast<int>(i), std::string(part));
    else
      setFieldText(d, record, static_cast<int>(i), part);
  }
}

// ---- splitting pieces of a file ----

// Lines ended by a separator of one or more characters, also when a piece boundary cuts one.
class LineSplitter {
public:
  explicit LineSplitter(std::string separator) : m_separator(std::move(separator)) {}

  // The search resumes separator.size()-1 characters before the new text, so a separator cut in
  // two by a block boundary is still found. For example, with "\r\n" and a pending "abc\r", from
  // is 3, and after "\nxyz" arrives the separator is found at index 3.
  bool feed(std::string_view piece, const std::function<bool(std::string_view)>& onLine) {
    std::size_t from = m_pending.size() >= m_separator.size() - 1
                           ? m_pending.size() - (m_separator.size() - 1)
                           : 0;
    m_pending.append(piece);
    std::size_t start = 0;
    bool goOn = true;
    for (std::size_t at;
         goOn && (at = m_pending.find(m_separator, std::max(from, start))) != std::string::npos;) {
      // A false answer ends the loop after this line. The rest stays in m_pending, but readFile
      // then stops.
      goOn = onLine(std::string_view(m_pending).substr(start, at - start));
      start = at + m_separator.size();
    }
    // Keeps only the unfinished tail for the next block.
    m_pending.erase(0, start);
    return goOn;
  }
  // A last line without its separator.
  bool finish(const std::function<bool(std::string_view)>& onLine) {
    // True when nothing is pending; otherwise the callback's answer for the last line.
    return m_pending.empty() || onLine(m_pending);
  }

private:
  std::string m_separator;
  std::string m_pending;
};

// Comma-separated records: a line break inside double quotes belongs to the value. A record ends
// at LF (a CR before it dropped) outside quotes.
class CsvSplitter {
public:
  using OnRecord = std::function<bool(std::string_view record, long line)>;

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
          goOn = onRecord(record, m_recordLine);
          start = i + 1;
          m_recordLine = m_line;
        }
      }
    }
    // Drops the records already handed on; any unfinished record stays for the next block.
    m_pending.erase(0, start);
    // Everything left has been scanned. When a callback stopped the loop early, the rest is
    // counted as scanned without having been looked at.
    m_scanned = m_pending.size();
    return goOn;
  }
  bool finish(const OnRecord& onRecord) {
    if (m_pending.empty())
      return true;
    // Only a record left open by a quote still holds its line end here.
    std::string_view record = m_pending;
    // A record cut off by an open quote is handed on without its final line end.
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
  // The text after the last record end: an unfinished record, which may span several lines.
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
    // Skips the pairs whose closing quote lies before this comma; the pairs are visited in order
    // as the commas move right.
    while (pair + 1 < quotes.size() && quotes[pair + 1] < i)
      pair += 2;
    bool quoted = pair + 1 < quotes.size() && quotes[pair] < i && i < quotes[pair + 1];
    if (!quoted)
      addColumn(i);
  }
  // The last column is always added, so "a," gives the columns "a" and "".
  addColumn(line.size());
  return quotes.size();
}

// ---- files as bytes ----

class ByteReader {
public:
  enum class Status { Ok, Missing, OpenFailed, ReadFailed, End };

  ~ByteReader() {
    if (m_fd >= 0)
      ::close(m_fd);
  }

  // Only an ENOENT from stat counts as Missing before opening; other stat errors are left for open
  // to report.
  Status open(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
      return Status::Missing;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
      return errno == ENOENT ? Status::Missing : Status::OpenFailed;
    // The size is clamped at 0. It stays 0 when fstat fails, and readFile then asks for blocks of
    // 1 byte.
    if (::fstat(m_fd, &st) == 0)
      m_size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
    return Status::Ok;
  }
  std::size_t size() const { return m_size; }

  // Retries a read interrupted by a signal. A read of 0 bytes is End, and the piece is cut to the
  // bytes actually read.
  Status read(std::string& piece, std::size_t most) {
    piece.resize(most);
    ssize_t n;
    do
      n = ::read(m_fd, piece.data(), most);
    while (n < 0 && errno == EINTR);
    if (n < 0)
      return Status::ReadFailed;
    piece.resize(static_cast<std::size_t>(n));
    return n == 0 ? Status::End : Status::Ok;
  }

private:
  int m_fd = -1;
  std::size_t m_size = 0;
};

class ByteWriter {
public:
  ~ByteWriter() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  bool create(const std::string& path) {
    // Truncates an existing file. The mode 0666 is reduced by the process umask.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
  }
  // Loops over partial writes. A write that reports 0 bytes counts as failure, so the loop cannot
  // spin forever.
  bool write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::write(m_fd, data.data(), data.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // m_fd is reset before closing, so the destructor never closes the same descriptor again.
  bool close() {
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }

private:
  int m_fd = -1;
};

// ---- data files ----

// 0 when the file's fields are the queue's first fields, alike in name and kind; -1 when the
// queue has fewer fields; else the 1-based number of the first field that differs.
int layoutMismatch(const FileDesc& file, const FileDesc& queue) {
  if (queue.fields.size() < file.fields.size())
    return -1;
  for (std::size_t i = 0; i < file.fields.size(); ++i) {
    const FieldDesc& a = file.fields[i];
    const FieldDesc& b = queue.fields[i];
    if (lower(a.name) != lower(b.name) || a.type != b.type || a.width != b.width ||
        a.digits != b.digits || a.places != b.places)
      return static_cast<int>(i) + 1;
  }
  return 0;
}

// Copies by position. The callers pass the file's field count, which layoutMismatch has already
// checked against the queue.
void copyFields(const FileDesc& from, const void* source, const FileDesc& to, void* target,
                std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    setField(to, target, static_cast<int>(i), getField(from, source, static_cast<int>(i)));
}

// Catches the caption of what a file manager reports while it is opened for a copy.
class CaptionPort : public UserPort {
public:
  Button message(const std::string&, const std::string& caption, Icon, unsigned,
                 Button defaultButton) override {
    this->caption = caption;
    return defaultButton;
  }
  int choose(const std::string&, const std::string& caption, Icon, const std::vector<std::string>&,
             int defaultButton) override {
    this->caption = caption;
    return defaultButton;
  }
  bool stop(const std::string&) override { return false; }
  std::string caption;
};

struct OpenOutcome {
  bool ok = false;
  // Only a file opened by this call is closed by the copy; an open that was already in place is
  // left open.
  bool openedHere = false;
  bool missing = false;
  bool createFailed = false;
  std::string errorText;
};

// Where the manager finds the file: its disk name, a relative one in the session's data folder.
std::filesystem::path diskPath(FileManager& file) {
  // For example, the disk name "sub/a.dat" with the data folder "/srv" gives "/srv/sub/a.dat".
  // With no data folder it gives "sub/a.dat", after normalising "./sub/a.dat".
  std::filesystem::path disk(clip(file.diskName()));
  std::filesystem::path folder = disk.parent_path();
  if (folder.is_relative())
    folder = std::filesystem::path(file.session().dataDir.empty() ? "." : file.session().dataDir) /
             folder;
  return (folder / disk.filename()).lexically_normal();
}

// Whether a file that is not open is there: as its store tells, or for a text file the folder.
DbStatus storedStatus(FileManager& file) {
  const std::filesystem::path path = diskPath(file);
  if (file.desc().driver == Driver::Text) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? DbStatus::Ok : DbStatus::Missing;
  }
  DbResult r;
  // When the store of the folder cannot be reached, its status is given back unchanged.
  std::shared_ptr<Database> db = file.session().database(path.parent_path().string(), &r);
  if (!db)
    return r.status;
  return Table(db, file.desc(), path.filename().string()).check().status;
}

// Opens the file without its own messages, so the copy can report in its words.
OpenOutcome openQuietly(FileManager& file, bool create) {
  OpenOutcome o;
  // A file already open counts as opened, but not as opened here, so it is not closed afterwards.
  if (file.opened()) {
    o.ok = true;
    return o;
  }
  CaptionPort port;
  ErrorHandler quiet;
  quiet.setUserPort(&port);
  ErrorHandler& previous = file.errors();
  // The file's error handler and CREATE flag are swapped in for this one open and restored right
  // after it, before the outcome is looked at.
  bool previousCreate = file.CREATE;
  file.setErrorHandler(&quiet);
  file.CREATE = create;
  Level l = file.open();
  file.CREATE = previousCreate;
  file.setErrorHandler(&previous);
  if (l == Level::Benign) {
    o.ok = o.openedHere = true;
    return o;
  }
  ErrorHandler::Context c = quiet.context();
  o.errorText = c.errorText;
  // A failed create is recognised by the caption the quiet handler passed to the port.
  o.createFailed = port.caption == ErrorHandler::entry(Msg::CreateFailed).title;
  // A file that may not be created is missing when the store says so, its folder included.
  o.missing = !create && storedStatus(file) == DbStatus::Missing;
  return o;
}

// Closes a file the copy opened, on every path.
class CloseGuard {
public:
  CloseGuard(FileManager& file, bool active) : m_file(file), m_active(active) {}
  ~CloseGuard() {
    if (m_active)
      m_file.close();
  }
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;

private:
  FileManager& m_file;
  bool m_active;
};

} // namespace

// The port may be null; say() then shows nothing.
PROQCLASS::PROQCLASS(UserPort* port) : m_port(port) {}

void PROQCLASS::say(const std::string& text, const std::string& caption, Icon icon) {
  if (m_port)
    m_port->message(text, caption, icon, ButtonOk, ButtonOk);
}

void PROQCLASS::lineTooLong(const std::string& path, long line, long limit) {
  say("Line " + std::to_string(line) + " of " + path + " is longer than " + std::to_string(limit) +
          " characters|Nothing after it was read.",
      "Line too long", Icon::Exclamation);
}

void PROQCLASS::unevenQuotes(std::string_view line, std::size_t quotes) {
  std::string shown = clip(line);
  say("Un-even number of \" in record: " + std::to_string(quotes) + "|" + shown,
      shown.substr(0, fitUtf8(shown, kCaptionChars)) + "..");
}

// A missing file gives Missing without any message, while other open failures are reported. The
// opened callback runs only after a successful open.
PROQCLASS::ReadOutcome
PROQCLASS::readFile(const std::string& path, const std::function<void()>& opened,
                    const std::function<bool(std::string_view piece)>& onPiece) {
  ByteReader reader;
  switch (reader.open(path)) {
  case ByteReader::Status::Missing:
    return ReadOutcome::Missing;
  case ByteReader::Status::Ok:
    break;
  default:
    say(path, "Error Open");
    return ReadOutcome::Failed;
  }
  if (opened)
    opened();
  // The block size is the file size clamped to between 1 and MAXBUFSIZE. For example, a 300-byte
  // file with a MAXBUFSIZE of 65536 is read in one 300-byte block and then ends.
  std::size_t most = std::clamp<std::size_t>(reader.size(), 1, std::max<LONG>(MAXBUFSIZE, 1));
  std::string piece;
  for (;;) {
    switch (reader.read(piece, most)) {
    case ByteReader::Status::End:
      return ReadOutcome::Done;
    case ByteReader::Status::Ok:
      if (!onPiece(piece))
        return ReadOutcome::Stopped;
      break;
    default:
      say("Error Reading", "");
      return ReadOutcome::Failed;
    }
  }
}

// Every line, the last one included, ends with "\r\n".
BYTE PROQCLASS::writeLines(const std::vector<std::string>& lines, const std::string& path,
                           bool clipLines) {
  ByteWriter out;
  if (!out.create(path)) {
    say("Error Open", "");
    return 0;
  }
  std::string block;
  for (const std::string& line : lines) {
    block += clipLines ? clipped(line) : std::string_view(line);
    block += "\r\n";
    if (block.size() >= kWriteBlock) {
      if (!out.write(block)) {
        say("Error WriteFile", "");
        return 0;
      }
      block.clear();
    }
  }
  // The last partial block and the close are both checked, so a late write error still gives 0.
  if (!out.write(block) || !out.close()) {
    say("Error WriteFile", "");
    return 0;
  }
  return 1;
}

// ---- plain text ----

BYTE PROQCLASS::EXPORTTOASC(QueueBase& q, std::string_view fileName, BYTE clipLines) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(q.records()));
  for (std::int64_t i = 0; i < q.records(); ++i)
    lines.push_back(recordImage(q.desc(), q.entry(i)));
  return writeLines(lines, clip(fileName), clipLines != 0);
}

BYTE PROQCLASS::IMPORTFROMASC(std::string_view fileName, QueueBase& q, BYTE separator) {
  // The codes 2 to 6 pick a separator, for example 4 picks "\n"; any other code uses "\r\n".
  static constexpr std::string_view kSeparators[] = {"\n\r", "\r", "\n", "\t", "|"};
  std::string path = clip(fileName);
  LineSplitter splitter(
      std::string(separator >= 2 && separator <= 6 ? kSeparators[separator - 2] : "\r\n"));
  // A line longer than a record's full width stops the import with a message; the records added
  // before it stay in the queue.
  const std::size_t width = imageWidth(q.desc());
  long lineNo = 0;
  auto onLine = [&](std::string_view line) {
    ++lineNo;
    if (line.size() > width) {
      lineTooLong(path, lineNo, static_cast<long>(width));
      return false;
    }
    // The buffer is cleared for each line, so fields the line does not reach are empty.
    q.clearBuffer();
    setRecordImage(q.desc(), q.bufferData(), line);
    q.add();
    return true;
  };
  // The queue is emptied only once the file has opened, so a missing file leaves the queue
  // unchanged and still answers 1.
  auto opened = [&] {
    q.free();
    q.clearBuffer();
  };
  switch (readFile(path, opened,
                   [&](std::string_view piece) { return splitter.feed(piece, onLine); })) {
  case ReadOutcome::Missing:
    return 1;
  case ReadOutcome::Done:
    // Gives the last line even when it has no separator after it.
    return splitter.finish(onLine) ? 1 : 0;
  default:
    return 0;
  }
}

// ---- comma-separated ----

BYTE PROQCLASS::EXPORTTOCSV(QueueBase& q, std::string_view title, std::string_view fileName,
                            BYTE withHeader) {
  std::vector<int> fields;
  // Takes the labels from 1 until the first empty one, skipping groups.
  for (int n = 1; !q.label(n).empty(); ++n)
    if (!q.isGroup(n))
      fields.push_back(n);

  // A column is written unquoted only when every one of its values is a number.
  std::vector<bool> numeric(fields.size(), true);
  // An empty value is not a number, so a column with any blank value is quoted.
  for (std::int64_t i = 0; i < q.records(); ++i)
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (numeric[k] && !queue_text::isNumber(reflect::value(q.desc(), q.entry(i), fields[k])))
        numeric[k] = false;

  std::vector<std::string> lines;
  if (withHeader) {
    // The title line is written only when it is not blank; the header's names are always quoted.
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
      line += (k ? "," : "") + (numeric[k] ? v : quoteCsv(clipped(v)));
    }
    lines.push_back(std::move(line));
  }
  return writeLines(lines, clip(fileName), true);
}

BYTE PROQCLASS::IMPORTFROMCSV(std::string_view fileName, QueueBase& q, LONG skipLines,
                              BYTE append) {
  // Unlike IMPORTFROMASC, the queue is emptied before the file is opened, also when the file then
  // turns out to be missing.
  if (!append)
    q.free();
  std::string path = clip(fileName);
  // A negative MAXLINESIZE gives a limit of 0.
  const long limit = std::max<LONG>(MAXLINESIZE, 0);
  std::vector<int> fields;
  for (int n = 1; !q.label(n).empty(); ++n)
    if (!q.isGroup(n))
      fields.push_back(n);

  std::vector<std::string> columns;
  auto onRecord = [&](std::string_view record, long line) {
    if (static_cast<long>(record.size()) > limit) {
      lineTooLong(path, line, limit);
      return false;
    }
    std::size_t quotes = splitColumns(record, columns);
    // An odd count of quotes stops the import; the records added before it stay in the queue.
    if (quotes % 2) {
      unevenQuotes(record, quotes);
      return false;
    }
    q.clearBuffer();
    // Columns go in order to the fields that are not groups. Extra columns are ignored, and fields
    // without a column stay cleared.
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
  case ReadOutcome::Missing:
    break;
  case ReadOutcome::Done:
    result = splitter.finish(onRecord) ? 1 : 0;
    break;
  default:
    result = 0;
  }
  // Removes the first skipLines records of the queue after the import, including records that were
  // already there before an appending import.
  for (LONG n = 0; n < skipLines && q.get(1); ++n)
    q.remove();
  return result;
}

// The columns stay as split even when the quotes are uneven; only a message is added.
void PROQCLASS::EXTRACTCOLUMNS(std::string_view line, std::vector<std::string>& columns) {
  std::size_t quotes = splitColumns(line, columns);
  if (quotes % 2)
    unevenQuotes(line, quotes);
}

// Each column becomes field 1 of a new record in the emptied columnQ.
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

// Acts only when the clipped text starts and ends with a quote, and then replaces the text with
// what lies between them, each doubled quote made single. For example, "a""b" (quotes included)
// becomes a"b. Any other text is left exactly as it is.
void PROQCLASS::REMOVEQUOTES(std::string& text) {
  std::string_view t = clipped(text);
  if (t.size() < 2 || t.front() != '"' || t.back() != '"')
    return;
  t = t.substr(1, t.size() - 2);
  std::string r;
  r.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    r += t[i];
    if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"')
      ++i;
  }
  text = std::move(r);
}

// ---- XML ----

BYTE PROQCLASS::EXPORTTOXML(QueueBase& q, std::string_view rootName, std::string_view fileName,
                            std::string_view entryName) {
  // Each record becomes one entry element, and each non-blank field one element on a line of its
  // own. Blank values are left out. importXml depends on this layout of one tag per line.
  std::string root = clip(rootName);
  std::string entry = clip(entryName);
  if (entry.empty())
    entry = kDefaultEntry;
  std::vector<std::string> names;
  for (int n = 1; !q.label(n).empty(); ++n)
    names.push_back(fileFieldName(q.label(n)));

  std::vector<std::string> lines{std::string(kXmlProlog), "<" + root + ">"};
  for (std::int64_t i = 0; i < q.records(); ++i) {
    lines.push_back("<" + entry + ">");
    for (std::size_t k = 0; k < names.size(); ++k) {
      std::string v = clip(reflect::value(q.desc(), q.entry(i), static_cast<int>(k) + 1));
      if (!v.empty())
        lines.push_back("<" + names[k] + ">" + escapeXml(v) + "</" + names[k] + ">");
    }
    lines.push_back("</" + entry + ">");
  }
  lines.push_back("</" + root + ">");
  return writeLines(lines, clip(fileName), true);
}

BYTE PROQCLASS::IMPORTFROMXML(std::string_view fileName, QueueBase& q, std::string_view rootName,
                              BYTE append) {
  // Without an entry name, the import uses "Entry", needs an exact prolog and allows no
  // indentation.
  return importXml(fileName, q, rootName, nullptr, append);
}

BYTE PROQCLASS::IMPORTFROMXML(std::string_view fileName, QueueBase& q, std::string_view rootName,
                              std::string_view entryName, BYTE append) {
  std::string entry = clip(entryName);
  return importXml(fileName, q, rootName, &entry, append);
}

// The whole file is gathered into lines first and parsed afterwards. Each line must start with '<'
// and hold a tag.
BYTE PROQCLASS::importXml(std::string_view fileName, QueueBase& q, std::string_view rootName,
                          const std::string* entryName, BYTE append) {
  if (!append)
    q.free();
  std::string path = clip(fileName);
  std::vector<std::string> lines;
  LineSplitter splitter("\n");
  auto onLine = [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.emplace_back(line);
    return true;
  };
  switch (
      readFile(path, {}, [&](std::string_view piece) { return splitter.feed(piece, onLine); })) {
  case ReadOutcome::Missing:
    return 1;
  case ReadOutcome::Done:
    splitter.finish(onLine);
    break;
  default:
    return 0;
  }

  const bool indented = entryName != nullptr;
  const std::string root = clip(rootName);
  const std::string entry = indented ? *entryName : std::string(kDefaultEntry);
  std::vector<std::string> names;
  for (int n = 1; !q.label(n).empty(); ++n)
    names.push_back(fileFieldName(q.label(n)));

  // When the file ends inside an entry, that entry is not added, and the import still answers 1.
  int state = 0; // 0 outside the root, 1 inside it, 2 inside an entry
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // A blank or all-whitespace line is emptied here and is then refused as Illegal.
    if (indented)
      line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    // A close at 1 means the tag "<>", which is refused.
    std::size_t close = line.empty() || line[0] != '<' ? std::string_view::npos : line.find('>');
    if (close == std::string_view::npos || close < 2) {
      say(clip(lines[i]), "Illegal");
      return 0;
    }
    std::string tag(line.substr(1, close - 1));
    std::string_view content;
    // A field's content is taken only when its closing tag stands on the same line.
    if (auto end = line.find("</" + tag + ">", close + 1); end != std::string_view::npos)
      content = line.substr(close + 1, end - close - 1);

    // With an entry name, any first line whose tag starts with "?xml", in any case, is skipped.
    // Without one, the first line must equal the prolog exactly.
    if (i == 0 && (indented ? lower(std::string_view(tag).substr(0, 4)) == "?xml"
                            : "<" + tag + ">" == kXmlProlog))
      continue;

    // The error numbers are: 1 root opened twice, 2 root closed while outside it or inside an
    // entry, 3 entry outside the root, 4 entry closed outside an entry, 5 an unknown tag outside
    // an entry.
    int error = 0;
    if (tag == root) {
      if (state == 0)
        state = 1;
      else
        error = 1;
    } else if (tag == "/" + root) {
      if (state == 1)
        state = 0;
      else
        error = 2;
    } else if (tag == entry) {
      if (state == 1) {
        q.clearBuffer();
        state = 2;
      } else {
        error = 3;
      }
    } else if (tag == "/" + entry) {
      if (state == 2) {
        q.add();
        q.clearBuffer();
        state = 1;
      } else {
        error = 4;
      }
    } else if (state == 2) {
      if (!clipped(content).empty()) {
        auto it = std::find(names.begin(), names.end(), lower(tag));
        if (it != names.end())
          q.assign(static_cast<int>(it - names.begin()) + 1, unescapeXml(content));
      }
    } else {
      error = 5;
    }
    if (error) {
      say(clip(lines[i]), "Err " + std::to_string(error));
      return 0;
    }
  }
  return 1;
}

// ---- data files ----

bool PROQCLASS::layoutRefused(const FileDesc& fd, QueueBase& q, const std::string& name) {
  const int m = layoutMismatch(fd, q.desc());
  if (m < 0)
    say("FileQ Size less than " + std::to_string(fd.recordBytes()), name);
  else if (m > 0)
    say("FileQ field " + std::to_string(m) + " (" + q.label(m) + ") differs from " +
            reflect::label(fd, m) + " of the file",
        name);
  return m != 0;
}

// The steps run in this order: check the layouts, open (creating the file if needed), set the
// close guard, begin a transaction for a database file, empty the file, insert every record,
// commit. Any failure returns 0 before the commit.
BYTE PROQCLASS::COPYTOFILE(FileManager& file, QueueBase& q, BYTE emptyFirst) {
  const FileDesc& fd = file.desc();
  const std::string name = file.name();
  if (layoutRefused(fd, q, name))
    return 0;
  OpenOutcome o = openQuietly(file, true);
  if (!o.ok) {
    say((o.createFailed ? "Create File:" : "Open File:") + o.errorText, name);
    return 0;
  }
  CloseGuard closer(file, o.openedHere);
  const bool text = fd.driver == Driver::Text;

  // Emptying belongs to the transaction, so a copy that fails leaves the file as it was.
  std::optional<Transaction> tx;
  if (!text) {
    tx.emplace(file.database());
    if (!tx->began()) {
      say("Logout:" + tx->began().text, name);
      return 0;
    }
  }
  if (emptyFirst) {
    // A text file with emptyFirst set always fails here.
    DbResult r = text ? DbResult{DbStatus::Error, "a text file is not emptied by a copy", 0}
                      : file.table().removeAll();
    if (!r) {
      say("Empty File:" + r.text, name);
      return 0;
    }
  }
  for (std::int64_t i = 0; i < q.records(); ++i) {
    // The record buffer is cleared before each copy, so nothing from the previous record stays in
    // it.
    clearRecord(fd, file.buffer());
    copyFields(q.desc(), q.entry(i), fd, file.buffer(), fd.fields.size());
    DbResult r;
    if (text) {
      if (file.tryInsert() != Level::Benign)
        r = {DbStatus::Error, "the line could not be written", 0};
    } else {
      r = file.table().insert(file.buffer());
    }
    if (!r) {
      std::string title = "#" + std::to_string(i + 1) + " Add File " + name + " - " + r.text;
      // When showRecord is set, it shows the failing record; otherwise a message lists every label
      // with its value. Its title reads, for example, "#3 Add File <name> - <error text>".
      if (showRecord) {
        showRecord(q.desc(), q.entry(i), title);
      } else {
        std::string fields;
        for (int n = 1; !q.label(n).empty(); ++n)
          fields +=
              (n > 1 ? "|" : "") + q.label(n) + ": " + reflect::value(q.desc(), q.entry(i), n);
        say(fields, title, Icon::Exclamation);
      }
      return 0;
    }
  }
  if (tx) {
    if (DbResult r = tx->commit(); !r) {
      say("Commit:" + r.text, name);
      return 0;
    }
  }
  return 1;
}

BYTE PROQCLASS::COPYFROMFILE(FileManager& file, QueueBase& q, BYTE append,
                             std::string_view filter) {
  const FileDesc& fd = file.desc();
  const std::string name = file.name();
  if (layoutRefused(fd, q, name))
    return 0;
  // The queue is emptied before the open, so a missing file answers 1 with the queue emptied.
  if (!append)
    q.free();
  OpenOutcome o = openQuietly(file, false);
  if (!o.ok) {
    if (o.missing)
      return 1;
    say("Open File:" + o.errorText, name);
    return 0;
  }
  CloseGuard closer(file, o.openedHere);

  // The filter reads the file's record buffer, which each read below fills.
  Scope scope;
  std::optional<Expression> expr;
  const std::string filterText = clip(filter);
  if (!filterText.empty()) {
    scope.bindRecord(fd, file.buffer());
    std::string error;
    // The filter is parsed once; each evaluation reads whatever record the buffer holds at that
    // time.
    expr = Expression::parse(filterText, scope, &error);
    if (!expr) {
      say(error + "|" + filterText, "Evaluate Error", Icon::Exclamation);
      return 0;
    }
  }
  // An evaluation error stops the copy with 0; a false result skips the record.
  auto take = [&]() {
    if (expr) {
      Value v = expr->evaluate(scope);
      if (v.isError()) {
        say(v.errorText() + "|" + filterText, "Evaluate Error", Icon::Exclamation);
        return false;
      }
      if (!v.truthy())
        return true;
    }
    q.clearBuffer();
    copyFields(fd, file.buffer(), q.desc(), q.bufferData(), fd.fields.size());
    q.add();
    return true;
  };

  if (fd.driver == Driver::Text) {
    file.set();
    while (file.tryNext() == Level::Benign)
      if (!take())
        return 0;
    return 1;
  }
  Cursor cursor(file.table(), -1);
  cursor.toStart();
  for (;;) {
    DbResult r = cursor.next(file.buffer());
    if (!r) {
      // NotFound is the normal end of the cursor; any other failure is reported.
      if (r.status == DbStatus::NotFound)
        return 1;
      say("Get File:" + r.text, name);
      return 0;
    }
    if (!take())
      return 0;
  }
}

// Replaces each reserved character and each control character below 0x20 with '_'. For example,
// "a/b:c" becomes "a_b_c"; bytes of 0x80 and above are kept.
void PROQCLASS::LEGALIZEFILENAME(std::string& text) {
  text = clip(text);
  for (char& c : text)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos ||
        static_cast<unsigned char>(c) < 0x20)
      c = '_';
}

} // namespace ptl

/*
 * Provides the byte-level file reading and writing behind the import and export of PROQCLASS, plus
 * small text helpers they share. readFile opens a file through ByteReader and reports open and
 * read failures with showMessage. It hands the content to a callback in pieces until the file ends
 * or the callback stops it. writeLines gathers lines into large blocks for a ReplacingFile, which
 * is committed only after every block was written. showMessage drops every message when no
 * UserPort was given.
 */
#include "ui/queue_files.h"
#include "ui/queue_files_shared.h"

#include "platform/base/message_texts.h"
#include "platform/base/replacing_file.h"
#include "platform/base/store_files.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace queue_text {

// Only ASCII A to Z change; every other byte passes through.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool isNumber(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos)
    return false;
  s = s.substr(b, s.find_last_not_of(' ') - b + 1);
  // After the surrounding spaces go, one optional sign is allowed, then digits with at most one
  // point and at least one digit: " -1.5 " and "3." pass, while ".", "+" and "1.2.3" fail.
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

namespace queue_files {

// The label's prefix is dropped when its colon stands within the first 79 characters.
constexpr std::size_t kPrefixColonLimit = 79;

std::string fileFieldName(std::string_view label) {
  std::string s = queue_text::lower(label);
  auto colon = s.find(':');
  // Lower-cases the label and drops everything up to the first colon when that colon comes early
  // enough, so "Cus:Name" gives "name".
  if (colon != std::string::npos && colon < kPrefixColonLimit)
    s.erase(0, colon + 1);
  return s;
}

} // namespace queue_files

namespace {

constexpr std::size_t kWriteBlock = 1 << 20;

using queue_files::clip;

// ---- files as bytes ----

class ByteReader {
public:
  enum class Status { Ok, Missing, Refused, OpenFailed, ReadFailed, End };

  Status open(const std::string& path) {
    m_file = GatedFile::open(path, O_RDONLY);
    // A non-empty refusal from GatedFile takes precedence over the open result.
    if (!m_file.refusal().empty())
      return Status::Refused;
    // Only ENOENT counts as Missing; any other failure is OpenFailed.
    if (!m_file.isOpen())
      return m_file.error() == ENOENT ? Status::Missing : Status::OpenFailed;
    m_fd = m_file.fd();
    struct stat st {};
    // If fstat fails the size stays 0, which readFile turns into one-byte reads.
    if (::fstat(m_fd, &st) == 0)
      m_size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
    return Status::Ok;
  }
  std::size_t size() const { return m_size; }
  const std::string& refusal() const { return m_file.refusal(); }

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
  GatedFile m_file;
  int m_fd = -1;
  std::size_t m_size = 0;
};

} // namespace

PROQCLASS::PROQCLASS(UserPort* port) : m_port(port) {}

void PROQCLASS::showMessage(const std::string& text, const std::string& caption, Icon icon) {
  if (m_port)
    m_port->message(text, caption, icon, ButtonOk, ButtonOk);
}

void PROQCLASS::lineTooLong(const std::string& path, long line, long limit) {
  showMessage(userText("Line %1 of %2 is longer than %3 characters|Nothing after it was read.",
                       {std::to_string(line), path, std::to_string(limit)}),
              userText("Line too long"), Icon::Exclamation);
}

PROQCLASS::ReadOutcome
PROQCLASS::readFile(const std::string& path, const std::function<void()>& opened,
                    const std::function<bool(std::string_view piece)>& onPiece) {
  ByteReader reader;
  switch (reader.open(path)) {
  case ByteReader::Status::Missing:
    return ReadOutcome::Missing;
  case ByteReader::Status::Ok:
    break;
  case ByteReader::Status::Refused:
    showMessage(reader.refusal(), userText("Error Open"));
    return ReadOutcome::Failed;
  default:
    showMessage(path, userText("Error Open"));
    return ReadOutcome::Failed;
  }
  // opened runs only after a successful open and before the first read.
  if (opened)
    opened();
  // The read size is the file size kept between 1 and MAXBUFSIZE, which is raised to at least 1 so
  // the clamp bounds stay ordered. A 100-byte file with a larger MAXBUFSIZE is read as one
  // 100-byte piece, and the next read reports End.
  std::size_t most = std::clamp<std::size_t>(reader.size(), 1, std::max<LONG>(MAXBUFSIZE, 1));
  std::string piece;
  for (;;) {
    switch (reader.read(piece, most)) {
    case ByteReader::Status::End:
      return ReadOutcome::Done;
    case ByteReader::Status::Ok:
      // A false return ends the read as Stopped, without a message.
      if (!onPiece(piece))
        return ReadOutcome::Stopped;
      break;
    default:
      showMessage(userText("Error Reading"), "");
      return ReadOutcome::Failed;
    }
  }
}

BYTE PROQCLASS::writeLines(const std::vector<std::string>& lines, const std::string& path,
                           bool clipLines) {
  // Written whole or not at all: a write cut off leaves the file the user had as it was.
  ReplacingFile out(path);
  if (const Attempt made = out.create(); !made) {
    if (made.refusal)
      showMessage(made.failure, userText("Error Open"));
    else
      showMessage(userText("Error Open"), "");
    return 0;
  }
  std::string block;
  for (const std::string& line : lines) {
    // Each line ends with CR LF, and with clipLines it is clipped first.
    block += clipLines ? clipped(line) : std::string_view(line);
    block += "\r\n";
    // A block is written once it reaches 1 MiB, which keeps memory bounded for large exports.
    if (block.size() >= kWriteBlock) {
      if (!out.write(block)) {
        showMessage(userText("Error WriteFile"), "");
        return 0;
      }
      block.clear();
    }
  }
  // The last block, possibly empty, is written and then committed, so an empty lines list gives an
  // empty file.
  if (!out.write(block) || !out.commit()) {
    showMessage(userText("Error WriteFile"), "");
    return 0;
  }
  return 1;
}

void PROQCLASS::LEGALIZEFILENAME(std::string& text) {
  text = clip(text);
  // Backslash, slash, colon, star, question mark, quote, angle brackets, bar and characters below
  // 0x20 each become "_", so "a/b:c" gives "a_b_c".
  for (char& c : text)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos ||
        static_cast<unsigned char>(c) < 0x20)
      c = '_';
}

} // namespace ptl

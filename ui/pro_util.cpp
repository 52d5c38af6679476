/*
 * Computes CRC-32 checksums of memory, text, names and files, and lists files that match wildcard
 * patterns. One lazily built 256-entry table drives crcStep, and feed repeats that step over a
 * buffer. The public CRC methods start from kCrcStart and xor with it at the end. CALCFILECRC32
 * only feeds a running value, so CRC32WILDFILES can chain several files into one checksum.
 * listWildFiles splits the pattern list with EXTRACTFIELDSTOQ, and appendMatches turns each
 * pattern into sorted WildFileEntry records that carry the modification day and time in the
 * application's numbering.
 */
#include "ui/pro_util.h"

#include "platform/base/store_files.h"
#include "platform/framework/user_port.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace {

// Reflected form of the CRC-32 polynomial, which suits the table loop below because it shifts
// right and tests the low bit.
constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr uint32_t kCrcStart = 0xFFFFFFFFu;
// Bytes requested per read call in CALCFILECRC32.
constexpr std::size_t kFileBlock = 32768;
constexpr std::size_t kNameCrcWidth = 64;
// SHORTNAME keeps at most this many leading characters of the file name.
constexpr std::size_t kShortNameLength = 13;

// Built once for the whole process; a function-local static makes the first use thread-safe.
const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    // Entry k is the remainder of the single byte k after eight shift steps, so crcStep handles a
    // whole byte with one lookup.
    for (uint32_t k = 0; k < 256; ++k) {
      uint32_t c = k;
      for (int round = 0; round < 8; ++round)
        c = (c & 1u) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
      t[k] = c;
    }
    return t;
  }();
  return table;
}

uint32_t crcStep(uint32_t running, uint8_t byte) {
  // The low byte of running, xored with the input, picks the table entry; the other 24 bits shift
  // down and are folded in.
  return (running >> 8) ^ crcTable()[(running ^ byte) & 0xFFu];
}

uint32_t feed(uint32_t running, const std::byte* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    running = crcStep(running, static_cast<uint8_t>(data[i]));
  return running;
}

int32_t asSigned(uint32_t v) {
  return static_cast<int32_t>(v);
}

std::string_view trimRight(std::string_view s) {
  // Only spaces count, and a string of only spaces gives an empty view.
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

std::string_view trim(std::string_view s) {
  s = trimRight(s);
  std::size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string_view{} : s.substr(begin);
}

std::string_view wildSeparator(std::string_view patterns) {
  // Picks the first of ",", ";" and "|" found anywhere, else a space, so "a.txt; b.txt" splits at
  // ";" even though it also holds a space.
  for (std::string_view sep : {",", ";", "|"})
    if (patterns.find(sep) != std::string_view::npos) return sep;
  return " ";
}

// The application's day number counts 1 January 1801 as day 4.
int32_t dayNumber(const std::tm& local) {
  using namespace std::chrono;
  const year_month_day date{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                            day{unsigned(local.tm_mday)}};
  const year_month_day origin{year{1801}, January, day{1}};
  // 2 January 1801 is one day after the origin, so it becomes 5, and 31 December 1800 becomes 3.
  return static_cast<int32_t>((sys_days{date} - sys_days{origin}).count()) + 4;
}

// Hundredths of a second since midnight, plus one so that midnight is not "no time".
int32_t timeNumber(const std::tm& local, long nanoseconds) {
  // 13:05:07.25 gives 4680000 + 30000 + 700 + 25 + 1 = 4710726; nanoseconds are cut to hundredths,
  // not rounded.
  return local.tm_hour * 360000 + local.tm_min * 6000 + local.tm_sec * 100 +
         static_cast<int32_t>(nanoseconds / 10000000) + 1;
}

void appendMatches(std::string_view pattern, std::vector<WildFileEntry>& entries) {
  // Wildcards apply to the last component only; the folder part is kept as written so the full
  // names read like the pattern. This platform has no drive letters, so only "/" ends the folder.
  const std::size_t slash = pattern.rfind('/');
  const std::string folder(slash == std::string_view::npos ? std::string_view{}
                                                           : pattern.substr(0, slash + 1));
  const std::string filePattern(pattern.substr(folder.size()));
  // A pattern that ends in "/" names only a folder and matches nothing.
  if (filePattern.empty()) return;

  std::error_code ec;
  std::filesystem::directory_iterator it(
      folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder), ec);
  // A folder that cannot be opened adds no entries and shows no message.
  if (ec) return;

  std::vector<std::string> names;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeEc;
    // Only regular files are listed; folders and entries whose type cannot be read are skipped.
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = it->path().filename().string();
    if (fnmatch(filePattern.c_str(), name.c_str(), 0) == 0) names.push_back(std::move(name));
  }
  // Names are sorted in byte order, and that order is the one CRC32WILDFILES feeds the files in.
  std::sort(names.begin(), names.end());

  for (std::string& name : names) {
    WildFileEntry entry;
    entry.FULLNAME = folder + name;
    struct stat st {};
    // When stat fails the entry is still added, with DATE, TIME and SIZE left at the defaults of
    // WildFileEntry.
    if (::stat(entry.FULLNAME.c_str(), &st) == 0) {
      std::tm local{};
      if (localtime_r(&st.st_mtim.tv_sec, &local) != nullptr) {
        entry.DATE = dayNumber(local);
        entry.TIME = timeNumber(local, st.st_mtim.tv_nsec);
      }
      entry.SIZE = static_cast<int64_t>(st.st_size);
    }
    entry.SHORTNAME = name.substr(0, kShortNameLength);
    entry.NAME = std::move(name);
    entries.push_back(std::move(entry));
  }
}

} // namespace

std::vector<WildFileEntry> listWildFiles(std::string_view patterns) {
  std::vector<std::string> list;
  // Matches are appended pattern by pattern, so a file matched by two patterns appears twice.
  PROUTILCLASS::EXTRACTFIELDSTOQ(wildSeparator(patterns), patterns, list);
  std::vector<WildFileEntry> entries;
  for (const std::string& pattern : list) {
    // Spaces around a pattern ("a.txt, b.txt") are layout, not part of a name.
    std::string_view p = trim(pattern);
    if (!p.empty()) appendMatches(p, entries);
  }
  return entries;
}

int32_t PROUTILCLASS::CALCCRC(int32_t byte, int32_t running) {
  // Only the low 8 bits of byte count, and neither the start value nor the final xor is applied;
  // the caller supplies both.
  return asSigned(crcStep(static_cast<uint32_t>(running), static_cast<uint8_t>(byte & 0xFF)));
}

int32_t PROUTILCLASS::CRC32BYTE(std::span<const std::byte> bytes) {
  // Starts from all ones and xors with all ones at the end, so an empty span gives 0.
  return asSigned(feed(kCrcStart, bytes.data(), bytes.size()) ^ kCrcStart);
}

int32_t PROUTILCLASS::CRC32BYTE(const void* data, std::size_t size) {
  return CRC32BYTE(std::span<const std::byte>(static_cast<const std::byte*>(data), size));
}

int32_t PROUTILCLASS::CRC32STR(std::string_view text) {
  text = trimRight(text);
  if (text.empty()) return 0;
  return CRC32BYTE(text.data(), text.size());
}

int32_t PROUTILCLASS::CRC32FILERECORDS(const std::function<bool()>& readNext,
                                       std::span<const std::byte> buffer) {
  uint32_t running = kCrcStart;
  // Each true return from readNext feeds the whole buffer, whatever length the record had, so
  // readNext must have written the record into the memory that buffer views.
  while (readNext())
    running = feed(running, buffer.data(), buffer.size());
  return asSigned(running ^ kCrcStart);
}

void PROUTILCLASS::CALCFILECRC32(const std::string& name, uint32_t& running) {
  // Names arrive from fixed-width fields padded with spaces.
  const std::string path(trimRight(name));
  // When storeFileReason gives a reason, the reason is shown and the file is not opened.
  if (std::optional<std::string> why = storeFileReason(path)) {
    if (m_port)
      m_port->message("Open " + path + "|" + *why, "CalcFileCrc32", Icon::Exclamation, ButtonOk,
                      ButtonOk);
    return;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (m_port)
      m_port->message("Open " + path + "|" + std::strerror(err), "CalcFileCrc32", Icon::Exclamation,
                      ButtonOk, ButtonOk);
    return;
  }
  std::vector<std::byte> block(kFileBlock);
  uint32_t value = running;
  // Reads until end of file. EINTR retries the read, and any other read error ends the loop with
  // the bytes fed so far kept.
  for (;;) {
    ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    value = feed(value, block.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  // running changes only after a successful open, so a file that fails to open leaves it
  // untouched.
  running = value;
}

int32_t PROUTILCLASS::CRC32FILE(const std::string& name) {
  // If the open fails, running stays at kCrcStart and the result is 0.
  uint32_t running = kCrcStart;
  CALCFILECRC32(name, running);
  return asSigned(running ^ kCrcStart);
}

int32_t PROUTILCLASS::CRC32WILDFILES(const std::string& patterns) {
  uint32_t running = kCrcStart;
  // running carries from file to file, so the result is the CRC-32 of all matched contents placed
  // end to end.
  for (const WildFileEntry& entry : listWildFiles(patterns))
    CALCFILECRC32(entry.FULLNAME, running);
  return asSigned(running ^ kCrcStart);
}

int32_t PROUTILCLASS::NAMECRC(std::string_view name) {
  std::array<char, kNameCrcWidth> buffer;
  buffer.fill(' ');
  std::size_t used = 0;
  // Walks the name backwards, upper-cases ASCII letters and drops every other character, and stops
  // once 64 letters are kept; "ab-c" fills the buffer with "CBA" followed by 61 spaces.
  for (auto it = name.rbegin(); it != name.rend() && used < kNameCrcWidth; ++it) {
    const char c = (*it >= 'a' && *it <= 'z') ? static_cast<char>(*it - 'a' + 'A') : *it;
    if (c >= 'A' && c <= 'Z') buffer[used++] = c;
  }
  // All 64 bytes are checksummed, padding included, so names with the same letters give the same
  // result.
  return CRC32BYTE(buffer.data(), buffer.size());
}

void PROUTILCLASS::EXTRACTFIELDSTOQ(std::string_view separator, std::string_view text,
                                    std::vector<std::string>& list) {
  list.clear();
  text = trimRight(text);
  if (separator.empty()) {
    // Nothing to split at; searching for an empty separator would never advance.
    if (!text.empty()) list.emplace_back(text);
    return;
  }
  std::size_t pos = 0;
  for (;;) {
    const std::size_t found = text.find(separator, pos);
    if (found == std::string_view::npos) {
      // A blank text gives an empty list.
      if (pos < text.size()) list.emplace_back(text.substr(pos));
      return;
    }
    // Fields keep their leading spaces and may be empty: "a,,b," gives "a", "", "b" and a final
    // empty field for the trailing separator.
    list.emplace_back(text.substr(pos, found - pos));
    pos = found + separator.size();
    if (pos >= text.size()) {
      list.emplace_back();
      return;
    }
  }
}

void PROUTILCLASS::ADDSLASHTOPATH(std::string& path) {
  // No drive letters here, so a trailing ":" needs no special case.
  const std::string_view trimmed = trimRight(path);
  // A blank path stays as it is, and one already ending in "/" is left untouched, trailing spaces
  // included.
  if (trimmed.empty() || trimmed.back() == '/') return;
  // Trailing spaces go before the slash is added, so "dir  " becomes "dir/".
  path.resize(trimmed.size());
  path += '/';
}

} // namespace ptl

/*
 * Reads a scale file line by line and turns what it gave into the texts the user is told once per
 * file. `read` numbers every line, skips the heading lines and blank ones, and hands the rest to
 * the import's `take`. It counts the rows `take` gave and gathers the problems in
 * `ScaleFileProblems`. `result` and `warning` then pick between a refusal and a warning through
 * `report`. The free functions build the other refusals, the columns of a line and a new import
 * mark.
 */
#include "masters/scale/scale_file_reading.h"

#include "data/posting_runner.h"
#include "platform/base/message_texts.h"

#include <cstdint>
#include <filesystem>
#include <random>

namespace ptl {

namespace {

// A listed text stays short and shows: a garbage line could hold anything.
constexpr std::size_t kLongestProblem = 80;

// Leading spaces are dropped and at most 80 characters kept, with "..." after a longer text. Any
// byte outside printable ASCII becomes "?", so each byte of a UTF-8 letter shows as its own "?".
std::string shown(std::string_view what) {
  while (!what.empty() && what.front() == ' ')
    what.remove_prefix(1);
  std::string out;
  for (char c : what.substr(0, kLongestProblem)) {
    const auto u = static_cast<unsigned char>(c);
    // "|" would start a new line of the message.
    out += u < 0x20 || u >= 0x7f || c == '|' ? '?' : c;
  }
  if (what.size() > kLongestProblem)
    out += "...";
  return out;
}

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

std::string scaleFileTooLargeText(const std::string& fileName, std::uintmax_t bytes,
                                  std::uintmax_t largest) {
  // Below 1 MiB the size is rounded to whole kB: 1536 bytes gives (1536+512)>>10 = 2 kB. From 1
  // MiB it is rounded to tenths of a MB, and a zero tenth is left off: 1572864 bytes gives 15
  // tenths, "1.5 MB", and 8 MiB gives 80 tenths, "8 MB".
  auto megabytes = [](std::uintmax_t n) {
    if (n < (std::uintmax_t{1} << 20))
      return std::to_string((n + 512) >> 10) + " kB";
    const std::uintmax_t tenths = (n * 10 + (std::uintmax_t{1} << 19)) >> 20;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
      text += "." + std::to_string(tenths % 10);
    return text + " MB";
  };
  // Only the file's own name is shown, without its folder, and it passes through `shown`.
  const std::string name = shown(std::filesystem::path(fileName).filename().string());
  return userText("The scale file %1 is %2: a scale's export file is never larger than %3.|It was "
                  "not read.",
                  {name, megabytes(bytes), megabytes(largest)});
}

PostingResult scaleReadCancelled() {
  return PostingResult::refused(
      userText("Reading the scale file was cancelled. Nothing was written."));
}

std::string scaleFileNotOpenedText(const std::string& path) {
  return userText("The scale file %1 could not be opened.", {path});
}

std::string scaleFileNotReadText(const std::string& path) {
  return userText("The scale file %1 could not be read.", {path});
}

std::string_view scaleColumns(std::string_view line, USHORT start, USHORT length) {
  // Column 0, or a start past the end of the line, gives an empty view. `substr` cuts a length
  // that runs past the end: "AB123" from column 3 for 10 gives "123".
  if (start == 0 || start > line.size())
    return {};
  return line.substr(start - 1, length);
}

std::string newScaleImportMark(std::string_view name) {
  std::random_device device;
  // The engine is seeded from two draws of the device, one shifted into the high 32 bits. One
  // 64-bit draw then gives the token.
  std::mt19937_64 engine((static_cast<std::uint64_t>(device()) << 32) ^ device());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::uint64_t bits = engine();
  std::string mark = "\x1f" + std::string(name);
  // Sixteen hex digits, the lowest nibble of the draw first.
  for (int i = 0; i < 16; ++i, bits >>= 4)
    mark += kHex[bits & 0xF];
  return mark;
}

void ScaleFileProblems::add(long lineNo, std::string_view what) {
  // Every problem is counted, but only the first kListed are kept as text. That bounds the memory
  // a file of garbage can take.
  ++m_count;
  if (m_listed.size() < kListed)
    m_listed.push_back(userText("line %1: %2", {std::to_string(lineNo), shown(what)}));
}

std::string ScaleFileProblems::listing() const {
  if (m_count == 0)
    return {};
  std::string out = m_count == 1 ? userText("1 line was ignored:")
                                 : userText("%1 lines were ignored:", {std::to_string(m_count)});
  for (const std::string& l : m_listed)
    out += "|" + l;
  // With 13 problems: "13 lines were ignored:", ten listed lines, then "and 3 more". Each part
  // goes after a "|", which starts a new line of the message.
  if (static_cast<std::size_t>(m_count) > m_listed.size()) {
    out += "|" +
           userText("and %1 more", {std::to_string(m_count - static_cast<int>(m_listed.size()))});
  }
  return out;
}

ScaleFileReading::NextLine ScaleFileReading::linesOf(std::istream& in) {
  // The lambda keeps a reference to `in`, so the stream must outlive the returned NextLine.
  return [&in](std::string& line) {
    if (!std::getline(in, line))
      return false;
    // One trailing carriage return is dropped, so a file with CR LF line ends reads like one with
    // LF alone.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    return true;
  };
}

void ScaleFileReading::read(const NextLine& next, USHORT lineStart, const TakeLine& take) {
  std::string line;
  // `lineNo` counts every line, including skipped and blank ones. A problem's number is therefore
  // the line's number in the file.
  for (long lineNo = 1; next(line); ++lineNo) {
    // The byte-order mark a file saved as UTF-8 may start with is no part of its first line: left
    // there, it would take the place of the letters of the first animal's code.
    if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF"))
      line.erase(0, 3);
    if (lineStart != 0 && lineNo < lineStart)
      continue;
    for (char& c : line)
      if (c == '\0')
        c = ' ';
    // NULs have become spaces by now, so a line of NULs counts as blank.
    if (blank(line))
      continue;
    ScaleLineYield yield = take(line);
    if (yield.kind == ScaleLineYield::Row)
      ++m_rows;
    else
      m_problems.add(lineNo, yield.problem);
  }
}

std::string ScaleFileReading::report(const std::string& fileName) const {
  const std::string name = std::filesystem::path(fileName).filename().string();
  // Nothing taken: the text says so and lists any problems. Rows with no problem leave nothing to
  // tell.
  if (m_rows == 0) {
    std::string text = userText("The scale file %1 gave nothing to import.", {shown(name)});
    if (!m_problems.empty())
      text += "|" + m_problems.listing();
    return text;
  }
  if (m_problems.empty())
    return {};
  return userText("The scale file %1 was imported, but %2", {shown(name), m_problems.listing()});
}

PostingResult ScaleFileReading::result(const std::string& fileName) const {
  return m_rows == 0 ? PostingResult::refused(report(fileName)) : PostingResult::posted();
}

std::string ScaleFileReading::warning(const std::string& fileName) const {
  // With no rows the refusal from `result` already carries the report, so the warning stays empty
  // and it is not told twice.
  return m_rows == 0 ? std::string() : report(fileName);
}

std::string scaleRowsRemainingText(const std::string& text, int massless) {
  // With `massless` 3, a second line "3 of them have no mass..." follows a "|".
  if (massless == 0)
    return text;
  return text + "|" +
         userText("%1 of them have no mass: a mass must be more than 0 kg.",
                  {std::to_string(massless)});
}

} // namespace ptl

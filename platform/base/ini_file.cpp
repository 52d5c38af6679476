#include "platform/base/ini_file.h"
#include "platform/base/fixed_string.h"

#include "platform/base/message_texts.h"
#include "platform/base/store_files.h"
#include "platform/base/write_all.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

// What one line of the file means. Anything that is neither a section header nor a key line
// (comments, blank lines, stray text) is carried through writes untouched.
struct LineInfo {
  enum Kind { Other, Section, Key } kind = Other;
  std::string_view name;  // section or key name, trimmed
  std::string_view value; // key lines only, trimmed
};

LineInfo classify(std::string_view line) {
  const auto text = trim(line);
  if (text.empty() || text.front() == ';')
    return {};
  if (text.front() == '[') {
    const auto close = text.find(']');
    const auto inner = text.substr(1, close == std::string_view::npos ? close : close - 1);
    return {LineInfo::Section, trim(inner), {}};
  }
  const auto equals = text.find('=');
  if (equals == std::string_view::npos)
    return {};
  const auto key = trim(text.substr(0, equals));
  if (key.empty())
    return {};
  return {LineInfo::Key, key, trim(text.substr(equals + 1))};
}

struct Document {
  enum State { Missing, Loaded, Unreadable } state = Missing;
  std::vector<std::string> lines;
  bool crlf = false;
  bool bom = false;
};

Document load(const std::string& path) {
  Document doc;
  // Through the gate: a settings file that is a link to a store's file, or a pipe, is unreadable,
  // and so never written over either.
  GatedRead read = readThroughGate(path);
  if (!read.bytes) {
    doc.state =
        read.refusal.empty() && read.error == ENOENT ? Document::Missing : Document::Unreadable;
    return doc;
  }
  const std::string data = std::move(*read.bytes);
  doc.state = Document::Loaded;

  std::string_view rest = data;
  if (rest.starts_with(kUtf8Bom)) {
    doc.bom = true;
    rest.remove_prefix(kUtf8Bom.size());
  }
  const auto firstNewline = rest.find('\n');
  doc.crlf =
      firstNewline != std::string_view::npos && firstNewline > 0 && rest[firstNewline - 1] == '\r';
  while (!rest.empty()) {
    const auto newline = rest.find('\n');
    auto line = rest.substr(0, newline);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    doc.lines.emplace_back(line);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
  }
  return doc;
}

// The index of the first header of `section`, if any.
std::optional<std::size_t> findSection(const Document& doc, std::string_view section) {
  section = trim(section);
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const auto info = classify(doc.lines[i]);
    if (info.kind == LineInfo::Section && sameName(info.name, section))
      return i;
  }
  return std::nullopt;
}

// One past the last line belonging to the section whose header is at `header`.
std::size_t sectionEnd(const Document& doc, std::size_t header) {
  std::size_t i = header + 1;
  while (i < doc.lines.size() && classify(doc.lines[i]).kind != LineInfo::Section)
    ++i;
  return i;
}

std::optional<std::size_t> findKey(const Document& doc, std::size_t header, std::string_view key) {
  key = trim(key);
  const auto end = sectionEnd(doc, header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto info = classify(doc.lines[i]);
    if (info.kind == LineInfo::Key && sameName(info.name, key))
      return i;
  }
  return std::nullopt;
}

// Writers of one file within this process take turns, so that two read-modify-write cycles never
// interleave and lose one of the updates.
std::mutex& writeMutex(const std::string& canonicalPath) {
  static std::mutex guard;
  static std::map<std::string, std::mutex> mutexes;
  std::lock_guard lock(guard);
  return mutexes[canonicalPath];
}

// The file actually written: links are followed so that replacing the file does not replace a
// link with a plain file, and different spellings of one path share one mutex.
std::string canonicalPath(const std::string& path) {
  std::error_code ec;
  auto absolute = fs::absolute(path, ec);
  if (ec)
    return path;
  auto canonical = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal().string() : canonical.string();
}

// Replaces the file in one step: readers (and a crash) see either the old or the new contents.
bool save(const std::string& target, const Document& doc) {
  const std::string eol = doc.crlf ? "\r\n" : "\n";
  std::string data = doc.bom ? std::string(kUtf8Bom) : std::string();
  for (const auto& line : doc.lines)
    data += line + eol;

  static std::atomic<unsigned> counter{0};
  const fs::path targetPath(target);
  const auto temp =
      (targetPath.parent_path() / ("." + targetPath.filename().string() + ".tmp" +
                                   std::to_string(::getpid()) + "-" + std::to_string(counter++)))
          .string();
  const int fd = GatedFile::openOwn(temp, O_WRONLY | O_CREAT | O_EXCL, 0666).release();
  if (fd < 0)
    return false;

  bool ok = true;
  struct stat original {};
  if (::stat(target.c_str(), &original) == 0)
    ok = ::fchmod(fd, original.st_mode & 07777) == 0;
  ok = ok && writeAll(fd, data) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; the new contents are already safe, so failure is not fatal.
  const auto dir = targetPath.parent_path().string();
  if (const GatedFile folder = GatedFile::openFolder(dir); folder.isOpen())
    ::fsync(folder.fd());
  return true;
}

bool fitsOnLine(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

// Runs `change` on the current contents under the file's write mutex and saves when it reports a
// change. `change` returns nullopt for "nothing to do", or whether the edit is acceptable.
template <typename Change> bool modify(const std::string& path, Change change) {
  const auto target = canonicalPath(path);
  std::lock_guard lock(writeMutex(target));
  auto doc = load(target);
  // Never overwrite a file we could not read: its contents would be lost.
  if (doc.state == Document::Unreadable)
    return false;
  const std::optional<bool> changed = change(doc);
  if (!changed)
    return true;
  return *changed && save(target, doc);
}

std::optional<std::string> lookup(const std::string& path, const std::string& section,
                                  const std::string& key) {
  const auto doc = load(path);
  const auto header = findSection(doc, section);
  if (!header)
    return std::nullopt;
  const auto line = findKey(doc, *header, key);
  if (!line)
    return std::nullopt;
  return std::string(classify(doc.lines[*line]).value);
}

// The names of the lines of `kind` among lines `from` to `end` (not included), in the order they
// first stand, each once: names that differ only in case are one.
std::vector<std::string> namesIn(const Document& doc, LineInfo::Kind kind, std::size_t from,
                                 std::size_t end) {
  std::vector<std::string> names;
  for (auto i = from; i < end; ++i) {
    const auto info = classify(doc.lines[i]);
    if (info.kind != kind)
      continue;
    bool seen = false;
    for (const auto& name : names)
      seen = seen || sameName(name, info.name);
    if (!seen)
      names.emplace_back(info.name);
  }
  return names;
}

} // namespace

std::string IniFile::get(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const {
  return lookup(m_path, section, key).value_or(defaultValue);
}

int IniFile::get(const std::string& section, const std::string& key, int defaultValue) const {
  const auto value = lookup(m_path, section, key);
  if (!value)
    return defaultValue;
  const long number = std::strtol(value->c_str(), nullptr, 10);
  if (number > INT_MAX)
    return INT_MAX;
  if (number < INT_MIN)
    return INT_MIN;
  return int(number);
}

bool IniFile::put(const std::string& section, const std::string& key, const std::string& value) {
  const auto cleanSection = trim(section);
  const auto cleanKey = trim(key);
  const auto cleanValue = trim(value);
  if (cleanSection.empty() || cleanKey.empty() || !fitsOnLine(section) || !fitsOnLine(key) ||
      !fitsOnLine(value) || cleanSection.find(']') != std::string_view::npos ||
      cleanKey.find('=') != std::string_view::npos || cleanKey.front() == '[' ||
      cleanKey.front() == ';')
    return false;

  return modify(m_path, [&](Document& doc) -> std::optional<bool> {
    const auto header = findSection(doc, cleanSection);
    if (!header) {
      if (!doc.lines.empty() && !trim(doc.lines.back()).empty())
        doc.lines.emplace_back();
      doc.lines.push_back("[" + std::string(cleanSection) + "]");
      doc.lines.push_back(std::string(cleanKey) + "=" + std::string(cleanValue));
      return true;
    }
    if (const auto line = findKey(doc, *header, cleanKey)) {
      auto& text = doc.lines[*line];
      if (classify(text).value == cleanValue)
        return std::nullopt;
      // Keep the key's spelling and the spacing around "=" as the file had them.
      const auto equals = text.find('=');
      const auto valueStart = text.find_first_not_of(kBlanks, equals + 1);
      text = text.substr(0, valueStart == std::string::npos ? equals + 1 : valueStart) +
             std::string(cleanValue);
      return true;
    }
    // After the section's last key, so that comments and blank lines leading into the next section
    // stay with it.
    auto insertAt = *header + 1;
    const auto end = sectionEnd(doc, *header);
    for (auto i = *header + 1; i < end; ++i)
      if (classify(doc.lines[i]).kind == LineInfo::Key)
        insertAt = i + 1;
    doc.lines.insert(doc.lines.begin() + std::ptrdiff_t(insertAt),
                     std::string(cleanKey) + "=" + std::string(cleanValue));
    return true;
  });
}

bool IniFile::removeKey(const std::string& section, const std::string& key) {
  return modify(m_path, [&](Document& doc) -> std::optional<bool> {
    const auto header = findSection(doc, section);
    if (!header)
      return std::nullopt;
    bool removed = false;
    // Repeated lines of the key go too; otherwise a later one would show through.
    while (const auto line = findKey(doc, *header, key)) {
      doc.lines.erase(doc.lines.begin() + std::ptrdiff_t(*line));
      removed = true;
    }
    return removed ? std::optional<bool>(true) : std::nullopt;
  });
}

bool IniFile::removeSection(const std::string& section) {
  return modify(m_path, [&](Document& doc) -> std::optional<bool> {
    bool removed = false;
    while (const auto header = findSection(doc, section)) {
      auto end = sectionEnd(doc, *header);
      if (end == doc.lines.size()) {
        // The last section goes with the separator before it.
        doc.lines.resize(*header);
        while (!doc.lines.empty() && trim(doc.lines.back()).empty())
          doc.lines.pop_back();
      } else {
        // Blank lines at its end separate it from the next section and stay as separators.
        while (end > *header + 1 && trim(doc.lines[end - 1]).empty())
          --end;
        doc.lines.erase(doc.lines.begin() + std::ptrdiff_t(*header),
                        doc.lines.begin() + std::ptrdiff_t(end));
      }
      removed = true;
    }
    return removed ? std::optional<bool>(true) : std::nullopt;
  });
}

std::vector<std::string> IniFile::sections() const {
  const auto doc = load(m_path);
  return namesIn(doc, LineInfo::Section, 0, doc.lines.size());
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
  const auto doc = load(m_path);
  const auto header = findSection(doc, section);
  if (!header)
    return {};
  return namesIn(doc, LineInfo::Key, *header + 1, sectionEnd(doc, *header));
}

std::string settingsFileIn(const std::string& folder) {
  const fs::path dir(folder);
  std::error_code ec;
  if (fs::exists(dir / kSettingsFile, ec))
    return (dir / kSettingsFile).string();
  // The first spelling in name order, so every program picks the same file.
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec))
    if (sameName(entry.path().filename().string(), kSettingsFile))
      found.push_back(entry.path().filename().string());
  if (found.empty())
    return (dir / kSettingsFile).string();
  std::sort(found.begin(), found.end());
  return (dir / found.front()).string();
}

std::optional<std::string> settingsUnreadable(const std::string& path) {
  const GatedRead read = readThroughGate(path);
  if (read.bytes || (read.refusal.empty() && read.error == ENOENT))
    return std::nullopt;
  std::string why;
  if (read.refusal.empty()) {
    why = std::generic_category().message(read.error);
  } else if (const std::optional<GateRefusal> refused = gateRefusal(path);
             refused && refused->kind == GateRefusal::Kind::StoreFile) {
    why = userText("it belongs to a store of records that the programs keep open");
  } else {
    why = userText("it is no file, but a folder, a pipe or a device");
  }
  return userText("The settings file %1 cannot be read: %2.", {path, why});
}

std::vector<std::string> iniFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string ext = lowerAscii(entry.path().extension().string());
    // A link to a store's file under a settings file's name is no settings file: never copied.
    if (entry.is_regular_file(ec) && ext == ".ini" && !gateRefusal(entry.path().string()))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace ptl

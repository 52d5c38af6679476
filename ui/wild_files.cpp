#include "ui/wild_files.h"

#include "platform/base/fixed_string.h"
#include "ui/proutil_class.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include <fnmatch.h>
#include <sys/stat.h>

namespace ptl {

namespace {

constexpr std::size_t kShortNameLength = 13;

std::string_view trim(std::string_view s) {
  s = clipped(s);
  std::size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string_view{} : s.substr(begin);
}

std::string_view wildSeparator(std::string_view patterns) {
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
  return static_cast<int32_t>((sys_days{date} - sys_days{origin}).count()) + 4;
}

// Hundredths of a second since midnight, plus one so that midnight is not "no time".
int32_t timeNumber(const std::tm& local, long nanoseconds) {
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
  if (filePattern.empty()) return;

  std::error_code ec;
  std::filesystem::directory_iterator it(
      folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder), ec);
  if (ec) return;

  std::vector<std::string> names;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = it->path().filename().string();
    if (fnmatch(filePattern.c_str(), name.c_str(), 0) == 0) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());

  for (std::string& name : names) {
    WildFileEntry entry;
    entry.FULLNAME = folder + name;
    struct stat st {};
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
  PROUTILCLASS::EXTRACTFIELDSTOQ(wildSeparator(patterns), patterns, list);
  std::vector<WildFileEntry> entries;
  for (const std::string& pattern : list) {
    // Spaces around a pattern ("a.txt, b.txt") are layout, not part of a name.
    std::string_view p = trim(pattern);
    if (!p.empty()) appendMatches(p, entries);
  }
  return entries;
}

} // namespace ptl

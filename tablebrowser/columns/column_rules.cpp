/*
 * Rules for the browse's column tools: wildcardMatch compares a name with a case-insensitive
 * pattern holding ? and *, disableColumnPatterns splits a "|" separated setting into patterns,
 * columnDisabled tests a name against them, and tickWholeFields widens ticks to every column of
 * the same record field.
 */
#include "tablebrowser/columns/column_rules.h"

#include "tablebrowser/catalogue/pro_browse.h"

#include <algorithm>
#include <cctype>

namespace ptl {

namespace {

std::string clipped(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

char folded(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

bool wildcardMatch(const std::string& patternText, const std::string& textIn) {
  const std::string pattern = clipped(patternText);
  const std::string text = clipped(textIn);
  // An empty pattern, once its trailing spaces are clipped, matches nothing, not even an empty
  // name.
  if (pattern.empty())
    return false;
  // Greedy with one point to go back to: the last "*" seen and where its run ended.
  std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string::npos) {
      // The star takes one more character: "a*c" against "abbc" retries 'c' at 'b', then at the
      // second 'b', then matches at 'c'.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  // Trailing stars match an empty rest, so "ab*" matches "ab".
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

std::vector<std::string> disableColumnPatterns(const std::string& setting) {
  return PROBROWSECLASS::EXTRACTFIELDTOQ(setting, "|");
}

bool columnDisabled(const std::string& name, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return wildcardMatch(p, name); });
}

void tickWholeFields(const std::vector<ColumnNameQType>& columns, std::vector<bool>& ticks) {
  ticks.resize(columns.size(), false);
  // Spreading writes into a copy, so the loop reads only the caller's ticks.
  std::vector<bool> spread = ticks;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (!ticks[c])
      continue;
    const std::string field = clipped(columns[c].RECORDCOLNAME);
    for (std::size_t o = 0; o < columns.size(); ++o)
      if (clipped(columns[o].RECORDCOLNAME) == field)
        spread[o] = true;
  }
  ticks = std::move(spread);
}

bool ticksEveryColumn(const std::vector<bool>& ticks) {
  // An empty list counts as not every column ticked.
  return !ticks.empty() && std::all_of(ticks.begin(), ticks.end(), [](bool t) { return t; });
}

} // namespace ptl

#pragma once
// What the queue files of every format share (the face is ui/queue_files.h): a text clipped of its
// trailing blanks, a field's name in a file, and the lines of a file read piece by piece. For the
// ui/queue_*.cpp files only.

#include "platform/base/fixed_string.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace ptl::queue_files {

inline std::string clip(std::string_view s) {
  return std::string(clipped(s));
}

// The field's name in files: the label in lower case without its prefix.
std::string fileFieldName(std::string_view label);

// Lines ended by a separator of one or more characters, also when a piece boundary cuts one.
class LineSplitter {
public:
  explicit LineSplitter(std::string separator) : m_separator(std::move(separator)) {}

  bool feed(std::string_view piece, const std::function<bool(std::string_view)>& onLine) {
    std::size_t from = m_pending.size() >= m_separator.size() - 1
                           ? m_pending.size() - (m_separator.size() - 1)
                           : 0;
    m_pending.append(piece);
    std::size_t start = 0;
    bool goOn = true;
    for (std::size_t at;
         goOn && (at = m_pending.find(m_separator, std::max(from, start))) != std::string::npos;) {
      goOn = onLine(std::string_view(m_pending).substr(start, at - start));
      start = at + m_separator.size();
    }
    m_pending.erase(0, start);
    return goOn;
  }
  // A last line without its separator.
  bool finish(const std::function<bool(std::string_view)>& onLine) {
    return m_pending.empty() || onLine(m_pending);
  }

private:
  std::string m_separator;
  std::string m_pending;
};

} // namespace ptl::queue_files

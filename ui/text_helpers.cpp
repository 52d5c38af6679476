#include "ui/proutil_class.h"

#include "platform/base/fixed_string.h"

namespace ptl {

void PROUTILCLASS::EXTRACTFIELDSTOQ(std::string_view separator, std::string_view text,
                                    std::vector<std::string>& list) {
  list.clear();
  text = clipped(text);
  if (separator.empty()) {
    // Nothing to split at; searching for an empty separator would never advance.
    if (!text.empty()) list.emplace_back(text);
    return;
  }
  std::size_t pos = 0;
  for (;;) {
    const std::size_t found = text.find(separator, pos);
    if (found == std::string_view::npos) {
      if (pos < text.size()) list.emplace_back(text.substr(pos));
      return;
    }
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
  const std::string_view trimmed = clipped(path);
  if (trimmed.empty() || trimmed.back() == '/') return;
  path.resize(trimmed.size());
  path += '/';
}

} // namespace ptl

/*
 * Gathers passed-over animals under their reason, keeping the reasons in first-seen order, and
 * builds one message from them.
 */
#include "data/passed_over.h"
#include "platform/base/message_texts.h"

#include <algorithm>
#include <vector>

namespace ptl {

void PassedOver::add(const std::string& reason, const std::string& animal) {
  // Reasons match by exact text, so two wordings of one reason make two groups.
  auto it = std::find_if(m_groups.begin(), m_groups.end(),
                         [&reason](const Group& g) { return g.reason == reason; });
  if (it == m_groups.end())
    it = m_groups.insert(m_groups.end(), Group{reason, {}});
  it->animals.push_back(animal);
}

int PassedOver::count() const {
  int n = 0;
  for (const Group& g : m_groups)
    n += static_cast<int>(g.animals.size());
  return n;
}

std::string PassedOver::text() const {
  std::string out;
  for (const Group& g : m_groups) {
    const int n = static_cast<int>(g.animals.size());
    // Each reason after the first is set off by "|".
    if (!out.empty())
      out += "|";
    const std::vector<std::string> count{std::to_string(n)};
    out += g.reason + " - " +
           (n == 1 ? userText("%1 animal", count) : userText("%1 animals", count)) + ": ";
    // With 7 animals and kNamed at 5, the first 5 are named and "and 2 more" follows; with 3
    // animals, all are named and nothing follows.
    const int named = std::min(n, kNamed);
    for (int i = 0; i < named; ++i) {
      if (i > 0)
        out += ", ";
      out += g.animals[static_cast<std::size_t>(i)];
    }
    if (n > named)
      out += " " + userText("and %1 more", {std::to_string(n - named)});
    out += ".";
  }
  return out;
}

} // namespace ptl

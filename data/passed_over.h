#pragma once
// The animals a posting over many passed over, gathered by why, for one message after the posting
// instead of one box per animal: a yard of hundreds of animals gets one message naming the first
// few of each reason and the count of the rest.

#include <string>
#include <vector>

namespace ptl {

class PassedOver {
public:
  // One reason and the codes of the animals passed over for it, in the order they were added.
  struct Group {
    std::string reason;
    std::vector<std::string> animals;
  };

  // Notes that `animal` was passed over for `reason`: the check's own words, in the user's
  // language, without a closing mark ("Transaction before animal purchase date").
  void add(const std::string& reason, const std::string& animal);

  bool empty() const { return m_groups.empty(); }
  // How many animals were noted, over every reason.
  int count() const;
  const std::vector<Group>& groups() const { return m_groups; }

  // The one message, in the user's language: a line for each reason, with the number of its
  // animals and the codes of the first few, the rest counted:
  // "Transaction before animal purchase date - 300 animals: A1, A2, A3, A4, A5 and 295 more."
  // Empty when nothing was noted.
  std::string text() const;

  // How many codes a reason's line names before it counts the rest.
  static constexpr int kNamed = 5;

private:
  std::vector<Group> m_groups;
};

} // namespace ptl

#pragma once
// Questions the user answers with a typed line or an item picked from a list, asked through the
// user port like every other message: a port that can ask them (the windows' real boxes, a test's
// script) implements TextQuestions beside UserPort; any other port answers as a cancel.

#include "platform/framework/user_port.h"

#include <optional>
#include <string>
#include <vector>

namespace ptl {

class TextQuestions {
public:
  virtual ~TextQuestions() = default;
  // A line the user types after `prompt`, `proposed` to start with; none when the user cancels.
  virtual std::optional<std::string> askText(const std::string& prompt,
                                             const std::string& caption,
                                             const std::string& proposed) = 0;
  // One of `items` the user picks from a list after `prompt`; none when the user cancels.
  virtual std::optional<std::string> pick(const std::string& prompt, const std::string& caption,
                                          const std::vector<std::string>& items) = 0;
};

// Asks `port` for a line, or for one of `items`; none when the user cancels or the port cannot
// ask.
inline std::optional<std::string> askText(UserPort& port, const std::string& prompt,
                                          const std::string& caption,
                                          const std::string& proposed = {}) {
  auto* questions = dynamic_cast<TextQuestions*>(&port);
  return questions ? questions->askText(prompt, caption, proposed) : std::nullopt;
}
inline std::optional<std::string> pickItem(UserPort& port, const std::string& prompt,
                                           const std::string& caption,
                                           const std::vector<std::string>& items) {
  auto* questions = dynamic_cast<TextQuestions*>(&port);
  return questions ? questions->pick(prompt, caption, items) : std::nullopt;
}

} // namespace ptl

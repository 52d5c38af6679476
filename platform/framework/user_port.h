#pragma once
// The one way business logic talks to the user: message boxes and choices.
// Windows implement it with real dialogs; tests script it.

#include <string>
#include <vector>

namespace ptl {

enum class Icon { None, Information, Exclamation, Question, Hand };

// Standard buttons, combinable as flags. A message returns the button pressed.
enum Button : unsigned {
  ButtonOk = 0x01,
  ButtonYes = 0x02,
  ButtonNo = 0x04,
  ButtonAbort = 0x08,
  ButtonRetry = 0x10,
  ButtonIgnore = 0x20,
  ButtonCancel = 0x40,
};

class UserPort {
public:
  virtual ~UserPort() = default;

  // A message box. In `text` a vertical bar "|" starts a new line. Returns the button pressed.
  virtual Button message(const std::string& text, const std::string& caption,
                         Icon icon = Icon::None, unsigned buttons = ButtonOk,
                         Button defaultButton = ButtonOk) = 0;

  // A message box with buttons of its own ("&Earlier camp", "&Skip", ...). Returns the 1-based
  // number of the button pressed. Esc presses its "No" button, or its "Cancel" where it has no
  // "No"; without either Esc does nothing.
  virtual int choose(const std::string& text, const std::string& caption, Icon icon,
                     const std::vector<std::string>& buttons, int defaultButton = 1) = 0;

  // The stop message: a store's error in a critical box, after which the user may still go on.
  // Returns true when the user chose to go on (Ignore), false to abort the work (Abort).
  virtual bool stop(const std::string& text) = 0;
};

} // namespace ptl

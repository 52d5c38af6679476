#pragma once
// "Change Access Code": where the installation's access code is set. A maintainer who has opened
// the password window with the right code sets a new one; on a new installation, which has no
// code, the supervisor sets the first one here before the browser can be opened at all. The new
// code is typed twice, masked; it is stored only as its hash (password_check.h), and the code it
// replaces no longer opens the browser.

#include "platform/windows/procedure_window.h"

#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace ptl {

class AccessCodeCheck;

class ChangeCodeWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // `currentCode` is the code the password window accepted, wiped when the window ends; none sets
  // the installation's first code. Messages go to the session's user port.
  ChangeCodeWindow(Session& session, AccessCodeCheck& check, std::optional<std::string> currentCode,
                   QWidget* parent = nullptr);
  ~ChangeCodeWindow() override;

  // OK: the two entries must agree; then the code is changed, or the reason it was not is shown.
  void save();
  bool changed() const { return m_changed; }

protected:
  bool init() override;

private:
  void say(const std::string& text, bool problem);

  AccessCodeCheck& m_check;
  std::optional<std::string> m_current;
  QLineEdit* m_new = nullptr;
  QLineEdit* m_repeat = nullptr;
  bool m_changed = false;
  // The messages' caption in the user's language.
  std::string m_caption;
};

} // namespace ptl

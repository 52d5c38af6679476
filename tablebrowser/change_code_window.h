#pragma once
// "Change Access Code": where a maintainer who has opened the password window with the right code
// sets the installation's new access code. The new code is typed twice, masked; it is stored only
// as its hash (password_check.h), and the code it replaces no longer opens the browser.

#include "platform/windows/procedure_window.h"

#include <string>

class QLineEdit;
class QPushButton;

namespace ptl {

class AccessCodeCheck;

class ChangeCodeWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // `currentCode` is the code the password window accepted; it is wiped when the window ends.
  // Messages go to the session's user port.
  ChangeCodeWindow(Session& session, AccessCodeCheck& check, std::string currentCode,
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
  std::string m_current;
  QLineEdit* m_new = nullptr;
  QLineEdit* m_repeat = nullptr;
  bool m_changed = false;
};

} // namespace ptl

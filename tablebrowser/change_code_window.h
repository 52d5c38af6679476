#pragma once
// "Change Access Code": where a maintainer who has opened the password window with the right code
// sets the installation's new access code. The new code is typed twice, masked; it is stored only
// as its hash (password_check.h), and the code it replaces no longer opens the browser.

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace ptl {

class AccessCodeCheck;
class UserPort;

class ChangeCodeWindow : public QDialog {
  Q_OBJECT

public:
  // `currentCode` is the code the password window accepted; it is wiped when the window ends.
  ChangeCodeWindow(AccessCodeCheck& check, std::string currentCode, UserPort* port,
                   QWidget* parent = nullptr);
  ~ChangeCodeWindow() override;

  // OK: the two entries must agree; then the code is changed, or the reason it was not is shown.
  void save();
  bool changed() const { return m_changed; }

private:
  void say(const std::string& text, bool problem);

  AccessCodeCheck& m_check;
  std::string m_current;
  UserPort* m_port;
  QLineEdit* m_new = nullptr;
  QLineEdit* m_repeat = nullptr;
  bool m_changed = false;
};

} // namespace ptl

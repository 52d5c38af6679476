#pragma once
// The password window `CHECKPASSWORD` ("Password to protect Browse Any Table"): the guard in front
// of the table browser. Only a user with the right to the procedure in the access-control
// component gets the window; the maintenance access code is typed masked, checked against the
// installation's hashed code (password_check.h), and a right code followed by OK runs the table
// chooser on the same session, with the password window out of sight until the chooser closes, and
// then closes too. A wrong code is answered with a warning, after a wait that grows with each wrong
// code, and the window closes. "Change Code" checks the typed code as OK does and, when it is
// right, lets the user set the installation's new code; the window then stays for OK.
//
// A new installation has no code: the supervisor sets the first one (Change Access Code) before
// the window asks for it; anyone else is told that the supervisor must set it first, and nothing
// opens.

#include "platform/windows/procedure_window.h"
#include "tablebrowser/catalogue/table_chooser_window.h"
#include "tablebrowser/guard/password_check.h"

#include <memory>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace ptl {

class AccessControl;
class ProcedureRegistry;
class WindowRegistry;

// What the window checks against. Anything left empty is the program's own: its access
// component (browserAccessControl(session)), the user logged in to the main program, its program
// directory and the program-wide throttle of wrong codes.
struct CheckPasswordSetup {
  AccessControl* access = nullptr;
  std::optional<LONG> handle;
  std::optional<std::string> programDir;
  CodeAttemptThrottle* throttle = nullptr;
  // How a wrong code's wait is spent; by default the window waits with its controls disabled
  // while the program goes on painting.
  AccessCodeCheck::Sleeper sleeper;
  // What the table chooser works with.
  TableChooserSetup chooser;
};

class CheckPasswordWindow : public ProcedureWindow {
  Q_OBJECT

public:
  CheckPasswordWindow(Session& session, CheckPasswordSetup setup = {}, QWidget* parent = nullptr);
  ~CheckPasswordWindow() override;

  // Whether a right code was typed (the window's flag).
  bool codeMatched() const { return m_matched; }

protected:
  bool init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The entry is accepted: a changed, non-empty code is checked.
  void acceptEntry();
  void ok();
  void changeCode();
  // On a new installation: the supervisor sets the first code. False when none was set.
  bool setFirstCode(AccessControl& access, LONG handle);

  CheckPasswordSetup m_setup;
  std::unique_ptr<AccessCodeCheck> m_check;
  QLineEdit* m_code = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_changeCode = nullptr;
  bool m_matched = false;
  bool m_checking = false;
  bool m_closing = false;
};

// The procedure by name: the window, modal on the caller's session.
void CHECKPASSWORD(Session& session);
// The window for the main frame's workspace. For a user without the right it ends as it opens,
// after the access-restricted message.
std::unique_ptr<ProcedureWindow> makeCheckPasswordWindow(Session& session);

// Registers `CHECKPASSWORD` by name and as a workspace window (as the library loads).
void registerTableBrowserProcedures(ProcedureRegistry& registry, WindowRegistry& windows);

} // namespace ptl

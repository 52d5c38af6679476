#pragma once
// The last guard of a program's windows. An exception that a window's handler lets through (a
// value no field can hold, a state thought impossible) would otherwise end the program, and with
// it all that was typed in every window. Caught between the event and the event loop, it is told
// once, in the user's language, that nothing of the action was saved (a posting's transaction is
// rolled back as the exception leaves it), and the program goes on. Each program makes its
// application object of this class.

#include <QApplication>

#include <memory>
#include <string>

namespace ptl {

class UserPort;

class GuardedApplication : public QApplication {
public:
  // `port` tells the user; without one, message boxes of the windows do.
  GuardedApplication(int& argc, char** argv, UserPort* port = nullptr);
  ~GuardedApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // What the user is told, in the user's language ("|" starts a new line).
  static std::string lostActionText();

private:
  void tell(const char* what);

  std::unique_ptr<UserPort> m_ownPort;
  UserPort* m_port;
  bool m_telling = false;
};

} // namespace ptl

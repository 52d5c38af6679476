#include "platform/windows/guarded_application.h"

#include "platform/base/message_texts.h"
#include "platform/framework/product_title.h"
#include "platform/framework/user_port.h"
#include "platform/windows/qt_user_port.h"

#include <QtGlobal>

#include <exception>

namespace ptl {

GuardedApplication::GuardedApplication(int& argc, char** argv, UserPort* port)
    : QApplication(argc, argv), m_ownPort(port ? nullptr : std::make_unique<QtUserPort>()),
      m_port(port ? port : m_ownPort.get()) {}

GuardedApplication::~GuardedApplication() = default;

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    tell(e.what());
  } catch (...) {
    tell("an exception of no known type");
  }
  return false;
}

std::string GuardedApplication::lostActionText() {
  return userText("An unexpected error stopped what you were doing: nothing of it has been saved.|"
                  "The program goes on; you can try it again.");
}

void GuardedApplication::tell(const char* what) {
  // What it was, for whoever looks into it; the user is told what it means for the work.
  qWarning("An action ended by an exception: %s", what);
  // One box at a time: an event of the box's own that throws again is not told over it.
  if (m_telling || !m_port)
    return;
  m_telling = true;
  try {
    m_port->message(lostActionText(), productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
  } catch (...) {
    // The telling itself failed: the program still goes on.
  }
  m_telling = false;
}

} // namespace ptl

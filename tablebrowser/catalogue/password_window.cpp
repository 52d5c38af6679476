/*
 * The password window that guards the table browser. init resolves each setup value, falling back
 * to the program's own, and refuses users without the right. When no code is set yet it lets a
 * supervisor set the first one, and only then builds the form. acceptEntry is the single point
 * where a typed code is checked: Return, the entry losing focus, OK and Change Code all pass
 * through it. The flags m_checking and m_closing keep it from running twice and stop every action
 * once a wrong code has scheduled the cancel. OK with a matched code hides the window, runs the
 * chooser and then finishes.
 */
#include "tablebrowser/catalogue/password_window.h"

#include "data/globals.h"
#include "platform/access/access_control.h"
#include "platform/base/message_texts.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/window_registry.h"
#include "tablebrowser/catalogue/table_chooser_window.h"
#include "tablebrowser/guard/change_code_window.h"

#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ptl {

namespace {

// Waits with the window's controls disabled while the program goes on painting.
AccessCodeCheck::Sleeper windowWait(QWidget* window) {
  // The local loop keeps painting and timers running but drops user input, and disabling the
  // window greys its controls. The loop quits when the single-shot timer fires after d.
  return [window](std::chrono::milliseconds d) {
    window->setEnabled(false);
    QEventLoop loop;
    QTimer::singleShot(d, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    window->setEnabled(true);
  };
}

} // namespace

CheckPasswordWindow::CheckPasswordWindow(Session& session, CheckPasswordSetup setup,
                                         QWidget* parent)
    : ProcedureWindow(
          session,
          {"CheckPassword", "Password to protect Browse Any Table", "QuickWindow", "PTL01", ""},
          parent),
      m_setup(std::move(setup)) {}

CheckPasswordWindow::~CheckPasswordWindow() = default;

bool CheckPasswordWindow::init() {
  // The access check comes before anything else is built, so a refused user gets only the message,
  // and init returning false means the window never opens.
  AccessControl& access = m_setup.access ? *m_setup.access : browserAccessControl(session());
  const LONG handle =
      m_setup.handle ? *m_setup.handle : globals().read([](const Globals& g) { return g.APPNUM; });
  if (!mayBrowseAnyTable(access, handle)) {
    access.ds_SecwinMessage("AccessRestricted");
    return false;
  }
  const std::string programDir =
      m_setup.programDir ? *m_setup.programDir
                         : globals().read([](const Globals& g) { return g.PROGRAMDIR.str(); });
  m_check = std::make_unique<AccessCodeCheck>(
      programDir, m_setup.throttle ? *m_setup.throttle : CodeAttemptThrottle::shared());
  m_check->setSleeper(m_setup.sleeper ? m_setup.sleeper : windowWait(this));
  // codeSet() false means a new installation: the supervisor must set a code first, and when none
  // is set init fails.
  if (!m_check->codeSet() && !setFirstCode(access, handle))
    return false;

  auto* prompt = new QLabel("Enter the &Password please .:", this);
  prompt->setObjectName("?LOC:DATEPASS:PROMPT");
  m_code = new QLineEdit(this);
  m_code->setObjectName("?LOC:DATEPASS");
  m_code->setMaxLength(20);
  m_code->setEchoMode(QLineEdit::Password);
  m_code->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  prompt->setBuddy(m_code);
  // The filter exists for the entry's FocusOut, which checks the code before a clicked button
  // acts.
  m_code->installEventFilter(this);

  m_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
  m_ok->setObjectName("?OK");
  m_ok->setDefault(true);
  m_cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  m_cancel->setObjectName("?CANCEL");
  // Only OK acts as the default button; Cancel and Change Code are kept from becoming default when
  // they take focus.
  m_cancel->setAutoDefault(false);
  m_changeCode = new QPushButton("&Change Code", this);
  m_changeCode->setObjectName("?CHANGECODE");
  m_changeCode->setAutoDefault(false);

  auto* entry = new QHBoxLayout;
  entry->addWidget(prompt);
  entry->addWidget(m_code, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_changeCode);
  buttons->addStretch(1);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(entry);
  layout->addStretch(1);
  layout->addLayout(buttons);
  resize(360, 100);

  connect(m_code, &QLineEdit::returnPressed, this, [this] { acceptEntry(); });
  connect(m_ok, &QPushButton::clicked, this, [this] { ok(); });
  connect(m_changeCode, &QPushButton::clicked, this, [this] { changeCode(); });
  // Once a wrong code has scheduled the cancel, a Cancel click is ignored, so finish runs only
  // once.
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    if (!m_closing)
      finish(RequestCancelled);
  });
  m_code->setFocus();
  return true;
}

bool CheckPasswordWindow::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the entry, also for a button, accepts it before the button acts.
  if (watched == m_code && event->type() == QEvent::FocusOut)
    acceptEntry();
  return ProcedureWindow::eventFilter(watched, event);
}

void CheckPasswordWindow::acceptEntry() {
  // Returns while a check is running, because the wait spins an event loop in which a FocusOut
  // would re-enter. Also returns once closing, and when the text is empty or unchanged since it
  // was last checked. So Return followed by focus-out checks the same text once.
  if (m_checking || m_closing || !m_code || !m_code->isModified() || m_code->text().isEmpty())
    return;
  // Clearing the modified flag before checking marks this text as handled.
  m_code->setModified(false);
  m_checking = true;
  bool right = false;
  {
    // The wait cursor is scoped to the check, which includes any throttle wait.
    WaitCursor busy;
    right = m_check->check(m_code->text().toStdString());
  }
  m_checking = false;
  if (right) {
    m_matched = true;
    return;
  }
  // m_closing is set before the message so that the focus change it causes, and any button click,
  // does nothing more.
  m_closing = true;
  if (UserPort* port = session().userPort()) {
    port->message(userText("The password is incorrect ..."), userText("Warning!"),
                  Icon::Information);
  }
  // Every further attempt starts again from the menu.
  QTimer::singleShot(0, this, [this] { finish(RequestCancelled); });
}

void CheckPasswordWindow::ok() {
  // A code typed but not yet checked (OK clicked with focus still in the entry) is checked here
  // first; a wrong one has set m_closing.
  acceptEntry();
  if (m_closing)
    return;
  m_closing = true;
  if (m_matched) {
    // The chooser is the window the user works in now: this one, whose buttons could do nothing
    // meanwhile, is out of sight until it closes with the chooser.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* shown = frame ? static_cast<QWidget*>(frame) : this;
    // The chooser is given the MDI area when the window sits in a subwindow, otherwise this
    // window's parent.
    QWidget* over = frame ? static_cast<QWidget*>(frame->mdiArea()) : parentWidget();
    shown->hide();
    BrowseAnyTable(session(), {}, over, m_setup.chooser);
  }
  // Completes whether or not a code matched: OK on an empty or untouched entry closes the window
  // without opening the chooser.
  finish(RequestCompleted);
}

void CheckPasswordWindow::changeCode() {
  acceptEntry();
  if (m_closing)
    return;
  // The present code must stand in the entry: a code changed since is asked for again.
  if (!m_matched || m_code->text().isEmpty()) {
    m_code->setFocus();
    return;
  }
  // The typed code, just found right, is passed to ChangeCodeWindow as the present code.
  ChangeCodeWindow window(session(), *m_check, m_code->text().toStdString(), this);
  window.run();
  // The old code is no longer the code; the window stays open for OK.
  if (window.changed())
    m_code->clear();
  m_code->setFocus();
}

bool CheckPasswordWindow::setFirstCode(AccessControl& access, LONG handle) {
  // Only a supervisor may set the first code; anyone else gets the message and the window does not
  // open.
  if (!access.isSupervisor(handle)) {
    if (UserPort* port = session().userPort()) {
      port->message(userText("The access code of the table browser has not been set yet.|The "
                             "supervisor must set it first."),
                    userText("Browse Any Table"), Icon::Information);
    }
    return false;
  }
  // No present code exists yet, so nullopt is passed. The window is parented to this window's
  // parent because this one has not been laid out.
  ChangeCodeWindow first(session(), *m_check, std::nullopt, parentWidget());
  first.run();
  return first.changed();
}

void CHECKPASSWORD(Session& session) {
  // Runs the window with the default setup, so every check uses the program's own values.
  CheckPasswordWindow window(session);
  window.run();
}

std::unique_ptr<ProcedureWindow> makeCheckPasswordWindow(Session& session) {
  return std::make_unique<CheckPasswordWindow>(session);
}

void registerTableBrowserProcedures(ProcedureRegistry& registry, WindowRegistry& windows) {
  // The same procedure name is registered both as a callable procedure and as a workspace window
  // factory.
  registry.add(kCheckPasswordProcedure, CHECKPASSWORD);
  windows.add(kCheckPasswordProcedure, makeCheckPasswordWindow);
}

} // namespace ptl

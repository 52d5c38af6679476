/*
 * Holds two procedure windows: a busy window that runs one outside command on a worker thread, and
 * the e-mail window that gathers the text and recipient and calls EmailBackup::send. The e-mail
 * window replaces its tools' runner, so each zip, unzip and mail command goes through
 * fcBackupRestore and has the busy window over it while it runs. The busy window starts its
 * command on its first show, checks for the result every 20 ms, and refuses to close while the
 * future is still pending. The e-mail window keeps the last outcome and closes itself only after a
 * hand-off.
 */
#include "app/email_backup_window.h"

#include "app/set_title.h"
#include "data/globals.h"
#include "platform/base/user_language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ptl {

BackupRestoreWindow::BackupRestoreWindow(Session& session, std::vector<std::string> command,
                                         std::string workingDir, QWidget* parent)
    : ProcedureWindow(session,
                      {"fcBackupRestore", "Backup / Restore", "Window", "PTLAPP", "BackupRestore"},
                      parent),
      m_command(std::move(command)), m_workingDir(std::move(workingDir)) {}

BackupRestoreWindow::~BackupRestoreWindow() {
  // The command is not left running behind a window that is gone.
  if (m_running.valid())
    m_running.wait();
}

bool BackupRestoreWindow::init() {
  auto* layout = new QVBoxLayout(this);
  auto* busy = new QLabel("System busy ...... please wait", this);
  busy->setObjectName("?BusyText");
  busy->setAlignment(Qt::AlignCenter);
  layout->addWidget(busy);
  // There is no close button, and done() refuses while the command runs. The timer is made here
  // but started only in showEvent, so no poll happens before the future exists.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setMinimumSize(280, 80);
  m_poll = new QTimer(this);
  m_poll->setInterval(20);
  connect(m_poll, &QTimer::timeout, this, [this] { poll(); });
  return true;
}

void BackupRestoreWindow::showEvent(QShowEvent* event) {
  ProcedureWindow::showEvent(event);
  // A window that is hidden and shown again gets another show event; m_started keeps the command
  // from being run twice.
  if (m_started)
    return;
  m_started = true;
  // Off the window's thread, so the window keeps painting while the command works.
  m_running = std::async(std::launch::async, [command = m_command, dir = m_workingDir] {
    return static_cast<SHORT>(runCommand(command, dir));
  });
  m_poll->start();
}

void BackupRestoreWindow::poll() {
  // A zero wait checks the future without blocking the window's thread. After get() the future is
  // no longer valid, so a late timer tick returns here.
  if (!m_running.valid() ||
      m_running.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  m_poll->stop();
  // get() leaves the future invalid, so done() stops refusing from here on.
  m_exitCode = m_running.get();
  finish(RequestCompleted);
}

void BackupRestoreWindow::done(int r) {
  // Escape or closing cannot end the wait: the command decides when it is over.
  if (m_running.valid())
    return;
  ProcedureWindow::done(r);
}

SHORT fcBackupRestore(Session& session, const std::vector<std::string>& command,
                      const std::string& workingDir) {
  BackupRestoreWindow window(session, command, workingDir);
  window.run();
  // The exit code stays -1 when poll never collected a result.
  return window.exitCode();
}

EmailBackupWindow::EmailBackupWindow(Session& session, EmailBackupTools tools, QWidget* parent)
    : ProcedureWindow(session, {"EmailBackup", "E-mail back up", "Window", "PTLAPP", "EmailBackup"},
                      parent),
      m_tools(std::move(tools)) {
  // Each outside command runs with the busy window over this one.
  m_tools.run = [this](const std::vector<std::string>& command, const std::string& dir) {
    return fcBackupRestore(this->session(), command, dir);
  };
}

bool EmailBackupWindow::init() {
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel("Please enter a description for the e-mail :", this);
  prompt->setObjectName("?Prompt:Text");
  layout->addWidget(prompt);
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName("?EmailText");
  m_text->setTabChangesFocus(true);
  layout->addWidget(m_text, 1);
  connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
    // characterCount counts the closing paragraph separator too, hence the -1: "ab" gives 3.
    // Pasting 8200 characters cuts the text to 8191 and puts the cursor at the end. The
    // textChanged this raises finds the text within the limit and returns, so it does not loop.
    if (m_text->document()->characterCount() - 1 <= kEmailTextLimit)
      return;
    QString text = m_text->toPlainText().left(kEmailTextLimit);
    m_text->setPlainText(text);
    m_text->moveCursor(QTextCursor::End);
  });

  auto* row = new QHBoxLayout;
  auto* to = new QLabel("E-mail adress :", this);
  to->setObjectName("?Prompt:Recipient");
  m_recipient = new QLineEdit(this);
  m_recipient->setObjectName("?EmailAddress");
  m_recipient->setMaxLength(254);
  to->setBuddy(m_recipient);
  row->addWidget(to);
  row->addWidget(m_recipient, 1);
  layout->addLayout(row);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_send = new QPushButton("S&end e-mail", this);
  m_send->setObjectName("?SendEmail");
  m_send->setAutoDefault(false);
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("?Close");
  close->setAutoDefault(false);
  buttons->addWidget(m_send);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(m_send, &QPushButton::clicked, this, [this] { sendEmail(); });
  connect(close, &QPushButton::clicked, this, [this] { finish(RequestCompleted); });
  resize(460, 300);
  m_text->setFocus();
  return true;
}

void EmailBackupWindow::sendEmail() {
  EmailBackupRequest request;
  // The session's data folder is used when it has one; otherwise DATADIR is read under the
  // globals' lock.
  request.dataDir = session().dataDir.empty()
                        ? globals().read([](const Globals& g) { return g.DATADIR.str(); })
                        : session().dataDir;
  request.text = m_text->toPlainText().trimmed().toStdString();
  request.recipient = m_recipient->text().trimmed().toStdString();
  const std::string title = setTitle();
  // A set title "Farm A" gives "Pastrel back-up - Farm A"; an empty title gives "Pastrel back-up".
  request.subject = title.empty() ? "Pastrel back-up" : "Pastrel back-up - " + title;
  request.language = static_cast<SHORT>(userLanguage());

  // Send stays disabled while send runs its busy windows, so a second click cannot start another
  // pack meanwhile.
  m_send->setEnabled(false);
  EmailBackup backup(session().userPort(), m_tools);
  m_outcome = backup.send(request);
  if (*m_outcome == EmailBackupOutcome::HandedOff) {
    // Once per window: the message is with the mail client now.
    finish(RequestCompleted);
    return;
  }
  // Nothing was sent: the user may put things right and try again.
  m_send->setEnabled(true);
  // Focusing and selecting the refused address lets the user's next typing replace it.
  if (*m_outcome == EmailBackupOutcome::AddressRefused) {
    m_recipient->setFocus(Qt::OtherFocusReason);
    m_recipient->selectAll();
  }
}

std::unique_ptr<EmailBackupWindow> makeEmailBackupWindow(Session& session) {
  // The settings file and the program folder are read together in one globals().read;
  // emailBackupTools then applies any program names the settings file gives.
  const auto [settings, programDir] = globals().read([](const Globals& g) {
    return std::pair{g.INIFILE.str(), g.PROGRAMDIR.str()};
  });
  return std::make_unique<EmailBackupWindow>(session, emailBackupTools(settings, programDir));
}

void EmailBackupProcedure(Session& session) {
  // The window lives only for this statement: it runs, and the unique_ptr destroys it afterwards.
  makeEmailBackupWindow(session)->run();
}

} // namespace ptl

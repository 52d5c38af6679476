#pragma once
// The window "EmailBackup" ("E-mail back up"): the user types the message text and the recipient,
// and "&Send e-mail" packs, tests and hands the data set to the mail client (app/email_backup.h).
// The busy window "fcBackupRestore" runs one outside command while it says so; the back-up
// program has a window of the same name and behaviour.

#include "app/email_backup.h"
#include "platform/windows/procedure_window.h"

#include <future>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ptl {

// The message text holds at most this many characters.
inline constexpr int kEmailTextLimit = 8191;

class BackupRestoreWindow : public ProcedureWindow {
  Q_OBJECT

public:
  BackupRestoreWindow(Session& session, std::vector<std::string> command, std::string workingDir,
                      QWidget* parent = nullptr);
  ~BackupRestoreWindow() override;

  SHORT exitCode() const { return m_exitCode; }

protected:
  bool init() override;
  void showEvent(QShowEvent* event) override;
  void done(int r) override;

private:
  void poll();

  std::vector<std::string> m_command;
  std::string m_workingDir;
  std::future<SHORT> m_running;
  QTimer* m_poll = nullptr;
  bool m_started = false;
  SHORT m_exitCode = -1;
};

// Runs `command` in `workingDir` with the busy window showing and returns its exit code (-1 when
// it could not be started).
SHORT fcBackupRestore(Session& session, const std::vector<std::string>& command,
                      const std::string& workingDir);

class EmailBackupWindow : public ProcedureWindow {
  Q_OBJECT

public:
  EmailBackupWindow(Session& session, EmailBackupTools tools, QWidget* parent = nullptr);

  // "&Send e-mail" (public for tests).
  void sendEmail();
  std::optional<EmailBackupOutcome> outcome() const { return m_outcome; }

protected:
  bool init() override;

private:
  EmailBackupTools m_tools;
  QPlainTextEdit* m_text = nullptr;
  QLineEdit* m_recipient = nullptr;
  QPushButton* m_send = nullptr;
  std::optional<EmailBackupOutcome> m_outcome;
};

// The window with the program's tools (the settings file may name other programs).
std::unique_ptr<EmailBackupWindow> makeEmailBackupWindow(Session& session);

// The procedure by name.
void EmailBackupProcedure(Session& session);

} // namespace ptl

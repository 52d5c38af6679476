#pragma once
// The backup program's windows: the frame with its File menu, "Make a Backup" and "Restore a
// Backup". They only gather the user's choices; BackupMaker and BackupRestorer do the work.

#include "tools/backup/backup_job.h"

#include <QDialog>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ptl {

class IniManager;
class UserPort;

// Asks for a drive or folder; empty when the user cancels. The current directory is the same
// afterwards, whatever the dialog did.
using FolderChooser = std::function<std::string(QWidget* parent)>;
std::string chooseFolder(QWidget* parent);

// Runs one command while a "System busy ...... please wait" window shows, keeping the windows
// painted; a command that cannot be started answers a code other than 0.
BackupRunner busyRunner(QWidget* parent);

// What the windows need besides the settings; empty members take the real dialogs.
struct BackupWindowServices {
  UserPort* port = nullptr;  // message boxes; null: real ones
  BackupRunner run;          // empty: busyRunner
  FolderChooser folder;      // empty: chooseFolder
  IniManager* ini = nullptr; // keeps each window's place; null: none kept
};

class MakeBackupWindow : public QDialog {
  Q_OBJECT
public:
  MakeBackupWindow(BackupSettings settings, BackupWindowServices services,
                   QWidget* parent = nullptr);
  ~MakeBackupWindow() override;

  std::string target() const { return m_target; }
  BackupOutcome outcome() const { return m_outcome; }

protected:
  void done(int result) override;

private:
  void pickDrive();
  void backup();

  BackupSettings m_settings;
  BackupWindowServices m_services;
  std::unique_ptr<UserPort> m_ownPort;
  std::string m_target;
  BackupOutcome m_outcome = BackupOutcome::NoTarget;
  QLineEdit* m_targetField = nullptr;
  QPushButton* m_drive = nullptr;
};

class RestoreBackupWindow : public QDialog {
  Q_OBJECT
public:
  RestoreBackupWindow(BackupSettings settings, BackupWindowServices services,
                      QWidget* parent = nullptr);
  ~RestoreBackupWindow() override;

  const std::vector<RegisterRow>& rows() const { return m_rows; }
  RestoreOutcome outcome() const { return m_outcome; }

protected:
  void done(int result) override;

private:
  void pickDrive();
  void restore();
  void rowChanged();
  const RegisterRow* currentRow() const;

  BackupSettings m_settings;
  BackupWindowServices m_services;
  std::unique_ptr<UserPort> m_ownPort;
  std::vector<RegisterRow> m_rows;
  std::string m_target;
  RestoreOutcome m_outcome = RestoreOutcome::NoTarget;
  QTreeWidget* m_list = nullptr;
  QLineEdit* m_targetField = nullptr;
  QPushButton* m_drive = nullptr;
};

// The frame "Orvanta Backup / Restore": File menu and tool buttons open the backup and restore
// windows beside it, several at a time.
class BackupFrame : public QMainWindow {
  Q_OBJECT
public:
  BackupFrame(BackupSettings settings, BackupWindowServices services, QWidget* parent = nullptr);

  MakeBackupWindow* openBackup();
  RestoreBackupWindow* openRestore();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  BackupSettings m_settings;
  BackupWindowServices m_services;
};

} // namespace ptl

#pragma once
// The backup program's windows: the frame with its File and Help menus, "Make a Backup" and
// "Restore a Backup". They only gather the user's choices; BackupMaker and BackupRestorer do the
// work.

#include "tools/backup/backup_job.h"
#include "tools/backup/restore_job.h"
#include "ui/help_viewer_window.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPrinter;
class QPushButton;
class QTreeWidget;

namespace ptl {

class IniManager;
class UserPort;

// Asks for a drive or folder; empty when the user cancels. The current directory is the same
// afterwards, whatever the dialog did. The dialog's texts are those of `words`.
using FolderChooser = std::function<std::string(QWidget* parent)>;
std::string chooseFolder(QWidget* parent, const BackupWords& words = {});

// Translates a window as it opens (structure and procedure names): its controls from 0 up to
// `lastControl`, or, for a frame's menus, from 0 down to it.
using BackupTranslator = std::function<void(QWidget* window, const std::string& structure,
                                            const std::string& procedure, int lastControl)>;
// The translator of the backup program's windows ("PTLBACK") in `language`, reading the language
// file that the main program installed in `programFolder` (the folder of the program files) only
// while a window is translated, so that a restore never finds it open. Empty in language 1, whose
// texts the windows are built with, and where the folder holds no store: none is made there.
BackupTranslator backupTranslator(int language, const std::string& programFolder);

// Translates single texts kept under `procedure` by their names (mode 1 of the translator): the
// English of each text in, its translation out, in the same order.
using BackupTextTranslator = std::function<std::vector<std::string>(
    const std::string& procedure, const std::vector<BackupText>& texts)>;
// The translator of the backup program's messages in `language`, reading the language file as
// backupTranslator does (all of them at once, while a window opens); empty where that is empty.
BackupTextTranslator backupTextTranslator(int language, const std::string& programFolder);
// The messages of backupTexts() through `translate`; English without it.
BackupWords backupWords(const BackupTextTranslator& translate);

// Runs one command while a "System busy ...... please wait" window shows, keeping the windows
// painted; a command that cannot be started answers a code other than 0. Its Cancel button (or
// Esc) stops the command, which then answers kCommandCancelled.
BackupRunner busyRunner(QWidget* parent, BackupTranslator translate = {});
// Runs a step that cannot be stopped halfway beside a busy window without a Cancel button, which
// keeps the windows drawn until the step has ended.
BackupWaiter busyWaiter(QWidget* parent, BackupTranslator translate = {});

// What the windows need besides the settings; empty members take the real dialogs.
struct BackupWindowServices {
  UserPort* port = nullptr;  // message boxes; null: real ones
  BackupRunner run;          // empty: busyRunner
  FolderChooser folder;      // empty: chooseFolder
  IniManager* ini = nullptr; // keeps each window's place; null: none kept
  // Runs a dialog of the system (the printer set-up) to its end; empty: its own exec().
  std::function<int(QDialog& dialog)> runDialog;
  BackupTranslator translate; // empty: the texts the windows are built with
  // The messages: asked for whenever a backup or restore window opens; empty: in English.
  BackupTextTranslator translateTexts;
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
// windows beside it, several at a time; the File menu also sets up the printer, and the Help
// menu (and F1 in any of the program's windows) opens the help at the backup program's topics.
class BackupFrame : public QMainWindow {
  Q_OBJECT
public:
  BackupFrame(BackupSettings settings, BackupWindowServices services, QWidget* parent = nullptr);
  ~BackupFrame() override;

  // Shows the frame and runs the program's windows until the frame has closed: by the user, by
  // "E&xit", or by another program destroying its window (as some tools "close" a window), which
  // would otherwise leave the program running without one. The windows opened from the frame
  // close with it. Returns the program's exit code.
  int run();

  MakeBackupWindow* openBackup();
  RestoreBackupWindow* openRestore();
  // The system's printer set-up on the program's printer.
  void printSetup();
  QPrinter& printer();
  // The help viewer at the first topic of `topics` the help file has; made on demand.
  HelpViewer* showHelp(const std::vector<std::string>& topics);
  HelpViewer* helpViewer() const { return m_help; }
  // The topics of a window of the program, most particular first: F1 opens them.
  static std::vector<std::string> windowTopics(const QWidget* window);

signals:
  // The frame has closed.
  void closed();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  BackupSettings m_settings;
  BackupWindowServices m_services;
  std::unique_ptr<QPrinter> m_printer;
  QPointer<HelpViewer> m_help;
};

} // namespace ptl

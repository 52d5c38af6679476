// The backup program: started by the main program in a data set's folder, without arguments. It
// keeps three rotating backup generations of the data set and a copy on a chosen drive, and
// restores one of them.

#include "data/library_start_stop.h"
#include "platform/base/program_locale.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/windows/dialog_translator.h"
#include "platform/windows/guarded_application.h"
#include "tools/backup/backup_windows.h"
#include "ui/language_file.h"

#include <QApplication>
#include <QDir>

#include <csignal>

int main(int argc, char** argv) {
  // A file that outgrows the size limit fails its write, which the backup reports, rather than
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // An exception a window lets through is told and the program goes on.
  ptl::GuardedApplication app(argc, argv);
  ptl::loadLibrary();
  ptl::IniManager ini("./PTLBACK.INI");
  ptl::BackupSettings settings = ptl::readBackupSettings(QDir::currentPath().toStdString());
  ptl::useProgramLocale(settings.language);
  // The message boxes name their buttons in the user's language, and the gate speaks it.
  ptl::tellUserLanguage(settings.language);
  // And so do Qt's own dialogs (the folder dialog, the printer set-up).
  ptl::installDialogTranslator();
  // A language file that cannot be read leaves the windows as they are built, in English.
  ptl::LanguageFile::instance().setHalt([](const std::string&) {});
  ptl::BackupWindowServices services;
  services.ini = &ini;
  const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
  services.translate = ptl::backupTranslator(settings.language, programFolder);
  services.translateTexts = ptl::backupTextTranslator(settings.language, programFolder);
  // The program ends when its frame closes, its windows (and any store a job of theirs opened)
  // gone before the program's own ends.
  ptl::BackupFrame frame(settings, services);
  return frame.run();
}

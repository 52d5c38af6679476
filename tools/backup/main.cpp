// The backup program: started by the main program in the folder of the data set chosen there,
// which it names as its one argument, so that it works on that program's set whatever set another
// main program chose since; started by hand without one, it works on the set of the folder it is
// started in. It keeps three rotating backup generations of the data set and a copy on a chosen
// drive, and restores one of them.

#include "data/library_start_stop.h"
#include "platform/base/program_locale.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/windows/dialog_translator.h"
#include "platform/windows/guarded_application.h"
#include "platform/windows/qt_user_port.h"
#include "tools/backup/backup_windows.h"
#include "ui/language_file.h"

#include <QApplication>
#include <QDir>

#include <csignal>
#include <optional>
#include <string>

int main(int argc, char** argv) {
  // A file that outgrows the size limit fails its write, which the backup reports, rather than
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // An exception a window lets through is told and the program goes on.
  ptl::GuardedApplication app(argc, argv);
  ptl::loadLibrary();
  ptl::IniManager ini("./PTLBACK.INI");
  // The set's folder the main program hands over: a path like any other, looked at before use.
  const QStringList arguments = QCoreApplication::arguments();
  const std::string handed = arguments.size() > 1 ? arguments[1].toStdString() : std::string();
  ptl::BackupSettings settings = ptl::readBackupSettings(QDir::currentPath().toStdString(), handed);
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
  if (arguments.size() > 1) {
    const ptl::BackupWords words = ptl::backupWords(services.translateTexts);
    if (const std::optional<std::string> unfit = ptl::unfitHandedSet(handed, words)) {
      ptl::QtUserPort shown;
      ptl::UserPort& port = shown;
      port.message(*unfit, words("BackupCaption") + " / " + words("RestoreCaption"),
                   ptl::Icon::Exclamation);
      return 1;
    }
  }
  // The program ends when its frame closes, its windows (and any store a job of theirs opened)
  // gone before the program's own ends.
  ptl::BackupFrame frame(settings, services);
  return frame.run();
}

// The backup program: started by the main program in a data set's folder, without arguments. It
// keeps three rotating backup generations of the data set and a copy on a chosen drive, and
// restores one of them.

#include "data/library_frame.h"
#include "platform/base/program_locale.h"
#include "platform/framework/ini_manager.h"
#include "tools/backup/backup_windows.h"

#include <QApplication>
#include <QDir>

#include <csignal>

int main(int argc, char** argv) {
  // A file that outgrows the size limit fails its write, which the backup reports, rather than
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  ptl::useProgramLocale(1);
  ptl::loadLibrary();
  ptl::IniManager ini("./PTLBACK.INI");
  ptl::BackupWindowServices services;
  services.ini = &ini;
  ptl::BackupFrame frame(ptl::readBackupSettings(QDir::currentPath().toStdString()), services);
  frame.show();
  return app.exec();
}

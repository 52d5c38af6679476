// The integrity checker: started by the main program in a data set's folder, it brings every data
// file to its current layout, shows what it did, and exits with 0 only when all files are current.

#include "data/library_frame.h"
#include "platform/base/program_locale.h"
#include "platform/framework/ini_manager.h"
#include "tools/integrity/checker_window.h"
#include "tools/integrity/integrity_checker.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ptl::useProgramLocale(1);
  ptl::loadLibrary();
  ptl::CheckerFolders folders = ptl::checkerFolders(QDir::currentPath().toStdString());
  ptl::IntegrityChecker checker(folders.dataDir, folders.programDir);
  bool ok = checker.run();

  auto window = ptl::makeCheckerWindow(checker, ok);
  ptl::IniManager ini("./PTLCONV.INI");
  ptl::WindowPlace place;
  if (ini.fetchWindow("Main", place) && place.width > 0)
    window->setGeometry(place.x, place.y, place.width, place.height);
  else
    window->resize(480, 200);
  window->show();
  app.exec();
  place = {window->x(), window->y(), window->width(), window->height(), window->isMaximized()};
  ini.updateWindow("Main", place);
  return ok ? 0 : 1;
}

// The integrity checker: started by the main program in a data set's folder, it brings every data
// file to its current layout, compares each with its description, shows what it found and did,
// and exits with 0 only when every file is current and nothing found wrong is left (an index it
// built again is named in its report, and counts as put right).

#include "data/language_number.h"
#include "data/library_start_stop.h"
#include "platform/base/host.h"
#include "platform/base/ini_file.h"
#include "platform/base/program_locale.h"
#include "platform/base/termination.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/records/set_replace.h"
#include "platform/windows/dialog_translator.h"
#include "platform/windows/guarded_application.h"
#include "platform/windows/screen_place.h"
#include "tools/integrity/checker_window.h"
#include "tools/integrity/integrity_checker.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char** argv) {
  // An exception a window lets through is told and the program goes on.
  ptl::GuardedApplication app(argc, argv);
  // Asked to end before its window is closed, it still keeps its place and gives its status.
  ptl::quitEventLoopOnTermination();
  ptl::loadLibrary();
  // A restore of the folder cut off half-way is undone before its settings are read.
  ptl::settleCutOffReplace(QDir::currentPath().toStdString());
  ptl::CheckerFolders folders = ptl::checkerFolders(QDir::currentPath().toStdString());
  // The language the main program speaks to this user.
  const int language =
      ptl::readLanguageNumber(ptl::IniFile(ptl::settingsFileIn(folders.programDir)),
                              ptl::perUserLanguageKey(ptl::hostName(), ptl::loginName()));
  // Its dates in the conventions the main program takes for this user's language.
  ptl::useProgramLocale(language);
  // Its message boxes and Qt's own dialogs in that language too.
  ptl::tellUserLanguage(language);
  ptl::installDialogTranslator();
  ptl::IntegrityChecker checker(folders.dataDir, folders.programDir, language);
  // Without the folder's settings it cannot tell a data set's folder from the program's: it
  // checks nothing, and makes nothing in either.
  bool ok = folders.unreadable.empty() ? checker.run() : checker.refuse(folders.unreadable);

  auto window = ptl::makeCheckerWindow(checker, ok);
  ptl::IniManager ini("./PTLCONV.INI");
  ptl::WindowPlace place;
  if (ini.fetchWindow("Main", place) && place.width > 0)
    ptl::placeOnScreen(*window, QPoint(place.x, place.y), QSize(place.width, place.height));
  else
    window->resize(640, 300);
  window->show();
  app.exec();
  place = {window->x(), window->y(), window->width(), window->height(), window->isMaximized()};
  ini.updateWindow("Main", place);
  return ok ? 0 : 1;
}

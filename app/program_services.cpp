// The main program's services, and who answers each. Every process-wide hook the program sets is
// set in this file, in the order the program's start calls these functions:
//
//   connectTranslator (main, before the application object)
//     translator().hooks (app/translator_hooks.h)    the language file's translator (PROTAALCLASS)
//     LanguageFile::instance()'s port                  real message boxes (a QtUserPort of its own)
//     windowServices().translate                       translateOpenedWindow, until start-up
//     windowServices().translateText                   the translator's translateString
//   loadMainProgram (runProgram, into the program's Services)
//     procedures by name, windows from the menu        each library's load, then the main program's
//     TableOpener, BrowseRunner, BrowseTools,          the table browser's load (tablebrowser/
//       ColumnRule, DefaultRecordForm, FieldDefViewer    library.cpp): its own windows answer them
//     AnimalsOutCalls                                  the transactions library's load
//     ReportFrameHooks                                 the reports library's load: the report frame
//   AccessWindowsConnection (runProgram, for the program's life)
//     AccessControl's prompter                         the log-in and rights windows
//   connectStartedProgram / disconnectStartedProgram (Program::startUp and shutDown)
//     BrowserAccess (in Services)                      the program's access component
//     the rights to procedures by name (in Services)   the access component, for the user logged
//                                                      in to the frame
//     OpenSetLock (in Services)                        the program's lock on the set chosen
//                                                      (app/data_sets.h), held alone by the
//                                                      year end
//     StoreMaking (in Services)                        off: the sessions make no store; only a
//                                                      new data set is made with one
//     AnimalSelectionService, RecordsAsSeen            the clerk's own tags of the animals
//       (in Services)                                  (data/animal_selection.h), which the
//                                                      postings, lists and reports read
//     windowServices().iniManager, errorHandler        the program's INI manager and error handler
//     windowServices().applyFont                       the user's window font (app/window_font.h)
//     windowServices().translate                       the program's translator
//     the data library's translator join and end       the translator's INIT and KILL
//   connectFrame (MainFrame::init)
//     dataSetServices()                                the frame's program, port, error handler and
//                                                      procedures; the checker runs while the
//                                                      windows wait (below); the frame closes
//                                                      the set's windows before another is chosen
//     the help hooks (app/program_help.h)              the frame's help viewer
//
// The process-wide objects that stay where they are, and why:
//   windowServices() (platform/windows): the platform's windows read it, not knowing the program.
//   ChangeNotices::program() (platform/framework): nothing to set; sessions announce, lists follow.
//   AccessControl::instance() (platform/access): the one access component the program is given.
//   LanguageFile::instance() (ui): the one language file behind the translator; its port is here.
//   setPointFileManagersAt (data/library_hooks.h): the program leaves it unset; only tests set it.
//   TableExportWindow::askFileName, askFormatColumns: test seams over its dialogs; only tests set.
//   GlobalSettingsWindow::runEipWindow(): a test seam over running its window; only tests set it.
//   The backup program (tools/backup/main.cpp) links none of this library and sets its own two:
//   the user's language (tellUserLanguage) and the language file's halt. The integrity checker sets
//   none. The window walk (lang/window_walk.cpp: the language tests and ptllang) connects through
//   these functions as the program does, then lays its own capturing hooks over them, as tests do.

#include "app/program_services.h"

#include "app/access_windows.h"
#include "app/app_entry.h"
#include "app/data_set_services.h"
#include "app/data_sets.h"
#include "app/data_sets_window.h"
#include "app/email_backup_window.h"
#include "app/main_frame_logic.h"
#include "app/program.h"
#include "app/program_help.h"
#include "app/scale_programs_window.h"
#include "app/translator_hooks.h"
#include "app/window_font.h"
#include "data/animal_selection.h"
#include "data/globals.h"
#include "data/library_hooks.h"
#include "data/library_start_stop.h"
#include "masters/library.h"
#include "platform/access/access_control.h"
#include "platform/framework/data_set_alone.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/records_as_seen.h"
#include "platform/framework/services.h"
#include "platform/windows/dialog_translator.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_services.h"
#include "reports/library.h"
#include "tablebrowser/guard/password_check.h"
#include "tablebrowser/library.h"
#include "transactions/library.h"
#include "ui/language_file.h"
#include "ui/translator.h"
#include "ui/translator_windows.h"

#include <QEventLoop>

#include <thread>

namespace ptl {

namespace {

// Runs a program to its end while the windows still repaint (but take no input).
RunResult runWhileWindowsWait(const std::string& program, const std::string& workingDir) {
  RunResult result;
  QEventLoop loop;
  std::thread worker([&] {
    result = runAndWait(program, {}, workingDir);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  return result;
}

} // namespace

DataSetServices& dataSetServices() {
  static DataSetServices services;
  return services;
}

void loadMainProgram(Services& services) {
  loadLibrary();
  loadMastersLibrary(services);
  loadTransactionsLibrary(services);
  loadReportsLibrary(services);
  ProcedureRegistry& r = services.procedures();
  r.add("DataSets", DataSets);
  r.add("EditDataSets", EditDataSetsProcedure);
  r.add("MainExtProgs", MainExtProgs);
  r.add("EditExternal", EditExternal);
  r.add("EmailBackup", EmailBackupProcedure);
  loadTableBrowserLibrary(r, services);
  // From the menu these windows open beside the others.
  WindowRegistry& windows = windowRegistry(services);
  windows.add("MainExtProgs", makeScaleProgramsWindow);
  windows.add("EmailBackup", makeEmailBackupWindow);
}

void connectTranslator() {
  // The translator's own messages (missing definitions and the like) are real message boxes.
  static QtUserPort port;
  TranslatorHooks& h = translator().hooks;
  h.init = [](const std::string& folder, const std::string& prefix, BYTE mode, SHORT language,
              bool warnStructure, bool warnDefinition) {
    PROTAALCLASS().INIT(folder, prefix, mode, language, warnStructure, warnDefinition);
  };
  h.kill = [] { PROTAALCLASS().KILL(); };
  h.setLanguage = [](SHORT language) { PROTAALCLASS().STELTAAL(language); };
  h.setMode = [](BYTE mode) { PROTAALCLASS().SETTAALMODE(mode); };
  h.mode = [] { return PROTAALCLASS().GETTAALMODE(); };
  h.language = [] { return PROTAALCLASS().GETTAALNO(); };
  h.languages = [] {
    std::vector<std::string> list;
    PROTAALCLASS().GETTAALLYS(list);
    return list;
  };
  h.translateString = [](const std::string& text, const std::string& name,
                         const std::string& procedure, const std::string& application,
                         SHORT language) {
    return PROTAALCLASS().VERTAALSTRING(text, name, procedure, application, language);
  };
  h.translateWindow = [](QWidget* window, const std::string& structure,
                         const std::string& procedure, const std::string& application,
                         int lastControl, SHORT language) {
    QtWindowControls controls(window);
    PROTAALCLASS().VERTAALSTRUKTUUR(controls, structure, procedure, application,
                                    lastControl == 0 ? controls.lastControl() : lastControl,
                                    language);
  };
  // Every window is translated when it opens.
  windowServices().translate = translateOpenedWindow;
  windowServices().translateText = [](const std::string& text, const std::string& name,
                                      const std::string& procedure,
                                      const std::string& application) {
    return translator().translateString(text, name, procedure, application, 0);
  };
  LanguageFile::instance().setUserPort(&port);
}

AccessWindowsConnection::AccessWindowsConnection(AccessControl& access, const Services& services)
    : m_access(access), m_prompter(std::make_unique<QtAccessPrompter>(access)) {
  m_prompter->setProcedureNames([&services] { return procedureNames(services.procedures()); });
  m_access.setPrompter(m_prompter.get());
}

AccessWindowsConnection::~AccessWindowsConnection() {
  m_access.setPrompter(nullptr);
}

void connectStartedProgram(Program& program) {
  if (Services* kept = program.services()) {
    kept->set(BrowserAccess{&program.access()});
    kept->set(OpenSetLock{[] { return &openDataSetLock(); }});
    // Only the making of a new data set makes a store: one a chosen set lost is told.
    kept->set(StoreMaking{false});
    // Each clerk's tags are their own: another computer's tagging never changes them.
    keepAnimalSelection(*kept);
    kept->procedures().setRights(loggedInUserRights(program.access()));
  }

  // Windows of every library keep their places in our INI manager and name their procedure in
  // our error handler.
  WindowServices& services = windowServices();
  services.iniManager = [&program] { return &program.ini(); };
  services.errorHandler = [&program] { return &program.errors(); };
  // Qt's own dialogs (file, print, font) speak that language too.
  installDialogTranslator();
  services.applyFont = [](QWidget* w) { applyAnyFont(w); };
  services.translate = [](QWidget* w, const std::string& structure, const std::string& procedure,
                          const std::string& application) {
    translator().translateWindow(w, structure, procedure, application, 0, 0);
  };
  setTranslatorHooks([] { PROTAALCLASS().INIT("", "", 0, 0, 0, 0); }, [] { translator().kill(); });
}

void disconnectStartedProgram(Program& program) {
  WindowServices& services = windowServices();
  services.iniManager = nullptr;
  services.errorHandler = nullptr;
  if (Services* kept = program.services()) {
    kept->set(BrowserAccess{});
    kept->set(OpenSetLock{});
    kept->set(StoreMaking{});
    kept->set(AnimalSelectionService{});
    kept->set(RecordsAsSeen{});
    kept->procedures().setRights({});
  }
}

void connectFrame(QWidget* frame, Program& program, ProcedureRegistry& registry,
                  std::function<std::string()> helpFile, std::function<bool()> closeSetWindows) {
  installHelpHooks(frame, std::move(helpFile));
  DataSetServices& sets = dataSetServices();
  sets.programDir = program.environment().currentDir;
  sets.programFileDir = program.environment().programFileDir;
  sets.port = program.userPort();
  sets.errors = &program.errors();
  sets.registry = &registry;
  sets.runChecker = runWhileWindowsWait;
  sets.closeWindows = std::move(closeSetWindows);
}

} // namespace ptl

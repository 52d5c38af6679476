#include "lang/window_walk.h"

#include "platform/base/user_language.h"

#include "app/access_windows.h"
#include "app/data_set_services.h"
#include "app/data_sets.h"
#include "app/email_backup_window.h"
#include "app/main_frame.h"
#include "app/program.h"
#include "app/program_services.h"
#include "app/translator_hooks.h"
#include "data/data_version.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/testing/library_reset.h"
#include "masters/library.h"
#include "masters/scale/scale_file_window.h"
#include "masters/testing/library_reset.h"
#include "platform/access/access_control.h"
#include "platform/base/date_time.h"
#include "platform/base/fixed_string.h"
#include "platform/base/ini_file.h"
#include "platform/base/replacing_file.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/records/descriptor.h"
#include "platform/reporting/report.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/window_services.h"
#include "reports/analyses/sales_analyses.h"
#include "reports/animals/animal_view_report.h"
#include "reports/camps/camp_reports.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"
#include "reports/report_translation.h"
#include "tablebrowser/catalogue/password_window.h"
#include "tablebrowser/catalogue/table_chooser_window.h"
#include "tablebrowser/guard/password_check.h"
#include "tools/backup/backup_windows.h"
#include "tools/integrity/checker_window.h"
#include "transactions/charges/additional_windows.h"
#include "transactions/feeding/feeding_windows.h"
#include "transactions/library.h"
#include "transactions/out/animals_out_form_window.h"
#include "transactions/purchases/purchase_windows.h"
#include "transactions/testing/library_reset.h"
#include "ui/calendar_window.h"
#include "ui/language_file.h"
#include "ui/testing/language_file_reset.h"
#include "ui/translator_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <optional>

namespace ptl {

namespace {

constexpr const char* kUser = "walker";
// The application name of the backup program's windows.
constexpr const char* kBackupApplication = "PTLBACK";
// The name the integrity checker's windows are shown under; it has no language file of its own.
constexpr const char* kCheckerApplication = "PTLCONV";
constexpr const char* kPassword = "walk the windows";
// How deep the walk follows windows opened from windows.
constexpr int kExploreDepth = 4;

} // namespace

// Logs the walk in as the supervisor of a new installation.
class WalkPrompter : public AccessPrompter {
public:
  std::optional<std::pair<std::string, std::string>> askLogin(const std::string&,
                                                              int attempt) override {
    if (attempt > 1)
      return std::nullopt;
    return std::pair<std::string, std::string>{kUser, kPassword};
  }
  std::optional<std::pair<std::string, std::string>> setUpSupervisor() override {
    return std::pair<std::string, std::string>{kUser, kPassword};
  }
  void editRights(AccessEditor&) override {}
};

namespace {

std::string key(const std::string& a, const std::string& p, const std::string& s) {
  std::string k = a + "\n" + p + "\n" + s;
  std::transform(k.begin(), k.end(), k.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return k;
}

std::vector<std::string> objectNames(const QtWindowControls& controls, LONG lastControl) {
  std::vector<std::string> names;
  const LONG step = lastControl > 0 ? 1 : -1;
  for (LONG c = 0;; c += step) {
    QObject* o = controls.object(c);
    names.push_back(o ? o->objectName().toStdString() : std::string());
    if (c == lastControl)
      break;
  }
  return names;
}

void closeWindow(QWidget* w) {
  if (auto* d = qobject_cast<QDialog*>(w))
    d->reject();
  else
    w->close();
}

// Buttons the walk leaves alone: those that end the window (their windows are opened by the walk
// itself: a selection's list, the help), and Delete.
bool leftAlone(const QAbstractButton* b) {
  static const char* const names[] = {"?OK",     "?Cancel", "?Close",  "?Help",
                                      "?Delete", "?Select", "?Insert", "?Change"};
  const QString name = b->objectName();
  if (name.isEmpty() || qobject_cast<QDialogButtonBox*>(b->parentWidget()))
    return true;
  for (const char* n : names)
    if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
      return true;
  return !qobject_cast<const QPushButton*>(b) && !qobject_cast<const QToolButton*>(b);
}

} // namespace

WindowWalk::WindowWalk(WalkSettings settings) : m_settings(std::move(settings)) {}

WindowWalk::~WindowWalk() {
  finish();
}

void WindowWalk::record(WalkedWindow w) {
  const std::string k = key(w.application, w.procedure, w.structure);
  for (const WalkedWindow& seen : m_windows) {
    if (key(seen.application, seen.procedure, seen.structure) != k)
      continue;
    // The translator finds controls by number and type: both must be the same every time.
    bool same = seen.controls.size() == w.controls.size();
    for (std::size_t i = 0; same && i < seen.controls.size(); ++i)
      same = seen.controls[i].NO == w.controls[i].NO && seen.controls[i].TIPE == w.controls[i].TIPE;
    if (!same)
      m_problems.push_back(w.application + " " + w.procedure + " " + w.structure +
                           ": its controls differ when opened by " + w.openedBy + " and by " +
                           seen.openedBy);
    return;
  }
  m_windows.push_back(std::move(w));
}

void WindowWalk::explore(QWidget* window, const WalkedWindow& what) {
  if (m_depth >= kExploreDepth ||
      !m_explored.insert(key(what.application, what.procedure, what.structure)).second)
    return;
  ++m_depth;
  const std::string caller = m_current;
  QPointer<QWidget> guard(window);
  // While its buttons are pressed, the window is not one that fails to close.
  window->setProperty("ptlWalkExploring", true);
  auto open = [&](const std::string& how, const std::function<void()>& act) {
    if (!guard || !guard->isVisible())
      return;
    std::set<QWidget*> before;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible())
        before.insert(t);
    step(caller + " > " + what.procedure + " " + how);
    act();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window that opened beside this one rather than over it is closed too.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && t != guard && !before.count(t))
        closeWindow(t);
  };
  if (auto* browse = qobject_cast<BrowseWindow*>(window)) {
    open("Insert", [browse] { browse->insertRecord(); });
    // The walk's data set has no records: the form is asked to change an empty one.
    open("Change", [browse] {
      FileManager& file = browse->model()->file();
      clearRecord(file.desc(), file.buffer());
      browse->runForm(ChangeRecord);
    });
  }
  std::vector<QPointer<QAbstractButton>> buttons;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (b->window() == window && !leftAlone(b))
      buttons.emplace_back(b);
  for (const QPointer<QAbstractButton>& b : buttons)
    if (b && b->isEnabled())
      open(b->objectName().toStdString(), [b] {
        if (b)
          b->click();
      });
  if (guard)
    guard->setProperty("ptlWalkExploring", false);
  m_current = caller;
  --m_depth;
}

void WindowWalk::step(std::string what) {
  m_current = std::move(what);
  if (ErrorHandler* errors =
          windowServices().errorHandler ? windowServices().errorHandler() : nullptr)
    errors->newAction();
}

void WindowWalk::call(const std::string& procedure, BYTE request) {
  step(procedure + ", request " + std::to_string(request));
  Session session(&port, &m_services);
  session.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
  session.errors = windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
  session.GLOBALREQUEST = request;
  callProcedure(procedure, session, session.errors);
  // Windows closed with deleteLater are gone before the next one opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalk::run() {
  if (start())
    walkAll();
  finish();
}

bool WindowWalk::start() {
  namespace fs = std::filesystem;
  const fs::path prog = m_settings.programDir;
  fs::create_directories(prog);
  // The programs a window starts outside (the zip programs, the mail program, the backup program
  // and the checker) are found in the program directory first: there they are stand-ins that do
  // nothing, so no button the walk presses hands anything to the user's desktop.
  for (const char* name : {"zip", "unzip", "xdg-email", "xdg-open", "ptlback", "ptlconv"}) {
    const fs::path stand = prog / name;
    ReplacingFile script(stand.string());
    if (!script.create() || !script.write("#!/bin/sh\nexit 1\n") || !script.commit())
      return false;
    fs::permissions(stand, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }

  resetForTests();
  resetMastersLibraryForTests();
  resetTransactionsLibraryForTests();
  loadMainProgram(m_services);
  translator() = Translator{};
  connectTranslator();
  LanguageFile& file = LanguageFile::instance();
  test::resetLanguageFile(file);
  file.setUserPort(&translatorPort);
  file.setProgramFile((prog / "ptlapp").string());
  file.setListViewer([this](const ControlList&, const std::string& title) {
    m_problems.push_back(m_current + ": the translator showed the list " + title);
  });
  file.setHalt([this](const std::string& text) { m_problems.push_back(text); });

  IniFile settings((prog / kSettingsFile).string());
  settings.put("Language", "No", std::to_string(m_settings.language));
  settings.put("Language", "Mode", "1");

  m_access = std::make_unique<AccessControl>();
  m_prompter = std::make_unique<WalkPrompter>();
  m_access->setProgramDir(prog.string());
  m_access->setPrompter(m_prompter.get());

  StartEnvironment env;
  env.currentDir = prog.string();
  env.programFileDir = prog.string();
  env.computerName = "WALK";
  env.userName = kUser;
  env.accessPath = prog.string();
  env.shippedData = m_settings.shippedData;
  m_program =
      std::make_unique<Program>(env, &port, *m_access, LibraryEntries::standard(), &m_services);
  m_program->startUp();

  // Every window the procedures open is captured, translated as the program translates it, and
  // closed once it shows.
  auto translate = windowServices().translate;
  windowServices().translate = [this, translate](QWidget* w, const std::string& structure,
                                                 const std::string& procedure,
                                                 const std::string& application) {
    QtWindowControls controls(w);
    WalkedWindow walked{application,
                        procedure,
                        structure,
                        false,
                        {},
                        captureControls(controls, controls.lastControl()),
                        objectNames(controls, controls.lastControl()),
                        m_current};
    if (translate)
      translate(w, structure, procedure, application);
    QPointer<QWidget> guard(w);
    w->setProperty("ptlWalkClosing", true);
    QTimer::singleShot(0, w, [this, guard, walked] {
      if (!guard)
        return;
      if (m_settings.shown)
        m_settings.shown(guard, walked);
      const bool visible = guard && guard->isVisible();
      if (visible)
        explore(guard, walked);
      // One of its buttons may have closed it already.
      if (guard && (guard->isVisible() || !visible))
        closeWindow(guard);
    });
    record(std::move(walked));
  };
  // The frame is captured as the translator walks it, when it opens.
  auto frameTranslation = translator().hooks.translateWindow;
  translator().hooks.translateWindow =
      [this, frameTranslation](QWidget* w, const std::string& structure,
                               const std::string& procedure, const std::string& application,
                               int lastControl, SHORT language) {
        // Windows come here too, with last control 0; they are captured as they open.
        if (language == 0 && lastControl < 0) {
          QtWindowControls controls(w);
          record({application,
                  procedure,
                  structure,
                  false,
                  {},
                  captureControls(controls, lastControl),
                  objectNames(controls, lastControl),
                  m_current});
        }
        if (frameTranslation)
          frameTranslation(w, structure, procedure, application, lastControl, language);
      };
  // Single texts are captured as they are asked for.
  auto single = translator().hooks.translateString;
  translator().hooks.translateString =
      [this, single](const std::string& text, const std::string& name, const std::string& procedure,
                     const std::string& application, SHORT language) {
        WalkedWindow w;
        w.application = application;
        w.procedure = procedure;
        w.structure = name;
        w.single = true;
        w.text = text;
        w.openedBy = m_current;
        record(std::move(w));
        return single ? single(text, name, procedure, application, language) : text;
      };

  // A report's texts are captured as it is translated, before it runs.
  m_services.set(
      ReportTranslationHook{[this](ReportControls& controls, const std::string& structure,
                                   const std::string& procedure, const std::string& application) {
        std::vector<std::string> names;
        for (LONG c = 0; c <= controls.lastControl(); ++c)
          names.push_back(controls.name(c));
        record({application,
                procedure,
                structure,
                false,
                {},
                captureControls(controls, controls.lastControl()),
                std::move(names),
                m_current});
        translateReportControls(controls, structure, procedure, application);
      }});
  // The walk's data set has no records: each report says "No Records" where a user's would show
  // its preview. The preview is opened after the run, as it opens on the report's first page.
  const ReportFrameHooks reports = m_services.get<ReportFrameHooks>();
  m_restoreReports = [this] { m_services.set(ReportTranslationHook{}); };
  m_services.set(
      ReportFrameHooks{[run = reports.run](Session& session, const reporting::Report& report) {
        const int response = run ? run(session, report) : runReportHeadless(session, report);
        reporting::Document doc;
        doc.title = report.title();
        doc.procedureName = report.procedureName();
        doc.pages.push_back({});
        reporting::ReportPreviewWindow(session, doc).run();
        return response;
      }});

  // Windows that are not translated (posting forms, file dialogs) are closed as they show; a
  // translated one that does not close when asked is closed all the same, and told.
  m_watchdog = std::make_unique<QTimer>();
  QObject::connect(m_watchdog.get(), &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
      return;
    if (!modal->property("ptlWalkClosing").toBool()) {
      // Every window of ours speaks the user's language.
      if (auto* w = qobject_cast<ProcedureWindow*>(modal))
        m_problems.push_back(m_current + ": " + w->identity().application + " " +
                             w->identity().procedure + " opens untranslated");
      modal->setProperty("ptlWalkClosing", true);
      closeWindow(modal);
      return;
    }
    if (modal != m_stuck || modal->property("ptlWalkExploring").toBool()) {
      m_stuck = modal;
      m_ticks = 0;
    }
    if (++m_ticks < 200)
      return;
    m_problems.push_back(m_current + ": the window " + modal->objectName().toStdString() +
                         " did not close");
    modal->hide();
    m_ticks = 0;
  });
  m_watchdog->start(10);

  m_current = "Main";
  m_frame = std::make_unique<MainFrame>(*m_program);
  if (!m_frame->open()) {
    m_problems.push_back("the frame did not open");
    return false;
  }
  m_frame->show();
  if (m_settings.shown && !m_windows.empty() && m_windows.front().structure == "AppFrame")
    m_settings.shown(m_frame.get(), m_windows.front());

  // A data set of the program's version, so no upgrade runs when it is chosen.
  const fs::path data = prog / "DATA001";
  if (m_settings.server) {
    fs::create_directories(data);
    if (!recordServerStore(data.string(), *m_settings.server)) {
      m_problems.push_back("the data set's server could not be recorded");
      return false;
    }
  }
  // Made as the data sets window makes a set it adds.
  if (std::string why; !makeNewDataSet(data.string(), &why)) {
    m_problems.push_back("the data set could not be made: " + why);
    return false;
  }
  IniFile((data / kSettingsFile).string()).put("SPECS", "Version", FCVERSION());
  OVS90 set;
  set.clear();
  set.DataSetNumber = 1;
  set.SetName = "Walk";
  set.SetDirectory = data.string();
  DataSetChoice choice(dataSetServices());
  if (const SetChoice chosen = choice.choose(set); !chosen.chosen()) {
    m_problems.push_back("the data set could not be chosen: " + chosen.message);
    return false;
  }
  m_frame->afterEvent();
  return true;
}

void WindowWalk::walkAll() {
  // The framework's messages, each asked for as the program asks for them when it starts.
  m_current = "ErrorHandler";
  if (ErrorHandler* errors =
          windowServices().errorHandler ? windowServices().errorHandler() : nullptr)
    errors->wordEveryMessage();
  for (const std::string& procedure : m_services.procedures().names())
    for (BYTE request : {BYTE(NoRequest), BYTE(InsertRecord)})
      call(procedure, request);
  // Forms that refuse both: they change a row that is already there.
  for (const char* procedure : {"EDITIMPORTEDMASSES", "OLDEDITIMPORTEDMASSES"})
    call(procedure, ChangeRecord);

  // The reports that launchers call with their choices, called here with none.
  for (const std::string& report : reportCalls(m_services).names()) {
    step(report);
    Session session(&port, &m_services);
    session.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
    session.errors = windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
    callReport(report, session, ReportArguments{}, session.errors);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Windows that open only part-way through another window's work, outside the procedures
  // known by name: each is opened here as its caller opens it.
  const std::string dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
  auto inner = [&](const char* name, const std::function<void(Session&)>& open) {
    step(name);
    Session session(&port, &m_services);
    session.dataDir = dataDir;
    session.errors = windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
    open(session);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  inner("CALENDAR", [](Session& s) { CALENDAR(s, clock().today()); });
  // Reports that a window runs itself, and one that looks for its animals before it prints.
  inner("PRINTSALESANPURCGROUP", [](Session& s) { PRINTSALESANPURCGROUP(s); });
  inner("PRINTANIMALVIEW", [](Session& s) {
    const animals::AnimalViewChoice all{};
    printReport(s, *animals::animalViewReport(all, animals::animalViewHeading(s, all)));
  });
  inner("ASKAMOUNT", [](Session& s) { ASKAMOUNT(s, "A1", Number()); });
  inner("PURCHASEFORM", [](Session& s) { PURCHASEFORM(s, 1, true); });
  // The same form for an animal of a group of six whose price goes by the animals' masses: it
  // lists every animal's share as well.
  inner("PURCHASEFORM, a group of six", [](Session& s) {
    FLB10& g = s.buffer<FLB10>();
    g.clear();
    g.NumberAnimals = 6;
    g.PriceSplit = "1";
    g.PricePer = 1;
    PURCHASEFORM(s, 1, true);
  });
  inner("OUTPRICEFORM", [](Session& s) { OUTPRICEFORM(s, "A1"); });
  // The windows a long read of a scale file shows, over either import's window.
  for (const auto& [procedure, application] :
       {std::pair{"ImportRuddScale", "PTL08"}, std::pair{"OldImportRuddScale", "PTL05"}})
    inner(procedure, [procedure = procedure, application = application](Session& s) {
      readScaleFileWithProgress(s, {procedure, "", "QuickWindow", application, ""},
                                [](const ScaleReadProgress& progress) { return progress(50); });
    });
  // The window a long feeding posting shows.
  inner("FeedTransPosting", [](Session& s) {
    postWithFeedingProgress(
        s, [](const std::function<bool(int, int)>& progress) { progress(1, 2); }, nullptr,
        std::chrono::milliseconds(0));
  });
  // The table browser's windows. Its procedure, called above on a new installation, opened the
  // window that sets the first access code; with a code set it opens the password window, and a
  // right code the table chooser.
  inner("CHECKPASSWORD", [](Session& s) {
    AccessCodeCheck code(globals().read([](const Globals& g) { return g.PROGRAMDIR.str(); }));
    if (!code.codeSet())
      code.setFirstCode("20240101");
    CHECKPASSWORD(s);
  });
  inner("BrowseAnyTable", [](Session& s) { BrowseAnyTable(s, ""); });
  // The reports the camp pickers print, of the camp chosen in them.
  for (const auto& [name, print] :
       {std::pair{"PRINTCAMPWEIGHLIST", &PRINTCAMPWEIGHLIST},
        std::pair{"PRINTCAMPADG", &PRINTCAMPADG}, std::pair{"PRINTCAMPLIST", &PRINTCAMPLIST}})
    inner(name, [print = print](Session& s) {
      s.buffer<FLC10>().CampCode = "K1";
      print(s);
    });
  // The busy window of a backup, with a command that ends at once (it cannot be started).
  inner("fcBackupRestore",
        [&](Session& s) { fcBackupRestore(s, {"ptl-window-walk-runs-nothing"}, dataDir); });

  walkLogIn();
  walkBackupProgram(dataDir);
  walkChecker();
}

void WindowWalk::walkChecker() {
  // As the checker shows it when all is well, and when it found something for the user to read.
  for (const bool found : {false, true}) {
    m_current = found ? "ptlconv, what it found" : "ptlconv, all well";
    const std::vector<std::string> report =
        found ? std::vector<std::string>{"FLA01"} : std::vector<std::string>{};
    std::unique_ptr<QMainWindow> window =
        makeCheckerWindow(report, !found, 60'000, m_settings.language);
    // The size the checker gives it the first time.
    window->resize(640, 300);
    window->show();
    QCoreApplication::processEvents();
    if (m_settings.shown)
      m_settings.shown(
          window.get(),
          {kCheckerApplication, "Main", found ? "Found" : "AllWell", false, {}, {}, {}, m_current});
    window->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalk::walkLogIn() {
  // The second attempt, which shows why the first failed.
  m_current = "Login";
  QtAccessPrompter(*m_access).askLogin("Pastrel | Main", 2);
  m_current = "SupervisorSetUp";
  QtAccessPrompter(*m_access).setUpSupervisor();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalk::walkBackupProgram(const std::string& dataDir) {
  BackupSettings settings;
  settings.dataDir = dataDir;
  settings.programDir = m_settings.programDir.string();
  settings.baseName = "Ptl";
  settings.language = m_settings.language;
  BackupWindowServices services;
  services.port = &port;
  services.folder = [](QWidget*) { return std::string(); };
  services.runDialog = [](QDialog&) { return int(QDialog::Rejected); };
  // Captured and translated as the backup program translates them, in the walk's translation
  // state (the program's own translator opens and ends a state of its own).
  std::vector<WalkedWindow> translated;
  services.translate = [this, &translated](QWidget* w, const std::string& structure,
                                           const std::string& procedure, int lastControl) {
    QtWindowControls controls(w);
    WalkedWindow walked{kBackupApplication,
                        procedure,
                        structure,
                        false,
                        {},
                        captureControls(controls, lastControl),
                        objectNames(controls, lastControl),
                        m_current};
    PROTAALCLASS().VERTAALSTRUKTUUR(controls, structure, procedure, kBackupApplication,
                                    lastControl);
    translated.push_back(walked);
    record(std::move(walked));
  };
  // The messages, asked for as each backup or restore window opens: captured as single texts.
  services.translateTexts = [](const std::string& procedure, const std::vector<BackupText>& texts) {
    std::vector<std::string> out;
    for (const BackupText& t : texts)
      out.emplace_back(clipped(
          translator().translateString(t.english, t.name, procedure, kBackupApplication, 0)));
    return out;
  };
  // The windows translated since the last one shown, as they show.
  auto shown = [&](QWidget* w) {
    w->show();
    QCoreApplication::processEvents();
    if (m_settings.shown)
      for (const WalkedWindow& walked : translated)
        m_settings.shown(w, walked);
    translated.clear();
  };

  m_current = "ptlback";
  BackupFrame frame(settings, services);
  shown(&frame);
  m_current = "ptlback, File > Backup /Rugsteun";
  QWidget* make = frame.openBackup();
  shown(make);
  make->close();
  m_current = "ptlback, File > Restore /Herstel";
  QWidget* restore = frame.openRestore();
  shown(restore);
  restore->close();
  m_current = "ptlback, a backup's busy window";
  busyRunner(&frame, services.translate)({"ptl-window-walk-runs-nothing"}, dataDir);
  translated.clear();
  frame.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalk::finish() {
  if (m_finished)
    return;
  m_finished = true;
  if (m_frame) {
    m_frame->close();
    m_frame.reset();
  }
  if (m_watchdog)
    m_watchdog->stop();
  if (m_program)
    m_program->shutDown();
  m_program.reset();
  windowServices() = {};
  // The program has ended: what runs after it in this process speaks English again.
  tellUserLanguage(1);
  if (m_restoreReports)
    m_restoreReports();
  m_restoreReports = {};
  if (m_access)
    m_access->setPrompter(nullptr);
  LanguageFile& file = LanguageFile::instance();
  file.setUserPort(nullptr);
  file.setListViewer({});
  file.setHalt({});
  file.setProgramFile({});
  translator() = Translator{};
}

} // namespace ptl

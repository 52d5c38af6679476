/*
 * Turns the globals, the access component and the translator into what the main frame shows and
 * decides: its title, the status bar's date and time, the Language menu, and the rights to run
 * procedures. open() logs in, stores the handle in the globals as APPNUM, reads the set title and
 * asks for access. close() logs out and writes the settings, and it is due even when open() fails.
 * Every rights check reads the handle from the globals at the time of the call, so open() must
 * come first. refresh() and activated() keep small state so that they act only on a change or
 * after the first activation.
 */
#include "app/main_frame_logic.h"

#include "app/menu_table.h"
#include "app/program.h"
#include "app/set_title.h"
#include "app/translator_hooks.h"
#include "data/control_files.h"
#include "data/data_version.h"
#include "data/globals.h"
#include "platform/access/access_control.h"
#include "platform/base/date_time.h"
#include "platform/base/fixed_string.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/base/program_locale.h"
#include "platform/base/user_language.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/product_title.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"

#include <QLocale>
#include <QTime>

#include <array>
#include <cstdio>

namespace ptl {

namespace {

// Sunday first, as weekday() counts.
constexpr std::array<const char*, 7> kDays = {
    messageEnglish("Sunday"),    messageEnglish("Monday"),   messageEnglish("Tuesday"),
    messageEnglish("Wednesday"), messageEnglish("Thursday"), messageEnglish("Friday"),
    messageEnglish("Saturday")};
constexpr std::array<const char*, 12> kMonths = {
    messageEnglish("January"), messageEnglish("February"), messageEnglish("March"),
    messageEnglish("April"),   messageEnglish("May"),      messageEnglish("June"),
    messageEnglish("July"),    messageEnglish("August"),   messageEnglish("September"),
    messageEnglish("October"), messageEnglish("November"), messageEnglish("December")};

// The settings file in the program directory, whose "USER" section both open() and close() write.
std::string settingsPath(const std::string& programDir) {
  return settingsFileIn(programDir);
}

} // namespace

std::string frameTitle(SHORT language, const std::string& version, const std::string& title) {
  // The translated "%1 v%2" gets the product title and the version, and the clipped set title is
  // wrapped in "-[ " and " ]".
  return textIn(language, "%1 v%2", {productTitleIn(language), version}) + "-[ " +
         std::string(clipped(title)) + " ]";
}

std::string dayName(SHORT language, int weekday) {
  // A weekday outside 0..6 gives an empty name instead of reading past the end of kDays.
  if (weekday < 0 || weekday > 6)
    return {};
  return textIn(language, kDays[static_cast<std::size_t>(weekday)]); // the texts: messageEnglish
}

std::string statusDate(SHORT language, std::int32_t date) {
  Ymd d = ymdFromDate(date);
  // A month outside 1..12, such as from a zero or invalid date, gives an empty zone; month 3 picks
  // kMonths[2].
  if (d.month < 1 || d.month > 12)
    return {};
  const std::string month =
      textIn(language, kMonths[static_cast<std::size_t>(d.month - 1)]); // the texts: messageEnglish
  return dayName(language, weekday(date)) + ", " + wordedDate(d.day, month, d.year);
}

std::string statusTime(std::int32_t time) {
  // The clock as the locale writes it: 20:22 in South Africa, 8:22 PM in the United States.
  Hms t = hmsFromTime(time);
  // The hour is taken modulo 24 so QTime always gets 0..23; an hour of 24 shows as midnight.
  return QLocale().toString(QTime(t.hour % 24, t.minute), QLocale::ShortFormat).toStdString();
}

ProcedureRights loggedInUserRights(AccessControl& access) {
  ProcedureRights rights;
  // The handle is read from the globals at each call rather than captured, so the check follows
  // whichever login is current then. A reply starting with '1' allows the procedure.
  rights.allowed = [&access](const std::string& procedure) {
    const LONG handle = globals().read([](const Globals& g) { return g.APPNUM; });
    return access.ds_UserAllowed(handle, 0, 0, 1, "", procedure).starts_with('1');
  };
  rights.tellRefused = [&access] { access.ds_SecwinMessage("AccessRestricted"); };
  return rights;
}

MainFrameLogic::MainFrameLogic(AccessControl& access, ErrorHandler& errors, UserPort* port,
                               std::string programDir, std::string programFileDir,
                               Services* services)
    : m_access(access), m_errors(errors), m_port(port), m_services(services),
      m_programDir(std::move(programDir)), m_programFileDir(std::move(programFileDir)) {}

bool MainFrameLogic::open() {
  // Pushed before anything can fail, and the flag records it, so close() pops it exactly once.
  m_errors.pushProcedure("Main");
  m_procedurePushed = true;
  globals().update([this](Globals& g) { g.PROGRAMDIR = m_programDir; });

  std::string app = globals().read([](const Globals& g) { return g.AppNameDesc.str(); });
  LONG handle = m_access.ds_LoginText(std::string(clipped(app)) + " | Main", "", "", 5);
  globals().update([handle](Globals& g) { g.APPNUM = handle; });
  // A zero handle means the log-in was refused; APPNUM has already been set to zero, and false is
  // returned.
  if (handle == 0) {
    qGet();
    return false;
  }
  qAdd();

  IniManager settings(settingsPath(m_programDir));
  // An absent name falls back to kNoSetTitle, which title() later translates.
  setSetTitle(settings.fetch("USER", "Name", kNoSetTitle));
  settings.update("USER", "Prog", "Ptl");

  askAccess();
  // The activation that follows the first show must not ask again, since askAccess has just run.
  m_skipActivation = true;
  // Only an access text starting with '1' lets the frame open. Otherwise the restricted message
  // shows, and close() is still due.
  if (!m_accessText.starts_with('1')) {
    m_access.ds_SecwinMessage("AccessRestricted");
    return false;
  }
  return true;
}

void MainFrameLogic::close() {
  // Logout runs only when a handle exists, so closing after a refused log-in skips it.
  if (LONG handle = loginHandle(); handle != 0) {
    m_access.ds_Logout(handle);
    qDelete();
    qGet();
    // The entry is gone; an empty queue leaves no handle behind.
    globals().update([](Globals& g) {
      // Another login may still be queued; the handle is cleared only when the queue is empty.
      if (g.AppNumQueue.empty())
        g.APPNUM = 0;
    });
  }
  // Written on every close, also after a failed open().
  IniManager(settingsPath(m_programDir)).update("USER", "Prog", "Ptl");
  // The language picks which file the access component reads its words from, not a text.
  IniManager(m_programDir + "/" + kSecwinFile)
      .update("Secwin", "LanguageFile", userReadsAfrikaans() ? "Afrik.Irf" : "Eng.Irf");
  if (m_procedurePushed) {
    m_errors.popProcedure();
    m_procedurePushed = false;
  }
}

LONG MainFrameLogic::loginHandle() const {
  return globals().read([](const Globals& g) { return g.APPNUM; });
}

void MainFrameLogic::askAccess() {
  m_accessText = m_access.ds_UserAllowed(loginHandle(), 0, 0, 1, "", "Main");
  (void)m_access.ds_GetOldAllowed(m_accessText);
  // Counts each access check, as reported by accessChecks().
  ++m_accessChecks;
}

void MainFrameLogic::activated() {
  if (m_skipActivation) {
    m_skipActivation = false;
    return;
  }
  askAccess();
}

bool MainFrameLogic::mayRun(const std::string& procedure) {
  // Built per call, so a change of login between calls is seen.
  const ProcedureRights rights = loggedInUserRights(m_access);
  if (rights.allowed(procedure))
    return true;
  rights.tellRefused();
  return false;
}

bool MainFrameLogic::hasDataSet() const {
  // A DATADIR holding only blanks counts as no set.
  return globals().read([](const Globals& g) { return !g.DATADIR.clip().empty(); });
}

bool MainFrameLogic::refresh() {
  const SHORT lang = static_cast<SHORT>(userLanguage());
  std::string dir = globals().read([](const Globals& g) { return g.PROGRAMDIR.str(); });
  // m_refreshedLanguage starts at -1, so the first call with any other language resets the control
  // files. After that, only a change of language or program directory does.
  if (lang == m_refreshedLanguage && dir == m_refreshedDir)
    return false;
  m_refreshedLanguage = lang;
  m_refreshedDir = dir;
  SETCONTROLFILES();
  return true;
}

std::string MainFrameLogic::title() const {
  std::string set = setTitle();
  // Without a set the title says so in the user's language, as the rest of the frame does.
  if (set == kNoSetTitle)
    set = clipped(translator().translateString(kNoSetTitle, "NoSetTitle", "Main", "PTLAPP", 0));
  return frameTitle(static_cast<SHORT>(userLanguage()), FCVERSION(), set);
}

std::string MainFrameLogic::helpFile() const {
  return globals().read([](const Globals& g) { return g.HELPFILE.str(); });
}

LanguageMenu MainFrameLogic::languageMenu() {
  LanguageMenu menu;
  menu.text = std::string(
      clipped(translator().translateString("Language", "LanguageMenu", "Main", "PTLAPP", 0)));
  // The menu is shown only in translator mode 1 with at least two languages. Otherwise only its
  // text is filled, shown stays false, and the frame adds no menu.
  if (translator().mode() != 1)
    return menu;
  std::vector<std::string> list = translator().languages();
  if (list.size() <= 1)
    return menu;
  // With 12 languages, for example, the message names 12 and only the first 10 become items.
  if (list.size() > kMaxLanguages) {
    if (m_port)
      m_port->message("More than " + std::to_string(kMaxLanguages) + " languages",
                      "No Of Languages: " + std::to_string(list.size()), Icon::Exclamation);
    list.resize(kMaxLanguages);
  }
  menu.shown = true;
  SHORT current = translator().language();
  for (const std::string& entry : list) {
    LanguageEntry e = parseLanguageEntry(entry);
    // The entry whose number is the translator's current language is marked.
    menu.entries.push_back({e.number, e.name, e.number == current});
  }
  return menu;
}

void MainFrameLogic::chooseLanguage(SHORT number) {
  tellUserLanguage(number);
  translator().setLanguage(number);
  std::string path = globals().read([](const Globals& g) { return g.INIFILE.str(); });
  // Kept in the INI file only when the globals name one.
  if (!path.empty())
    IniManager(path).update("Language", "No", std::to_string(number));
}

std::unique_ptr<Session> MainFrameLogic::newSession() const {
  auto session = std::make_unique<Session>(m_port, m_services);
  session->errors = &m_errors;
  session->dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
  return session;
}

bool MainFrameLogic::startProcedure(const std::string& procedure, ProcedureRegistry& registry) {
  if (!mayRun(procedure))
    return false;
  std::unique_ptr<Session> session = newSession();
  // The session lives only for this call and is destroyed when the procedure returns.
  return registry.call(procedure, *session, &m_errors);
}

RunResult MainFrameLogic::startBackup() {
  // Another program, which can replace the data set: asked like any procedure of the menu.
  if (!mayRun(kBackupProcedure))
    return {};
  // Both directories are read in one globals read, so they come from the same moment. Without a
  // set, ptlback starts with no argument in the program directory; with one, it gets the set's
  // folder as its argument and working directory.
  const auto [programDir, dataDir] = globals().read([](const Globals& g) {
    return std::pair{g.PROGRAMDIR.str(), g.DATADIR.str()};
  });
  // Handed this program's set by name: another main program from the same program folder may
  // have chosen another set since, which the program folder's settings then name.
  RunResult r = dataDir.empty()
                    ? startDetached(m_programFileDir + "/ptlback", {}, programDir)
                    : startDetached(m_programFileDir + "/ptlback", {dataDir}, dataDir);
  // A failure is shown only when a user port exists; the result is returned either way.
  if (!r.started && m_port)
    m_port->message(userText("The backup program could not be started:|") + r.error, productTitle(),
                    Icon::Exclamation);
  return r;
}

} // namespace ptl

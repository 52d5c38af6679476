#include "app/program.h"

#include "app/program_services.h"
#include "app/shipped_data.h"
#include "app/style_kit.h"
#include "app/translator_hooks.h"
#include "app/window_font_settings.h"
#include "data/globals.h"
#include "data/language_number.h"
#include "data/library_start_stop.h"
#include "masters/library.h"
#include "platform/access/access_control.h"
#include "platform/base/fixed_string.h"
#include "platform/base/ini_file.h"
#include "platform/base/program_locale.h"
#include "platform/base/user_language.h"
#include "platform/framework/services.h"
#include "reports/library.h"
#include "transactions/library.h"
#include "ui/translator.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace ptl {

namespace {

std::string upperClipped(std::string_view s) {
  // Leading blanks are not clipped: " SAVE" is no mode text.
  return upperAscii(clipped(s));
}

} // namespace

LibraryEntries LibraryEntries::standard() {
  LibraryEntries e;
  e.initData = PTL01_INIT;
  e.initMasters = PTL05_INIT;
  e.initReports = PTL02_INIT;
  e.initTransactions = PTL08_INIT;
  e.killData = PTL01_KILL;
  e.killMasters = PTL05_KILL;
  e.killReports = PTL02_KILL;
  e.killTransactions = PTL08_KILL;
  return e;
}

ModeChoice chooseMode(const std::string& modeText, SHORT language,
                      const std::function<int()>& ask) {
  const std::string mode = upperClipped(modeText);
  if (mode == "SAVE" || mode == "2")
    return {2, 1, false};
  if (mode == "TRANSLATE" || mode == "1")
    return {1, language, true};
  if (mode == "ASK" || mode == "3") {
    int item = ask ? ask() : 0;
    if (item == 1)
      return {2, 1, false};
    // Translate, and the question dismissed (Esc): the program speaks the user's language as
    // without the question. Only "Save" records texts.
    return {1, language, true};
  }
  return {1, 1, false};
}

Program::Program(StartEnvironment env, UserPort* port, AccessControl& access,
                 LibraryEntries libraries, Services* services)
    : m_env(std::move(env)), m_port(port), m_access(access), m_libraries(std::move(libraries)),
      m_services(services), m_ini(m_env.currentDir + "/" + kWindowFile) {}

Program::~Program() {
  if (m_started && !m_ended)
    shutDown();
}

void Program::setWorkingFolder(const std::string& folder) {
  m_ini.setPath((folder.empty() ? m_env.currentDir : folder) + "/" + kWindowFile);
}

void Program::startUp() {
  if (m_started)
    return;
  m_started = true;
  m_errors.setUserPort(m_port);
  setWorkingFolder(m_env.currentDir);
  // A first start or an upgrade brings the language file and the type files to this release
  // before the translator opens them.
  if (!m_env.shippedData.empty())
    installShippedData(readShippedSources(m_env.shippedData), m_env.programFileDir,
                       m_env.currentDir, m_port);
  // "Program Path": the translator finds its language file beside the program file.
  translator().init("Program Path", "PTL", 1, 1, true, true);

  const std::string settingsPath = settingsFileIn(m_env.currentDir);
  globals().update([&](Globals& g) {
    g.INIFILE = settingsPath;
    g.LANGUAGEMODE = 1;
    g.COMPUTERNAME = m_env.computerName;
    if (m_env.userName)
      g.WINDOWSUSERNAME = *m_env.userName;
  });

  const auto [computer, user] = globals().read([](const Globals& g) {
    return std::pair{g.COMPUTERNAME.str(), g.WINDOWSUSERNAME.str()};
  });
  IniFile settings(settingsPath);
  SHORT language = readLanguageNumber(settings, perUserLanguageKey(computer, user));
  // The translation-mode question, where the settings ask it, speaks the user's language.
  tellUserLanguage(language);
  ModeChoice mode = chooseMode(settings.get("Language", "Mode", "1"), language, m_env.askMode);
  if (mode.setLanguage)
    translator().setLanguage(mode.language);
  translator().setMode(mode.mode);
  globals().update([&](Globals& g) { g.LANGUAGEMODE = mode.mode; });
  tellUserLanguage(mode.language);
  useProgramLocale(mode.language);

  // The framework's messages speak the user's language, as it is when each is shown. Every one
  // is asked for once now, so the translator knows them all before one is needed.
  m_errors.setTranslator([](const std::string& english, const std::string& name) {
    std::string t = translator().translateString(english, name, "ErrorHandler", "PTLAPP");
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  });
  m_errors.wordEveryMessage();

  anyFont() = AnyFontSettings{};
  StyleKit& style = styleKit();
  style.styleFile = m_env.programFileDir + "/PtlS.Ini";
  style.controlOffset = 1000;
  style.graphicsPath = m_env.programFileDir;
  style.style = "Basic" + std::to_string(m_env.colourDepth);
  if (m_env.applyStyle)
    m_env.applyStyle();

  m_access.setUserPort(m_port);
  m_access.ds_SetAppName(kAppName);
  m_access.ds_SetPath("", "", m_env.accessPath, 0, 1, 1);
  globals().update([](Globals& g) { g.AppNameDesc = kAppName; });
  m_access.ds_SetDefaultFont("Ms Sans Serif", 0, 8, 0, 0, 0, 400, 0);
  connectStartedProgram(*this);

  for (auto* init : {&m_libraries.initData, &m_libraries.initMasters, &m_libraries.initReports,
                     &m_libraries.initTransactions})
    if (*init)
      (*init)(&m_errors, &m_ini);
}

void Program::shutDown() {
  if (!m_started || m_ended)
    return;
  m_ended = true;
  for (auto* kill : {&m_libraries.killData, &m_libraries.killMasters, &m_libraries.killReports,
                     &m_libraries.killTransactions})
    if (*kill)
      (*kill)();
  m_access.ds_CloseTables();

  const auto [path, key] = globals().read([](const Globals& g) {
    return std::pair{g.INIFILE.str(),
                     perUserLanguageKey(g.COMPUTERNAME.str(), g.WINDOWSUSERNAME.str())};
  });
  IniManager(path).update("Language", key, std::to_string(userLanguage()));

  translator().kill();
  disconnectStartedProgram(*this);
  m_access.setUserPort(nullptr);
}

} // namespace ptl

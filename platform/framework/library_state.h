#pragma once
// What each library of the system keeps for itself: its own error handler and INI manager, the
// active ones (its own until the program's are handed over by INIT), and the once-only INIT and
// KILL flags.

#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/once.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace ptl {

namespace test {
struct LibraryReset;
}

class LibraryState {
public:
  explicit LibraryState(std::string iniPath) : m_iniPath(std::move(iniPath)) {}

  // The library's own objects become active (at load).
  void load() {
    std::lock_guard lock(m_mutex);
    if (!m_ownErrors)
      m_ownErrors = std::make_unique<ErrorHandler>();
    if (!m_ownIni)
      m_ownIni = std::make_unique<IniManager>(m_iniPath);
    m_errors = m_ownErrors.get();
    m_ini = m_ownIni.get();
  }
  // INIT: false when INIT already ran (the flag is claimed first, so a cycle of INITs ends here);
  // otherwise the caller's non-null objects become active.
  bool init(ErrorHandler* errors, IniManager* ini) {
    if (!m_initDone.claim())
      return false;
    if (!m_errors)
      load();
    if (errors)
      m_errors = errors;
    if (ini)
      m_ini = ini;
    return true;
  }
  // KILL: false when KILL already ran.
  bool kill() { return m_killDone.claim(); }

  ErrorHandler* errors() const { return m_errors.load(); }
  IniManager* ini() const { return m_ini.load(); }

private:
  friend struct test::LibraryReset;

  std::string m_iniPath;
  std::mutex m_mutex;
  std::unique_ptr<ErrorHandler> m_ownErrors;
  std::unique_ptr<IniManager> m_ownIni;
  std::atomic<ErrorHandler*> m_errors{nullptr};
  std::atomic<IniManager*> m_ini{nullptr};
  OnceFlag m_initDone;
  OnceFlag m_killDone;
};

} // namespace ptl

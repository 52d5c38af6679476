#pragma once
// The data library's frame: its process-wide variables, its once-only INIT and KILL entries, the
// active error handler and settings manager the library's procedures use, and the small
// procedures that work on the variables alone.
//
// Threads: every window reads the variables while the frame writes them. They live in one
// Globals value behind a reader-writer lock; read a field with globals().read(...) or copy the
// whole with snapshot(), and change them with globals().update(...), which runs its function
// with the lock held. Neither hands out a reference that outlives the lock.

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

class ErrorHandler;
class IniManager;
class LibraryState;
class Session;

struct Globals {
  // Paths are 1024 wide: a program or data directory of any usual length is kept whole.
  String<1024> INIFILE;
  String<160> COMPUTERNAME;
  String<80> WINDOWSUSERNAME;
  String<1024> PROGRAMDIR;
  String<1024> DATADIR;
  String<1024> A90;
  String<1024> T90;
  String<1024> OV90;
  String<1024> W01;
  String<1024> HELPFILE;
  BYTE LANGUAGEMODE = 0;
  SHORT LANGUAGENO = 0;
  String<20> AppNameDesc;

  // The log-in queue: entries, the entry buffer, and the 1-based position of the current entry
  // (0 = none).
  std::vector<LONG> AppNumQueue;
  LONG APPNUM = 0;
  std::size_t AppNumPosition = 0;
  LONG APPNUM2 = 0;
  LONG APPNUMV2 = 0;
};

class GlobalsStore {
public:
  Globals snapshot() const {
    std::shared_lock lock(m_mutex);
    return m_values;
  }

  // Runs f(const Globals&) under a shared lock; returns its result by value.
  template <class F> auto read(F&& f) const {
    std::shared_lock lock(m_mutex);
    return std::forward<F>(f)(static_cast<const Globals&>(m_values));
  }

  // Runs f(Globals&) under the exclusive lock; returns its result by value.
  template <class F> auto update(F&& f) {
    std::unique_lock lock(m_mutex);
    return std::forward<F>(f)(m_values);
  }

private:
  mutable std::shared_mutex m_mutex;
  Globals m_values;
};

GlobalsStore& globals();

// Called once by the program when the library is loaded (tests call it too): makes the library's
// own error handler and its settings manager on "./PTL01.INI" the active ones, and names the
// application.
void loadLibrary();

// The error handler and settings manager the library's procedures use now.
ErrorHandler* activeErrorHandler();
IniManager* activeIniManager();

// The library's first call: adopts each handler given (null keeps the current one) and points the
// file managers at the active error handler. Later calls do nothing.
void PTL01_INIT(ErrorHandler* errors, IniManager* ini);
// The library's last call: ends the translator. Only the first call acts, whether or not INIT
// ran.
void PTL01_KILL();

// Hooks the program connects at start-up; each does nothing until set. The translator's: INIT
// joins the translation state the program set up, KILL ends it (the translator lives above the
// data files, so it is handed in rather than called).
void setPointFileManagersAt(std::function<void(ErrorHandler&)> hook);
void setTranslatorHooks(std::function<void()> join, std::function<void()> end);

// The library's once-only state (its INIT and KILL, its own error handler and settings), for the
// reset between tests (testing/library_reset.h) only.
LibraryState& dataLibraryState();
// Puts the application's name in the variables, as loadLibrary() does; the reset between tests
// calls it again after it has cleared them.
void nameTheApplication();

// Sets the control file names, the help file and the access-control settings from PROGRAMDIR
// and LANGUAGENO (2 = Afrikaans, anything else English). Reports nothing.
void SETCONTROLFILES();

std::string FCVERSION();

// The log-in queue.
void qAdd();
void qGet();
void qDelete();

// E-mail is not offered: tells the user so and cancels the request.
void SENDEMAIL(Session& session);

} // namespace ptl

#pragma once
// The data library's process-wide variables, and the log-in queue kept in them.
//
// Threads: every window reads the variables while the library writes them. They live in one
// Globals value behind a reader-writer lock; read a field with globals().read(...) or copy the
// whole with snapshot(), and change them with globals().update(...), which runs its function
// with the lock held. Neither hands out a reference that outlives the lock.

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"

#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace ptl {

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
  // The user's language number (LANGUAGENO) is kept once for the whole process, by
  // platform/base/user_language.h: tellUserLanguage() sets it, userLanguage() reads it.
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

// The log-in queue.
void qAdd();
void qGet();
void qDelete();

} // namespace ptl

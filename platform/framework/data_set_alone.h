#pragma once
// Work that moves a data set whole (the year end) needs it alone, as a restore does: refused while
// any other program has the set chosen or its store open, on either store, whatever became of the
// set's lock file, and, on a store file, no other program opens the set until the work is done. This program's own windows do not count: they are the
// program's.

#include "platform/base/data_set_lock.h"

#include <functional>
#include <string>

namespace ptl {

class Session;

// The service: this program's shared lock on the data set it has open (the main program holds
// one while a set is chosen). Unset (a test, a program that holds none), the work takes a lock of
// its own.
struct OpenSetLock {
  std::function<DataSetLock*()> lock;
};

// Holds the session's data set alone while it lives.
class DataSetAlone {
public:
  enum class Outcome {
    Alone, // held alone
    InUse, // another program has the set open: nothing is held
    Failed // the set's server could not be asked, or the set's lock could not be taken (alone);
           // see error()
  };

  explicit DataSetAlone(Session& session);
  ~DataSetAlone();
  DataSetAlone(const DataSetAlone&) = delete;
  DataSetAlone& operator=(const DataSetAlone&) = delete;

  Outcome outcome() const { return m_outcome; }
  bool alone() const { return m_outcome == Outcome::Alone; }
  const std::string& error() const { return m_error; }

private:
  void letGo();

  Outcome m_outcome = Outcome::Failed;
  std::string m_error;
  DataSetLock* m_program = nullptr; // the program's lock, alone until let go of
  DataSetLock m_own;                // a lock of its own, without the program's
};

} // namespace ptl

#pragma once
// Marks a data set as in use. Every program that has a data set open holds a shared lock on the
// lock file in its folder for as long as it is open (several clerks may share one set); replacing
// the set's files (a restore) needs the lock alone, and is refused while anyone else holds it.
// The locks are the system's advisory locks of an open file: they go with the process, also when
// it dies, and with nothing else: no other descriptor of the file opened and closed in the process
// lets go of them.
// Every holder also holds the set's folder itself (a shared lock on the folder, which no rename of
// a file in it takes away), and taking the set alone asks the folder as well as the lock file: a
// lock file renamed, removed or replaced lets no restore or year end past a program that has the
// set chosen.

#include "platform/base/store_files.h"

#include <memory>
#include <string>

namespace ptl {

// The lock file in a data set's folder. It holds nothing and is never put in a backup.
inline constexpr const char* kDataSetLockFile = "pastrel.lock";
// The record a restore keeps in the set's folder of the files it is moving
// (platform/records/set_replace.h). Whatever else stood under its name would keep the set from
// opening, or move its files: the store gate refuses the name, as it refuses the lock file's.
inline constexpr const char* kReplaceMarker = "pastrel.restoring";

class DataSetLock {
public:
  enum class Outcome {
    None,  // no lock asked for, or released
    Held,  // the lock is ours
    InUse, // another holder keeps us out
    Failed // the lock file or the folder cannot be opened or locked; see error()
  };

  DataSetLock() = default;
  ~DataSetLock();
  DataSetLock(DataSetLock&& other) noexcept;
  DataSetLock& operator=(DataSetLock&& other) noexcept;
  DataSetLock(const DataSetLock&) = delete;
  DataSetLock& operator=(const DataSetLock&) = delete;

  // A shared lock on the set in `folder`: any number of programs hold one at once. Refused
  // (InUse) only while the set is locked alone. Never waits.
  static DataSetLock shared(const std::string& folder);
  // The lock alone: refused (InUse) while any other program holds the set. Never waits.
  static DataSetLock exclusive(const std::string& folder);

  // A shared lock of ours taken alone for a while (work that moves the set whole, as the year end
  // does): Held, ours alone until shareAgain(); InUse while any other program holds the set, the
  // lock staying shared all along (never let go of and taken again, so no other program can take
  // the set in between). While it is being taken alone, newcomers are refused. A lock not held
  // gives its outcome. Never waits.
  Outcome holdAlone();
  // Back to the shared lock after holdAlone().
  void shareAgain();

  Outcome outcome() const { return m_outcome; }
  bool held() const { return m_outcome == Outcome::Held; }
  const std::string& folder() const { return m_folder; }
  const std::string& error() const { return m_error; }

  void release();

private:
  static DataSetLock take(const std::string& folder, bool alone);

  int m_fd = -1;
  int m_folderFd = -1; // the set's folder, held shared
  // The gate refuses the lock file under any name while it is held.
  std::unique_ptr<HeldStoreFile> m_held;
  Outcome m_outcome = Outcome::None;
  std::string m_folder;
  std::string m_error;
};

} // namespace ptl

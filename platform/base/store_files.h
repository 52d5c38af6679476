#pragma once
// The names of a folder's store of records and of the files the store keeps beside it while it is
// open (its write-ahead log and the log's index), and the one gate every other open of a file
// passes, whoever names the file: the user, a setting or the program itself.
// The record layer alone opens a store's files: on Linux, closing any descriptor of a file drops
// every lock this process holds on it, the store's included, and another program may then take
// the store's log from under this one. So nothing else reads, writes, replaces or sniffs them,
// under their own names or through a link of another name. Nor does anything open what is no
// plain file: a read of a pipe waits until someone writes to it, and a device is no document.
// Every open of a file outside the record layer is made here (a test of the sources holds to it):
// the programs' own files too (the set's lock file, a restore's record, the leftovers of work cut
// off, temporary files), which may have been replaced by a link or a pipe under their names.

#include "platform/base/attempt.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace ptl {

inline constexpr const char* kStoreFileName = "pastrel.db";
// The name a restore of an older version of the backup program gave the store it set aside: the
// next program to open the set puts it back as the store when the store is missing.
inline constexpr const char* kOlderKeptStore = "pastrel.db.before-restore";

// The gate. Nothing when `path` may be opened by anything but the record layer; else what the
// user is told, in the user's language (platform/base/user_language.h; "|" starts a new line):
// - for a store file, its `-wal`, `-shm` or `-journal` (under the store's own name or the one a
//   restore gives the store it sets aside), a data set's lock file (`pastrel.lock`) or a restore's
//   record (`pastrel.restoring`), by name in any folder; a symbolic link to one; or the
//   very file (device and inode, taken with `stat`, which opens nothing) of a store file or lock
//   file this process holds open, under any name, so that a hard link is refused too; and the
//   very file of the store, log, index or journal of the folder the path lies in (or leads to),
//   whichever program holds them;
// - for a folder, a pipe, a device or a socket there, under its own name or through a link.
// A path with nothing there yet passes. Only for a path handed to what opens it itself (another
// program, a dialog's list); what this process opens, it opens through GatedFile, in one step.
struct GateRefusal {
  enum class Kind {
    StoreFile,
    NotAFile,
    // Under a name of the programs' own, what they never make there: a link, a pipe, a folder, a
    // file of more than one name.
    NotOwn
  };
  Kind kind;
  std::string text;
};
std::optional<GateRefusal> gateRefusal(const std::string& path);

// A file opened through the gate, closed when this goes.
class GatedFile {
public:
  // Opens `path` with ::open's `flags` (never handed to a program started later) once the gate
  // lets it through. A pipe or device put in the file's place between the gate and the open is
  // refused all the same, without waiting on it; a store's file put there is kept open rather than
  // closed, so that its locks stay.
  static GatedFile open(const std::string& path, int flags, mode_t mode = 0666);
  // A file of the programs' own (the set's lock file, a restore's record, a leftover of work cut
  // off, a temporary file) under its own name, which the gate keeps from everything else. Looked
  // at first without following a link and opened never through one, never waiting on a pipe, and
  // only as a plain file of one name that is none of the store files this process holds open;
  // anything else is refused (NotOwn, or StoreFile for a store's file of this process's, kept open
  // so that its locks stay), in words that name the file. With O_CREAT and nothing there, the file
  // is made.
  static GatedFile openOwn(const std::string& path, int flags, mode_t mode = 0666);
  // A new file of the programs' own, named after `pattern`, whose last six characters ("XXXXXX")
  // the system makes unique; `pattern` then holds the name.
  static GatedFile makeUnique(std::string& pattern);
  // A new file of no name in `folder`, gone once closed (where the system cannot make one without
  // a name, made under a unique name and unnamed at once).
  static GatedFile makeUnnamed(const std::string& folder);
  // A folder, to write its entries through to the disk or to lock it; with `noFollow`, never
  // through a link.
  static GatedFile openFolder(const std::string& path, bool noFollow = false);

  GatedFile() = default;
  ~GatedFile();
  GatedFile(GatedFile&& other) noexcept;
  GatedFile& operator=(GatedFile&& other) noexcept;
  GatedFile(const GatedFile&) = delete;
  GatedFile& operator=(const GatedFile&) = delete;

  bool isOpen() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  // Hands the descriptor over to a caller that closes it itself (and sees what closing says).
  int release() { return std::exchange(m_fd, -1); }
  // The gate's refusal in words, or empty.
  const std::string& refusal() const { return m_refusal; }
  // What the gate refused it as, if it did.
  std::optional<GateRefusal::Kind> refusedAs() const { return m_refusedAs; }
  // The system's error number of an open that failed (ENOENT: nothing there), or 0.
  int error() const { return m_error; }
  // Why the file is not open, as the user is to read it: the refusal told whole, or the system's
  // words for the error.
  Attempt outcome() const;

private:
  int m_fd = -1;
  int m_error = 0;
  std::string m_refusal;
  std::optional<GateRefusal::Kind> m_refusedAs;
};

// The whole of the file at `path`, read through the gate.
struct GatedRead {
  std::optional<std::string> bytes; // read whole, or nothing
  std::string refusal;              // the gate's refusal, or empty
  int error = 0;                    // the system's error number of a failed open or read, or 0
  // Why it could not be read, as GatedFile::outcome says.
  Attempt outcome() const;
};
GatedRead readThroughGate(const std::string& path);

// A store file or lock file this process holds open, from the moment it is made until it is
// destroyed: the gate refuses it (and, for a store, the log, index and journal beside it) under
// any name. The record layer makes one for every store it opens, the data set's lock one for its
// lock file.
class HeldStoreFile {
public:
  enum class Kind { Store, Lock };
  HeldStoreFile(const std::string& path, Kind kind);
  ~HeldStoreFile();
  HeldStoreFile(const HeldStoreFile&) = delete;
  HeldStoreFile& operator=(const HeldStoreFile&) = delete;

private:
  unsigned long m_id = 0;
};

} // namespace ptl

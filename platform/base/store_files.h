#pragma once
// The names of a folder's store of records and of the files the store keeps beside it while it is
// open (its write-ahead log and the log's index), and the one gate every path a user names passes.
// The record layer alone opens them: on Linux, closing any descriptor of a file drops every lock
// this process holds on it, the store's included, and another program may then take the store's
// log from under this one. So nothing else reads, writes, replaces or sniffs them, even when the
// user names one, under its own name or through a link of another name.

#include <memory>
#include <optional>
#include <string>

namespace ptl {

inline constexpr const char* kStoreFileName = "pastrel.db";

// What a refusal to read, write or replace one of them says.
inline constexpr const char* kStoreFileText = "the file belongs to a store of records";

// True when `path` must not be opened by anything but the record layer: a store file, its
// `-wal`, `-shm` or `-journal`, or a data set's lock file (`pastrel.lock`), by name in any folder;
// a symbolic link to one; or, under any name, the very file (device and inode, taken with `stat`,
// which opens nothing) of a store file or lock file this process holds open, so that a hard link
// is refused too.
bool isStoreFile(const std::string& path);

// kStoreFileText when `path` is such a file, else nothing.
std::optional<std::string> storeFileReason(const std::string& path);

// What the user is told when `path` is refused as such a file: the file, why, and what to do, in
// Afrikaans or English ("|" starts a new line).
std::string storeFileRefusal(const std::string& path, bool afrikaans);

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

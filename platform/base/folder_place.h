#pragma once
// Where a folder's files really lie: on this computer's own disks, or on another computer reached
// over the network (NFS, SMB/CIFS and the like), and whether this program may write them. A store
// file kept on a network file system is not safe: its locks do not reach the other computers, and
// the write-ahead log's shared memory belongs to one host, so two computers writing it at once
// damage it. A store in a folder that cannot be written can be read, never saved.

#include <functional>
#include <string>

namespace ptl {

struct FolderPlace {
  bool network = false;
  std::string kind; // the network file system's name ("NFS", "SMB/CIFS"), for the message
  // The folder's files cannot be written by this program: a file system mounted read-only, or a
  // folder the user may not write in.
  bool readOnly = false;
};

// Tells where a folder lies. The programs ask the real file system (probeFolder); tests hand in
// one that answers what they need.
using FolderProbe = std::function<FolderPlace(const std::string& folder)>;

// The file system of `folder`, or of its nearest parent that exists when the folder is still to
// be made, and whether this program may write there. A folder that cannot be looked at counts as
// local and writable: opening its files then fails with the reason of its own.
FolderPlace probeFolder(const std::string& folder);

// Whether the file system type (statfs's f_type) is one reached over the network; `kind` is set
// to its name when it is.
bool isNetworkFileSystem(long type, std::string* kind = nullptr);

// The probe to use: `probe` when set, else the real one.
FolderPlace folderPlace(const FolderProbe& probe, const std::string& folder);

// The same on one line, in English, as a store's refusal gives it.
std::string networkFolderReason(const std::string& folder, const FolderPlace& place);

// The message a program shows when it refuses a data set whose folder lies on a network file
// system: why, and what to do instead. In Afrikaans for language 2, else in English; "|" starts a
// new line.
std::string networkFolderMessage(const std::string& folder, const FolderPlace& place,
                                 int language);

} // namespace ptl

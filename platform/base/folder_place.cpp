/*
 * Decides whether a folder lies on a network file system and whether this program can write there,
 * and words the refusal that follows. probeFolder makes the path absolute, climbs to its nearest
 * existing ancestor, and asks statfs for the file system type, which isNetworkFileSystem looks up
 * in a fixed table. It then asks statvfs and access whether the folder can be written. folderPlace
 * lets a caller hand in its own probe, and the two message functions turn a FolderPlace into a
 * one-line reason or a translated message.
 */
#include "platform/base/folder_place.h"
#include "platform/base/message_texts.h"

#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace ptl {

namespace {

// Pairs a statfs type number with the name shown in messages; several numbers share one name.
struct NetworkType {
  long type;
  const char* name;
};

// statfs(2)'s magic numbers of the file systems that keep their files on another computer.
constexpr NetworkType kNetworkTypes[] = {
    {0x6969, "NFS"},
    {0x517B, "SMB/CIFS"},
    {static_cast<long>(0xFF534D42), "SMB/CIFS"},
    {static_cast<long>(0xFE534D42), "SMB/CIFS"},
    {0x564C, "NCP"},
    {0x73757245, "Coda"},
    {0x5346414F, "AFS"},
    {0x6B414653, "AFS"},
    {0x01021997, "9P"},
    {0x00C36400, "Ceph"},
    {0x01161970, "GFS2"},
    {0x7461636F, "OCFS2"},
    {0x0BD00BD0, "Lustre"},
    {0x47504653, "GPFS"},
    {0x20030528, "OrangeFS"},
};

} // namespace

bool isNetworkFileSystem(long type, std::string* kind) {
  // The kernel gives f_type as a signed word: compare the 32 bits the magic numbers have.
  const auto bits = static_cast<unsigned long>(type) & 0xFFFFFFFFul;
  // The first matching entry sets kind; when none matches, kind is left as the caller had it.
  for (const NetworkType& n : kNetworkTypes)
    if ((static_cast<unsigned long>(n.type) & 0xFFFFFFFFul) == bits) {
      if (kind)
        *kind = n.name;
      return true;
    }
  return false;
}

FolderPlace probeFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty folder means the current one; if the path cannot be made absolute, the default
  // FolderPlace (local, writable) is returned.
  fs::path at = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec)
    return {};
  at = at.lexically_normal();
  // A folder still to be made lies where its nearest existing parent does.
  while (!fs::exists(at, ec) && at.has_parent_path() && at.parent_path() != at)
    at = at.parent_path();
  struct statfs info {};
  // A failing statfs also gives the default, local and writable.
  if (::statfs(at.c_str(), &info) != 0)
    return {};
  FolderPlace place;
  place.network = isNetworkFileSystem(static_cast<long>(info.f_type), &place.kind);
  struct statvfs mount {};
  // Read-only when the mount says so or when access refuses writing; a failed statvfs alone does
  // not count as read-only.
  place.readOnly = (::statvfs(at.c_str(), &mount) == 0 && (mount.f_flag & ST_RDONLY) != 0) ||
                   ::access(at.c_str(), W_OK) != 0;
  return place;
}

FolderPlace folderPlace(const FolderProbe& probe, const std::string& folder) {
  return probe ? probe(folder) : probeFolder(folder);
}

std::string networkFolderReason(const std::string& folder, const FolderPlace& place) {
  return "the folder " + folder + " lies on a network file system" +
         (place.kind.empty() ? "" : " (" + place.kind + ")") +
         ", where two computers writing the store at once would damage it: keep the data set on "
         "this computer's own disk, or make it a server data set";
}

std::string networkFolderMessage(const std::string& folder, const FolderPlace& place,
                                 int language) {
  // With no kind, %2 is empty and the sentence reads without brackets.
  const std::string kind = place.kind.empty() ? "" : " (" + place.kind + ")";
  return textIn(language,
                "The data set's folder %1 lies on a network drive%2.|Its files cannot be kept "
                "safely there: two computers writing them at the same time damage them.|Keep the "
                "data set on this computer's own disk, or make it a server data set (PostgreSQL) "
                "that several computers can use together.",
                {folder, kind});
}

} // namespace ptl

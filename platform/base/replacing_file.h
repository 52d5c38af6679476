#pragma once
// A file the user asked for, written whole or not at all: the bytes go to a temporary file in the
// target's folder, which takes the target's name only once everything is written and on the disk.
// Until then, and after any failure, a file of that name stays as it was and the temporary file is
// removed. A file the user has made read-only is never replaced. Every failure says why in the
// system's words ("No space left on device"). Documents and exports are written through it.

#include "platform/base/attempt.h"

#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// What a refusal to replace a read-only file says.
inline constexpr const char* kReadOnlyFileText = "the file is read-only";

// Why `path` must not be replaced: kReadOnlyFileText when the user has made it read-only (its
// owner may not write it, even where the system would let this user), else nothing (it may be
// replaced, or it is not there).
std::optional<std::string> readOnlyReason(const std::string& path);

class ReplacingFile {
public:
  explicit ReplacingFile(std::string target);
  ~ReplacingFile(); // removes the temporary file unless it was committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& target() const { return m_target; }
  // Refuses what the store gate refuses (platform/base/store_files.h) and a read-only target,
  // then makes the empty temporary file.
  Attempt create();
  // Where the bytes go, for a writer that opens the file itself.
  const std::string& temporaryPath() const { return m_temporary; }
  // Appends bytes to the temporary file.
  Attempt write(std::string_view bytes);
  // Puts the temporary file in the target's place: written through to the disk first (a full
  // disk or a failing drive shows here, while the old file is still there), given the
  // permissions of the file it replaces, and a read-only target refused once more.
  Attempt commit();

private:
  std::string m_target;
  std::string m_temporary;
  int m_fd = -1;
  bool m_committed = false;
};

// Removes the files in `folder` named `prefix` and six letters or digits (a writer's temporary
// file, made unique from `prefix` + "XXXXXX") that nobody works on any more: those of a writer that
// was cut off. A writer keeps its file locked (BSD `flock`) while it works, so a file still locked
// belongs to one running now and stays; so does anything a writer never leaves (a link, a pipe, a
// file of more than one name or of another user), which is not even opened.
void removeUnlockedLeftovers(const std::string& folder, std::string_view prefix);

} // namespace ptl

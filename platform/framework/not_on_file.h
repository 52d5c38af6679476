#pragma once
// A code typed that names a record of another file (a camp, a client, an account): whether the
// file holds it, and the message when it does not.

#include "platform/records/store.h"

#include <string>
#include <string_view>

namespace ptl {

class FileManager;

// The message for a code typed into the field named `field` (when given) that is not on file, in
// English or Afrikaans ("|" starts a new line).
std::string notOnFileMessage(const std::string& typed, bool afrikaans,
                             const std::string& field = {});

// Whether a code typed is on file, or whether that could not be read: a code that could not be
// looked for is neither on file nor missing.
enum class CodeFound { OnFile, NotOnFile, Unread };

// Reads whether `file` holds `code` (a record whose key `key` starts with it), without touching
// the file's buffer or position; a file not yet open is opened for it. A read that fails is
// Unread: the store's error goes into `failure` when one is given, for the caller to tell (a
// posting fails with it), and is otherwise told through the file's error handler (a server out
// of reach once for the user's action). A file that cannot be opened is Unread as well, told by
// its handler as it opened (`failure` stays ok).
CodeFound findCode(FileManager& file, int key, std::string_view code, DbResult* failure = nullptr);

} // namespace ptl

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

// Reads whether the open `file` holds `code` (a record whose key `key` starts with it) into
// `found`, without touching the file's buffer or position. The store's error when it cannot be
// read: a code that could not be looked for is neither on file nor missing.
DbResult findCode(FileManager& file, int key, std::string_view code, bool& found);

} // namespace ptl

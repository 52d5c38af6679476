#pragma once
// A failed read of a data file told as the file manager tells its own: Msg::GetFailed through an
// error handler, naming the file and giving the store's text.

#include "platform/framework/error_handler.h"
#include "platform/records/store.h"

#include <string>

namespace ptl {

class FileManager;

// Tells through `errors` that a read of `file` failed with `r`; returns the level of the message
// shown.
Level reportReadFailure(ErrorHandler& errors, std::string file, const DbResult& r);
// The same through the file's own error handler.
Level reportReadFailure(FileManager& file, const DbResult& r);

} // namespace ptl

#pragma once
// Tag flags: the byte a tag list sets in the records that a following posting or report acts on,
// written without a window. The tick and cross that show the flags are the tag lists' own.

#include "platform/framework/file_manager.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace ptl {

class TagFlags {
public:
  // `flagField` is the file's tag byte.
  TagFlags(FileManager& file, int flagField) : m_file(file), m_flag(flagField) {}

  // Turns the tag of the record at `position` over: 1 unless it was 1, then 0. Returns the new
  // flag, or -1 when the record could not be read or written (the file manager has said why).
  int toggle(std::int64_t position);
  // Sets the flag of every record: all are changed or none.
  Level setAll(BYTE flag);
  // Gives every record the flag `flagOf` returns for it (none: the record keeps its flag), in one
  // posting: all are changed or, after a failure told through the file's error handler, none.
  // Every record is read before the first is written, so the reading never meets a record it has
  // just written, and records that could not be read tag none of them.
  Level setEach(const std::function<std::optional<BYTE>(const void* record)>& flagOf);

private:
  FileManager& m_file;
  int m_flag;
};

} // namespace ptl

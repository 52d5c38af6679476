#pragma once
// Tag flags: the byte a tag list sets in records that a following posting or report acts on.

#include "platform/framework/file_manager.h"

namespace ptl {

class TagList {
public:
  // `flagField` is the file's tag byte.
  TagList(FileManager& file, int flagField) : m_file(file), m_flag(flagField) {}

  // Turns the tag of the record at `position` over: 1 unless it was 1, then 0. Returns the new
  // flag, or -1 when the record could not be read or written (the error handler has said why).
  int toggle(std::int64_t position);
  // Sets the flag of every record in one transaction: all are changed or none.
  Level setAll(BYTE flag);

private:
  FileManager& m_file;
  int m_flag;
};

} // namespace ptl

#pragma once
// Tag flags: the byte a tag list sets in records that a following posting or report acts on, and
// the pictures that show it.

#include "platform/framework/file_manager.h"
#include "platform/windows/record_list.h"

#include <QIcon>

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

// The tick (tagged) and the cross (any other flag) of a tag list's rows and buttons, drawn rather
// than loaded so they need no files.
QIcon tagIcon(bool tick);
// Shows the tick beside the rows of a list whose tag byte `flagField` holds 1, and the cross
// beside the others, in `column`.
void showTagIcons(RecordListModel* model, int column, int flagField);

} // namespace ptl

#pragma once
// The pictures that show a tag list's flags (the flags themselves are written by TagFlags).

#include "platform/windows/record_list.h"

#include <QIcon>

#include <functional>

namespace ptl {

// The tick (tagged) and the cross (any other flag) of a tag list's rows and buttons, drawn rather
// than loaded so they need no files.
QIcon tagIcon(bool tick);
// Shows the tick beside the rows of a list whose tag byte `flagField` holds 1, and the cross
// beside the others, in `column`.
void showTagIcons(RecordListModel* model, int column, int flagField);
// The same for tags the list's window keeps besides the records: `tagged` tells a row's.
void showTagIcons(RecordListModel* model, int column, std::function<bool(const void*)> tagged);

} // namespace ptl

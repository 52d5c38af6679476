#pragma once
// The browse window's column rules worked out without a screen: which columns the
// "DisableColumns" patterns make read-only, and the choice of columns to hide.

#include "tablebrowser/columns/browse_column.h"

#include <string>
#include <vector>

namespace ptl {

// Whether `text` fits `pattern`: "*" stands for any run of characters, "?" for any one
// character; letter case and trailing blanks are ignored. A blank pattern fits nothing.
bool wildcardMatch(const std::string& pattern, const std::string& text);

// The patterns of a "DisableColumns" setting, split at each "|" (an empty piece is a blank
// pattern).
std::vector<std::string> disableColumnPatterns(const std::string& setting);

// Whether a column shown under `name` is read-only by one of the patterns.
bool columnDisabled(const std::string& name, const std::vector<std::string>& patterns);

// Spreads every tick to the other columns of the same field, so that an array field is hidden
// or shown as a whole. `ticks` has one entry per column.
void tickWholeFields(const std::vector<ColumnNameQType>& columns, std::vector<bool>& ticks);

// Whether every column is ticked (hiding them all is refused).
bool ticksEveryColumn(const std::vector<bool>& ticks);

} // namespace ptl

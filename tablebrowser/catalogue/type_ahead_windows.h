#pragma once
// The keys of a list searched by type-ahead (the table chooser, "Select table"): a letter or digit
// searches on, Backspace takes the last one back, F3 goes to the next match, Ctrl+Home empties
// the search, Enter chooses.

#include "tablebrowser/catalogue/table_chooser.h"

class QKeyEvent;

namespace ptl {

enum class TypeAheadKey {
  Other,    // not a key of the type-ahead: the list handles it
  Choose,   // Enter
  Searched, // the search moved: select `*row` and show the search text
};

// Works `key` on the list whose 1-based highlighted row is `current`.
TypeAheadKey typeAheadKey(TypeAhead& search, const QKeyEvent& key, int current, int* row);

} // namespace ptl

#pragma once
// The keys of a list searched by type-ahead (the table chooser, "Select table"): a letter or digit
// searches on, Backspace takes the last one back, F3 goes to the next match, Ctrl+Home empties
// the search, Enter chooses.

#include "tablebrowser/catalogue/table_chooser.h"

#include <functional>

class QEvent;
class QKeyEvent;
class QLabel;

namespace ptl {

enum class TypeAheadKey {
  Other,    // not a key of the type-ahead: the list handles it
  Choose,   // Enter
  Searched, // the search moved: select `*row` and show the search text
};

// Works `key` on the list whose 1-based highlighted row is `current`.
TypeAheadKey typeAheadKey(TypeAhead& search, const QKeyEvent& key, int current, int* row);

// A window's event filter on its type-ahead list: a key press that is a type-ahead key runs
// `choose` (Enter) or `moved` with the row the search went to, and is taken (true).
bool takeTypeAheadKey(TypeAhead& search, QEvent* event, int current,
                      const std::function<void()>& choose, const std::function<void(int)>& moved);

// Shows the search typed so far in `text`, and enables `prompt` while a search is on.
void showTypeAhead(const TypeAhead& search, QLabel* text, QLabel* prompt);

} // namespace ptl

#pragma once
// Entries for numbers and money typed by the user: once the entry is left, what was typed is
// shown through the entry's picture ("15000" becomes "15,000.00" under "@n-15.2"), so the user
// sees the value the window will take. A text that is no number of the picture stays as typed,
// for the window to refuse when it takes the value.

#include <string>

class QLineEdit;

namespace ptl {

// Shows the entry's number through `picture` each time the user leaves the entry, and aligns it
// to the right.
void markNumberEntry(QLineEdit* entry, const std::string& picture);

// The entry's text shown through `picture`; false (and the text left as it is) when it is not a
// number of the picture.
bool showNumberThroughPicture(QLineEdit* entry, const std::string& picture);

} // namespace ptl

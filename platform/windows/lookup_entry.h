#pragma once
// A code entry with a list to choose its code from (a camp, a client, an account). The list
// opens when the user moves into the entry (Tab, Shift+Tab, a click or its prompt's letter) while
// its code is not on file, and when the user leaves the entry with Tab while its code is still not
// on file: Tab from an empty client opens the clients, never the next field's list. A code chosen
// lets the Tab go on to the next field; a list closed without a choice keeps the focus in the
// entry. The focus the window gives the entry itself, or that comes back from a list or a message,
// opens nothing; nor does a read-only or disabled entry.

#include <functional>

class QLineEdit;

namespace ptl {

struct LookupEntry {
  // Whether the list should open now: the entry's code (as typed) is not on file, and the window
  // takes codes at this moment.
  std::function<bool()> wanted;
  // Opens the list; true when a code was chosen and put into the entry.
  std::function<bool()> open;
  // Whether moving into the entry opens the list too, or only leaving it with Tab.
  bool onEntry = true;
};

// Gives `entry` its list; the behaviour lives as long as the entry.
void attachLookup(QLineEdit* entry, LookupEntry lookup);

} // namespace ptl

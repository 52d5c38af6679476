#pragma once
// A code entry with a list to choose its code from (a camp, a client, an account). The list
// opens when the user moves into the entry (Tab, Shift+Tab, a click or its prompt's letter) while
// its code is not on file, and when the user leaves the entry with Tab while its code is still not
// on file: Tab from an empty client opens the clients, never the next field's list. A code chosen
// lets the Tab go on to the next field; a list closed without a choice keeps the focus in the
// entry. The focus the window gives the entry itself, or that comes back from a list or a message,
// opens nothing; nor does a read-only or disabled entry. Enter in the entry chooses its code (the
// list opens while the code is not on file) or checks it, and never presses the form's OK: not
// even when the list could not open.

#include "platform/framework/not_on_file.h"

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace ptl {

class FileManager;
class Session;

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
// Whether `widget` is a code entry given its list by attachLookup(): its window's default button
// does not take the Enter typed there.
bool isCodeEntry(const QWidget* widget);

// Tells the user that the entry's code is not on file (through the session's user port, in the
// windows' language, naming the field by its prompt) and gives the entry the focus with its text
// selected, without opening its list.
void refuseCode(Session& session, QLineEdit* entry);

// The codes of a form on OK, each as `find` finds it (findCode()): true when every code of
// `entries` is on file. Otherwise false: the first code not on file is refused (refuseCode()), and
// a code that could not be read was told as that by its read and is not told as missing. A blank
// entry passes: it is for the posting to refuse.
bool codesOnFile(Session& session, const std::vector<QLineEdit*>& entries,
                 const std::function<CodeFound(QLineEdit*)>& find);

} // namespace ptl

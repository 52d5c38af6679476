#pragma once
// Date entries: each shows the form it reads as its empty text, and a date typed in an order
// other than the entry's own ("2026/11/01" where the day comes first) is refused with a message
// that names the field and shows the form the entry reads, never silently.

#include "platform/base/picture.h"

#include <cstdint>
#include <optional>
#include <string>

class QLineEdit;
class QString;
class QWidget;

namespace ptl {

class Session;

// The form a date picture reads, for the user: "DD/MM/YYYY", "MM/DD/YY", "YYYY/MM/DD"; for the
// locale's short date its order and separator. Afrikaans writes the year "JJJJ".
std::string dateForm(const Picture& picture, bool afrikaans = false);
// "day first", "month first" or "year first" (Afrikaans "dag eerste", ...).
std::string dateOrderWords(const Picture& picture, bool afrikaans = false);

// The message for a text that is not a date of the picture, with the field's name (when given),
// the form it reads and an example (today's date), in the language of the windows ("|" starts
// a new line). For an empty text, where a date is wanted, it asks for one in that form.
std::string notADateMessage(const std::string& typed, const Picture& picture, bool afrikaans,
                            const std::string& field = {});

// The name of the field an entry holds, as its window shows it: the text of the label that is
// its buddy (or that is named after it with ":Prompt"), or an option group's own title, without
// its accelerator mark and the colon after it; "" when it has none.
std::string fieldName(const QWidget* entry);
// The name a prompt's text gives its field: "&Date :" names "Date".
std::string promptName(QString prompt);

// "DD/MM/YYYY, day first": the form and order a date entry of the picture reads, in the windows'
// language, for a tip or a note beside the entry.
std::string dateHint(const std::string& picture);

// Marks an entry as reading dates of the picture: its tip and its empty text show the form.
// A tip the entry already has is kept.
void markDateEntry(QLineEdit* entry, const std::string& picture);

// For an entry that serves one field after another (editing in a list): its empty text shows the
// form of a date picture, and nothing for any other picture.
void showDateForm(QLineEdit* entry, const std::string& picture);

// Tells the user that `typed` is not a date of the picture for the field named `field` (through
// the session's user port, in the windows' language).
void tellNotADate(Session& session, const std::string& typed, const Picture& picture,
                  const std::string& field = {});

// Tells the user that the entry's text is not a date of the picture (through the session's user
// port, in the windows' language) and gives the entry the focus with its text selected. Asked
// again for the same entry before the keystroke has been handled, it only gives the focus.
void refuseDate(Session& session, QLineEdit* entry, const Picture& picture);

// The date typed in the entry (0 when it is blank), or nothing after refuseDate.
std::optional<std::int32_t> takeDate(Session& session, QLineEdit* entry,
                                     const std::string& picture);

// As takeDate, for an entry that must hold a date: a blank one is refused too.
std::optional<std::int32_t> takeRequiredDate(Session& session, QLineEdit* entry,
                                             const std::string& picture);

} // namespace ptl

#pragma once
// Entries for numbers and money typed by the user: once the entry is left, what was typed is
// shown through the entry's picture ("15000" becomes "15,000.00" under "@n-15.2"), so the user
// sees the value the window will take. A text that is no number of the picture stays as typed and
// is told at once, with a message that names the field, and again when the window takes the
// value: never silently.

#include "platform/base/picture.h"
#include "platform/records/descriptor.h"

#include <cstdint>
#include <optional>
#include <string>

class QLineEdit;

namespace ptl {

class Session;

// Shows the entry's number through `picture` each time the user leaves the entry, and aligns it
// to the right. A text that is no number of the picture is told then (refuseNumber, through the
// window's session), unless the entry takes no typing.
void markNumberEntry(Session& session, QLineEdit* entry, const std::string& picture);

// The number typed in the entry, scaled by the picture's places (0 for a blank text); nothing
// when it is no number of the picture, after telling the user (refuseNumber, naming the field by
// its prompt).
std::optional<std::int64_t> takeNumber(Session& session, QLineEdit* entry,
                                       const std::string& picture);

// The entry's text shown through `picture`; false (and the text left as it is) when it is not a
// number of the picture.
bool showNumberThroughPicture(QLineEdit* entry, const std::string& picture);

// The whole numbers a window lets a field take where they are fewer than the field holds (a mass
// no weighing can carry is no mass).
struct NumberLimits {
  std::int64_t low = 0, high = 0;
};

// The message for `typed`, refused by the number field `field` read through `picture`: not a
// number, or a number the field cannot hold (more digits than it has, or below 0 where it has no
// sign). It names the field (`name`, when given) and the numbers the field takes (`limits` when
// given; from 0 when `noneBelowZero`, for a field whose record refuses a value below 0), in English
// or Afrikaans ("|" starts a new line).
std::string unfitNumberMessage(const std::string& typed, const FieldDesc& field,
                               const Picture& picture, bool afrikaans,
                               const std::string& name = {},
                               const std::optional<NumberLimits>& limits = {},
                               bool noneBelowZero = false);

// Tells the user that the entry's text is no value of the number field (through the session's
// user port, in the windows' language, naming the field `name`, or by its prompt when empty) and
// gives the entry the focus with its text selected. Asked again for the same entry before the
// keystroke has been handled, it only gives the focus.
void refuseNumber(Session& session, QLineEdit* entry, const FieldDesc& field,
                  const Picture& picture, const std::string& name = {},
                  const std::optional<NumberLimits>& limits = {});

// The message for a field left at 0 where it wants an amount: "Mass: type a value above 0."
std::string aboveZeroMessage(const std::string& name, bool afrikaans);

// The message for a field left blank where it wants a text or a code: "Account: it cannot be
// blank."
std::string blankMessage(const std::string& name, bool afrikaans);

// Tells the user that the entry wants a value above 0 (naming the field `name`, or by its prompt
// when empty) and gives the entry the focus with its text selected.
void refuseZero(Session& session, QLineEdit* entry, const std::string& name = {});

} // namespace ptl

#pragma once
// Whether a posting may write a transaction line for an animal on a given date.

#include "platform/base/types.h"

#include <string_view>

namespace ptl {

class Session;

// Asked once per animal by the postings, with the animal's record in the session's FLA01
// buffer and `animalCode` its code (when the buffer holds another animal, the named one is read
// into it first; an unknown code gives 0). `date` is a day number. Returns 1 to post the line,
// 0 not to post it for this animal.
//
// - A date before the purchase date is refused with a warning.
// - A date before the last camp change asks the user: "Yes" posts to the camp the animal was in
//   on that date (the camp it left at its first move after the date), "No" skips the animal,
//   " Current camp " posts to the camp it is in now.
// - Any other date is accepted.
//
// It only decides and writes nothing to the store: on "Yes" the earlier camp goes into
// A01:CampCode in the buffer, for the caller's lines; the stored animal stays in its current camp,
// and any animal record the caller writes must carry that camp, not the buffer's. A caller that
// posts only part of a period there compares the camp with the one it had. When no camp-change
// line after the date is found the user is warned and the line goes to the current camp. The
// FLT10 buffer and read position are left as they were. Messages follow GLO:LANGUAGENO (2 =
// Afrikaans).
BYTE CHECKDATE(Session& session, std::string_view animalCode, LONG date);

} // namespace ptl

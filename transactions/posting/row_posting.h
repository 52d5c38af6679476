#pragma once
// One row of a single-animal posting without a document (a weighing, a treatment), typed in a list:
// the row checked, its posting date checked for the animal, and its line written together with the
// animal's figures that follow from its lines, in one transaction. The delete of such a line goes
// the same way. The postings differ only in the line's own values and in which figures follow.

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/framework/session.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// How a row's posting ended: Posted, written whole; Refused with the row's or the window's message
// when the row is refused, lacks what it needs or a value does not fit, Refused without one when
// the user chose not to post a row dated before the animal's last camp change; Failed on a file
// error, with the store's text, or without one when the file's error handler told it. Nothing is
// written unless it is Posted.
struct RowResult {
  PostingResult posting{PostingResult::Outcome::Failed, {}};
  std::int64_t position = 0; // the line written
  // Why the row was not posted, or what was noted of the line posted, in a few words for a
  // posting of many rows to gather into one message (PassedOver); empty when there is nothing to
  // tell (posted plainly, or passed over at the user's answer).
  std::string reason = {};
};

// Why a line cannot be posted for an animal no longer in the herd, a reason of a posting's one
// message, in the user's language.
std::string notInHerdReason();

// What one kind of row gives the frame.
struct AnimalRowPosting {
  std::string_view animalCode;
  std::int64_t position = 0; // the stored line being changed; 0 for a new line
  LONG date = 0;
  BYTE trCode = 0;
  // Whether the row holds what it needs; without it the row is refused with `incomplete`.
  bool complete = false;
  // The message for a row that lacks what it needs, or whose value does not fit its field, in the
  // user's language.
  std::string incomplete = {};
  // Why the row cannot be posted although it is complete; nothing when it can.
  std::optional<std::string> refusal;
  // Gives the line its own values; false when one of them does not fit its field.
  std::function<bool(FLT10& line)> fill;
  // Brings the animal's figures up to date with its lines; a failure is reported on the way.
  std::function<Level()> refresh;
  // Asks which camp the line goes to when the date lies before the animal's last camp change;
  // without it the row is not posted then.
  CampAsker askCamp = {};
  // A change: the line as the list read it. When the stored line is no longer so (another window
  // or user changed or deleted it), nothing is written and the row is refused, changedMeanwhile.
  const FLT10* asRead = nullptr;
};

// Posts the row: with a `refusal` that refusal, without what it needs the message `incomplete`
// (under the product's title); else the date check (checkRowDate), then the line written with the animal's code,
// the date, the code and the camp the check chose (the animal stays in its camp) and its own
// values, and the animal's figures refreshed - all in one transaction, so a file error leaves
// every file as it was. Nothing is shown: the window that posted the row asks the camp question
// (row.askCamp) and shows the result - the date check's refusal, or, posted, its note of a line
// put in the current camp for want of a camp change after the date.
RowResult postAnimalRow(Session& session, const AnimalRowPosting& row);

// The date check of one animal's row, before the row's own transaction: the camp its line carries
// (the earlier camp when the user chose it; the animal itself stays where it is), the result
// posted with the check's note; or nothing when the row is refused (the result says why) or the
// animal cannot be read. An animal no longer in the herd is refused: it gets no more lines.
std::optional<std::string> checkRowDate(Session& session, std::string_view animalCode, LONG date,
                                        const CampAsker& askCamp, RowResult& result);

// Deletes the line at `position` and brings its animal up to date with `refresh` (given the
// animal's code), in one transaction: Posted when both landed; else both stay as they were, and
// the result is Failed - quietly when a file's error handler or `refresh` reported it on the way,
// with the store's text otherwise. Nothing is shown: the window that deleted shows the result.
PostingResult deleteAnimalLine(Session& session, std::int64_t position,
                               const std::function<Level(const std::string& animal)>& refresh);

} // namespace ptl

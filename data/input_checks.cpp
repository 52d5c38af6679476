/*
 * Turns a checked value into a PostingResult: posted when it passes, otherwise refused with a
 * message in the user's language that names the field. The number checks share plainNumber, so
 * values show without trailing zeros. refusedInClosedYear reads every year-end period in FLH01 and
 * refuses a date that falls inside a closed-off one. refusalText pulls the message back out for
 * callers that show it themselves.
 */
#include "data/input_checks.h"

#include "data/dictionary.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"

namespace ptl {

std::string plainNumber(const Number& value) {
  std::string text = value.toString();
  // Only text with a decimal point is trimmed, so the zeros of a whole number such as 100 stay;
  // 2.500 becomes 2.5 and 3.000 becomes 3, the bare point going too.
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
  }
  // A negative zero left after trimming, such as -0.00 becoming -0, shows as 0.
  return text == "-0" ? "0" : text;
}

std::optional<std::string> belowZeroRefusal(const Number& value, const std::string& field) {
  if (!value.isNegative())
    return std::nullopt;
  return userText("%1: %2 cannot be below 0.", {field, plainNumber(value)});
}

PostingResult refusedBelowZero(const Number& value, const std::string& field, bool orZero) {
  if (std::optional<std::string> below = belowZeroRefusal(value, field))
    return PostingResult::refused(*below);
  // Checked only after the below-zero test, so a negative value gets the below-zero message even
  // with orZero.
  if (orZero && value.isZero())
    return PostingResult::refused(userText("%1: type a value above 0.", {field}));
  return PostingResult::posted();
}

PostingResult refusedAbove(const Number& value, const Number& maximum, const std::string& field) {
  if (value <= maximum)
    return PostingResult::posted();
  return PostingResult::refused(
      userText("%1: %2 cannot be above %3.", {field, plainNumber(value), plainNumber(maximum)}));
}

PostingResult refusedBlank(std::string_view code, const std::string& field) {
  if (!clipped(code).empty())
    return PostingResult::posted();
  return PostingResult::refused(userText("%1: it cannot be blank.", {field}));
}

PostingResult refusedUnchosen(bool chosen, const std::string& field) {
  if (chosen)
    return PostingResult::posted();
  return PostingResult::refused(userText("%1: choose one.", {field}));
}

std::optional<std::string> refusalText(const PostingResult& checked) {
  if (checked.isPosted())
    return std::nullopt;
  return checked.message;
}

PostingResult refusedInClosedYear(Session& session, LONG date, const std::string& field) {
  // A record without a date cannot lie in any year, so it passes without the file being opened.
  if (date == kNoDate)
    return PostingResult::posted();
  auto& h01 = session.access<FLH01>();
  OpenFiles opened{&h01};
  if (!opened.ok())
    return PostingResult::failedQuietly(); // the file's handler told why
  // A handful of periods, one a year: read them all.
  Cursor periods(h01.table(), FLH01::YearEndNumKey);
  FLH01 p;
  DbResult r;
  while (readNext(periods, &p, r)) {
    // Only a period with ClosedOff equal to 1 that spans the date, both ends included, refuses;
    // the first such period ends the search.
    if (p.ClosedOff != 1 || date < p.StartDate || date > p.EndDate)
      continue;
    return PostingResult::refused(
        userText("%1: the year %2 is closed off (%3 - %4).|Nothing dated in it can be posted.",
                 {field, std::to_string(ymdFromDate(p.EndDate).year),
                  formatDate("@d06", p.StartDate), formatDate("@d06", p.EndDate)}));
  }
  // The loop stops at the last period or on a read failure; r tells which, and a failure fails the
  // check instead of passing the date.
  return r ? PostingResult::posted() : PostingResult::failed(r);
}

} // namespace ptl

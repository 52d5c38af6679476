#include "data/input_checks.h"

#include "data/dictionary.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/user_language.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"

namespace ptl {

namespace {

std::string fieldName(const char* english, const char* afrikaansName) {
  return userReadsAfrikaans() ? afrikaansName : english;
}

} // namespace

std::string plainNumber(const Number& value) {
  std::string text = value.toString();
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::optional<std::string> belowZeroRefusal(const Number& value, const std::string& field) {
  if (!value.isNegative())
    return std::nullopt;
  return field + ": " + plainNumber(value) +
         (userReadsAfrikaans() ? " kan nie onder 0 wees nie." : " cannot be below 0.");
}

PostingResult refusedBelowZero(const Number& value, const char* english, const char* afrikaansName,
                               bool orZero) {
  const std::string field = fieldName(english, afrikaansName);
  if (std::optional<std::string> below = belowZeroRefusal(value, field))
    return PostingResult::refused(*below);
  if (orZero && value.isZero())
    return PostingResult::refused(field + (userReadsAfrikaans() ? ": tik 'n waarde groter as 0."
                                                                : ": type a value above 0."));
  return PostingResult::posted();
}

PostingResult refusedAbove(const Number& value, const Number& maximum, const char* english,
                           const char* afrikaansName) {
  if (value <= maximum)
    return PostingResult::posted();
  return PostingResult::refused(fieldName(english, afrikaansName) + ": " + plainNumber(value) +
                                (userReadsAfrikaans() ? " kan nie meer as " : " cannot be above ") +
                                plainNumber(maximum) + (userReadsAfrikaans() ? " wees nie." : "."));
}

PostingResult refusedBlank(std::string_view code, const char* english, const char* afrikaansName) {
  if (!clipped(code).empty())
    return PostingResult::posted();
  return PostingResult::refused(
      fieldName(english, afrikaansName) +
      (userReadsAfrikaans() ? ": dit mag nie leeg wees nie." : ": it cannot be blank."));
}

PostingResult refusedUnchosen(bool chosen, const char* english, const char* afrikaansName) {
  if (chosen)
    return PostingResult::posted();
  return PostingResult::refused(fieldName(english, afrikaansName) +
                                (userReadsAfrikaans() ? ": kies een." : ": choose one."));
}

std::optional<std::string> refusalText(const PostingResult& checked) {
  if (checked.isPosted())
    return std::nullopt;
  return checked.message;
}

PostingResult refusedInClosedYear(Session& session, LONG date, const char* english,
                                  const char* afrikaansName) {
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
    if (p.ClosedOff != 1 || date < p.StartDate || date > p.EndDate)
      continue;
    const std::string dates =
        " (" + formatDate("@d06", p.StartDate) + " - " + formatDate("@d06", p.EndDate) + ")";
    const std::string year = std::to_string(ymdFromDate(p.EndDate).year);
    return PostingResult::refused(fieldName(english, afrikaansName) +
                                  (userReadsAfrikaans()
                                       ? ": die jaar " + year + " is afgesluit" + dates +
                                             ".|Niks wat daarin gedateer is, kan gepos word nie."
                                       : ": the year " + year + " is closed off" + dates +
                                             ".|Nothing dated in it can be posted."));
  }
  return r ? PostingResult::posted() : PostingResult::failed(r);
}

} // namespace ptl

/*
 * Reads numbers typed by a user or written by the program into exact digit strings, and builds the
 * lines shown when a typed number is refused or would lose decimals. readDecimal strips fill,
 * spaces and sign, hands the whole part to wholeDigits to drop thousands marks, then appends the
 * decimals. plainWholeNumber turns its plain result into an int64. pointExample and
 * moreDecimalsThanShown read through parseNumber, retrying with the point and the thousands mark
 * swapped.
 */
#include "platform/base/typed_number.h"
#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include <limits>
#include <vector>

namespace ptl {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimmedSpaces(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && space(s.back()))
    s.remove_suffix(1);
  return s;
}

} // namespace

std::optional<std::string> wholeDigits(std::string_view whole, std::string_view marks) {
  std::string digits;
  char mark = '\0';
  std::size_t group = 0; // digits since the last mark, or since the start
  for (char c : whole) {
    if (isDigit(c)) {
      digits += c;
      ++group;
      continue;
    }
    // A character that is neither a digit nor one of `marks`, or a second kind of mark, ends the
    // read.
    if (marks.find(c) == std::string_view::npos || (mark != '\0' && c != mark))
      return std::nullopt;
    const bool first = mark == '\0';
    // The first mark needs one to three digits before it, not starting with 0; each later mark
    // needs exactly three since the last. "12,345,678" passes, while "0,500" fails on its leading
    // 0.
    if (first ? group < 1 || group > 3 || digits.front() == '0' : group != 3)
      return std::nullopt;
    mark = c;
    group = 0;
  }
  // The group after the last mark must also be three digits: "1,5000" ends with a group of 4.
  if (mark != '\0' && group != 3)
    return std::nullopt;
  return digits;
}

std::optional<DecimalText> readDecimal(std::string_view text, char point, char grouping,
                                       NumberForms forms) {
  const bool typed = forms == NumberForms::Typed;
  std::string_view s = text;
  if (typed) {
    s = trimmedSpaces(s);
    while (!s.empty() && s.front() == '*')
      s.remove_prefix(1);
    s = trimmedSpaces(s);
  } else {
    while (!s.empty() && s.front() == ' ')
      s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
      s.remove_suffix(1);
  }
  DecimalText d;
  if (s.empty()) {
    // A blank typed text keeps DecimalText's defaults, digits "0": the number zero.
    if (typed)
      return d;
    return std::nullopt;
  }
  bool hasSign = false;
  if (typed && s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    d.negative = hasSign = true;
    s = trimmedSpaces(s.substr(1, s.size() - 2));
  }
  if (!hasSign && !s.empty() && (s.front() == '-' || s.front() == '+')) {
    d.negative = s.front() == '-';
    hasSign = true;
    s.remove_prefix(1);
    if (typed)
      s = trimmedSpaces(s);
  }
  if (typed && !hasSign && !s.empty() && (s.back() == '-' || s.back() == '+')) {
    d.negative = s.back() == '-';
    s = trimmedSpaces(s.substr(0, s.size() - 1));
  }
  // The mark opposite the point is always a candidate thousands mark. With point ',', "1.500,5"
  // reads its whole part "1.500" as 1500.
  std::string marks(1, point == ',' ? '.' : ',');
  if (grouping != '\0' && grouping != point)
    marks += grouping;
  const std::size_t at = s.find(point);
  std::optional<std::string> whole = wholeDigits(s.substr(0, at), marks);
  if (!whole)
    return std::nullopt;
  d.digits = std::move(*whole);
  if (at != std::string_view::npos) {
    for (char c : s.substr(at + 1)) {
      if (!isDigit(c))
        return std::nullopt;
      d.digits += c;
      ++d.scale;
    }
  }
  // Only a lone point such as "." reaches here empty; ".5" has digits "5" at scale 1.
  if (d.digits.empty())
    return std::nullopt;
  return d;
}

std::optional<std::int64_t> plainWholeNumber(std::string_view text) {
  const std::optional<DecimalText> d = readDecimal(text, '.', ',', NumberForms::Plain);
  if (!d || d->scale != 0)
    return std::nullopt;
  // Built on the negative side, which reaches one further than the positive.
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  for (char c : d->digits) {
    const int digit = c - '0';
    // Checks before multiplying, because the step is v*10 - digit. At v = -922337203685477580,
    // digit 8 gives exactly the int64 minimum, while 9 makes the bound -922337203685477579, and
    // the number is refused.
    if (v < (kLeast + digit) / 10)
      return std::nullopt;
    v = v * 10 - digit;
  }
  if (d->negative)
    return v;
  // The minimum has no positive counterpart, so 9223372036854775808 without a minus is refused.
  if (v == kLeast)
    return std::nullopt;
  return -v;
}

std::string pointExample(const Picture& picture, std::string_view text) {
  if (picture.kind != Picture::Kind::Number && picture.kind != Picture::Kind::Text)
    return {};
  const std::string_view s = trimmedSpaces(text);
  if (parseNumber(picture, s, 0))
    return {};
  const char mark = picture.point == ',' ? '.' : ',';
  std::string swapped(s);
  // Swaps both ways at once: "1.500,5" under point '.' becomes "1,500.5".
  for (char& c : swapped) {
    if (c == mark)
      c = picture.point;
    else if (c == picture.point)
      c = mark;
  }
  if (!parseNumber(picture, swapped, 0))
    return {};
  const size_t at = swapped.find(picture.point);
  // A point with no digit before it gets a 0: ",5" swapped to ".5" becomes "0.5", and "-,5"
  // becomes "-0.5".
  if (at != std::string::npos && (at == 0 || !isDigit(swapped[at - 1])))
    swapped.insert(at, "0");
  return swapped;
}

std::string decimalPointHint(const Picture& picture, std::string_view text, bool afrikaans) {
  const std::string example = pointExample(picture, text);
  if (example.empty())
    return {};
  const std::string point = "\"" + std::string(1, picture.point) + "\"";
  return textIn(afrikaans ? kAfrikaans : kEnglish, "The decimal point is %1: type %2.",
                {point, example});
}

bool moreDecimalsThanShown(const Picture& picture, std::string_view text) {
  if (picture.kind != Picture::Kind::Number)
    return false;
  std::string read(trimmedSpaces(text));
  // When the text fails as typed, the swapped reading is used; empty means neither reads.
  if (!parseNumber(picture, read, 0))
    read = pointExample(picture, read);
  if (read.empty())
    return false;
  // Read with more places than shown, and with those shown: a difference is a decimal dropped.
  constexpr int kMore = 6;
  const std::optional<int64_t> fine = parseNumber(picture, read, picture.places + kMore);
  const std::optional<int64_t> shown = parseNumber(picture, read, picture.places);
  if (!fine || !shown)
    return false;
  std::int64_t scale = 1;
  for (int i = 0; i < kMore; ++i)
    scale *= 10;
  // When nothing beyond the shown places was typed, the fine reading equals the shown one times
  // 10^6.
  return *fine != *shown * scale;
}

std::string shownDecimalsHint(const Picture& picture, bool afrikaans) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  if (picture.places <= 0)
    return textIn(language, "The field takes whole numbers.");
  const std::vector<std::string> n{std::to_string(picture.places)};
  // The singular wording is chosen only for exactly one place.
  return picture.places == 1 ? textIn(language, "The field takes numbers with %1 decimal.", n)
                             : textIn(language, "The field takes numbers with %1 decimals.", n);
}

} // namespace ptl

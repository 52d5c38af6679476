#pragma once
// Display pictures: how a value is shown on screen and in reports, and how what a user typed is
// read back. A picture is a short code:
//   "@s20"      text, at most 20 characters ("@s" or "@" alone: the whole text)
//   "@n-10.2"   a number: @N [sign] [fill] size [grouping] [.places] [sign] [B]
//   "@d6"       a date (day number), "@t1" a time of day
//   "@p<<#p"    a digit pattern: '#' a digit, '<' a digit or a space for a leading zero
// Letters are case-insensitive. Money is kept as scaled integers, so numbers are formatted and
// read exactly in decimal, never through a double.

#include "platform/base/decimal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ptl {

struct Picture {
  enum class Kind { Text, Number, Date, Time, Pattern };
  // Where a negative number's sign goes: "-" in front (also without any sign indicator), "-"
  // after the number, or the number in parentheses.
  enum class Sign { Leading, Trailing, Parentheses };

  Kind kind = Kind::Text;
  // Text: the most characters shown. Number: the total width, sign and marks included.
  // 0 = no limit.
  int size = 0;

  // Numbers.
  Sign sign = Sign::Leading;
  char fill = ' ';      // pads on the left up to the width: ' ', '0' or '*'
  char grouping = '\0'; // thousands mark, '\0' = none
  char point = '.';     // ',' when '.' is the thousands mark
  int places = 0;
  bool blankWhenZero = false; // also for dates and times, which are blank when 0 anyway

  // Dates and times: the style number ("@d6" is 6) and whether day and month get leading
  // zeros rather than leading spaces.
  int style = 1;
  bool zeroPad = false;

  // Patterns: the characters between "@p" and the final "p".
  std::string pattern;

  // Never fails: anything unrecognised is a text picture showing the whole text.
  static Picture parse(std::string_view picture);

  // The characters this picture always shows; 0 when that depends on the value or the locale.
  int width() const;
};

// Text is cut to the picture's size (in characters, not bytes). A non-text picture reads the
// text as a plain number (a day number for dates) and formats that; text that is not a number
// is shown cut to the picture's width.
std::string formatText(const Picture& picture, std::string_view text);

// The number scaled / 10^places, rounded half away from zero to the picture's places. A value
// too wide for the picture shows as the width filled with '#'. A date or time picture takes the
// value as a day number or time; a text picture shows the plain number cut to its size.
std::string formatNumber(const Picture& picture, int64_t scaled, int places);
// A double is first taken to 15 significant digits, so 1.005 rounds to 1.01 as written.
std::string formatNumber(const Picture& picture, double value);

// Dates: d1 mm/dd/yy, d2 mm/dd/yyyy, d5 dd/mm/yy, d6 dd/mm/yyyy, d10 yyyy/mm/dd, d12 yyyymmdd,
// d17 and d18 the default locale's short and long date as the program writes them
// (programDateFormat); any other style is shown as d1.
// No date (0) shows as spaces of the picture's width. A non-date picture shows the day number.
std::string formatDate(const Picture& picture, int32_t date);

// Times: t1 hh:mm, t2 hhmm, t4 hh:mm:ss, t5 hhmmss; any other style is shown as t1.
// No time (0) shows as spaces of the picture's width.
std::string formatTime(const Picture& picture, int32_t time);

// The same, parsing the picture each time.
std::string formatText(std::string_view picture, std::string_view text);
std::string formatNumber(std::string_view picture, int64_t scaled, int places);
std::string formatNumber(std::string_view picture, double value);
std::string formatDate(std::string_view picture, int32_t date);
std::string formatTime(std::string_view picture, int32_t time);

// What a user typed, as a number scaled by 10^places (rounded half away from zero). Accepts
// surrounding spaces, a sign in front or behind or parentheses, thousands marks and the
// picture's decimal point. A blank text is 0. std::nullopt when the text is not a number or the
// value does not fit.
std::optional<int64_t> parseNumber(const Picture& picture, std::string_view text, int places);

// What a user typed as a day number, in the picture's order of day, month and year, with or
// without leading zeros or spaces, with any punctuation between the parts or none at all
// (ddmmyy, ddmmyyyy, ...). A month typed as a name (English or Afrikaans, full or short, any
// case, or the default locale's) is that month wherever it stands: "5 Oct 2026", "Oct 5 2026",
// "2026-Okt-05"; the year is the number of three or four digits, or one that cannot be a day,
// and otherwise the last number where the picture puts the year last. A weekday may be given,
// and must be the date's. A date written as ISO 8601 ("2026-10-05") is read year first in any
// picture, as no other order can be mistaken for it. A two-digit year is taken within 80 years
// before and 20 after the clock's current year. A blank text is 0 (no date). std::nullopt for
// anything else, including impossible dates such as 31/02/2024, dates before 1801 and a month name
// beside two numbers that could each be the day where the picture puts the year first ("5 Oct 26"
// in yyyy/MM/dd).
std::optional<int32_t> parseDate(const Picture& picture, std::string_view text);

// What a user typed as a time of day: "h", "hh:mm", "hh:mm:ss", "hh:mm:ss.hh" or the digits
// alone ("930", "0930", "093015"). A blank text is 0 (no time).
std::optional<int32_t> parseTime(const Picture& picture, std::string_view text);

// `s` without the blanks before and after it.
std::string trimmed(std::string_view s);

// A number through `picture` at `places` decimals, trimmed of the blanks the picture pads it with.
std::string numberText(const char* picture, const Number& n, int places);

} // namespace ptl

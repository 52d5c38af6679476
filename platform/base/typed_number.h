#pragma once
// How a number typed by the user is read as the user meant it, or refused with an example: a
// thousands mark only between groups of three digits, never a digit string glued together from
// what stood around a stray mark. Under a locale that writes a decimal comma ("2,5") the comma is
// no thousands mark, and reading it as one would make the amount ten-fold. Every number entry
// reads through these rules: parseNumber (a picture's entries) and Number::parse (plain text),
// both through readDecimal.

#include "platform/base/picture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// The digits of a typed number's whole part (`whole`: all that stands before its decimal point)
// without its thousands marks, any one of `marks`. A mark is taken only between groups of three
// digits after a first group of one to three that does not start with 0 ("1,500", "12,345,678"),
// and one number uses one kind of mark. std::nullopt for anything else: another character, a mark
// where it cannot be a thousands mark ("0,5", "12,50", ",5", "1,5000", "0,500"), two kinds.
std::optional<std::string> wholeDigits(std::string_view whole, std::string_view marks);

// An exact decimal as written: digits / 10^scale, and its sign.
struct DecimalText {
  bool negative = false;
  std::string digits = "0";
  int scale = 0;
};

// The forms a number written as text may take.
enum class NumberForms {
  // What a picture may show, and so what a clerk types: the sign in front, behind ("5-") or as
  // parentheses ("(5)"), '*' fill in front, white space around; a blank text is 0. What a field
  // shows reads back as the number it holds.
  Typed,
  // What a file, the store or an expression writes: the sign in front only, spaces around; a
  // blank text is no number.
  Plain,
};

// The one reader of a number written as text, whatever the process's locale: the whole part's
// thousands marks as wholeDigits takes them (',' where the point is '.', '.' where it is ',', and
// `grouping`), then `point` and the decimals. std::nullopt for anything else.
std::optional<DecimalText> readDecimal(std::string_view text, char point, char grouping,
                                       NumberForms forms);

// A whole number written as plain text (a field's text, a count, a day number the program wrote):
// readDecimal's plain forms without decimals. std::nullopt for anything else, and for a number
// outside int64.
std::optional<std::int64_t> plainWholeNumber(std::string_view text);

// `text`, refused as a number of the picture, typed again with its marks and decimal point the
// other way round, when that reads: the example of the number written with the decimal point the
// picture reads ("2.5" for "2,5", "0.5" for ",5", "1,500.5" for "1.500,5"). Empty when the text
// is a number of the picture, or is none either way ("12x5").
std::string pointExample(const Picture& picture, std::string_view text);

// The line that tells how to type `text` with the picture's decimal point, in English or
// Afrikaans: "The decimal point is \".\": type 2.5."; empty when there is no pointExample.
std::string decimalPointHint(const Picture& picture, std::string_view text, bool afrikaans);

// Whether `text` (read as typed, or with its decimal point and marks the other way round, as
// pointExample reads it) is a number with more decimals than the picture shows: "300.5" or
// "300,5" where the picture shows whole numbers. Such a number would be kept rounded, not as
// typed.
bool moreDecimalsThanShown(const Picture& picture, std::string_view text);

// The line that tells that the picture takes whole numbers, or numbers of its decimals, in
// English or Afrikaans: "The field takes whole numbers."
std::string shownDecimalsHint(const Picture& picture, bool afrikaans);

} // namespace ptl

/*
 * Turns values into text through a "picture", a short spec such as "@n9.2", "@d6", "@t4", "@s20"
 * or "@p…p", and reads typed text back through one. Picture::parse reads the spec into a kind with
 * size, places, sign, fill, grouping, style or pattern. The format functions send a value to a
 * formatter for each kind, mostly as a DecimalText (sign, digit string and scale) that roundTo
 * normalizes before layout. Scaled integers in a number picture first try an integer fast path
 * built to give formatNumeric's text. Parsing runs the other way: parseNumber gives a scaled
 * int64, and parseDate tries ISO, then month names, then the style's numeric order.
 */
#include "platform/base/picture.h"

#include "platform/base/date_time.h"
#include "platform/base/program_locale.h"
#include "platform/base/typed_number.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace ptl {

namespace {

// Limits that keep a mistyped picture from asking for absurd amounts of memory.
constexpr int kMaxSize = 4096;
// Caps the decimal places a picture may ask for and the shift fromScaled applies, so "@n9.99"
// still gets at most 30 places.
constexpr int kMaxPlaces = 30;
// An int64 holds at most 18 whole decimal places.
constexpr int kMaxParsePlaces = 18;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Strips only ASCII space, tab, CR and LF at both ends.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

// The decimal number at s[pos..], advancing pos; 0 when there are no digits.
int readInt(std::string_view s, size_t& pos, int limit) {
  // Capping at limit on each step keeps v from overflowing. "99999" with limit 4096 reads as 4096,
  // and pos still moves past all five digits.
  int v = 0;
  for (; pos < s.size() && isDigit(s[pos]); ++pos)
    v = std::min(limit, v * 10 + (s[pos] - '0'));
  return v;
}

int toInt(std::string_view digits) {
  int v = 0;
  // from_chars leaves v at 0 when there are no digits and does not change it when the value is out
  // of range.
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return v;
}

// Characters, not bytes: text is UTF-8 and a cut must not split a character.
size_t charCount(std::string_view s) {
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "héllo" counts 5
  // characters in its 6 bytes.
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Keeps everything before the start byte of the character numbered n (counting from zero), so
// cutChars("héllo", 2) is "hé". Text with no more than n characters comes back whole.
std::string cutChars(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n)
      return std::string(s.substr(0, i));
  }
  return std::string(s);
}

std::string spaces(int n) {
  return std::string(static_cast<size_t>(std::max(n, 0)), ' ');
}
// Always at least one '#', so a value that does not fit still shows in a picture of width 0.
std::string hashes(int n) {
  return std::string(static_cast<size_t>(std::max(n, 1)), '#');
}

std::string padded(int v, int width, char pad) {
  char buf[16];
  // The width is a minimum. A longer value prints in full, so year 12345 at width 4 gives "12345".
  std::snprintf(buf, sizeof buf, pad == '0' ? "%0*d" : "%*d", width, v);
  return buf;
}

bool isZero(const DecimalText& d) {
  // A digit string of only zeros, or an empty one, counts as zero.
  return d.digits.find_first_not_of('0') == std::string::npos;
}

// Rounds half away from zero to `places` decimals and leaves exactly the digits needed: at
// least one before the point, no leading zeros beyond that, and never a negative zero.
void roundTo(DecimalText& d, int places) {
  // Worked: digits "12345" at scale 3 (12.345) to 2 places drops one digit. The dropped '5' rounds
  // up, so "1234" becomes "1235", which is 12.35. The sign is kept apart from the digits, so
  // rounding the magnitude up is half away from zero.
  if (d.scale > places) {
    const size_t drop = static_cast<size_t>(d.scale - places);
    // When every digit would be dropped, zeros go in front until one digit is left after the cut.
    // For 0.005 ("5", scale 3) to 2 places, the digits become "05" and the '5' rounds "0" up to
    // "1"; the padding below then gives "001", or 0.01.
    if (d.digits.size() <= drop) d.digits.insert(0, drop - d.digits.size() + 1, '0');
    const bool up = d.digits[d.digits.size() - drop] >= '5';
    d.digits.resize(d.digits.size() - drop);
    if (up) {
      size_t i = d.digits.size();
      // The carry turns trailing nines into zeros. If every digit was a nine it adds a leading
      // '1', so "999" rounded up becomes "1000".
      for (; i > 0 && d.digits[i - 1] == '9'; --i)
        d.digits[i - 1] = '0';
      if (i == 0)
        d.digits.insert(0, 1, '1');
      else
        ++d.digits[i - 1];
    }
  } else if (d.scale < places) {
    d.digits.append(static_cast<size_t>(places - d.scale), '0');
  }
  d.scale = places;
  // keep is places + 1. Stripping leading zeros never goes below one digit before the point, and
  // short strings are padded up to that length.
  const size_t keep = static_cast<size_t>(places) + 1;
  size_t lead = 0;
  while (d.digits.size() - lead > keep && d.digits[lead] == '0')
    ++lead;
  d.digits.erase(0, lead);
  if (d.digits.size() < keep) d.digits.insert(0, keep - d.digits.size(), '0');
  // A value that rounds to zero loses its sign, so "-0.00" never shows.
  if (isZero(d)) d.negative = false;
}

// The value is scaled / 10^places. 12345 with places 2 gives digits "12345" at scale 2 (123.45).
// With places -2, two zeros are appended instead, giving 1234500.
DecimalText fromScaled(int64_t scaled, int places) {
  DecimalText d;
  d.negative = scaled < 0;
  // Subtracting from zero in uint64 gives the magnitude even of the lowest int64, whose negation
  // would overflow in int64.
  const uint64_t magnitude =
      d.negative ? uint64_t{0} - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  d.digits = std::to_string(magnitude);
  places = std::clamp(places, -kMaxPlaces, kMaxPlaces);
  if (places >= 0) {
    d.scale = places;
  } else {
    d.digits.append(static_cast<size_t>(-places), '0');
  }
  return d;
}

// 15 significant digits: what a double reliably holds, so values that are meant to be decimal
// (1.005, 0.1 + 0.2) round as written rather than by their binary representation.
std::optional<DecimalText> fromDouble(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buf[64];
  // Scientific notation with precision 14 gives 15 significant digits, so 1.005 prints as
  // "1.00500000000000e+00".
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  const std::string_view s(buf, static_cast<size_t>(result.ptr - buf));
  DecimalText d;
  d.digits.clear();
  size_t i = 0;
  if (s[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (isDigit(s[i])) d.digits += s[i];
  ++i; // 'e'
  // from_chars does not accept a leading '+', so it is skipped. A '-' in the exponent is read as
  // it is.
  if (i < s.size() && s[i] == '+') ++i;
  int exponent = 0;
  std::from_chars(s.data() + i, s.data() + s.size(), exponent);
  // scale is the count of digits after the point. Fifteen digits with exponent 0 give scale 14.
  // For 0.1 + 0.2, "3.00000000000000e-01" gives scale 15, and the trimming below leaves "3" at
  // scale 1. A large exponent makes scale negative, so zeros are appended and scale is set to 0.
  d.scale = static_cast<int>(d.digits.size()) - 1 - exponent;
  if (d.scale < 0) {
    d.digits.append(static_cast<size_t>(-d.scale), '0');
    d.scale = 0;
  }
  while (d.scale > 0 && d.digits.back() == '0') {
    d.digits.pop_back();
    --d.scale;
  }
  if (isZero(d)) d.negative = false;
  return d;
}

std::optional<int64_t> toInt64(const DecimalText& d) {
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  uint64_t v = 0;
  for (char c : d.digits) {
    const auto digit = static_cast<uint64_t>(c - '0');
    // Checks before multiplying that v * 10 + digit still fits in uint64.
    if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  // A negative value may be one larger in magnitude, so "-9223372036854775808" yields the lowest
  // int64.
  if (v > kMax + (d.negative ? 1 : 0)) return std::nullopt;
  return d.negative ? static_cast<int64_t>(uint64_t{0} - v) : static_cast<int64_t>(v);
}

std::optional<int32_t> toInt32(DecimalText d) {
  // Rounds half away from zero to a whole number before the range check, so 2.5 gives 3 and -2.5
  // gives -3.
  roundTo(d, 0);
  const auto v = toInt64(d);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*v);
}

// The digits of a text shown through a pattern, skipping the pattern's own characters.
std::optional<DecimalText> readPatternDigits(const Picture& p, std::string_view text) {
  DecimalText d;
  d.digits.clear();
  for (char c : text) {
    if (isDigit(c)) {
      d.digits += c;
    } else if (c == ' ' || (c != '#' && c != '<' && p.pattern.find(c) != std::string::npos)) {
      continue;
    } else if (c == '-') {
      d.negative = true;
    } else {
      return std::nullopt;
    }
  }
  // Text with no digits reads as zero.
  if (d.digits.empty()) d.digits = "0";
  return d;
}

// Runs of digits separated by anything but letters; std::nullopt when there is a letter.
std::optional<std::vector<std::string_view>> digitGroups(std::string_view s) {
  std::vector<std::string_view> groups;
  size_t start = std::string_view::npos;
  // The step one past the end is treated as a separator, which closes a trailing run. "5/10/2026"
  // gives "5", "10", "2026", while "5 Oct" gives std::nullopt.
  for (size_t i = 0; i <= s.size(); ++i) {
    const char c = i < s.size() ? s[i] : ' ';
    if (isDigit(c)) {
      if (start == std::string_view::npos) start = i;
      continue;
    }
    if (isLetter(c)) return std::nullopt;
    if (start != std::string_view::npos) {
      groups.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    }
  }
  return groups;
}

std::string formatNumeric(const Picture& p, DecimalText d) {
  // Rounding first guarantees at least one digit before the point, so intLen is never zero.
  roundTo(d, p.places);
  if (p.blankWhenZero && isZero(d)) return spaces(p.size);
  const size_t intLen = d.digits.size() - static_cast<size_t>(p.places);
  std::string body;
  for (size_t i = 0; i < intLen; ++i) {
    // A separator goes before each digit whose count of digits still to come is a multiple of
    // three, so "1234567" becomes "1,234,567".
    if (p.grouping != '\0' && i > 0 && (intLen - i) % 3 == 0) body += p.grouping;
    body += d.digits[i];
  }
  if (p.places > 0) {
    body += p.point;
    body.append(d.digits, intLen);
  }
  std::string prefix;
  std::string suffix;
  if (d.negative) {
    switch (p.sign) {
    case Picture::Sign::Leading:
      prefix = "-";
      break;
    case Picture::Sign::Trailing:
      suffix = "-";
      break;
    case Picture::Sign::Parentheses:
      prefix = "(";
      suffix = ")";
      break;
    }
  }
  const size_t length = prefix.size() + body.size() + suffix.size();
  // A size of 0 means no fixed width, so the text is returned unpadded.
  if (p.size == 0) return prefix + body + suffix;
  const auto width = static_cast<size_t>(p.size);
  // Text too long for the width shows '#' across the whole width instead of losing digits.
  if (length > width) return hashes(p.size);
  const std::string pad(width - length, p.fill);
  // With space fill the padding goes before the sign, right-aligning the text, so -42 in width 6
  // reads "   -42".
  if (p.fill == ' ') return pad + prefix + body + suffix;
  // Zeros and asterisks go between the sign and the digits.
  return prefix + pad + body + suffix;
}

std::string formatPattern(const Picture& p, DecimalText d) {
  // A pattern takes whole numbers only, rounded half away from zero.
  roundTo(d, 0);
  const auto slotCount = static_cast<size_t>(std::count_if(
      p.pattern.begin(), p.pattern.end(), [](char c) { return c == '#' || c == '<'; }));
  // A pattern with no slots is shown as written, whatever the value.
  if (slotCount == 0) return p.pattern;
  std::string digits = d.digits;
  // Drops leading zeros (all of them for zero) so the digit count can be compared with the slot
  // count, then pads with zeros back up to that count.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() > slotCount) return hashes(p.width());
  digits.insert(0, slotCount - digits.size(), '0');
  std::string out;
  size_t next = 0;
  bool shown = false;
  size_t lastBlank = std::string::npos;
  for (char c : p.pattern) {
    if (c != '#' && c != '<') {
      out += c;
      continue;
    }
    const char digit = digits[next++];
    // A '<' slot blanks a leading zero until the first digit is shown. A '#' slot always shows its
    // digit and ends the blanking. lastBlank keeps the rightmost blank to hold a minus sign:
    // "<<<#" with -42 fills "0042" as "  42" and then gives " -42".
    if (c == '<' && !shown && digit == '0') {
      lastBlank = out.size();
      out += ' ';
    } else {
      shown = true;
      out += digit;
    }
  }
  if (d.negative) {
    // A negative value with no blank slot to hold its minus sign gives hashes.
    if (lastBlank == std::string::npos) return hashes(p.width());
    out[lastBlank] = '-';
  }
  return out;
}

std::string formatDateValue(const Picture& p, int32_t date) {
  const int width = p.width();
  // A date below 1 shows as blanks across the picture's width.
  if (date < 1) return spaces(width);
  const Ymd ymd = ymdFromDate(date);
  // Styles 17 and 18 use the short or long format from programDateFormat for the default QLocale.
  // They return before the width check.
  if (p.style == 17 || p.style == 18) {
    const QDate qdate(ymd.year, ymd.month, ymd.day);
    const QLocale locale;
    return locale
        .toString(qdate, programDateFormat(
                             p.style == 17 ? QLocale::ShortFormat : QLocale::LongFormat, locale))
        .toStdString();
  }
  // zeroPad affects day and month only; the year is always zero-padded. 5 October 2026 reads "
  // 5/10/2026" in "@d6" and "05/10/2026" in "@d06".
  const char pad = p.zeroPad ? '0' : ' ';
  const std::string dd = padded(ymd.day, 2, pad);
  const std::string mm = padded(ymd.month, 2, pad);
  const std::string yy = padded(ymd.year % 100, 2, '0');
  const std::string yyyy = padded(ymd.year, 4, '0');
  std::string out;
  switch (p.style) {
  case 2:
    out = mm + '/' + dd + '/' + yyyy;
    break;
  case 5:
    out = dd + '/' + mm + '/' + yy;
    break;
  case 6:
    out = dd + '/' + mm + '/' + yyyy;
    break;
  case 10:
    out = yyyy + '/' + mm + '/' + dd;
    break;
  case 12:
    // Style 12 is yyyymmdd, zero-padded whatever zeroPad says.
    out = yyyy + padded(ymd.month, 2, '0') + padded(ymd.day, 2, '0');
    break;
  default:
    // Style 1, and any style not listed, is mm/dd/yy.
    out = mm + '/' + dd + '/' + yy;
    break;
  }
  // Output that is too long, such as a year past 9999 in a four-digit-year style, becomes hashes.
  return static_cast<int>(out.size()) > width ? hashes(width) : out;
}

std::string formatTimeValue(const Picture& p, int32_t time) {
  const int width = p.width();
  // kNoTime shows as blanks. Values outside kMidnight to kEndOfDay show as hashes.
  if (time == kNoTime) return spaces(width);
  if (time < kMidnight || time > kEndOfDay) return hashes(width);
  const Hms hms = hmsFromTime(time);
  const std::string hh = padded(hms.hour, 2, '0');
  const std::string mm = padded(hms.minute, 2, '0');
  const std::string ss = padded(hms.second, 2, '0');
  // Style 2 is hhmm, 4 is hh:mm:ss, 5 is hhmmss, and any other style is hh:mm.
  switch (p.style) {
  case 2:
    return hh + mm;
  case 4:
    return hh + ':' + mm + ':' + ss;
  case 5:
    return hh + mm + ss;
  default:
    return hh + ':' + mm;
  }
}

std::string formatDecimal(const Picture& p, DecimalText d) {
  switch (p.kind) {
  case Picture::Kind::Number:
    return formatNumeric(p, std::move(d));
  case Picture::Kind::Pattern:
    return formatPattern(p, std::move(d));
  case Picture::Kind::Date:
  case Picture::Kind::Time: {
    // Date and time pictures need a whole int32. A fraction is rounded, and a value outside int32
    // shows as hashes.
    const auto v = toInt32(std::move(d));
    if (!v) return hashes(p.width());
    return p.kind == Picture::Kind::Date ? formatDateValue(p, *v) : formatTimeValue(p, *v);
  }
  case Picture::Kind::Text:
    break;
  }
  // For a text picture, rounding at the value's own scale keeps every place but drops extra
  // leading zeros and a negative zero. Digits "00750" at scale 2 come out as "7.50", always with a
  // '.' point, then cut to size characters.
  roundTo(d, d.scale);
  const auto intLen = d.digits.size() - static_cast<size_t>(d.scale);
  std::string out = d.negative ? "-" : "";
  out.append(d.digits, 0, intLen);
  if (d.scale > 0) out += '.' + d.digits.substr(intLen);
  return p.size > 0 ? cutChars(out, static_cast<size_t>(p.size)) : out;
}

// The usual case of a report's columns, millions of times: a scaled integer through a number
// picture, worked in a 64-bit integer and a small buffer instead of the text arithmetic above.
// Gives the same text as formatNumeric; nullopt where it cannot (then the general way is taken).
std::optional<std::string> formatScaledQuickly(const Picture& p, int64_t scaled, int places) {
  // Eighteen digits keep the divisor of at most 10^18 within uint64. Any case it cannot handle
  // returns std::nullopt so the general path runs.
  constexpr int kMaxDigits = 18;
  if (p.kind != Picture::Kind::Number || places < 0 || places > kMaxDigits ||
      p.places > kMaxDigits || p.size > 64)
    return std::nullopt;
  const bool negative = scaled < 0;
  uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  if (places > p.places) {
    // Half away from zero, on the magnitude.
    uint64_t divisor = 1;
    for (int i = places; i > p.places; --i)
      divisor *= 10;
    const uint64_t rest = magnitude % divisor;
    magnitude /= divisor;
    // rest >= divisor - rest means rest * 2 >= divisor, without the overflow. Worked: 12345 at 3
    // places into 2 places has divisor 10 and rest 5, and 5 >= 5 gives 1235 (12.35), the same as
    // roundTo.
    if (rest >= divisor - rest) ++magnitude;
  } else {
    for (int i = places; i < p.places; ++i) {
      // Scaling up that would overflow uint64 falls back to the general path.
      if (magnitude > std::numeric_limits<uint64_t>::max() / 10) return std::nullopt;
      magnitude *= 10;
    }
  }
  if (p.blankWhenZero && magnitude == 0) return spaces(p.size);
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string_view all(digits, static_cast<size_t>(end - digits));
  // At least one digit before the point.
  const size_t wanted = static_cast<size_t>(p.places) + 1;
  char padded[48];
  // With places 2, magnitude 5 (0.05) becomes "005", so intLen is 1.
  if (all.size() < wanted) {
    const size_t zeros = wanted - all.size();
    std::memset(padded, '0', zeros);
    std::memcpy(padded + zeros, all.data(), all.size());
    all = std::string_view(padded, wanted);
  }
  const size_t intLen = all.size() - static_cast<size_t>(p.places);
  // body has room for 20 digits, a separator for every three, the point and two sign characters.
  char body[96];
  size_t n = 0;
  // A value that rounds to zero shows no sign, matching roundTo's dropping of negative zero.
  const bool showSign = negative && magnitude != 0;
  if (showSign && p.sign == Picture::Sign::Parentheses) body[n++] = '(';
  if (showSign && p.sign == Picture::Sign::Leading) body[n++] = '-';
  // signEnd marks where a leading '(' or '-' ends, so a zero or '*' fill can go after the sign.
  const size_t signEnd = n;
  for (size_t i = 0; i < intLen; ++i) {
    if (p.grouping != '\0' && i > 0 && (intLen - i) % 3 == 0) body[n++] = p.grouping;
    body[n++] = all[i];
  }
  if (p.places > 0) {
    body[n++] = p.point;
    for (size_t i = intLen; i < all.size(); ++i)
      body[n++] = all[i];
  }
  if (showSign && p.sign == Picture::Sign::Parentheses) body[n++] = ')';
  if (showSign && p.sign == Picture::Sign::Trailing) body[n++] = '-';
  if (p.size == 0) return std::string(body, n);
  const auto width = static_cast<size_t>(p.size);
  // Since p.size is at most 64, out is small, and n <= width keeps both memcpy calls in range.
  if (n > width) return hashes(p.size);
  std::string out(width, p.fill);
  if (p.fill == ' ') {
    std::memcpy(out.data() + (width - n), body, n);
  } else {
    // Zeros and asterisks go between the sign and the digits.
    std::memcpy(out.data(), body, signEnd);
    std::memcpy(out.data() + signEnd + (width - n), body + signEnd, n - signEnd);
  }
  return out;
}

// Reads, in this order: an optional '-' or '(', a fill, the size, a grouping mark, '.' and places,
// a trailing '-', ')' and 'b'. "n12.2" gives width 12, 2 places and ',' grouping.
Picture parseNumberPicture(std::string_view s) {
  Picture p;
  p.kind = Picture::Kind::Number;
  size_t i = 0;
  const auto at = [&s](size_t k) { return k < s.size() ? s[k] : '\0'; };
  // A leading '-' is only read past; it sets nothing.
  if (at(i) == '-') {
    ++i;
  } else if (at(i) == '(') {
    p.sign = Picture::Sign::Parentheses;
    ++i;
  }
  bool hasFill = false;
  // A fill character counts only when a digit follows, so "@n0" is size 0 rather than zero fill.
  // '_' asks for a space fill.
  if ((at(i) == '0' || at(i) == '_' || at(i) == '*') && isDigit(at(i + 1))) {
    p.fill = at(i) == '_' ? ' ' : at(i);
    hasFill = true;
    ++i;
  }
  p.size = readInt(s, i, kMaxSize);
  // Thousands are grouped with ',' unless a fill is asked for; a bare "@n" is a plain number.
  char grouping = hasFill || p.size == 0 ? '\0' : ',';
  // '_' after the size groups with spaces. A '.' or '-' directly before the point groups with that
  // character, and a '.' grouping makes the point ',', so "@n9..2" shows "1.234,56".
  if (at(i) == '_') {
    grouping = ' ';
    ++i;
  } else if ((at(i) == '.' || at(i) == '-') && at(i + 1) == '.') {
    grouping = at(i);
    ++i;
  }
  if (at(i) == '.') {
    ++i;
    p.places = readInt(s, i, kMaxPlaces);
  }
  if (at(i) == '-') {
    // A trailing '-' puts the sign after the digits, unless parentheses were already chosen.
    if (p.sign != Picture::Sign::Parentheses) p.sign = Picture::Sign::Trailing;
    ++i;
  }
  if (at(i) == ')') ++i;
  // 'b' at the end, after any ')', blanks a zero value.
  if (lower(at(i)) == 'b') p.blankWhenZero = true;
  p.grouping = grouping;
  p.point = grouping == '.' ? ',' : '.';
  return p;
}

// Styles 5 and 6 read day first, 10 and 12 year first, 17 and 18 follow the locale through
// programDateOrder, and all others read month first.
DateOrder dateOrder(int style) {
  switch (style) {
  case 5:
  case 6:
    return DateOrder::DayMonthYear;
  case 10:
  case 12:
    return DateOrder::YearMonthDay;
  case 17:
    return programDateOrder(QLocale::ShortFormat);
  case 18:
    return programDateOrder(QLocale::LongFormat);
  default:
    return DateOrder::MonthDayYear;
  }
}

// Places a two-digit year in the current century, at most 20 years ahead. In 2026, "46" gives 2046
// and "47" gives 1947. Late in a century the second branch moves forward: in 2090, "05" gives
// 2005, which is at most 2010, so it becomes 2105. A today with year 0 counts as 2000.
int windowedYear(int yy) {
  int current = year(clock().today());
  if (current == 0) current = 2000;
  int y = current - current % 100 + yy;
  if (y > current + 20)
    y -= 100;
  else if (y <= current - 80)
    y += 100;
  return y;
}

std::optional<int32_t> readPlainInt(std::string_view text) {
  // Reads with '.' as the point and ',' as grouping, then rounds to a whole int32.
  const auto d = readDecimal(text, '.', ',', NumberForms::Typed);
  if (!d) return std::nullopt;
  return toInt32(*d);
}

// Day, month and year as typed, in the given order: three runs of digits, or one of six or
// eight digits.
std::optional<int32_t> readNumericDate(std::string_view s, DateOrder order) {
  const auto groups = digitGroups(s);
  if (!groups) return std::nullopt;
  std::string_view dd;
  std::string_view mm;
  std::string_view yy;
  if (groups->size() == 1) {
    // All digits run together: two each for day and month, the rest is the year.
    const std::string_view g = groups->front();
    if (g.size() != 6 && g.size() != 8) return std::nullopt;
    // yLen is 2 or 4. In day-first order, "05102026" gives 05, 10, 2026. In year-first order,
    // "261005" gives year "26", month 10, day 05.
    const size_t yLen = g.size() - 4;
    switch (order) {
    case DateOrder::YearMonthDay:
      yy = g.substr(0, yLen);
      mm = g.substr(yLen, 2);
      dd = g.substr(yLen + 2, 2);
      break;
    case DateOrder::DayMonthYear:
      dd = g.substr(0, 2);
      mm = g.substr(2, 2);
      yy = g.substr(4);
      break;
    case DateOrder::MonthDayYear:
      mm = g.substr(0, 2);
      dd = g.substr(2, 2);
      yy = g.substr(4);
      break;
    }
  } else if (groups->size() == 3) {
    const auto& g = *groups;
    switch (order) {
    case DateOrder::YearMonthDay:
      yy = g[0];
      mm = g[1];
      dd = g[2];
      break;
    case DateOrder::DayMonthYear:
      dd = g[0];
      mm = g[1];
      yy = g[2];
      break;
    case DateOrder::MonthDayYear:
      mm = g[0];
      dd = g[1];
      yy = g[2];
      break;
    }
  } else {
    return std::nullopt;
  }
  // A day or month over two digits, or a year over four, is refused. A year of at most two digits
  // is windowed.
  if (dd.size() > 2 || mm.size() > 2 || yy.size() > 4) return std::nullopt;
  const int y = yy.size() <= 2 ? windowedYear(toInt(yy)) : toInt(yy);
  const int m = toInt(mm);
  const int d = toInt(dd);
  // Checking against daysInMonth refuses 31/04 instead of letting it roll over into May.
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
  const int32_t date = dateFromYmd(y, m, d);
  if (date == kNoDate) return std::nullopt;
  return date;
}

// A date typed as ISO 8601 writes it ("2026-10-05": four digits of the year, the month and the
// day between hyphens), which no other order can be mistaken for: read year first in any
// picture. `isIso` tells whether the text has that shape; std::nullopt when it is no such date.
std::optional<int32_t> readIsoDate(std::string_view s, bool& isIso) {
  const auto groups = digitGroups(s);
  // Exactly two separators, both hyphens, after a four-digit year and after the month. "2026-10-5"
  // has the shape and "2026/10/05" does not. Text of this shape that is no valid date is refused
  // without trying other orders.
  isIso = groups && groups->size() == 3 && (*groups)[0].size() == 4 && (*groups)[1].size() <= 2 &&
          (*groups)[2].size() <= 2 &&
          s.size() == (*groups)[0].size() + (*groups)[1].size() + (*groups)[2].size() + 2 &&
          s[4] == '-' && s[5 + (*groups)[1].size()] == '-';
  if (!isIso) return std::nullopt;
  return readNumericDate(s, DateOrder::YearMonthDay);
}

// The day of a typed date and its year, from the two numbers beside a month name (`first` and
// `second` in the order typed). A year is told by its digits: three or more, or a value no day
// can have. Two numbers that could each be the day are read in the picture's order, which puts
// the year last; where it puts the year first, they could be either and nothing is read.
std::optional<int32_t> dayAndYear(std::string_view first, std::string_view second, int month,
                                  DateOrder order) {
  // "2026", "45" and "0" can only be a year. "12" can be either a day or a year.
  const auto onlyYear = [](std::string_view t) {
    const int v = toInt(t);
    return t.size() >= 3 || v > 31 || v == 0;
  };
  std::string_view dd = first;
  std::string_view yy = second;
  // Two numbers that can only be years leave no day.
  if (onlyYear(first) && onlyYear(second)) return std::nullopt;
  // A year typed first, as in "2026-Okt-05", is swapped so that the other number is the day.
  if (onlyYear(first)) {
    dd = second;
    yy = first;
  } else if (!onlyYear(second) && toInt(first) != toInt(second) &&
             order == DateOrder::YearMonthDay) {
    // In a year-first picture, "Oct 5 7" could be either way round, so nothing is read. "Oct 5 5"
    // reads the same both ways and is accepted.
    return std::nullopt;
  }
  if (dd.size() > 2 || yy.size() > 4) return std::nullopt;
  const int y = yy.size() <= 2 ? windowedYear(toInt(yy)) : toInt(yy);
  const int d = toInt(dd);
  // The day is checked against its month in that year, so 29 February passes only in leap years.
  if (d < 1 || d > daysInMonth(y, month)) return std::nullopt;
  const int32_t date = dateFromYmd(y, month, d);
  if (date == kNoDate) return std::nullopt;
  return date;
}

// What a word of a typed date names: a month (1 to 12), a weekday (-1 Sunday to -7 Saturday),
// or nothing (0). Months and weekdays are known in English and Afrikaans, full and short, and in
// the default locale's language; case and a trailing full stop do not matter.
int dateWord(const QString& word) {
  // Rows are English full names, English short names, "sept" alone, Afrikaans full names and
  // Afrikaans short names. Empty entries are skipped, so the third row matches only September. The
  // built-in lists are checked before the locale.
  static const char* const kMonths[][12] = {
      {"january", "february", "march", "april", "may", "june", "july", "august", "september",
       "october", "november", "december"},
      {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"},
      {"", "", "", "", "", "", "", "", "sept", "", "", ""},
      {"januarie", "februarie", "maart", "april", "mei", "junie", "julie", "augustus", "september",
       "oktober", "november", "desember"},
      {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "des"},
  };
  static const char* const kWeekdays[][7] = {
      {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"},
      {"sun", "mon", "tue", "wed", "thu", "fri", "sat"},
      {"sondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrydag", "saterdag"},
      {"so", "ma", "di", "wo", "do", "vr", "sa"},
  };
  const QString w = word.toLower();
  for (const auto& names : kMonths)
    for (int m = 0; m < 12; ++m)
      if (names[m][0] != '\0' && w == QLatin1String(names[m])) return m + 1;
  for (const auto& names : kWeekdays)
    for (int d = 0; d < 7; ++d)
      if (w == QLatin1String(names[d])) return -(d + 1);
  const QLocale locale;
  // Lowercases the locale's name and drops its trailing full stops. An empty name never matches.
  const auto same = [&w](QString name) {
    name = name.toLower();
    while (name.endsWith(QLatin1Char('.')))
      name.chop(1);
    return !name.isEmpty() && name == w;
  };
  for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
    for (int m = 1; m <= 12; ++m)
      if (same(locale.monthName(m, format)) || same(locale.standaloneMonthName(m, format)))
        return m;
    // Qt counts the weekdays from Monday (1) to Sunday (7).
    for (int d = 1; d <= 7; ++d)
      if (same(locale.dayName(d, format)) || same(locale.standaloneDayName(d, format)))
        return -(d % 7 + 1);
  }
  return 0;
}

// A typed date that names its month in words ("5 Oct 2026", "Oct 5 2026", "2026-Okt-05",
// "Monday, 5 October 2026"): the month is the one named, whatever the picture's order, and the
// two numbers are its day and year (dayAndYear). A weekday, when given, must be the date's.
// `hasWords` tells whether the text has any words at all; std::nullopt when it is no such date.
std::optional<int32_t> readNamedMonthDate(std::string_view text, DateOrder order, bool& hasWords) {
  // Splits the text into runs of letters (any script) and runs of ASCII digits; all else
  // separates. "Monday, 5 October 2026" gives the words Monday and October and the numbers 5 and
  // 2026.
  const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::vector<QString> words;
  std::vector<std::string> numbers;
  for (qsizetype i = 0; i < typed.size();) {
    qsizetype j = i;
    if (typed[i].isLetter()) {
      while (j < typed.size() && typed[j].isLetter())
        ++j;
      words.push_back(typed.mid(i, j - i));
    } else if (isDigit(typed[i].toLatin1())) {
      while (j < typed.size() && isDigit(typed[j].toLatin1()))
        ++j;
      numbers.push_back(typed.mid(i, j - i).toStdString());
    } else {
      ++j;
    }
    i = j;
  }
  hasWords = !words.empty();
  if (!hasWords) return std::nullopt;
  int month = 0;
  int weekdayNamed = 0;
  for (const QString& word : words) {
    const int named = dateWord(word);
    // An unknown word, a second month or a second weekday rejects the whole text.
    if (named == 0) return std::nullopt;
    if (named > 0) {
      if (month != 0) return std::nullopt;
      month = named;
    } else {
      if (weekdayNamed != 0) return std::nullopt;
      weekdayNamed = -named;
    }
  }
  // A name needs exactly two numbers with it, the day and the year.
  if (month == 0 || numbers.size() != 2) return std::nullopt;
  std::optional<int32_t> date = dayAndYear(numbers[0], numbers[1], month, order);
  // weekdayNamed runs from 1 for Sunday to 7 for Saturday, and the comparison expects weekday() to
  // give 0 for Sunday.
  if (date && weekdayNamed != 0 && weekday(*date) != weekdayNamed - 1)
    return std::nullopt;
  return date;
}

} // namespace

// The '@' is optional and the kind letter is case-insensitive. An empty spec or an unknown letter
// leaves the Picture as default-built; 's' reads only a size.
Picture Picture::parse(std::string_view picture) {
  std::string_view s = trim(picture);
  if (!s.empty() && s.front() == '@') s.remove_prefix(1);
  Picture p;
  if (s.empty()) return p;
  const char kind = lower(s.front());
  const std::string_view rest = s.substr(1);
  const auto at = [&rest](size_t k) { return k < rest.size() ? rest[k] : '\0'; };
  size_t i = 0;
  switch (kind) {
  case 's':
    p.size = readInt(rest, i, kMaxSize);
    break;
  case 'n':
    return parseNumberPicture(rest);
  case 'd':
    p.kind = Kind::Date;
    // A '0' before the style asks for a zero-padded day and month.
    if (at(i) == '0') {
      p.zeroPad = true;
      ++i;
    }
    p.style = readInt(rest, i, 1000);
    // Any style not listed falls back to 1.
    if (p.style != 2 && p.style != 5 && p.style != 6 && p.style != 10 && p.style != 12 &&
        p.style != 17 && p.style != 18)
      p.style = 1;
    p.blankWhenZero = lower(at(i)) == 'b';
    break;
  case 't':
    p.kind = Kind::Time;
    if (at(i) == '0') ++i; // times always have leading zeros
    p.style = readInt(rest, i, 1000);
    if (p.style != 2 && p.style != 4 && p.style != 5) p.style = 1;
    p.blankWhenZero = lower(at(i)) == 'b';
    break;
  case 'p':
    p.kind = Kind::Pattern;
    p.pattern = rest;
    // Drops the closing 'p', so "@P###-####P" keeps the pattern "###-####".
    if (!p.pattern.empty() && lower(p.pattern.back()) == 'p') p.pattern.pop_back();
    break;
  default:
    break;
  }
  return p;
}

// Each date and time style has a fixed width. Styles 17 and 18 depend on the locale and give 0,
// and a pattern's width is its character count.
int Picture::width() const {
  switch (kind) {
  case Kind::Text:
  case Kind::Number:
    return size;
  case Kind::Date:
    switch (style) {
    case 2:
    case 6:
    case 10:
      return 10;
    case 17:
    case 18:
      return 0;
    default:
      return 8;
    }
  case Kind::Time:
    switch (style) {
    case 2:
      return 4;
    case 4:
      return 8;
    case 5:
      return 6;
    default:
      return 5;
    }
  case Kind::Pattern:
    return static_cast<int>(charCount(pattern));
  }
  return 0;
}

std::string formatText(const Picture& picture, std::string_view text) {
  // A text picture cuts to its size. Other kinds try reading the text as a number with '.' and
  // ','; text that is no number is cut to the picture's width.
  if (picture.kind == Picture::Kind::Text)
    return picture.size > 0 ? cutChars(text, static_cast<size_t>(picture.size)) : std::string(text);
  if (auto d = readDecimal(text, '.', ',', NumberForms::Typed))
    return formatDecimal(picture, std::move(*d));
  const int width = picture.width();
  return width > 0 ? cutChars(text, static_cast<size_t>(width)) : std::string(text);
}

std::string formatNumber(const Picture& picture, int64_t scaled, int places) {
  // Tries the integer fast path first and falls back to DecimalText only when it returns
  // std::nullopt.
  if (auto fast = formatScaledQuickly(picture, scaled, places))
    return std::move(*fast);
  return formatDecimal(picture, fromScaled(scaled, places));
}

std::string formatNumber(const Picture& picture, double value) {
  auto d = fromDouble(value);
  // NaN and infinity show as hashes.
  if (!d) return hashes(picture.width());
  return formatDecimal(picture, std::move(*d));
}

std::string formatDate(const Picture& picture, int32_t date) {
  if (picture.kind == Picture::Kind::Date) return formatDateValue(picture, date);
  // A picture that is not a date shows the day number as a whole number.
  return formatNumber(picture, date, 0);
}

std::string formatTime(const Picture& picture, int32_t time) {
  if (picture.kind == Picture::Kind::Time) return formatTimeValue(picture, time);
  return formatNumber(picture, time, 0);
}

std::string formatText(std::string_view picture, std::string_view text) {
  return formatText(Picture::parse(picture), text);
}

std::string formatNumber(std::string_view picture, int64_t scaled, int places) {
  return formatNumber(Picture::parse(picture), scaled, places);
}

std::string formatNumber(std::string_view picture, double value) {
  return formatNumber(Picture::parse(picture), value);
}

std::string formatDate(std::string_view picture, int32_t date) {
  return formatDate(Picture::parse(picture), date);
}

std::string formatTime(std::string_view picture, int32_t time) {
  return formatTime(Picture::parse(picture), time);
}

std::optional<int64_t> parseNumber(const Picture& picture, std::string_view text, int places) {
  // "12.345" with places 2 rounds to 1235, that is 12.35.
  places = std::clamp(places, 0, kMaxParsePlaces);
  std::optional<DecimalText> d;
  switch (picture.kind) {
  case Picture::Kind::Date:
  case Picture::Kind::Time: {
    const auto v =
        picture.kind == Picture::Kind::Date ? parseDate(picture, text) : parseTime(picture, text);
    if (!v) return std::nullopt;
    // A date or time is taken as a whole number, so places 2 gives its value times 100.
    d = fromScaled(*v, 0);
    break;
  }
  case Picture::Kind::Pattern:
    d = readPatternDigits(picture, text);
    break;
  case Picture::Kind::Number:
  case Picture::Kind::Text:
    d = readDecimal(text, picture.point, picture.grouping, NumberForms::Typed);
    break;
  }
  if (!d) return std::nullopt;
  roundTo(*d, places);
  return toInt64(*d);
}

std::optional<int32_t> parseDate(const Picture& picture, std::string_view text) {
  const std::string_view s = trim(text);
  // Blank text is a valid answer, kNoDate, not a failure.
  if (s.empty()) return kNoDate;
  if (picture.kind != Picture::Kind::Date) {
    // A picture that is not a date reads a whole number that is not negative.
    const auto v = readPlainInt(s);
    if (!v || *v < 0) return std::nullopt;
    return v;
  }
  // A sign has no place in a date: "-5/10/2026" is refused, not read as 05/10/2026.
  for (size_t k = 0; k < s.size(); ++k) {
    // '+' anywhere, and '-' at the start or right after a separator, are refused. Other hyphens,
    // such as ISO's, stay.
    if (s[k] == '+')
      return std::nullopt;
    if (s[k] == '-' &&
        (k == 0 || std::string_view("/.-,").find(s[k - 1]) != std::string_view::npos))
      return std::nullopt;
  }
  bool isIso = false;
  const std::optional<int32_t> iso = readIsoDate(s, isIso);
  // ISO shape decides alone: a malformed ISO date is not retried in the picture's order.
  if (isIso) return iso;
  const DateOrder order = dateOrder(picture.style);
  bool hasWords = false;
  const std::optional<int32_t> named = readNamedMonthDate(s, order, hasWords);
  // With any word present, the numeric reading is not tried.
  return hasWords ? named : readNumericDate(s, order);
}

std::optional<int32_t> parseTime(const Picture& picture, std::string_view text) {
  const std::string_view s = trim(text);
  // Blank text gives kNoTime rather than a failure.
  if (s.empty()) return kNoTime;
  if (picture.kind != Picture::Kind::Time) {
    const auto v = readPlainInt(s);
    if (!v || *v < 0) return std::nullopt;
    return v;
  }
  const auto groups = digitGroups(s);
  // Allows one to four digit groups; a letter rejects the text.
  if (!groups || groups->empty() || groups->size() > 4) return std::nullopt;
  const auto& g = *groups;
  int parts[4] = {0, 0, 0, 0};
  if (g.size() == 1) {
    // Digits run together: hours, then two each for minutes and seconds.
    const std::string_view digits = g.front();
    if (digits.size() > 6) return std::nullopt;
    // An odd length gives a one-digit hour: "930" is 9:30, "93015" is 9:30:15 and "0930" is 09:30.
    const size_t hLen = digits.size() % 2 == 0 ? 2 : 1;
    parts[0] = toInt(digits.substr(0, hLen));
    for (size_t k = hLen, part = 1; k < digits.size(); k += 2, ++part)
      parts[part] = toInt(digits.substr(k, 2));
  } else {
    for (size_t k = 0; k < g.size(); ++k) {
      if (g[k].size() > 2) return std::nullopt;
      parts[k] = toInt(g[k]);
    }
    // ".5" after the seconds is half a second, not 5 hundredths.
    if (g.size() == 4 && g[3].size() == 1) parts[3] *= 10;
  }
  const int h = parts[0];
  const int m = parts[1];
  const int sec = parts[2];
  const int hs = parts[3];
  // Hour 24 is accepted only as 24:00:00.00. Minutes and seconds run from 0 to 59.
  if (h > 24 || m > 59 || sec > 59 || (h == 24 && (m != 0 || sec != 0 || hs != 0)))
    return std::nullopt;
  return timeFromHms(h, m, sec, hs);
}

// Strips only spaces, the padding that pictures add.
std::string trimmed(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos)
    return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string numberText(const char* picture, const Number& n, int places) {
  // Formats the value n.scaledTo(places) gives, at places decimals, then trims the padding spaces,
  // so a blanked zero comes back as an empty string.
  return trimmed(formatNumber(picture, static_cast<std::int64_t>(n.scaledTo(places)), places));
}

} // namespace ptl

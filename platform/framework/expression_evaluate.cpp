// Evaluation: an expression's tree against the scope's current values, with the functions it
// may call.

#include "platform/framework/expression.h"

#include "platform/base/date_time.h"
#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/base/typed_number.h"
#include "platform/framework/expression_tree.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace ptl {

using expr::Fn;
using expr::Op;

namespace {

// ---- texts ----

bool isAscii(std::string_view s) {
  // True when every byte is below 0x80, so the text can be cased byte by byte; an empty text
  // counts as ASCII.
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII takes the cheap byte-wise path; any other text goes through QString, whose toUpper applies
// Unicode case rules to the characters beyond ASCII.
std::string upperText(std::string_view s) {
  if (isAscii(s))
    return expr::upperAscii(s);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

std::string lowerText(std::string_view s) {
  // Only A to Z change, so digits, punctuation and every other byte are kept as they are.
  if (isAscii(s)) {
    std::string r(s);
    for (char& c : r)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return r;
  }
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

// Text functions count characters, not bytes. A byte that does not start a valid UTF-8
// sequence counts as a character of its own so that nothing is lost on the way back.
std::u32string decode(std::string_view s) {
  std::u32string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4; a continuation byte or any other lead gives 0 and is kept as a stray byte
    // below.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut short by the end of the text, or whose following bytes are not all of the
    // form 10xxxxxx, is stray as well.
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k)
      ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      // Kept in the private-use range so encode() gives the same byte back.
      r.push_back(0xDC00 + b);
      ++i;
      continue;
    }
    // (0x7F >> len) keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. Example: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r.push_back(c);
    i += len;
  }
  return r;
}

void appendUtf8(std::string& out, char32_t c) {
  // Checked before the ordinary ranges so a byte kept by decode() goes back out as that one byte,
  // not as a three-byte sequence.
  if (c >= 0xDC80 && c <= 0xDCFF) { // a stray byte kept by decode()
    out.push_back(static_cast<char>(c - 0xDC00));
  } else if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode(std::u32string_view s) {
  std::string r;
  // One byte per character is the exact size for ASCII text and a lower bound otherwise.
  r.reserve(s.size());
  for (char32_t c : s)
    appendUtf8(r, c);
  return r;
}

// ---- numbers ----

std::strong_ordering compareValues(const Value& a, const Value& b) {
  // Two texts compare as texts; any mix, or an error, compares as numbers, so '10' = 10 holds and
  // 'abc' = 0 holds.
  if (a.isText() && b.isText())
    return compareClipped(a.view(), b.view());
  return a.number() <=> b.number();
}

// a / b rounded half away from zero (b != 0).
int128 divRound(int128 a, int128 b) {
  // The quotient is cut toward zero, and the remainder decides whether to step one further away.
  // Example: 7/2 gives q=3, r=1, and 1 >= 2-1, so 4; -7/2 gives q=-3, r=-1, and the differing
  // signs make it -4.
  int128 q = a / b;
  int128 r = a % b;
  int128 absR = r < 0 ? -r : r;
  int128 absB = b < 0 ? -b : b;
  // absR >= absB - absR is absR * 2 >= absB without doubling a value that could overflow.
  if (absR >= absB - absR)
    q += ((a < 0) != (b < 0)) ? -1 : 1;
  return q;
}

bool isWhole(const Number& n) {
  return n == n.integerPart();
}

// A limit that keeps a mistyped expression from asking for absurd amounts of memory or time.
constexpr long long kMaxTextLength = 65535;

// The operators whose result is always 1 or 0; CHOOSE uses this to tell a condition from an index.
bool isCondition(Op op) {
  switch (op) {
  case Op::Not:
  case Op::Or:
  case Op::Xor:
  case Op::And:
  case Op::Eq:
  case Op::Ne:
  case Op::Lt:
  case Op::Gt:
  case Op::Le:
  case Op::Ge:
    return true;
  default:
    return false;
  }
}

} // namespace

// ---- evaluation ----

namespace {

// Carries a failure up through the recursion to Expression::evaluate, which turns it into an error
// Value.
struct EvalError {
  std::string message;
};

[[noreturn]] void evalFail(std::string message) {
  throw EvalError{std::move(message)};
}

Number power(const Number& base, const Number& exponent) {
  if (isWhole(exponent)) {
    long long e = exponent.toInt();
    bool negative = e < 0;
    // Square and multiply; an overflow throws rather than looping for long.
    unsigned long long k = negative ? 0ULL - static_cast<unsigned long long>(e) : e;
    // Example 2 ^ 5: k=5 takes result 2 and squares b to 4; k=2 squares b to 16; k=1 gives result
    // 2 * 16 = 32.
    Number result(1), b = base;
    while (k > 0) {
      if (k & 1)
        result = result * b;
      k >>= 1;
      if (k > 0)
        b = b * b;
    }
    // A negative exponent takes the reciprocal, so 0 ^ -1 fails as a division by zero.
    if (negative) {
      if (result.isZero())
        evalFail("Division by zero");
      return Number(1) / result;
    }
    return result;
  }
  // A fractional exponent goes through double, so its result is approximate; a negative base is
  // refused because its fractional power is not a real number.
  if (base.isNegative())
    evalFail("A negative number has no power " + Value(exponent).text());
  return Number(std::pow(base.toDouble(), exponent.toDouble()));
}

Number modulo(const Number& a, const Number& b) {
  if (b.isZero())
    evalFail("Division by zero");
  // Both operands are brought to the larger number of places so the integer remainder is exact.
  // Example: 7.5 % 2 gives p=1, 75 % 20 = 15, so 1.5; -7 % 2 gives -1.
  int p = std::max(a.places(), b.places());
  // The remainder takes the dividend's sign, as a cut quotient leaves it.
  return Number::scaled(a.scaledTo(p) % b.scaledTo(p), p);
}

Number roundToStep(const Number& v, const Number& step) {
  // A zero step leaves the value as it is, so ROUND(x, 0) gives x.
  if (step.isZero())
    return v;
  // Example 12.34 to a step of 0.05: p=2, s=5, divRound(1234, 5) = 247 (246 remainder 4), 247 * 5
  // = 1235, so 12.35. The step's sign is ignored.
  int p = std::max(v.places(), step.places());
  int128 s = step.abs().scaledTo(p);
  int128 q = divRound(v.scaledTo(p), s);
  return Number::scaled(q * s, p);
}

long long wholeNumber(const Value& v) {
  return v.number().integerPart().toInt();
}

// A whole number within +-limit, for arguments that index or count.
long long boundedWhole(const Value& v, long long limit) {
  // Clamping on the Number before toInt keeps a huge argument from reaching the conversion; it
  // becomes the limit itself, which callers treat as too large.
  Number n = v.number().integerPart();
  if (n > Number(limit))
    return limit;
  if (n < Number(-limit))
    return -limit;
  return n.toInt();
}

Value fromBool(bool b) {
  return Value(b ? 1 : 0);
}

std::string justifyLeft(std::string_view s, long long width) {
  std::u32string t = decode(s);
  // Leading spaces go; an all-blank text becomes empty.
  t.erase(0,
          t.find_first_not_of(U' ') == std::u32string::npos ? t.size() : t.find_first_not_of(U' '));
  // Padding or cutting on the right, in characters: '  ab' at width 4 gives 'ab  '.
  t.resize(static_cast<std::size_t>(width), U' ');
  return encode(t);
}

std::string justifyRight(std::string_view s, long long width) {
  // Trailing spaces are clipped first, then the text is cut or padded on the left: 'ab  ' at width
  // 4 gives '  ab', 'abcdef' at width 3 gives 'def'.
  std::u32string t = decode(clipped(s));
  auto w = static_cast<std::size_t>(width);
  if (t.size() > w)
    t.erase(0, t.size() - w);
  else
    t.insert(0, w - t.size(), U' ');
  return encode(t);
}

Value formatValue(const Value& v, const std::string& picture) {
  Picture pic = Picture::parse(picture);
  // A text value, or any value under a text picture, is formatted as its text.
  if (v.isText())
    return Value(formatText(pic, v.text()));
  if (pic.kind == Picture::Kind::Text)
    return Value(formatText(pic, v.text()));
  // A number picture keeps its places, held to 0..18; a date or time picture takes the value as a
  // whole number.
  int places = pic.kind == Picture::Kind::Number ? std::clamp(pic.places, 0, 18) : 0;
  int128 scaled = v.number().scaledTo(places);
  // formatNumber takes a 64-bit scaled integer, so a value that does not fit is an error instead
  // of being cut.
  if (scaled > std::numeric_limits<std::int64_t>::max() ||
      scaled < std::numeric_limits<std::int64_t>::min())
    evalFail("The number " + v.text() + " is too large to format");
  return Value(formatNumber(pic, static_cast<std::int64_t>(scaled), places));
}

// The number a formatted text shows, read without a picture: its digits, thousands marks and
// decimal point, negative when it holds a minus sign or an opening parenthesis. A mark that
// cannot be a thousands mark ("0,5") is refused with the point the program reads, never dropped.
Number digitsOf(std::string_view s) {
  std::string digits;
  for (char c : s)
    if (expr::isDigit(c) || c == '.' || c == ',')
      digits.push_back(c);
  // A text with no digits, points or commas reads as 0.
  if (digits.empty())
    return Number();
  auto n = Number::parse(digits);
  if (!n) {
    const std::string hint = decimalPointHint(Picture(), digits, false);
    evalFail("'" + std::string(s) + "' is not a number" + (hint.empty() ? "" : ". " + hint));
  }
  // The sign may stand anywhere, so '12-' and '(12)' both read as -12.
  bool negative = s.find('-') != std::string_view::npos || s.find('(') != std::string_view::npos;
  return negative ? -*n : *n;
}

Value deformatValue(const Value& v, const std::string* picture) {
  if (v.isNumber())
    return v;
  std::string s = v.text();
  if (picture) {
    Picture pic = Picture::parse(*picture);
    if (pic.kind != Picture::Kind::Text) {
      int places = pic.kind == Picture::Kind::Number ? std::clamp(pic.places, 0, 18) : 0;
      if (auto scaled = parseNumber(pic, s, places))
        return Value(Number::scaled(*scaled, places));
      // A date or time text that does not match its picture reads as 0 instead of falling through
      // to digitsOf(), which would read '12/03' as 1203.
      if (pic.kind == Picture::Kind::Date || pic.kind == Picture::Kind::Time)
        return Value(0);
    }
  }
  // Reached without a picture, under a text picture, or when a number picture does not match the
  // text.
  return Value(digitsOf(s));
}

int32_t dayNumber(const Value& v) {
  // The day number is held within int32, the type the date functions take.
  return static_cast<int32_t>(boundedWhole(v, std::numeric_limits<int32_t>::max()));
}

} // namespace

class Expression::Evaluator {
public:
  // A null `resolved` makes every name be looked up by its text.
  Evaluator(const Scope& scope, const Tree& tree, const std::vector<Scope::Slot>* resolved)
      : m_scope(scope), m_tree(tree), m_slots(resolved) {}

  // Recursive walk over the tree; any failure throws and unwinds every level at once to
  // evaluate().
  Value eval(const Node& n) {
    switch (n.op) {
    case Op::Literal:
      return n.literal;
    case Op::Name:
      return readName(n.nameIndex);
    case Op::Negate:
      return Value(-eval(*n.args[0]).number());
    case Op::Plus:
      return Value(eval(*n.args[0]).number());
    case Op::Not:
      return fromBool(!eval(*n.args[0]).truthy());
    case Op::Or:
      // The C++ || and && skip the right subtree, so `B <> 0 AND A / B > 1` never divides by zero.
      return fromBool(eval(*n.args[0]).truthy() || eval(*n.args[1]).truthy());
    case Op::And:
      return fromBool(eval(*n.args[0]).truthy() && eval(*n.args[1]).truthy());
    case Op::Xor:
      // XOR needs both sides, so both are always evaluated.
      return fromBool(eval(*n.args[0]).truthy() != eval(*n.args[1]).truthy());
    case Op::Eq:
      return fromBool(compare(n) == 0);
    case Op::Ne:
      return fromBool(compare(n) != 0);
    case Op::Lt:
      return fromBool(compare(n) < 0);
    case Op::Gt:
      return fromBool(compare(n) > 0);
    case Op::Le:
      return fromBool(compare(n) <= 0);
    case Op::Ge:
      return fromBool(compare(n) >= 0);
    case Op::Concat: {
      std::string s = eval(*n.args[0]).text();
      s += eval(*n.args[1]).text();
      // The limit is in bytes: kMaxTextLength characters of up to four UTF-8 bytes each.
      if (static_cast<long long>(s.size()) > kMaxTextLength * 4)
        evalFail("Text too long");
      return Value(std::move(s));
    }
    case Op::Add:
      return Value(num(n, 0) + num(n, 1));
    case Op::Sub:
      return Value(num(n, 0) - num(n, 1));
    case Op::Mul:
      return Value(num(n, 0) * num(n, 1));
    case Op::Div: {
      Number a = num(n, 0), b = num(n, 1);
      if (b.isZero())
        evalFail("Division by zero");
      return Value(a / b);
    }
    case Op::Mod: {
      // The left operand is read into a local first so it is evaluated before the right one;
      // within a single call expression the order would be unspecified.
      Number a = num(n, 0);
      return Value(modulo(a, num(n, 1)));
    }
    case Op::Pow: {
      Number a = num(n, 0);
      return Value(power(a, num(n, 1)));
    }
    case Op::Call:
      return call(n);
    }
    return Value();
  }

private:
  Value readName(int index) {
    Value v;
    if (m_slots) {
      // The slots from bind() are indexed by the name's position in the tree's name list.
      v = m_scope.read((*m_slots)[index]);
    } else {
      v = m_scope.value(m_tree.names[index].name);
    }
    // An unbound name ends the whole evaluation with its message instead of counting as 0.
    if (v.isError())
      evalFail(v.errorText());
    return v;
  }

  Number num(const Node& n, int arg) { return eval(*n.args[arg]).number(); }
  std::string str(const Node& n, int arg) { return eval(*n.args[arg]).text(); }

  std::strong_ordering compare(const Node& n) {
    // Read into a local first so the left side is evaluated before the right.
    Value a = eval(*n.args[0]);
    return compareValues(a, eval(*n.args[1]));
  }

  Value call(const Node& n) {
    const auto& a = n.args;
    const std::size_t count = a.size();
    switch (n.fn) {
    case Fn::Upper:
      return Value(upperText(str(n, 0)));
    case Fn::Lower:
      return Value(lowerText(str(n, 0)));
    case Fn::Clip:
      return Value(std::string(clipped(str(n, 0))));
    case Fn::Left:
    case Fn::Right: {
      std::string s = str(n, 0);
      // Without a width the text keeps its own length in characters; a negative width becomes 0
      // and gives an empty text.
      long long width = count > 1 ? boundedWhole(eval(*a[1]), kMaxTextLength)
                                  : static_cast<long long>(decode(s).size());
      width = std::max(width, 0LL);
      return Value(n.fn == Fn::Left ? justifyLeft(s, width) : justifyRight(s, width));
    }
    case Fn::Sub: {
      std::u32string s = decode(str(n, 0));
      auto size = static_cast<long long>(s.size());
      long long start = boundedWhole(eval(*a[1]), kMaxTextLength * 4);
      long long len = count > 2 ? boundedWhole(eval(*a[2]), kMaxTextLength * 4) : size;
      if (start < 0) // counted from the end: -1 is the last character
        start = size + start + 1;
      // Example SUB('abcdef', -2, 5): start becomes 6 - 2 + 1 = 5, and substr stops at the end,
      // giving 'ef'.
      start = std::max(start, 1LL);
      if (len <= 0 || start > size)
        return Value("");
      return Value(
          encode(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len))));
    }
    case Fn::Len:
      return Value(static_cast<long long>(decode(str(n, 0)).size()));
    case Fn::InString:
      return inString(n);
    case Fn::Int:
      return Value(num(n, 0).integerPart());
    case Fn::Round: {
      Number v = num(n, 0);
      return Value(roundToStep(v, num(n, 1)));
    }
    case Fn::Abs:
      return Value(num(n, 0).abs());
    case Fn::Numeric: {
      Value v = eval(*a[0]);
      // True when the value is a number or its text parses as one.
      return fromBool(v.isNumber() || Number::parse(v.text()).has_value());
    }
    case Fn::Val: {
      std::u32string s = decode(str(n, 0));
      if (s.empty())
        return Value(0);
      char32_t c = s[0];
      // A stray byte reads as its own value.
      return Value(static_cast<long long>(c >= 0xDC80 && c <= 0xDCFF ? c - 0xDC00 : c));
    }
    case Fn::Chr: {
      // Clamped just past the highest code point, so any larger argument is refused below.
      long long c = boundedWhole(eval(*a[0]), 0x110000);
      if (c == 0)
        return Value("");
      // The range 0xD800..0xDFFF holds no characters, and appendUtf8 would write 0xDC80..0xDCFF as
      // single stray bytes.
      if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        evalFail("CHR: " + std::to_string(c) + " is not a character code");
      std::string out;
      appendUtf8(out, static_cast<char32_t>(c));
      return Value(std::move(out));
    }
    case Fn::Today:
      return Value(static_cast<long long>(ptl::clock().today()));
    case Fn::Clock:
      return Value(static_cast<long long>(ptl::clock().now()));
    case Fn::Date: {
      // Parts far out of range cannot name a date; keep them from overflowing the arithmetic.
      constexpr long long kLimit = 1000000;
      // Each part is clamped to plus or minus kLimit, so a part that reaches the limit was out of
      // range: a month of 5000000 becomes 1000000 and DATE gives 0.
      long long m = boundedWhole(eval(*a[0]), kLimit);
      long long d = boundedWhole(eval(*a[1]), kLimit);
      long long y = boundedWhole(eval(*a[2]), kLimit);
      if (std::abs(m) >= kLimit || std::abs(d) >= kLimit || std::abs(y) >= kLimit)
        return Value(0);
      return Value(static_cast<long long>(
          dateFromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d))));
    }
    case Fn::Year:
      return Value(ptl::year(dayNumber(eval(*a[0]))));
    case Fn::Month:
      return Value(ptl::month(dayNumber(eval(*a[0]))));
    case Fn::Day:
      return Value(ptl::day(dayNumber(eval(*a[0]))));
    case Fn::Format: {
      Value v = eval(*a[0]);
      return formatValue(v, str(n, 1));
    }
    case Fn::Deformat: {
      Value v = eval(*a[0]);
      if (count > 1) {
        std::string picture = str(n, 1);
        return deformatValue(v, &picture);
      }
      return deformatValue(v, nullptr);
    }
    case Fn::Choose:
      return choose(n);
    case Fn::InList: {
      Value v = eval(*a[0]);
      // The 1-based position of the first later argument equal to the first, compared as =
      // compares; arguments after a match are not evaluated. INLIST('B', 'A', 'B', 'B') gives 2.
      for (std::size_t i = 1; i < count; ++i)
        if (compareValues(v, eval(*a[i])) == 0)
          return Value(static_cast<long long>(i));
      return Value(0);
    }
    case Fn::All: {
      std::u32string s = decode(str(n, 0));
      // Clamping to one past the limit lets an oversized width be reported instead of being cut
      // silently; the default width is 255.
      long long width = count > 1 ? boundedWhole(eval(*a[1]), kMaxTextLength + 1) : 255;
      if (width > kMaxTextLength)
        evalFail("ALL: more than " + std::to_string(kMaxTextLength) + " characters");
      if (s.empty() || width <= 0)
        return Value("");
      std::u32string r;
      r.reserve(static_cast<std::size_t>(width));
      // The text repeats cyclically: ALL('ab', 5) gives 'ababa'.
      while (r.size() < static_cast<std::size_t>(width))
        r.push_back(s[r.size() % s.size()]);
      return Value(encode(r));
    }
    case Fn::BAnd:
    case Fn::BOr:
    case Fn::BXor: {
      // Works on the integer parts, so BAND(7.9, 3) gives 3.
      long long x = wholeNumber(eval(*a[0]));
      long long y = wholeNumber(eval(*a[1]));
      return Value(n.fn == Fn::BAnd ? (x & y) : n.fn == Fn::BOr ? (x | y) : (x ^ y));
    }
    case Fn::InRange: {
      Value v = eval(*a[0]);
      Value lo = eval(*a[1]);
      Value hi = eval(*a[2]);
      // Both bounds are inclusive, and each comparison follows the rules of =.
      return fromBool(compareValues(v, lo) >= 0 && compareValues(v, hi) <= 0);
    }
    }
    return Value();
  }

  // INSTRING(sub, s [, step [, start]]): the first character position, from `start` on in steps
  // of `step` (backwards when negative), where `sub` stands in `s`; 0 when nowhere.
  Value inString(const Node& n) {
    std::u32string sub = decode(str(n, 0));
    std::u32string s = decode(str(n, 1));
    long long step = n.args.size() > 2 ? boundedWhole(eval(*n.args[2]), kMaxTextLength * 4) : 1;
    // The last position where `sub` can begin: 'ab' in 'xxab' gives 3.
    auto last = static_cast<long long>(s.size()) - static_cast<long long>(sub.size()) + 1;
    long long start = step < 0 ? last : 1;
    if (n.args.size() > 3)
      start = boundedWhole(eval(*n.args[3]), kMaxTextLength * 4);
    if (sub.empty() || step == 0 || last < 1)
      return Value(0);
    // Positions outside 1..last are stepped over without comparing. Example: INSTRING('b', 'abcb',
    // -1) starts at 4 and gives 4; with step 2 from 1 it checks 1 and 3 and gives 0.
    for (long long p = start; step > 0 ? p <= last : p >= 1; p += step)
      if (p >= 1 && p <= last && s.compare(static_cast<std::size_t>(p - 1), sub.size(), sub) == 0)
        return Value(p);
    return Value(0);
  }

  // CHOOSE(condition, a, b) when the first argument is a comparison or logical expression;
  // otherwise CHOOSE(n, a, b, ...) gives the n-th value, the last one when n is out of range.
  // Only the chosen value is evaluated, so `CHOOSE(B = 0, 0, A / B)` is safe.
  Value choose(const Node& n) {
    const auto& a = n.args;
    Value first = eval(*a[0]);
    std::size_t choices = a.size() - 1;
    // The condition form needs exactly two choices and a comparison or logical operator at the top
    // of the first argument; CHOOSE(A01:Flag, x, y) on a plain name takes the index form.
    if (choices == 2 && isCondition(a[0]->op))
      return eval(*a[first.truthy() ? 1 : 2]);
    // Example CHOOSE(5, 'a', 'b', 'c'): boundedWhole clamps 5 to 4, which is past 3, so 'c';
    // CHOOSE(0, ...) also gives 'c'.
    long long k = boundedWhole(first, static_cast<long long>(choices) + 1);
    if (k < 1 || k > static_cast<long long>(choices))
      k = static_cast<long long>(choices);
    return eval(*a[static_cast<std::size_t>(k)]);
  }

  const Scope& m_scope;
  const Tree& m_tree;
  const std::vector<Scope::Slot>* m_slots; // null: look every name up
};

Value Expression::evaluate(const Scope& scope) const {
  // The slots are used only when bound to this scope at its current version, so evaluating against
  // another scope, or after its names change, falls back to look-ups by name.
  const bool bound = m_boundVersion != 0 && m_boundVersion == scope.m_version;
  Evaluator ev(scope, *m_tree, bound ? &m_slots : nullptr);
  // Every failure becomes an error Value, so evaluate() never lets an exception out.
  try {
    Value v = ev.eval(*m_tree->root);
    return v;
  } catch (const EvalError& e) {
    return Value::error(e.message);
  } catch (const DecimalOverflow&) {
    return Value::error("Number too large");
  } catch (const std::domain_error&) {
    // A std::domain_error is reported as a division by zero.
    return Value::error("Division by zero");
  } catch (const std::bad_alloc&) {
    return Value::error("Not enough memory");
  } catch (const std::exception& e) {
    // Any other standard exception keeps its own message.
    return Value::error(e.what());
  }
}

} // namespace ptl

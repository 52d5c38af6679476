/*
 * Exact decimal arithmetic on a 128-bit mantissa with a count of places. Every widening multiply
 * and every add goes through a checked builtin, so overflow throws DecimalOverflow and never
 * wraps. Rounding is half away from zero throughout, by divRound. Powers of ten come from a table
 * built once. Doubles come in through their shortest text that reads back as the same value, via
 * parseScientific and parse, and go out through toString. Comparison and addition first bring both
 * sides to the larger count of places.
 */
#include "platform/base/decimal.h"

#include "platform/base/typed_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ptl {

namespace {

constexpr int kMaxPow = 38;

// Built on first call; C++ makes that static initialisation happen once even when threads race.
const int128* powTable() {
  static const auto table = [] {
    static int128 t[kMaxPow + 1];
    t[0] = 1;
    for (int i = 1; i <= kMaxPow; ++i)
      t[i] = t[i - 1] * 10;
    return t;
  }();
  return table;
}

int128 checkedMul(int128 a, int128 b) {
  int128 r;
  if (__builtin_mul_overflow(a, b, &r))
    throw DecimalOverflow("decimal arithmetic overflow");
  return r;
}

int128 checkedAdd(int128 a, int128 b) {
  int128 r;
  if (__builtin_add_overflow(a, b, &r))
    throw DecimalOverflow("decimal arithmetic overflow");
  return r;
}

// a / b rounded half away from zero (b != 0).
int128 divRound(int128 a, int128 b) {
  int128 q = a / b;
  int128 r = a % b;
  int128 absR = r < 0 ? -r : r;
  int128 absB = b < 0 ? -b : b;
  // 25/10 gives q=2, r=5, and 10 >= 10 raises it to 3; -25/10 gives -3; 24/10 stays 2.
  if (absR * 2 >= absB)
    q += ((a < 0) != (b < 0)) ? -1 : 1;
  return q;
}

// Brings two numbers to the same count of places (the larger).
int alignPlaces(const Number& a, const Number& b, int128& ma, int128& mb) {
  int p = std::max(a.places(), b.places());
  // 1.5 (15, 1 place) and 2.25 (225, 2) become 150 and 225 at 2 places; a mantissa too wide for
  // that scaling throws.
  ma = checkedMul(a.mantissa(), pow10i(p - a.places()));
  mb = checkedMul(b.mantissa(), pow10i(p - b.places()));
  return p;
}

// Drops trailing zero places, keeping the value.
void normalise(int128& m, int& places) {
  // 1.500 (1500, 3 places) becomes 15 with 1 place.
  while (places > 0 && m % 10 == 0) {
    m /= 10;
    --places;
  }
}

std::string int128ToString(int128 v) {
  if (v == 0)
    return "0";
  bool neg = v < 0;
  std::string s;
  // Work on the negative side so the most negative value converts too.
  if (!neg)
    v = -v;
  while (v != 0) {
    // v is negative here, so v % 10 lies in -9..0 and '0' minus it is the digit.
    s.push_back(static_cast<char>('0' - static_cast<int>(v % 10)));
    v /= 10;
  }
  if (neg)
    s.push_back('-');
  std::reverse(s.begin(), s.end());
  return s;
}

} // namespace

int128 pow10i(int n) {
  if (n < 0 || n > kMaxPow)
    throw DecimalOverflow("power of ten out of range");
  return powTable()[n];
}

bool fitsDigits(int128 scaled, int digits) {
  int128 limit = pow10i(digits);
  return scaled < limit && scaled > -limit;
}

Number::Number(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e24)
    throw DecimalOverflow("a floating value out of range");
  // Through the shortest text that reads back as v, so 0.1 becomes exactly 0.1.
  // Written and read back with '.' whatever the process's locale (Qt takes the user's).
  char buf[64];
  // Tries 1 to 17 significant digits; 0.1 already reads back at one digit as "1e-01".
  for (int prec = 1; prec <= 17; ++prec) {
    char* end = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific,
                              prec - 1)
                    .ptr;
    *end = '\0';
    double back = 0;
    std::from_chars(buf, end, back);
    if (back == v)
      break;
  }
  auto n = parseScientific(buf);
  *this = n.rounded(std::min(n.places(), kWorkPlaces));
}

Number Number::parseScientific(const char* text) {
  std::string_view s(text);
  auto e = s.find_first_of("eE");
  int exp = 0;
  if (e != std::string_view::npos) {
    exp = std::atoi(std::string(s.substr(e + 1)).c_str());
    s = s.substr(0, e);
  }
  auto n = parse(s);
  if (!n)
    return Number();
  int128 m = n->m_mant;
  // "1.5e3" gives m=15 and p=1-3=-2, so m becomes 1500 with 0 places.
  int p = n->m_places - exp;
  if (p < 0) {
    m = checkedMul(m, pow10i(-p));
    p = 0;
  }
  return scaled(m, p);
}

Number Number::scaled(int128 mantissa, int places) {
  Number n;
  n.m_mant = mantissa;
  n.m_places = places;
  // Negative places become whole zeros in the mantissa; more than 38 places are rounded down to
  // 38.
  if (places < 0) {
    n.m_mant = checkedMul(mantissa, pow10i(-places));
    n.m_places = 0;
  } else if (places > kMaxPow) {
    n = n.rounded(kMaxPow);
  }
  return n;
}

// A ',' is a thousands mark only between groups of three digits before the point (wholeDigits):
// "0,5" and "1,5000" are no numbers. The sign stands in front only: "5-" and "(5)", which a
// picture may show, are numbers of a clerk's entry (parseNumber), not of plain text.
std::optional<Number> Number::parse(std::string_view text) {
  const std::optional<DecimalText> d = readDecimal(text, '.', ',', NumberForms::Plain);
  if (!d || d->scale > kMaxPow)
    return std::nullopt;
  int128 m = 0;
  for (char c : d->digits) {
    // Stops once the mantissa passes 10^36, before a further digit could pass the 128-bit range.
    if (m > pow10i(36))
      return std::nullopt;
    m = m * 10 + (c - '0');
  }
  return scaled(d->negative ? -m : m, d->scale);
}

Number Number::rounded(int places) const {
  if (places >= m_places)
    return scaled(checkedMul(m_mant, pow10i(places - m_places)), places);
  return scaled(divRound(m_mant, pow10i(m_places - places)), places);
}

Number Number::integerPart() const {
  // Integer division cuts towards zero, so -2.7 gives -2.
  return scaled(m_mant / pow10i(m_places), 0);
}

int128 Number::scaledTo(int places) const {
  return rounded(places).m_mant;
}

double Number::toDouble() const {
  const std::string text = toString();
  double v = 0;
  // Read from the decimal text, so the result is the nearest double to the exact value.
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

long long Number::toInt() const {
  int128 v = scaledTo(0);
  if (v > std::numeric_limits<long long>::max() || v < std::numeric_limits<long long>::min())
    throw DecimalOverflow("whole number out of range");
  return static_cast<long long>(v);
}

std::string Number::toString() const {
  std::string digits = int128ToString(m_mant < 0 ? -m_mant : m_mant);
  if (m_places > 0) {
    if (digits.size() <= static_cast<size_t>(m_places))
      digits.insert(0, m_places - digits.size() + 1, '0');
    digits.insert(digits.size() - m_places, 1, '.');
  }
  return (m_mant < 0 ? "-" : "") + digits;
}

std::string Number::toString(int places) const {
  return rounded(places).toString();
}

Number Number::operator-() const {
  return scaled(-m_mant, m_places);
}

Number operator+(const Number& a, const Number& b) {
  int128 ma, mb;
  int p = alignPlaces(a, b, ma, mb);
  return Number::scaled(checkedAdd(ma, mb), p);
}

Number operator-(const Number& a, const Number& b) {
  return a + (-b);
}

Number operator*(const Number& a, const Number& b) {
  int128 ma = a.m_mant, mb = b.m_mant;
  int pa = a.m_places, pb = b.m_places;
  // Trailing zeros are dropped first so they cost no width in the product.
  normalise(ma, pa);
  normalise(mb, pb);
  int p = pa + pb;
  int128 r;
  if (!__builtin_mul_overflow(ma, mb, &r)) {
    Number n = Number::scaled(r, p);
    return p > Number::kWorkPlaces ? n.rounded(Number::kWorkPlaces) : n;
  }
  // Too wide for 128 bits at full precision: give up places before giving up.
  while (pa + pb > Number::kWorkPlaces && (pa > 0 || pb > 0)) {
    if (pa >= pb) {
      ma = divRound(ma, 10);
      --pa;
    } else {
      mb = divRound(mb, 10);
      --pb;
    }
    if (!__builtin_mul_overflow(ma, mb, &r))
      return Number::scaled(r, pa + pb);
  }
  throw DecimalOverflow("decimal arithmetic overflow");
}

Number operator/(const Number& a, const Number& b) {
  if (b.m_mant == 0)
    throw std::domain_error("division by zero");
  // a/b at kWorkPlaces places: (ma * 10^(P + pb - pa)) / mb.
  int shift = Number::kWorkPlaces + b.m_places - a.m_places;
  int128 num = a.m_mant, den = b.m_mant;
  if (shift >= 0)
    num = checkedMul(num, pow10i(shift));
  else
    den = checkedMul(den, pow10i(-shift));
  return Number::scaled(divRound(num, den), Number::kWorkPlaces);
}

Number Number::pow(int exponent) const {
  if (exponent < 0)
    return Number(1) / pow(-exponent);
  Number r(1);
  // Repeated multiplication, exponent times; exponent 0 gives 1.
  for (int i = 0; i < exponent; ++i)
    r = r * *this;
  return r;
}

std::strong_ordering operator<=>(const Number& a, const Number& b) {
  int128 ma, mb;
  // Aligning can throw DecimalOverflow for values too wide to scale to the same places.
  alignPlaces(a, b, ma, mb);
  return ma < mb ? std::strong_ordering::less
                 : (ma > mb ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace ptl

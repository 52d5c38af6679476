#pragma once
// Exact decimal arithmetic.
//
// `Number` is the working value of a computation: a 128-bit scaled integer with its count of
// decimal places. `Decimal<Digits, Places>` is a stored field or variable: a scaled 64-bit integer
// limited to its declared digits. Storing a Number into fewer places rounds half away from zero; a
// value that does not fit the declared digits is refused (DecimalOverflow), never wrapped or cut.

// Qt's meta-object compiler cannot read <compare>; it does not need it.
#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ptl {

using int128 = __int128;

class DecimalOverflow : public std::overflow_error {
public:
  using std::overflow_error::overflow_error;
};

// 10^n for 0 <= n <= 38.
int128 pow10i(int n);

class Number {
public:
  // Quotients are carried to this many places; products are rounded to it when they would pass it.
  static constexpr int kWorkPlaces = 12;

  constexpr Number() = default;
  constexpr Number(int v) : m_mant(v) {}
  constexpr Number(long v) : m_mant(v) {}
  constexpr Number(long long v) : m_mant(v) {}
  constexpr Number(unsigned v) : m_mant(v) {}
  constexpr Number(unsigned long v) : m_mant(v) {}
  constexpr Number(unsigned long long v) : m_mant(v) {}
  // A double is taken to kWorkPlaces places, rounded half away from zero.
  Number(double v);

  static Number scaled(int128 mantissa, int places);
  // Parses "-1234.5", "1,234.50", " 7 ". Gives nullopt for anything else.
  static std::optional<Number> parse(std::string_view text);

  int128 mantissa() const { return m_mant; }
  int places() const { return m_places; }

  // The value at `places` places, rounded half away from zero.
  Number rounded(int places) const;
  // The whole-number part, cut towards zero.
  Number integerPart() const;
  // The mantissa at `places` places (rounded half away from zero).
  int128 scaledTo(int places) const;

  double toDouble() const;
  // Whole number, rounded half away from zero; throws DecimalOverflow outside int64.
  long long toInt() const;
  // Plain text: "-1234.50" keeps its places; see also toString(places).
  std::string toString() const;
  std::string toString(int places) const;

  bool isZero() const { return m_mant == 0; }
  bool isNegative() const { return m_mant < 0; }
  Number abs() const { return m_mant < 0 ? -*this : *this; }

  Number operator-() const;
  friend Number operator+(const Number& a, const Number& b);
  friend Number operator-(const Number& a, const Number& b);
  friend Number operator*(const Number& a, const Number& b);
  // Throws std::domain_error on a zero divisor: callers decide what a zero divisor means.
  friend Number operator/(const Number& a, const Number& b);
  Number& operator+=(const Number& b) { return *this = *this + b; }
  Number& operator-=(const Number& b) { return *this = *this - b; }
  Number& operator*=(const Number& b) { return *this = *this * b; }
  Number& operator/=(const Number& b) { return *this = *this / b; }
  // Whole-number powers (negative ones through division).
  Number pow(int exponent) const;

  friend std::strong_ordering operator<=>(const Number& a, const Number& b);
  friend bool operator==(const Number& a, const Number& b) { return (a <=> b) == 0; }

private:
  static Number parseScientific(const char* text);

  int128 m_mant = 0;
  int m_places = 0;
};

// True when |scaled| has at most `digits` digits.
bool fitsDigits(int128 scaled, int digits);

template <int Digits, int Places> class Decimal {
  static_assert(Digits > 0 && Digits <= 18, "a stored decimal keeps at most 18 digits");
  static_assert(Places >= 0 && Places <= Digits, "places lie within the digits");

public:
  static constexpr int kDigits = Digits;
  static constexpr int kPlaces = Places;

  constexpr Decimal() = default;
  Decimal(const Number& n) { assign(n); }
  Decimal(int v) { assign(Number(v)); }
  Decimal(long v) { assign(Number(v)); }
  Decimal(long long v) { assign(Number(v)); }
  Decimal(unsigned v) { assign(Number(v)); }
  Decimal(unsigned long v) { assign(Number(v)); }
  Decimal(double v) { assign(Number(v)); }
  template <int D, int P> Decimal(const Decimal<D, P>& o) { assign(Number(o)); }

  Decimal& operator=(const Number& n) { return assign(n); }
  template <int D, int P> Decimal& operator=(const Decimal<D, P>& o) { return assign(Number(o)); }

  // Stores n rounded to Places; throws DecimalOverflow when it does not fit Digits.
  Decimal& assign(const Number& n) {
    if (!tryAssign(n))
      throw DecimalOverflow("the value " + n.toString() + " does not fit " +
                            std::to_string(Digits) + " digits with " + std::to_string(Places) +
                            " places");
    return *this;
  }
  // Stores n rounded to Places and returns true, or leaves the value as it was and returns false.
  bool tryAssign(const Number& n) {
    int128 s = n.scaledTo(Places);
    if (!fitsDigits(s, Digits))
      return false;
    m_raw = static_cast<std::int64_t>(s);
    return true;
  }

  operator Number() const { return Number::scaled(m_raw, Places); }
  Number value() const { return Number::scaled(m_raw, Places); }

  std::int64_t raw() const { return m_raw; }
  static Decimal fromRaw(std::int64_t raw) {
    Decimal d;
    if (!fitsDigits(raw, Digits))
      throw DecimalOverflow("stored value out of range");
    d.m_raw = raw;
    return d;
  }
  void clear() { m_raw = 0; }
  bool isZero() const { return m_raw == 0; }
  double toDouble() const { return value().toDouble(); }
  std::string toString() const { return value().toString(Places); }

  Decimal& operator+=(const Number& n) { return assign(value() + n); }
  Decimal& operator-=(const Number& n) { return assign(value() - n); }

  template <int D, int P> bool operator==(const Decimal<D, P>& o) const {
    return value() == o.value();
  }
  template <int D, int P> std::strong_ordering operator<=>(const Decimal<D, P>& o) const {
    return value() <=> o.value();
  }
  bool operator==(const Number& o) const { return value() == o; }
  std::strong_ordering operator<=>(const Number& o) const { return value() <=> o; }

private:
  std::int64_t m_raw = 0;
};

// Arithmetic on stored decimals works through Number.
template <int D1, int P1, int D2, int P2>
Number operator+(const Decimal<D1, P1>& a, const Decimal<D2, P2>& b) {
  return a.value() + b.value();
}
template <int D1, int P1, int D2, int P2>
Number operator-(const Decimal<D1, P1>& a, const Decimal<D2, P2>& b) {
  return a.value() - b.value();
}
template <int D1, int P1, int D2, int P2>
Number operator*(const Decimal<D1, P1>& a, const Decimal<D2, P2>& b) {
  return a.value() * b.value();
}
template <int D1, int P1, int D2, int P2>
Number operator/(const Decimal<D1, P1>& a, const Decimal<D2, P2>& b) {
  return a.value() / b.value();
}

} // namespace ptl

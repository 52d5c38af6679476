/*
 * Tests decimal.h: Decimal<P, S> holds P digits with S after the point and refuses more, while
 * Number carries parsed text and exact intermediate results, which a Decimal rounds when it stores
 * them.
 */
#include "platform/base/decimal.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// Only for literals the tests know to be valid, since the optional is dereferenced unchecked.
Number num(const char* s) {
  return *Number::parse(s);
}

} // namespace

TEST(Decimal, StoringRoundsHalfAwayFromZero) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"0.005", "0.01"},   {"-0.005", "-0.01"}, {"0.004999", "0.00"}, {"2.675", "2.68"},
      {"-2.675", "-2.68"}, {"1.5", "1.50"},     {"0", "0.00"},        {"-0.0049", "0.00"},
  };
  for (const auto& c : cases) {
    // 2.675 stores as 2.68 because the text is parsed exactly, and -0.0049 rounds to 0.00 with no
    // minus sign.
    Decimal<7, 2> d = num(c.in);
    EXPECT_EQ(d.toString(), c.out) << c.in;
  }
  Decimal<5, 0> whole = num("2.5");
  EXPECT_EQ(whole.raw(), 3);
  whole = num("-2.5");
  EXPECT_EQ(whole.raw(), -3);
}

TEST(Decimal, ValueBeyondDeclaredDigitsIsRefused) {
  // Five digits with two after the point make 999.99 the largest value.
  Decimal<5, 2> d = num("999.99");
  EXPECT_THROW(d = num("1000.00"), DecimalOverflow);
  EXPECT_EQ(d.toString(), "999.99") << "a refused value leaves the old one";
  EXPECT_FALSE(d.tryAssign(num("-1000")));
  // Rounding up can push a value over the limit.
  EXPECT_FALSE(d.tryAssign(num("999.995")));
  EXPECT_TRUE(d.tryAssign(num("999.994")));
  EXPECT_THROW(d += Number(1), DecimalOverflow);
  EXPECT_THROW((Decimal<3, 0>(1000)), DecimalOverflow);
}

TEST(Decimal, ArithmeticIsExact) {
  // 0.1 + 0.2 is exactly 0.3, unlike binary floating point.
  EXPECT_EQ(num("0.1") + num("0.2"), num("0.3"));
  Decimal<15, 2> total;
  for (int i = 0; i < 1000; ++i)
    total += num("0.01");
  EXPECT_EQ(total.toString(), "10.00");

  // kilograms times cost per ton / 1000, stored to cents.
  Decimal<15, 2> cost = num("12.34") * num("2450.00") / Number(1000);
  EXPECT_EQ(cost.toString(), "30.23"); // 30.233

  EXPECT_EQ((Number(1) / Number(3)).toString(), "0.333333333333");
  Decimal<10, 2> third = Number(100) / Number(3);
  EXPECT_EQ(third.toString(), "33.33");
  Decimal<10, 2> twoThirds = Number(-200) / Number(3);
  EXPECT_EQ(twoThirds.toString(), "-66.67");
  EXPECT_THROW(Number(1) / Number(0), std::domain_error);
}

TEST(Decimal, PowersAndWideIntermediates) {
  // Interest compounding uses powers; 1.01^12 to 6 places.
  EXPECT_EQ(num("1.01").pow(12).toString(6), "1.126825");
  EXPECT_EQ(Number(2).pow(-2), num("0.25"));
  // Products of two 18-digit values need 128-bit intermediates.
  Decimal<18, 2> big = num("9999999999999999.99");
  // big's raw value at two places is 999999999999999999, and times 100 it exceeds a 64-bit
  // integer; 10^30 squared exceeds even 128 bits, so it throws.
  Number sq = big * Decimal<3, 0>(100);
  EXPECT_EQ(sq.toString(), "999999999999999999.00");
  EXPECT_THROW(Number::scaled(pow10i(30), 0) * Number::scaled(pow10i(30), 0), DecimalOverflow);
}

TEST(Decimal, ConversionsAndComparisons) {
  EXPECT_EQ(Number(0.1), num("0.1"));
  EXPECT_EQ(Number(-1234.5), num("-1234.5"));
  EXPECT_EQ(Number(2.675).toString(2), "2.68") << "the decimal written, not the binary neighbour";
  EXPECT_EQ(num("1,234.50").toString(), "1234.50");
  EXPECT_FALSE(Number::parse("12a").has_value());
  EXPECT_FALSE(Number::parse("").has_value());
  EXPECT_FALSE(Number::parse("1.2.3").has_value());
  EXPECT_EQ(num("-0.5").toString(), "-0.5");
  EXPECT_EQ(num("2.5").toInt(), 3);
  EXPECT_EQ(num("-2.5").toInt(), -3);
  // toInt rounds half away from zero, while integerPart drops the fraction toward zero.
  EXPECT_EQ(num("-2.9").integerPart(), Number(-2));

  Decimal<7, 2> a = num("10.50");
  Decimal<13, 4> b = num("10.5");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a < num("10.51"));
  EXPECT_DOUBLE_EQ(a.toDouble(), 10.5);
  EXPECT_EQ((Decimal<7, 2>::fromRaw(1050)), a);
  // A raw value counts units of the last place: 1050 at scale 2 is 10.50, and 1000 needs four
  // digits where three are allowed.
  EXPECT_THROW((Decimal<3, 2>::fromRaw(1000)), DecimalOverflow);
}

#include "platform/base/plain_number.h"
#include "platform/base/testing/decimal_comma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ptl;

namespace {

Number num(const char* s) {
  return *Number::parse(s);
}

} // namespace

// The number a text starts with, with '.' as its point whatever the process's locale: under a
// decimal comma strtod read the server's "12.75" as 12.
TEST(PlainNumber, PlainDoubleReadsTheLeadingNumberWithAPoint) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {{"12.75", 12.75}, {" 2.5", 2.5},   {"+3", 3}, {"-0.125x", -0.125},
               {"2.0b", 2.0},    {"1e+20", 1e20}, {"", 0},   {"Infinity", HUGE_VAL},
               {"abc", 0},       {"+-1", 0},      {"3,5", 3}};
  for (const Case& c : cases)
    EXPECT_EQ(plainDouble(c.in), c.out) << c.in;
  PTL_UNDER_DECIMAL_COMMA();
  EXPECT_EQ(plainDouble("12.75"), 12.75);
  EXPECT_EQ(plainDouble("3.4e+37"), 3.4e37);
}

// An SREAL is the decimal it was typed as: a float's shortest text, not its widening to a double,
// so that a division by it rounds as the typed numbers do.
TEST(PlainNumber, AFloatIsTheDecimalItWasTypedAs) {
  struct Case {
    float in;
    const char* out;
  } cases[] = {{0.4f, "0.4"},        {2.5f, "2.5"},     {1.2f, "1.2"},
               {-0.125f, "-0.125"},  {11.37f, "11.37"}, {12.75f, "12.75"},
               {1e-7f, "0.0000001"}, {0.0f, "0"},       {16777216.0f, "16777216"},
               {1e-20f, "0"}};
  for (const Case& c : cases)
    EXPECT_EQ(typedDecimal(c.in), num(c.out)) << c.out;
  EXPECT_NE(Number(static_cast<double>(0.4f)), num("0.4")) << "what a widening gives";
  EXPECT_THROW(typedDecimal(std::numeric_limits<float>::infinity()), DecimalOverflow);
  EXPECT_THROW(typedDecimal(std::numeric_limits<float>::quiet_NaN()), DecimalOverflow);
}

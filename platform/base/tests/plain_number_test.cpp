#include "platform/base/plain_number.h"
#include "platform/base/testing/decimal_comma.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ptl;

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

/*
 * Checks the fixed-width string types. Assignment cuts text to the width or pads it with spaces,
 * and it never splits a UTF-8 character. CString keeps one byte for its ending zero. Comparisons
 * and ordering ignore trailing spaces but not leading ones or case.
 */
#include "platform/base/fixed_string.h"

#include <gtest/gtest.h>

using namespace ptl;

TEST(FixedString, AssignmentCutsAndPads) {
  String<4> s = "ABCDEF";
  EXPECT_EQ(s.view(), "ABCD");
  s = "AB";
  EXPECT_EQ(s.view(), "AB  ");
  EXPECT_EQ(s.clip(), "AB");
  s = "";
  EXPECT_TRUE(s.blank());
  String<8> wide = String<3>("XYZ");
  EXPECT_EQ(wide.view(), "XYZ     ");
  String<2> narrow = wide;
  EXPECT_EQ(narrow.view(), "XY");

  String<3> accent = "Aêb";
  EXPECT_EQ(accent.view(), "Aê") << "a UTF-8 character is never split";
  String<2> cut = "Aê";
  // ê takes two bytes, so only 'A' fits in two bytes of room, and the byte left over becomes
  // padding.
  EXPECT_EQ(cut.view(), "A ");

  CString<4> c = "ABCDEF";
  EXPECT_EQ(c.view(), "ABC") << "room for the ending zero";
  // An embedded zero ends the CString's content, so only the bytes before it are kept.
  c = std::string_view("A\0B", 3);
  EXPECT_EQ(c.view(), "A");
}

TEST(FixedString, TrailingSpacesDoNotCountInComparisons) {
  String<6> a = "K1";
  String<3> b = "K1 ";
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == "K1");
  EXPECT_TRUE(a == "K1    ");
  EXPECT_FALSE(a == " K1") << "leading spaces count";
  EXPECT_FALSE(a == "k1") << "plain comparison is case-sensitive";
  EXPECT_TRUE(String<4>("AB") < String<4>("ABC"));
  EXPECT_TRUE(String<4>("AB") > "AA");
  CString<10> c = "K1  ";
  EXPECT_TRUE(c == "K1");
}

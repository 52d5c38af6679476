/*
 * Tests picture-driven formatting and reading of numbers, text, dates, times and digit patterns
 * under a pinned English (UK) default locale and a fixed clock. Picture::parse turns a string such
 * as "@N(13.2)B" into attributes: kind, size, places, sign style, grouping, fill, style and
 * blank-when-zero. The format functions read those attributes, and parseNumber, parseDate and
 * parseTime go the other way. Several tests require that what is shown reads back to the stored
 * value. Numbers travel as a scaled integer plus a count of decimal places. Number::parse,
 * plainWholeNumber, pointExample and decimalPointHint cover plain text and the refusal of a comma
 * typed as the decimal point.
 */
#include "platform/base/picture.h"

#include "platform/base/date_time.h"
#include "platform/base/typed_number.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ptl {
namespace {

// This value has no positive int64 counterpart, which makes it the boundary case for sign handling
// when formatting.
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// Pins the default locale (and the clock that two-digit years depend on) for one test.
class PictureTest : public ::testing::Test {
protected:
  // Fixing the locale makes the locale-dependent pictures @d17 and @d18 produce fixed text.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
  void TearDown() override { QLocale::setDefault(m_savedLocale); }

  // Declared before m_clockInForce, so it is constructed first and destroyed last, outliving the
  // scope that installs it.
  FixedClock m_clock{dateFromYmd(2025, 6, 15)};
  ScopedClock m_clockInForce{m_clock};

private:
  // Default-constructed, it captures the default locale in force when the fixture is built, which
  // TearDown restores.
  QLocale m_savedLocale;
};

// scaled is the value times 10^places; for example 123456 at 2 places is 1234.56.
struct NumberCase {
  const char* picture;
  int64_t scaled;
  int places;
  const char* expected;
};

// Every numeric picture the system uses, plus the grammar's fill, trailing sign and grouping.
const NumberCase kNumberCases[] = {
    {"@n3", 7, 0, "  7"},
    {"@n3", -99, 0, "-99"},
    {"@n3", -100, 0, "###"},
    {"@n3", 1234, 0, "###"},
    {"@n13", 1234567, 0, "    1,234,567"},
    {"@n-14", -1234567, 0, "    -1,234,567"},
    {"@n6", 1234, 0, " 1,234"},
    {"@n6", 123456, 0, "######"},
    {"@n-18.2", -123456789, 2, "     -1,234,567.89"},
    {"@n15.2", 100, 0, "         100.00"},
    {"@n-10.2", 5, 3, "      0.01"},
    {"@n-10.2", -5, 3, "     -0.01"},
    {"@n-10.2", 4, 3, "      0.00"},
    {"@N5.2B", 0, 0, "     "},
    {"@N5.2B", 1234, 2, "12.34"},
    {"@N5.2B", 12345, 2, "#####"},
    {"@N5.2B", -123, 2, "-1.23"},
    {"@n-15.2", 12345678, 2, "     123,456.78"},
    {"@N7.2B", 0, 2, "       "},
    {"@N7.2B", 1, 0, "   1.00"},
    {"@n4", 999, 0, " 999"},
    {"@n4", 1234, 0, "####"},
    {"@n4", -999, 0, "-999"},
    {"@N15.2B", -100000000, 2, "  -1,000,000.00"},
    {"@n15.2b", 0, 0, "               "},
    {"@n", 1234567, 0, "1234567"},
    {"@n", 12345, 2, "123"},
    {"@n", -5, 2, "0"},
    {"@n", -150, 2, "-2"},
    {"@N6.3B", 1234, 3, " 1.234"},
    {"@N6.3B", 0, 3, "      "},
    {"@N-7.3", -1500, 3, " -1.500"},
    {"@N5.2", 0, 0, " 0.00"},
    {"@N13.2B", 123456789012, 2, "#############"},
    {"@N13.2B", 12345678901, 2, "#############"},
    {"@N10.2B", 99999, 2, "    999.99"},
    {"@N10.2B", 999995, 3, "  1,000.00"},
    {"@n8", -1234, 0, "  -1,234"},
    {"@n6.3", 12345, 3, "12.345"},
    {"@n6.3", 123456, 3, "######"},
    {"@n13.2", 1234567890, 2, "12,345,678.90"},
    {"@n10.2", 1, 0, "      1.00"},
    {"@N8.2B", -99999, 2, " -999.99"},
    {"@N6B", 0, 0, "      "},
    {"@N6B", 5, 0, "     5"},
    {"@N4", 12, 0, "  12"},
    {"@N(13.2)B", -123456, 2, "   (1,234.56)"},
    {"@N(13.2)B", 123456, 2, "     1,234.56"},
    {"@N(13.2)B", 0, 0, "             "},
    {"@N(13.2)B", -1234567890, 2, "#############"},
    {"@n_5", 12345, 0, "12345"},
    {"@n_5", 123, 0, "  123"},
    {"@n_5", -1234, 0, "-1234"},
    {"@n_5", 123456, 0, "#####"},
    {"@n_10", 1234567, 0, "   1234567"},
    {"@n_6", -12, 0, "   -12"},
    {"@n5.1", 125, 2, "  1.3"},
    {"@n5.1", -125, 2, " -1.3"},
    {"@n4b", 0, 0, "    "},
    {"@n4b", 12, 0, "  12"},
    {"@n14", 12345678901, 0, "12,345,678,901"},
    {"@n-7.2", -1234, 2, " -12.34"},
    {"@n-6.1", -1234, 2, " -12.3"},
    {"@n-6.1", -1235, 2, " -12.4"},
    {"@n-15.", -1234567, 0, "     -1,234,567"},
    {"@n-15.", 25, 1, "              3"},
    {"@n-13", -1000, 0, "       -1,000"},
    {"@N9.4B", 12345, 4, "   1.2345"},
    {"@N8.4B", -12345, 4, " -1.2345"},
    {"@N8.3B", 1234567, 3, "########"},
    {"@N8.1B", 1234567, 1, "########"},
    {"@N8.1B", 123456, 1, "12,345.6"},
    {"@N7.3B", 12345, 3, " 12.345"},
    {"@N6.2B", 1, 3, "      "},
    {"@N5.1B", 95, 2, "  1.0"},
    {"@N3", -5, 0, " -5"},
    {"@N15.5", 123456789, 5, "    1,234.56789"},
    {"@N13.4", -1, 4, "      -0.0001"},
    {"@N11.2B", 123456789, 2, "###########"},
    {"@N11.2B", 12345678, 2, " 123,456.78"},
    {"@N10B", 1000000, 0, " 1,000,000"},
    {"@N10.2", 1000000, 0, "##########"},
    {"@N-15.2B", -12345678901, 2, "-123,456,789.01"},
    {"@N-13.2B", -5, 1, "        -0.50"},
    {"@N-10.2B", -1, 3, "          "},
    {"@n08.2", -1250, 2, "-0012.50"},
    {"@n*8.2", 1250, 2, "***12.50"},
    {"@n10.2-", -1250, 2, "    12.50-"},
    {"@n12_.2", 123456750, 2, "1 234 567.50"},
    {"@n12..2", 123456750, 2, "1.234.567,50"},
    {"@n", kInt64Min, 0, "-9223372036854775808"},
    {"@n.2", kInt64Min, 2, "-92233720368547758.08"},
};

// Reading the cases: "@n-14" with -1234567 gives "    -1,234,567", right-aligned in 14 with a
// leading sign and comma groups. A value that does not fit fills the width with '#': "@n3" with
// 1234 gives "###". Rounding to the picture's places is half away from zero, so 5 at 3 places is
// 0.005, shown as "0.01", and -5 as "-0.01". 'B' blanks a zero, and a value that rounds to zero
// counts as zero, as "@N6.2B" with 0.001 shows.
TEST_F(PictureTest, FormatsScaledNumbers) {
  for (const auto& c : kNumberCases) {
    EXPECT_EQ(formatNumber(c.picture, c.scaled, c.places), c.expected)
        << c.picture << " " << c.scaled << "/10^" << c.places;
  }
}

TEST_F(PictureTest, FormattedNumbersReadBackToTheSameValue) {
  for (const auto& c : kNumberCases) {
    const Picture picture = Picture::parse(c.picture);
    const std::string shown = formatNumber(picture, c.scaled, c.places);
    // Only values shown in full at their own precision can come back unchanged.
    if (shown.find('#') != std::string::npos || picture.places != c.places) continue;
    // The skipped cases include "@n" with 12345 at 2 places. It shows "123" because the picture
    // has no places, and the rounded-away decimals cannot return.
    EXPECT_EQ(parseNumber(picture, shown, c.places), c.scaled) << c.picture << " '" << shown << "'";
  }
}

TEST_F(PictureTest, FormatsDoublesByTheirDecimalValue) {
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {"@n-10.2", 0.005, "      0.01"},
      {"@n-10.2", -0.005, "     -0.01"},
      // Binary 1.005 and 2.675 lie just below the half; they still round as written.
      {"@n-10.2", 1.005, "      1.01"},
      {"@n-10.2", 2.675, "      2.68"},
      {"@n-10.2", 0.1 + 0.2, "      0.30"},
      {"@N(13.2)B", -1234.5, "   (1,234.50)"},
      {"@N6B", 0.0, "      "},
      {"@N6B", -0.0, "      "},
      {"@n", 1e20, "100000000000000000000"},
      {"@n.3", 1e-7, "0.000"},
      {"@n5", std::nan(""), "#####"},
      {"@n5", std::numeric_limits<double>::infinity(), "#####"},
      {"@s", 12.5, "12.5"},
      {"@s", -0.25, "-0.25"},
  };
  // NaN and infinity have no digits and fill the width with '#'. -0.0 counts as zero for the B
  // flag. Under "@s" a number is shown without padding.
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.picture, c.value), c.expected) << c.picture << " " << c.value;
  }
}

TEST_F(PictureTest, TextIsCutToItsSizeInCharacters) {
  struct Case {
    const char* picture;
    std::string text;
    std::string expected;
  };
  // 300 characters exceed the 255 of "@s255", so only that case cuts, while a bare "@s" keeps all
  // 300.
  const std::string longText(300, 'x');
  const Case cases[] = {
      {"@s20", "Feedlot pen 12", "Feedlot pen 12"},
      {"@s20", "Twenty-one characters", "Twenty-one character"},
      {"@s1", "abc", "a"},
      {"@s255", longText, std::string(255, 'x')},
      {"@s", longText, longText},
      {"@", "as it is", "as it is"},
      {"@S3", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", "\xc3\xa4\xc3\xb6\xc3\xbc"}, // äöüß -> äöü
      {"@s5", "", ""},
  };
  // @S3 counts characters, not bytes: the three letters kept take six bytes.
  for (const auto& c : cases) {
    EXPECT_EQ(formatText(c.picture, c.text), c.expected) << c.picture;
  }
}

TEST_F(PictureTest, TextThroughANumberPictureIsFormattedAsANumber) {
  // The text is first read as a number and then formatted by the picture, so under a date picture
  // "81484" is taken as a day number.
  EXPECT_EQ(formatText("@n-10.2", "-1234.5"), " -1,234.50");
  EXPECT_EQ(formatText("@d06", "81484"), "01/02/2024");
  // Text that is not a number is cut to the picture's width of 5 characters instead.
  EXPECT_EQ(formatText("@n5", "not a number"), "not a");
}

TEST_F(PictureTest, FormatsDates) {
  struct Case {
    const char* picture;
    int32_t date;
    const char* expected;
  };
  // feb1 is day number 81484, as the "@n6" case below shows.
  const int32_t feb1 = dateFromYmd(2024, 2, 1);
  const int32_t nov23 = dateFromYmd(2005, 11, 23);
  // The style number picks the layout. 6 is day/month/four-digit year and 5 the same with two
  // digits. 1, and a bare @d, put the month first with a two-digit year, and 2 with four digits.
  // 10 puts the year first, 12 gives yyyymmdd, and 17 and 18 are the locale's short and long
  // forms. A 0 before the style pads day and month with zeros instead of spaces.
  const Case cases[] = {
      {"@d6", feb1, " 1/ 2/2024"},
      {"@d06", feb1, "01/02/2024"},
      {"@d6", nov23, "23/11/2005"},
      {"@d5", feb1, " 1/ 2/24"},
      {"@d05", nov23, "23/11/05"},
      {"@d1", feb1, " 2/ 1/24"},
      {"@d", feb1, " 2/ 1/24"},
      {"@d01", feb1, "02/01/24"},
      {"@d2", nov23, "11/23/2005"},
      {"@d10", feb1, "2024/ 2/ 1"},
      {"@d010", feb1, "2024/02/01"},
      {"@d12", feb1, "20240201"},
      {"@d12", kFirstDate, "18010101"},
      {"@d17", feb1, "01/02/2024"},
      {"@D17B", nov23, "23/11/2005"},
      {"@d18", feb1, "Thursday, 1 February 2024"},
      // No date: blank in the picture's width.
      {"@d6", kNoDate, "          "},
      {"@d12", kNoDate, "        "},
      {"@d", kNoDate, "        "},
      {"@d17", kNoDate, ""},
      {"@D17B", kNoDate, ""},
      // A date picture shows a number as a day number, a number picture a date as its number.
      {"@n6", feb1, "81,484"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDate(c.picture, c.date), c.expected) << c.picture << " " << c.date;
  }
  // The exchange also works the other way: a date picture given to formatNumber shows the number
  // as a date.
  EXPECT_EQ(formatNumber("@d06", feb1, 0), "01/02/2024");
}

TEST_F(PictureTest, LocaleDatesFollowTheDefaultLocale) {
  // Each setDefault changes what @d17 and @d18 produce; TearDown restores the saved locale at the
  // end.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(formatDate("@d17", dateFromYmd(2024, 2, 1)), "2/1/24");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(formatDate("@d17", dateFromYmd(2024, 2, 1)), "01.02.24");
  // South Africa's short date is day first in either language, as a yard writes it by hand (Qt's
  // own puts the year first); the long one is the locale's.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::SouthAfrica));
  EXPECT_EQ(formatDate("@d17", dateFromYmd(2024, 2, 1)), "01/02/2024");
  EXPECT_EQ(formatDate("@d18", dateFromYmd(2024, 2, 1)), "Thursday, 01 February 2024");
  QLocale::setDefault(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
  EXPECT_EQ(formatDate("@d17", dateFromYmd(2024, 2, 1)), "01/02/2024");
  // The locale's short form must also read back under that same locale.
  EXPECT_EQ(parseDate(Picture::parse("@d17"), "01/02/2024"), dateFromYmd(2024, 2, 1));
}

TEST_F(PictureTest, FormatsTimes) {
  struct Case {
    const char* picture;
    int32_t time;
    const char* expected;
  };
  // 99 hundredths of a second are never shown and are dropped rather than rounded, so 07.99
  // seconds still shows as "07".
  const int32_t t = timeFromHms(9, 5, 7, 99);
  // Style 1 (also a bare @t, and 3 here) is hh:mm, 2 is hhmm, 4 is hh:mm:ss and 5 is hhmmss.
  // kNoTime is blank in the picture's width, and a time past kEndOfDay fills it with '#'.
  const Case cases[] = {
      {"@t", t, "09:05"},
      {"@t1", t, "09:05"},
      {"@t2", t, "0905"},
      {"@t4", t, "09:05:07"},
      {"@t5", t, "090507"},
      {"@t1", kMidnight, "00:00"},
      {"@t4", kEndOfDay, "24:00:00"},
      {"@t3", t, "09:05"},
      {"@t", kNoTime, "     "},
      {"@t4", kNoTime, "        "},
      {"@t", kEndOfDay + 1, "#####"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatTime(c.picture, c.time), c.expected) << c.picture << " " << c.time;
  }
}

TEST_F(PictureTest, FormatsPatterns) {
  struct Case {
    const char* picture;
    int64_t value;
    const char* expected;
  };
  // In " <<<#" the leading space is literal, '<' positions stay blank for leading zeros and '#'
  // always shows a digit. So 7 gives "    7", 1005 keeps its inner zeros, and 12345 overflows to
  // "#####". A minus takes a blank leading position. "##-##" zero-pads around its literal '-', and
  // an all-'#' pattern cannot show -5.
  const Case cases[] = {
      {"@p <<<#p", 7, "    7"},
      {"@p <<<#p", 1234, " 1234"},
      {"@p <<<#p", 0, "    0"},
      {"@p <<<#p", 12345, "#####"},
      {"@p <<<#p", -7, "   -7"},
      {"@p <<<#p", 1005, " 1005"},
      {"@p p", 7, " "},
      {"@p p", 0, " "},
      {"@P##-##P", 1234, "12-34"},
      {"@p##-##p", 5, "00-05"},
      {"@p####p", -5, "####"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.picture, c.value, 0), c.expected) << c.picture << " " << c.value;
  }
  // Pattern text reads back too, with the literal characters skipped: "00-05" gives 5.
  EXPECT_EQ(parseNumber(Picture::parse("@p <<<#p"), " 1234", 0), 1234);
  EXPECT_EQ(parseNumber(Picture::parse("@p##-##p"), "00-05", 0), 5);
}

TEST_F(PictureTest, ParsesPicturesIntoTheirAttributes) {
  // 'B' sets blankWhenZero, the parentheses set the sign style, and a size of 13 turns comma
  // grouping on.
  const Picture money = Picture::parse("@N(13.2)B");
  EXPECT_EQ(money.kind, Picture::Kind::Number);
  EXPECT_EQ(money.size, 13);
  EXPECT_EQ(money.places, 2);
  EXPECT_EQ(money.sign, Picture::Sign::Parentheses);
  EXPECT_EQ(money.grouping, ',');
  EXPECT_TRUE(money.blankWhenZero);

  const Picture filled = Picture::parse("@n_5");
  EXPECT_EQ(filled.size, 5);
  // An underscore before the size leaves grouping off, whereas after the size, as in "@n12_.2", it
  // groups with spaces.
  EXPECT_EQ(filled.grouping, '\0');
  EXPECT_FALSE(filled.blankWhenZero);

  const Picture noPoint = Picture::parse("@n-15.");
  EXPECT_EQ(noPoint.size, 15);
  EXPECT_EQ(noPoint.places, 0);
  EXPECT_EQ(noPoint.sign, Picture::Sign::Leading);

  // Without a size there is no grouping: "@n" shows 1234567 as "1234567".
  EXPECT_EQ(Picture::parse("@n").grouping, '\0');
  EXPECT_EQ(Picture::parse("@D17B").style, 17);
  EXPECT_TRUE(Picture::parse("@d06").zeroPad);
  EXPECT_EQ(Picture::parse("@p <<<#p").pattern, " <<<#");
  EXPECT_EQ(Picture::parse("@").kind, Picture::Kind::Text);

  struct Width {
    const char* picture;
    int width;
  };
  // width() is the shown width of the field, and 0 means no fixed width, as for "@s", "@n" and the
  // locale's "@d17". "@d6" is 10 for dd/mm/yyyy, "@d" is 8.
  const Width widths[] = {{"@s20", 20}, {"@s", 0},  {"@n-10.2", 10}, {"@n", 0},
                          {"@d6", 10},  {"@d", 8},  {"@d12", 8},     {"@d17", 0},
                          {"@t", 5},    {"@t4", 8}, {"@p <<<#p", 5}};
  for (const auto& w : widths)
    EXPECT_EQ(Picture::parse(w.picture).width(), w.width) << w.picture;
}

TEST_F(PictureTest, ParsesTypedNumbers) {
  struct Case {
    const char* picture;
    const char* text;
    int places;
    std::optional<int64_t> expected;
  };
  // Text is rounded to the requested places half away from zero. "0.005" at 2 gives 1, "-0.005"
  // gives -1 and "12.5" at 0 gives 13. Seventeen nines scaled by 100 exceed int64 and are refused,
  // as are stray marks, inner spaces, '#' fill and a lone or doubled sign.
  const Case cases[] = {
      {"@n-10.2", "1,234.56", 2, 123456},
      {"@n-10.2", "  -12.5 ", 2, -1250},
      {"@n-10.2", "- 12.5", 2, -1250},
      {"@N(13.2)B", "(12.50)", 2, -1250},
      {"@n10.2-", "12.50-", 2, -1250},
      {"@n-10.2", "0.005", 2, 1},
      {"@n-10.2", "-0.005", 2, -1},
      {"@n-10.2", "0.0049", 2, 0},
      {"@n-10.2", "12", 0, 12},
      {"@n-10.2", "12.5", 0, 13},
      {"@n-10.2", ".5", 1, 5},
      {"@n-10.2", "+7", 0, 7},
      {"@N10.2B", "", 2, 0},
      {"@N10.2B", "   ", 2, 0},
      {"@n*8.2", "***12.50", 2, 1250},
      {"@n12..2", "1.234.567,50", 2, 123456750},
      {"@n12_.2", "1 234 567.50", 2, 123456750},
      {"@n", "9223372036854775807", 0, std::numeric_limits<int64_t>::max()},
      {"@n", "-9223372036854775808", 0, kInt64Min},
      {"@n", "9223372036854775808", 0, std::nullopt},
      {"@n", "99999999999999999", 2, std::nullopt},
      {"@n-10.2", "abc", 2, std::nullopt},
      {"@n-10.2", "1.2.3", 2, std::nullopt},
      {"@n-10.2", "12,34.5.", 2, std::nullopt},
      {"@n-10.2", "1 2", 2, std::nullopt},
      {"@n-10.2", "##########", 2, std::nullopt},
      {"@n-10.2", "-", 2, std::nullopt},
      {"@n-10.2", "--5", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseNumber(Picture::parse(c.picture), c.text, c.places), c.expected)
        << c.picture << " '" << c.text << "'";
  }
}

// One reader, two sets of forms: what a clerk types into a picture's entry takes every form a
// picture may show (a sign behind, parentheses, '*' fill, a blank 0), so what a field shows reads
// back; plain text (a file's, the store's, an expression's) takes the sign in front only. Whole
// numbers of plain text refuse decimals and what lies outside int64, never throwing.
TEST_F(PictureTest, TypedAndPlainNumbersAreReadByOneGrammar) {
  struct Case {
    const char* text;
    std::optional<int64_t> typed; // parseNumber at 2 places through "@n-13.2"
    const char* plain;            // Number::parse, as text; nullptr when refused
    std::optional<int64_t> whole; // plainWholeNumber
  };
  // The typed reader takes every form a picture can show, so "5-", "(5)" and "**5" give -500, -500
  // and 500 at 2 places, while the plain reader refuses them. int64 max cannot be typed at 2
  // places because scaling by 100 overflows, but the plain reader and plainWholeNumber keep it.
  const Case cases[] = {
      {"12", 1200, "12", 12},
      {" -12 ", -1200, "-12", -12},
      {"+7", 700, "7", 7},
      {"1,234.5", 123450, "1234.5", std::nullopt},
      {"1,234", 123400, "1234", 1234},
      {".5", 50, "0.5", std::nullopt},
      {"5-", -500, nullptr, std::nullopt},
      {"5+", 500, nullptr, std::nullopt},
      {"(5)", -500, nullptr, std::nullopt},
      {"( 5 )", -500, nullptr, std::nullopt},
      {"- 5", -500, nullptr, std::nullopt},
      {"**5", 500, nullptr, std::nullopt},
      {"", 0, nullptr, std::nullopt},
      {"   ", 0, nullptr, std::nullopt},
      {"\t5", 500, nullptr, std::nullopt},
      {"2,5", std::nullopt, nullptr, std::nullopt},
      {"5--", std::nullopt, nullptr, std::nullopt},
      {"-(5)", std::nullopt, nullptr, std::nullopt},
      {"(5", std::nullopt, nullptr, std::nullopt},
      {"1e3", std::nullopt, nullptr, std::nullopt},
      {"0x10", std::nullopt, nullptr, std::nullopt},
      {"12abc", std::nullopt, nullptr, std::nullopt},
      {"-", std::nullopt, nullptr, std::nullopt},
      {".", std::nullopt, nullptr, std::nullopt},
      {"9223372036854775807", std::nullopt, "9223372036854775807",
       std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::nullopt, "-9223372036854775808", kInt64Min},
      {"9223372036854775808", std::nullopt, "9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt, "-9223372036854775809", std::nullopt},
  };
  const Picture picture = Picture::parse("@n-13.2");
  for (const Case& c : cases) {
    EXPECT_EQ(parseNumber(picture, c.text, 2), c.typed) << "'" << c.text << "'";
    const std::optional<Number> plain = Number::parse(c.text);
    EXPECT_EQ(plain ? plain->toString() : std::string("refused"),
              c.plain ? std::string(c.plain) : std::string("refused"))
        << "'" << c.text << "'";
    // plainWholeNumber refuses any decimal part, so "1,234.5" and ".5" give nothing even though
    // Number::parse accepts them.
    EXPECT_EQ(plainWholeNumber(c.text), c.whole) << "'" << c.text << "'";
  }
}

// A comma typed as the decimal point ("2,5", as South Africans write it) is never read ten-fold:
// a thousands mark is taken only between groups of three digits, and any other text is refused
// with the example of the number typed with the point the picture reads. The plain reader
// (Number::parse, the table browser's and the expressions') keeps the same rule.
TEST_F(PictureTest, ReadsAThousandsMarkOnlyBetweenGroupsOfThree) {
  struct Case {
    const char* picture;
    const char* text;
    std::optional<int64_t> scaled; // at 2 places
    const char* example;           // what the refusal tells to type
  };
  // After the first group, comma groups must be exactly three digits: "1,500" is 1500, but "2,5",
  // "1,5000" and "1,50,000" are refused. pointExample returns the text with the marks swapped when
  // that reads as a number ("1.500,5" gives "1,500.5"), and is empty otherwise. "@n12..2" swaps
  // the roles, so there "2.5" suggests "2,5".
  const Case cases[] = {
      {"@n-10.2", "1,500", 150000, ""},
      {"@n-10.2", "12,345.67", 1234567, ""},
      {"@n-13.2", "1,234,567.5", 123456750, ""},
      {"@n-10.2", "-1,500", -150000, ""},
      {"@n-10.2", "(1,500.25)", -150025, ""},
      {"@n-10.2", "2.5", 250, ""},
      {"@n-10.2", "0,5", std::nullopt, "0.5"},
      {"@n-10.2", "2,5", std::nullopt, "2.5"},
      {"@n-10.2", "12,5", std::nullopt, "12.5"},
      {"@n-10.2", "12,50", std::nullopt, "12.50"},
      {"@n-10.2", ",5", std::nullopt, "0.5"},
      {"@n-10.2", "-,5", std::nullopt, "-0.5"},
      {"@n-10.2", "1,5000", std::nullopt, "1.5000"},
      {"@n-10.2", "0,500", std::nullopt, "0.500"},
      {"@n-10.2", "1,50,000", std::nullopt, ""},
      {"@n-10.2", "1234,567", std::nullopt, "1234.567"},
      {"@n-10.2", "1,", std::nullopt, "1."},
      {"@n-10.2", "1.500,5", std::nullopt, "1,500.5"},
      {"@n-10.2", "12x5", std::nullopt, ""},
      {"@n12_.2", "1 500,000.5", std::nullopt, ""},
      {"@n12_.2", "1 5", std::nullopt, ""},
      {"@n12..2", "1.500", 150000, ""},
      {"@n12..2", "2.5", std::nullopt, "2,5"},
      {"@s20", "0,5", std::nullopt, "0.5"},
  };
  for (const auto& c : cases) {
    const Picture p = Picture::parse(c.picture);
    EXPECT_EQ(parseNumber(p, c.text, 2), c.scaled) << c.picture << " '" << c.text << "'";
    EXPECT_EQ(pointExample(p, c.text), c.example) << c.picture << " '" << c.text << "'";
    // The plain reader knows only '.' as the point and ',' as grouping, so only such pictures are
    // compared with it. It refuses parentheses, hence the exception for text starting with '('.
    if (p.point == '.' && p.grouping != ' ') {
      const std::optional<Number> plain = Number::parse(c.text);
      EXPECT_EQ(plain.has_value(), c.scaled.has_value() && c.text[0] != '(') << c.text;
      if (plain && c.scaled) {
        EXPECT_EQ(plain->scaledTo(2), *c.scaled) << c.text;
      }
    }
  }
  // decimalPointHint puts the example into a sentence, the flag choosing Afrikaans, and gives
  // nothing when there is no example.
  EXPECT_EQ(decimalPointHint(Picture::parse("@n-10.2"), "2,5", false),
            "The decimal point is \".\": type 2.5.");
  EXPECT_EQ(decimalPointHint(Picture::parse("@n-10.2"), "2,5", true),
            "Die desimale punt is \".\": tik 2.5.");
  EXPECT_EQ(decimalPointHint(Picture::parse("@n-10.2"), "12x5", false), "");
}

TEST_F(PictureTest, ParsesTypedDates) {
  struct Case {
    const char* picture;
    const char* text;
    std::optional<int32_t> expected;
  };
  const int32_t feb1 = dateFromYmd(2024, 2, 1);
  // '/', '-' and '.' are interchangeable and may be left out when all 8 or 6 digits are given.
  // Empty text is kNoDate. Impossible days or months, wrong field counts and years before
  // kFirstDate (1801) are refused.
  const Case cases[] = {
      {"@d6", "1/2/2024", feb1},
      {"@d6", " 1/ 2/2024", feb1},
      {"@d6", "01/02/2024", feb1},
      {"@d6", "1-2-2024", feb1},
      {"@d6", "1.2.2024", feb1},
      {"@d6", "01022024", feb1},
      {"@d6", "010224", feb1},
      {"@d6", "1/2/24", feb1},
      {"@d6", "29/02/2024", dateFromYmd(2024, 2, 29)},
      {"@d6", "", kNoDate},
      {"@d6", "29/02/2023", std::nullopt},
      {"@d6", "31/04/2024", std::nullopt},
      {"@d6", "1/13/2024", std::nullopt},
      {"@d6", "0/1/2024", std::nullopt},
      {"@d6", "1/2", std::nullopt},
      {"@d6", "1/2/3/4", std::nullopt},
      {"@d6", "1/1/1800", std::nullopt},
      // A month typed as a name is read as that month.
      {"@d6", "1 Feb 2024", feb1},
      {"@d6", "1/2/20245", std::nullopt},
      {"@d1", "2/1/24", feb1},
      {"@d", "020124", feb1},
      // Two-digit years fall within 80 years before and 20 after the clock's year (2025).
      {"@d1", "12/31/99", dateFromYmd(1999, 12, 31)},
      {"@d1", "1/1/45", dateFromYmd(2045, 1, 1)},
      {"@d1", "1/1/46", dateFromYmd(1946, 1, 1)},
      {"@d1", "1/1/00", dateFromYmd(2000, 1, 1)},
      {"@d12", "20240201", feb1},
      {"@d12", "2024021", std::nullopt},
      {"@d10", "2024/2/1", feb1},
      {"@d17", "1/2/2024", feb1},
      {"@d18", "Thursday, 1 February 2024", feb1},
      {"@d18", "1 february 2024", feb1},
      {"@d18", "1 Feb 24", feb1},
      {"@d18", "1 Fbr 2024", std::nullopt},
      {"@n6", "81,484", feb1},
      // Written as ISO 8601 the year comes first whatever the picture's order: no other order
      // can be mistaken for it. With other marks, a year first is not of a day-first picture.
      {"@d6", "2024-02-01", feb1},
      {"@d2", "2024-2-1", feb1},
      {"@d17", "2024-02-01", feb1},
      {"@d6", "2024/02/01", std::nullopt},
      {"@d6", "2024-02-30", std::nullopt},
      {"@d6", "2024-13-01", std::nullopt},
      {"@d6", "2024-02-01-", std::nullopt},
      // A sign is no part of a date: refused, not dropped.
      {"@d17", "-1/2/2024", std::nullopt},
      {"@d17", "+1/2/2024", std::nullopt},
      {"@d17", "1/-2/2024", std::nullopt},
      {"@d17", "1/2/+2024", std::nullopt},
      {"@d6", "-2024-02-01", std::nullopt},
      {"@d18", "-1 Feb 2024", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDate(Picture::parse(c.picture), c.text), c.expected)
        << c.picture << " '" << c.text << "'";
  }
}

// A month typed as a name is the month typed, whichever order the locale reads numbers in; the
// other two numbers are the day and the year, and where they could be either the date is
// refused rather than guessed.
TEST_F(PictureTest, ATypedMonthNameIsTheMonthInEveryLocale) {
  const int32_t oct5 = dateFromYmd(2026, 10, 5);
  const int32_t oct15 = dateFromYmd(2026, 10, 15);
  const std::optional<int32_t> refused;
  struct Case {
    const char* text;
    // Read with the year last (day first, month first) and with the year first.
    std::optional<int32_t> yearLast, yearFirst;
  };
  // Month names are matched in English and Afrikaans, full or short, with or without a dot, in any
  // case and even run into the digits. A weekday name must agree with the date.
  const Case cases[] = {
      {"5 Oct 2026", oct5, oct5},
      {"15 Oct 2026", oct15, oct15},
      {"Oct 5 2026", oct5, oct5},
      {"OCT 5, 2026", oct5, oct5},
      {"2026-Oct-05", oct5, oct5},
      {"05-oct-2026", oct5, oct5},
      {"5October2026", oct5, oct5},
      {"5 Okt 2026", oct5, oct5},
      {"5 oktober 2026", oct5, oct5},
      {"Okt. 15 2026", oct15, oct15},
      {"3 Mrt 2026", dateFromYmd(2026, 3, 3), dateFromYmd(2026, 3, 3)},
      {"3 Maart 2026", dateFromYmd(2026, 3, 3), dateFromYmd(2026, 3, 3)},
      {"Mei 1 2026", dateFromYmd(2026, 5, 1), dateFromYmd(2026, 5, 1)},
      {"Desember 31, 2026", dateFromYmd(2026, 12, 31), dateFromYmd(2026, 12, 31)},
      {"1 des 2026", dateFromYmd(2026, 12, 1), dateFromYmd(2026, 12, 1)},
      {"Monday, 5 October 2026", oct5, oct5},
      {"Maandag 5 Oktober 2026", oct5, oct5},
      // A year that cannot be a day tells itself apart.
      {"5 Oct 45", dateFromYmd(2045, 10, 5), dateFromYmd(2045, 10, 5)},
      {"26 Oct 26", dateFromYmd(2026, 10, 26), dateFromYmd(2026, 10, 26)},
      // Two numbers that could each be the day: the year is last where the locale writes it
      // last; where it writes it first, "5 Oct 26" could be 2005 or 2026.
      {"5 Oct 26", oct5, refused},
      {"Oct 5 26", oct5, refused},
      {"Tuesday 5 October 2026", refused, refused}, // not a Tuesday
      {"31 Feb 2026", refused, refused},
      {"5 Oct", refused, refused},
      {"5 Oct Nov 2026", refused, refused},
      {"5 Octx 2026", refused, refused},
      {"2026 2027 Oct", refused, refused},
      {"5 Oct 2026 7", refused, refused},
  };
  // South Africa's dates are the program's day first (Qt's own put the year first); Sweden's
  // keep a locale of the year first here.
  const struct {
    QLocale locale;
    // Chooses which column of the cases applies under this locale.
    bool yearFirst;
  } locales[] = {{QLocale(QLocale::English, QLocale::UnitedKingdom), false},
                 {QLocale(QLocale::English, QLocale::UnitedStates), false},
                 {QLocale(QLocale::English, QLocale::SouthAfrica), false},
                 {QLocale(QLocale::Afrikaans, QLocale::SouthAfrica), false},
                 {QLocale(QLocale::Swedish, QLocale::Sweden), true}};
  for (const auto& l : locales) {
    // Each locale becomes the default before its @d17 reads; TearDown restores the original after
    // the loop.
    QLocale::setDefault(l.locale);
    for (const Case& c : cases)
      EXPECT_EQ(parseDate(Picture::parse("@d17"), c.text), l.yearFirst ? c.yearFirst : c.yearLast)
          << l.locale.name().toStdString() << " '" << c.text << "'";
  }
  // A picture of its own order reads the month name the same way.
  EXPECT_EQ(parseDate(Picture::parse("@d6"), "Oct 15 2026"), oct15);
  // @d10 puts the year first, so like the Swedish locale it refuses the ambiguous "5 Oct 26",
  // while month-first @d1 takes 26 as the year.
  EXPECT_EQ(parseDate(Picture::parse("@d10"), "5 Oct 26"), refused);
  EXPECT_EQ(parseDate(Picture::parse("@d1"), "Oct 5 26"), oct5);
}

TEST_F(PictureTest, FormattedDatesReadBack) {
  const char* const pictures[] = {"@d",   "@d1",  "@d2",  "@d5",  "@d05",  "@d6",
                                  "@d06", "@d10", "@d12", "@d17", "@D17B", "@d18"};
  const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedKingdom),
                             QLocale(QLocale::English, QLocale::UnitedStates),
                             QLocale(QLocale::German, QLocale::Germany),
                             QLocale(QLocale::English, QLocale::SouthAfrica),
                             QLocale(QLocale::Afrikaans, QLocale::SouthAfrica)};
  // Within the two-digit year window, so that yy pictures can come back too.
  const int32_t dates[] = {dateFromYmd(1946, 1, 1),   dateFromYmd(1999, 12, 31),
                           dateFromYmd(2000, 2, 29),  dateFromYmd(2024, 10, 5),
                           dateFromYmd(2045, 12, 31), kNoDate};
  // 5 locales times 12 pictures times 6 dates, kNoDate included, must each read back to the same
  // day number; a failure names the locale, picture and shown text.
  for (const QLocale& locale : locales) {
    QLocale::setDefault(locale);
    for (const char* text : pictures) {
      const Picture picture = Picture::parse(text);
      for (int32_t date : dates) {
        const std::string shown = formatDate(picture, date);
        EXPECT_EQ(parseDate(picture, shown), date)
            << locale.name().toStdString() << " " << text << " '" << shown << "'";
      }
    }
  }
}

TEST_F(PictureTest, ParsesTypedTimes) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  // A lone "9" is an hour, "905" is 9:05 and "090507" is 9:05:07, while seven digits are too many.
  // Fractions of a second are hundredths: ".5" is 50 and ".05" is 5. "24:00" is kEndOfDay, and
  // anything past it is refused.
  const Case cases[] = {
      {"9:05", timeFromHms(9, 5, 0)},
      {"09:05", timeFromHms(9, 5, 0)},
      {"0905", timeFromHms(9, 5, 0)},
      {"905", timeFromHms(9, 5, 0)},
      {"9", timeFromHms(9, 0, 0)},
      {"09:05:07", timeFromHms(9, 5, 7)},
      {"090507", timeFromHms(9, 5, 7)},
      {"12:30:15.5", timeFromHms(12, 30, 15, 50)},
      {"12:30:15.05", timeFromHms(12, 30, 15, 5)},
      {"0:00", kMidnight},
      {"24:00", kEndOfDay},
      {"", kNoTime},
      {"24:01", std::nullopt},
      {"25", std::nullopt},
      {"12:60", std::nullopt},
      {"12:30:60", std::nullopt},
      {"1234567", std::nullopt},
      {"noon", std::nullopt},
      {"9 am", std::nullopt},
  };
  const Picture picture = Picture::parse("@t");
  for (const auto& c : cases) {
    EXPECT_EQ(parseTime(picture, c.text), c.expected) << "'" << c.text << "'";
  }
  for (const char* text : {"@t1", "@t2", "@t4", "@t5"}) {
    const Picture p = Picture::parse(text);
    const int32_t t = timeFromHms(23, 59, 58);
    // Styles 1 and 2 show no seconds, so 23:59:58 reads back as 23:59:00; styles 4 and 5 keep the
    // seconds.
    const int32_t shownPrecision = p.style == 4 || p.style == 5 ? t : timeFromHms(23, 59, 0);
    EXPECT_EQ(parseTime(p, formatTime(p, t)), shownPrecision) << text;
  }
}

} // namespace
} // namespace ptl

// The display pictures reports print their columns with, as the reports write them.

#include "platform/base/date_time.h"
#include "platform/base/picture.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdint>
#include <random>
#include <string>

using namespace ptl;

namespace {

struct NumberCase {
  const char* picture;
  std::int64_t scaled;
  int places;
  const char* shown;
};

class ReportPictures : public ::testing::Test {
protected:
  ReportPictures() : m_locale(QLocale()) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
  }
  ~ReportPictures() override { QLocale::setDefault(m_locale); }

private:
  QLocale m_locale;
};

} // namespace

TEST_F(ReportPictures, NumbersWithSignPaddingGroupingAndBlankZero) {
  const NumberCase cases[] = {
      {"n-15.2", -123456, 2, "      -1,234.56"}, // a minus sign for negatives
      {"n-15.2", 123456, 2, "       1,234.56"},
      {"n15.2", 0, 2, "           0.00"},
      {"n15.2b", 0, 2, "               "}, // nothing for zero
      {"N-10.2B", 0, 2, "          "},
      {"N-10.2B", -50, 2, "     -0.50"},
      {"N7.2B", 45025, 2, " 450.25"},
      {"n6", 1234, 0, " 1,234"}, // grouped by thousands
      {"n6b", 0, 0, "      "},
      {"n_6", 1234, 0, "  1234"}, // padded with spaces, not grouped
      {"n_6b", 0, 0, "      "},
      {"n13", 40012, 2, "          400"}, // whole units of a quantity
      {"N-7.3", 15, 2, "  0.150"},        // two places shown with three
      {"n-7", -12, 0, "    -12"},
      {"N(10.2)B", -123456, 2, "(1,234.56)"}, // a loss in parentheses
      {"N(10.2)B", 0, 2, "          "},
      {"N9.2B", 99999999, 2, "#########"}, // too wide for its picture
      {"@n-15.2", -5, 2, "          -0.05"},
      {"s6", 3, 0, "3"}, // a count shown through a text picture
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatNumber(c.picture, c.scaled, c.places), c.shown) << c.picture << " " << c.scaled;
}

TEST_F(ReportPictures, TextsAreCutToTheirWidth) {
  EXPECT_EQ(formatText("s25", "Spare parts and tools of the whole depot"),
            "Spare parts and tools of ");
  EXPECT_EQ(formatText("s20", "someone@example.co.za.extra"), "someone@example.co.z");
  EXPECT_EQ(formatText("s4", "AB"), "AB");
}

TEST_F(ReportPictures, DatesInTheShortDateOfTheLocale) {
  const std::int32_t day = dateFromYmd(2024, 3, 1);
  EXPECT_EQ(formatDate("d17", day), "01/03/2024");
  EXPECT_EQ(formatDate("@d17", day), "01/03/2024");
  EXPECT_EQ(formatDate("d17", 0), "");
  EXPECT_EQ(formatDate("d17b", 0), "");
  EXPECT_EQ(formatDate("d6", day), " 1/ 3/2024");
  EXPECT_EQ(formatDate("d06", day), "01/03/2024");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(formatDate("d17", day), "3/1/24");
}

TEST_F(ReportPictures, PageNumbersUpToFourDigits) {
  EXPECT_EQ(formatNumber("p<<<#p", 1, 0), "   1");
  EXPECT_EQ(formatNumber("p<<<#p", 12, 0), "  12");
  EXPECT_EQ(formatNumber("p<<<#p", 1234, 0), "1234");
  EXPECT_EQ(formatNumber("p<<<#p", 12345, 0), "####");
  EXPECT_EQ(formatNumber("p <<<#p", 7, 0), "    7");
}

// Numbers are formatted on a quick path; it must show exactly what the general one shows (here
// reached through the number's text).
TEST_F(ReportPictures, TheQuickWayWithNumbersShowsWhatTheGeneralWayShows) {
  const char* pictures[] = {"n-15.2",   "N-10.2B", "n15.2b", "n_6",     "n6",      "n13",
                            "N(10.2)B", "n-7",     "N7.2B",  "n010.2",  "n*12.2",  "n12.2-",
                            "N-7.3",    "n-12.4",  "n20",    "n-10.3b", "n(15.2)", "n9.2"};
  std::mt19937_64 random(42);
  auto text = [](std::int64_t scaled, int places) {
    const bool negative = scaled < 0;
    std::string digits = std::to_string(negative ? -scaled : scaled);
    if (places > 0) {
      if (digits.size() <= static_cast<std::size_t>(places))
        digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
      digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
    }
    return (negative ? "-" : "") + digits;
  };
  for (const char* picture : pictures) {
    const Picture p = Picture::parse(picture);
    for (int i = 0; i < 400; ++i) {
      const int places = static_cast<int>(random() % 5);
      std::int64_t scaled = static_cast<std::int64_t>(random() % 2000000000000) - 1000000000000;
      if (i % 4 == 0)
        scaled %= 1000; // small values: zeros, roundings at the edge
      if (i < 8)
        scaled = std::int64_t{5} * (i % 2 ? -1 : 1) * (i < 4 ? 1 : 10);
      EXPECT_EQ(formatNumber(p, scaled, places), formatText(p, text(scaled, places)))
          << picture << " " << scaled << " at " << places;
    }
  }
}

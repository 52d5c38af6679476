#include "platform/base/program_locale.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ptl {
namespace {

TEST(ProgramLocale, ANameWithoutTerritoryTakesSouthAfricaInEitherLanguage) {
  struct Case {
    int language;
    const char* system;
    const char* expected;
  };
  const Case cases[] = {
      {1, "C.UTF-8", "en_ZA"},
      {2, "C.UTF-8", "af_ZA"},
      {1, "C", "en_ZA"},
      {2, "POSIX", "af_ZA"},
      {1, "", "en_ZA"},
      {1, "en", "en_ZA"},
      {1, "en_XX.UTF-8", "en_ZA"}, // a territory no one knows is none
      {1, "en_ZA.UTF-8", "en_ZA"},
      {2, "en_ZA.UTF-8", "af_ZA"},
      {1, "af_ZA", "en_ZA"},
      {1, "en_US.UTF-8", "en_US"},
      {1, "en_GB.UTF-8@euro", "en_GB"},
      {1, "de_DE.UTF-8", "en_DE"},
      {2, "af_NA.UTF-8", "af_NA"},
      // Afrikaans has no American locale: the system's own keeps the territory's conventions.
      {2, "en_US.UTF-8", "en_US"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(programLocale(c.language, c.system).name().toStdString(), c.expected)
        << c.language << " " << c.system;
  EXPECT_FALSE(namesTerritory("C.UTF-8"));
  EXPECT_FALSE(namesTerritory("POSIX"));
  EXPECT_TRUE(namesTerritory("en_ZA.UTF-8"));
}

// Sets the environment's locale variables for one test and puts them and the default locale
// back after it.
class SystemLocale : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* v : kVariables)
      if (const char* value = std::getenv(v))
        m_saved[index(v)] = value;
  }
  void TearDown() override {
    for (const char* v : kVariables) {
      if (m_saved[index(v)])
        setenv(v, m_saved[index(v)]->c_str(), 1);
      else
        unsetenv(v);
    }
    QLocale::setDefault(m_locale);
  }
  static void setSystem(const char* lcAll, const char* lang) {
    setenv("LC_ALL", lcAll, 1);
    unsetenv("LC_TIME");
    setenv("LANG", lang, 1);
  }

private:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_TIME", "LANG"};
  static std::size_t index(const char* v) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::string(kVariables[i]) == v)
        return i;
    return 0;
  }
  std::optional<std::string> m_saved[3];
  QLocale m_locale;
};

// The order a date is typed and shown in follows the program's locale, whatever the
// system's: where the system names no territory, South Africa's day, month, year in either
// language (neither the American month first nor Qt's year first); a named territory is
// followed. A date written as ISO 8601 is read everywhere. Only the text changes: the day
// number stored is the same.
TEST_F(SystemLocale, DatesAreDayFirstUnderCAndFollowANamedTerritory) {
  FixedClock fixed{dateFromYmd(2026, 6, 15)};
  ScopedClock clockInForce{fixed};
  const int32_t dec13 = dateFromYmd(2026, 12, 13);
  struct Case {
    const char* lcAll;
    int language;
    const char* shown;
    const char* otherOrder; // the same date in an order the locale does not read
  };
  const Case cases[] = {
      {"C.UTF-8", 1, "13/12/2026", "12/13/2026"},
      {"C.UTF-8", 2, "13/12/2026", "12/13/2026"},
      {"POSIX", 1, "13/12/2026", "2026/12/13"},
      {"C", 2, "13/12/2026", "2026/12/13"},
      {"en_ZA.UTF-8", 1, "13/12/2026", "12/13/2026"},
      {"en_ZA.UTF-8", 2, "13/12/2026", "12/13/26"},
      {"en_US.UTF-8", 1, "12/13/26", "13/12/2026"},
      {"en_GB.UTF-8", 1, "13/12/2026", "12/13/2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + " " + std::to_string(c.language));
    setSystem(c.lcAll, "C.UTF-8");
    useProgramLocale(c.language);
    EXPECT_EQ(formatDate("@d17", dec13), c.shown);
    EXPECT_EQ(parseDate(Picture::parse("@d17"), c.shown), dec13);
    EXPECT_EQ(parseDate(Picture::parse("@d17"), "13 Dec 2026"), dec13);
    EXPECT_EQ(parseDate(Picture::parse("@d17"), "2026-12-13"), dec13);
    EXPECT_EQ(parseDate(Picture::parse("@d17"), c.otherOrder), std::nullopt);
  }
  // LC_ALL rules over LANG, as in the C library.
  setSystem("C.UTF-8", "en_US.UTF-8");
  useProgramLocale(1);
  EXPECT_EQ(QLocale().name().toStdString(), "en_ZA");
}

} // namespace
} // namespace ptl

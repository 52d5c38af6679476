#pragma once
// Runs a test under a locale whose numbers have a decimal comma (German), as a program runs on a
// desktop set up so: Qt takes the process's numeric locale from the environment, and strtod and
// printf then read and write "12,75". What files, the store and other programs read must not
// change with it. scripts/setup.sh makes the locale; a machine without it skips the test.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace ptl::test {

class DecimalCommaLocale {
public:
  DecimalCommaLocale() {
    const char* was = std::setlocale(LC_NUMERIC, nullptr);
    m_saved = was ? was : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_NUMERIC, name)) {
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", 12.75);
        m_active = std::string(shown) == "12,75";
        break;
      }
  }
  ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // Whether printf writes a decimal comma now.
  bool active() const { return m_active; }

private:
  std::string m_saved;
  bool m_active = false;
};

} // namespace ptl::test

// Puts the test under a decimal comma until its end, or skips it where the system has no such
// locale.
#define PTL_UNDER_DECIMAL_COMMA()                                                                  \
  ::ptl::test::DecimalCommaLocale decimalComma_;                                                   \
  if (!decimalComma_.active())                                                                     \
  GTEST_SKIP() << "no locale with a decimal comma (de_DE.UTF-8): scripts/setup.sh makes it"

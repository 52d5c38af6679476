/*
 * Checks that each date picture is described by its form and field order, in English and in
 * Afrikaans; fixed pictures give one answer, while the @d17 answers follow the default locale set
 * for each case.
 */
#include "platform/windows/date_entry.h"

#include <QLocale>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace ptl;

TEST(DateEntry, EachPictureSaysTheFormAndOrderItReads) {
  // Puts the C locale back as the default when the test ends, however it ends, so the last case's
  // locale does not reach later tests.
  auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
  struct Case {
    const char* picture;
    QLocale locale;
    const char* english;
    const char* afrikaans;
  } cases[] = {
      {"@d1", QLocale::c(), "MM/DD/YY, month first", "MM/DD/JJ, maand eerste"},
      {"@d2", QLocale::c(), "MM/DD/YYYY, month first", "MM/DD/JJJJ, maand eerste"},
      {"@d5", QLocale::c(), "DD/MM/YY, day first", "DD/MM/JJ, dag eerste"},
      {"@d06", QLocale::c(), "DD/MM/YYYY, day first", "DD/MM/JJJJ, dag eerste"},
      {"@d10", QLocale::c(), "YYYY/MM/DD, year first", "JJJJ/MM/DD, jaar eerste"},
      {"@d12", QLocale::c(), "YYYYMMDD, year first", "JJJJMMDD, jaar eerste"},
      {"@d17", QLocale(QLocale::English, QLocale::UnitedKingdom), "DD/MM/YYYY, day first",
       "DD/MM/JJJJ, dag eerste"},
      {"@d17", QLocale(QLocale::English, QLocale::UnitedStates), "MM/DD/YY, month first",
       "MM/DD/JJ, maand eerste"},
      {"@d17", QLocale(QLocale::German, QLocale::Germany), "DD.MM.YY, day first",
       "DD.MM.JJ, dag eerste"},
      {"@d17", QLocale(QLocale::Swedish, QLocale::Sweden), "YYYY-MM-DD, year first",
       "JJJJ-MM-DD, jaar eerste"},
      // South Africa's short date is day first in either language.
      {"@d17", QLocale(QLocale::English, QLocale::SouthAfrica), "DD/MM/YYYY, day first",
       "DD/MM/JJJJ, dag eerste"},
      {"@d17", QLocale(QLocale::Afrikaans, QLocale::SouthAfrica), "DD/MM/YYYY, day first",
       "DD/MM/JJJJ, dag eerste"},
  };
  for (const Case& c : cases) {
    // Set before parsing and describing, since the @d17 rows expect a different form for each
    // locale, e.g. German gives DD.MM.YY and Swedish YYYY-MM-DD.
    QLocale::setDefault(c.locale);
    const Picture p = Picture::parse(c.picture);
    // Names the picture and the locale in any failure, since @d17 appears in six cases.
    SCOPED_TRACE(std::string(c.picture) + " " + c.locale.name().toStdString());
    EXPECT_EQ(dateForm(p) + ", " + dateOrderWords(p), c.english);
    // Passing true asks for the Afrikaans words, e.g. JJJJ for the year and "dag eerste" for day
    // first.
    EXPECT_EQ(dateForm(p, true) + ", " + dateOrderWords(p, true), c.afrikaans);
  }
}

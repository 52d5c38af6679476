/*
 * Chooses the program's QLocale from a language number and the POSIX locale name in LC_ALL,
 * LC_TIME or LANG, taking South Africa when the name gives no territory. Dates follow that
 * locale's formats, except South Africa's short date, which reads day, month, year. dateFormatRuns
 * splits a Qt format into runs, so programDateOrder can find where day, month and year stand, and
 * wordedDate writes a date in that order. useProgramLocale sets the default QLocale, which every
 * defaulted locale parameter here then reads.
 */
#include "platform/base/program_locale.h"

#include <cstdlib>

namespace ptl {

namespace {

// The territory a POSIX locale name gives: "en_ZA.UTF-8@euro" gives ZA.
QLocale::Territory territoryOf(std::string_view name) {
  // The codeset and modifier are cut first, so "en_ZA.UTF-8@euro" becomes "en_ZA" before the mark
  // is sought.
  const std::size_t end = name.find_first_of(".@");
  if (end != std::string_view::npos)
    name = name.substr(0, end);
  // A name with no mark ("C", "POSIX") gives AnyTerritory, as does a code Qt does not know.
  const std::size_t mark = name.find_first_of("_-");
  if (mark == std::string_view::npos)
    return QLocale::AnyTerritory;
  const std::string_view code = name.substr(mark + 1);
  return QLocale::codeToTerritory(
      QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())));
}

} // namespace

bool namesTerritory(std::string_view localeName) {
  return territoryOf(localeName) != QLocale::AnyTerritory;
}

QLocale programLocale(int language, std::string_view systemName) {
  // Any number other than 2 gets English.
  const QLocale::Language own = language == 2 ? QLocale::Afrikaans : QLocale::English;
  const QLocale::Territory territory = territoryOf(systemName);
  if (territory == QLocale::AnyTerritory)
    return QLocale(own, QLocale::SouthAfrica);
  // Qt answers a language it has no data for in the territory with another territory's: then
  // the system's own locale, or English there, keeps the territory's conventions.
  const std::string_view name = systemName.substr(0, systemName.find_first_of(".@"));
  // The first candidate whose territory survives Qt's matching wins, so the order decides which
  // language is shown.
  for (const QLocale& candidate :
       {QLocale(own, territory),
        QLocale(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))),
        QLocale(QLocale::English, territory)})
    if (candidate.territory() == territory)
      return candidate;
  return QLocale(QLocale::AnyLanguage, territory);
}

QString programDateFormat(QLocale::FormatType type, const QLocale& locale) {
  // Only the short and narrow formats are replaced; the long one spells the month and stays the
  // locale's.
  if (type != QLocale::LongFormat && locale.territory() == QLocale::SouthAfrica)
    return QStringLiteral("dd/MM/yyyy");
  return locale.dateFormat(type);
}

std::vector<DateFormatRun> dateFormatRuns(const QString& format) {
  std::vector<DateFormatRun> runs;
  bool quoted = false;
  // Each pass takes one whole run, so "dd/MM" yields d×2 at 0, / at 2, M×2 at 3.
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run] == c)
      ++run;
    if (c == QLatin1Char('\'')) {
      // '' is a quote itself, inside quotes or out; a single one opens or closes quoted text.
      if (run >= 2)
        runs.push_back({c, run / 2, i, true});
      // "'''" gives one quote and toggles quoting; "''" gives one quote and leaves it as it was.
      if (run % 2)
        quoted = !quoted;
    } else {
      runs.push_back({c, run, i, quoted});
    }
    i += run;
  }
  return runs;
}

DateOrder programDateOrder(QLocale::FormatType type, const QLocale& locale) {
  qsizetype d = -1;
  qsizetype m = -1;
  qsizetype y = -1;
  for (const DateFormatRun& r : dateFormatRuns(programDateFormat(type, locale))) {
    if (r.literal)
      continue;
    // "ddd" and "dddd" are the weekday, not the day of the month.
    if (r.c == QLatin1Char('d') && r.count <= 2 && d < 0)
      d = r.at;
    if (r.c == QLatin1Char('M') && m < 0)
      m = r.at;
    if (r.c == QLatin1Char('y') && y < 0)
      y = r.at;
  }
  if (d < 0 || m < 0 || y < 0)
    return DateOrder::DayMonthYear;
  // "yyyy-MM-dd" gives y=0, m=5, d=8: YearMonthDay.
  if (y < m && y < d)
    return DateOrder::YearMonthDay;
  // "MMMM d, yyyy" gives m=0, d=5: MonthDayYear.
  return m < d ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

std::string wordedDate(int day, const std::string& month, int year, const QLocale& locale) {
  const std::string d = std::to_string(day), y = std::to_string(year);
  switch (programDateOrder(QLocale::LongFormat, locale)) {
  case DateOrder::MonthDayYear:
    return month + " " + d + ", " + y;
  case DateOrder::YearMonthDay:
    return y + " " + month + " " + d;
  case DateOrder::DayMonthYear:
    break;
  }
  return d + " " + month + " " + y;
}

std::string systemLocaleName() {
  // An empty value counts as unset, so the next variable is tried.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value && *value)
      return value;
  return {};
}

void useProgramLocale(int language) {
  QLocale::setDefault(programLocale(language, systemLocaleName()));
}

} // namespace ptl

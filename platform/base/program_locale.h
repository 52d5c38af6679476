#pragma once
// The conventions the program works in: the order of a date's day, month and year, the paper
// documents are laid out on, the currency. The system's locale decides them where it names a
// territory; many installations run under one that names none ("C", "C.UTF-8", "POSIX"), and
// there the program takes those of South Africa, where its languages are spoken, rather than
// Qt's American default. South Africa's dates are day, month, year ("05/10/2026"), as a yard
// writes them by hand and as the C library's South African locales write them. The main program
// and its helper programs set the default QLocale here and nowhere else.

#include <QLocale>

#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// Whether a POSIX locale name ("en_ZA.UTF-8", "af_ZA@euro", "de-DE") names a territory Qt knows;
// "C", "C.UTF-8", "POSIX", "en" and "" name none.
bool namesTerritory(std::string_view localeName);

// The locale of windows in `language` (1 English, 2 Afrikaans) on a system whose locale is named
// `systemName`: the language's own in South Africa when the name gives no territory; otherwise
// the language's own in that territory, or where Qt has none (Afrikaans in the United States),
// the system's locale itself.
QLocale programLocale(int language, std::string_view systemName);

// The name of the system's locale for dates and numbers: the first of LC_ALL, LC_TIME and LANG
// that is set ("" when none is).
std::string systemLocaleName();

// The form of the locale's short or long date as the program shows and reads it (Qt's date
// format): the locale's own, but day, month, year ("dd/MM/yyyy") for South Africa's short date,
// where Qt's puts the year first.
QString programDateFormat(QLocale::FormatType type, const QLocale& locale = QLocale());

// One run of a Qt date format: `count` times the character `c`, from `at`. Outside quotes a run
// of a pattern letter is a field ("dd" the day, "MMM" the month's short name, "yyyy" the year) and
// any other run stands for itself; quoted text, and '' for a quote, is `literal`.
struct DateFormatRun {
  QChar c;
  qsizetype count = 0;
  qsizetype at = 0;
  bool literal = false;
};
// A Qt date format taken apart into its runs, in order; the quotes themselves are left out.
std::vector<DateFormatRun> dateFormatRuns(const QString& format);

// The order of the day of the month, the month and the year in the locale's short or long date
// as the program writes it (programDateFormat). A format without all three reads day first.
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };
DateOrder programDateOrder(QLocale::FormatType type, const QLocale& locale = QLocale());

// A date with its month as a word, in the order of the locale's long date: "14 December 2026",
// "December 14, 2026" or "2026 December 14".
std::string wordedDate(int day, const std::string& month, int year,
                       const QLocale& locale = QLocale());

// Makes programLocale(language, systemLocaleName()) the default of every QLocale.
void useProgramLocale(int language);

} // namespace ptl

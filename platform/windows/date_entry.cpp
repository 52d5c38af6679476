/*
 * Describes and checks typed dates. From a date picture it derives the order of day, month and
 * year, the separator and the year's length. It turns these into a hint of DD, MM and the year
 * letters with words on the order, and puts that on line edits as placeholder and tooltip. When a
 * typed date fails to parse or is required but 0, it names the field from its label and tells the
 * user through the session's port. It then returns focus to the entry with its text selected.
 */
#include "platform/windows/date_entry.h"
#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include "platform/base/date_time.h"
#include "platform/base/program_locale.h"
#include "platform/framework/product_title.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/window_services.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace ptl {

namespace {

enum class Order { DayFirst, MonthFirst, YearFirst };

// A separator of '\0' means the parts are written with nothing between them.
struct Form {
  Order order = Order::DayFirst;
  char separator = '/';
  bool longYear = true;
};

// The short date of the locale: which part comes first, what stands between them and whether the
// year has four digits.
Form localeForm() {
  Form f;
  qsizetype d = -1, m = -1, y = -1;
  // Only the first day run of one or two letters, the first month run and the first year run are
  // taken. The first non-letter, non-space character that fits in Latin-1 becomes the separator,
  // and once one other than '/' is taken, later ones are ignored.
  for (const DateFormatRun& r : dateFormatRuns(programDateFormat(QLocale::ShortFormat))) {
    if (r.literal)
      continue;
    const QChar c = r.c;
    // "ddd" and "dddd" are the weekday, not the day of the month.
    if (c == QLatin1Char('d') && d < 0 && r.count <= 2)
      d = r.at;
    else if (c == QLatin1Char('M') && m < 0)
      m = r.at;
    else if (c == QLatin1Char('y') && y < 0) {
      y = r.at;
      f.longYear = r.count >= 4;
    } else if (!c.isLetter() && !c.isSpace() && f.separator == '/' && c.toLatin1() != 0)
      f.separator = c.toLatin1();
  }
  // Runs at M 0, d 2 and yy 4 give MonthFirst, since m < d. Runs at d 0, M 2 and yyyy 4 match
  // neither test and stay DayFirst. Runs at yyyy 0, M 5 and d 8 give YearFirst. A format missing
  // the day or month also falls to DayFirst unless the year leads.
  if (y >= 0 && (m < 0 || y < m) && (d < 0 || y < d))
    f.order = Order::YearFirst;
  else if (m >= 0 && d >= 0 && m < d)
    f.order = Order::MonthFirst;
  return f;
}

Form formOf(const Picture& p) {
  // Styles 17 and 18 follow the locale, and the styles listed below are fixed. Any other style is
  // month first with a slash and a two-digit year.
  if (p.style == 17 || p.style == 18)
    return localeForm();
  switch (p.style) {
  case 2:
    return {Order::MonthFirst, '/', true};
  case 5:
    return {Order::DayFirst, '/', false};
  case 6:
    return {Order::DayFirst, '/', true};
  case 10:
    return {Order::YearFirst, '/', true};
  case 12:
    return {Order::YearFirst, '\0', true};
  default:
    return {Order::MonthFirst, '/', false};
  }
}

} // namespace

std::string dateForm(const Picture& picture, bool afrikaans) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  const Form f = formOf(picture);
  const std::string dd = "DD", mm = "MM";
  // Only the year letters go through textIn, and DD and MM are written the same in both languages.
  const std::string yy = f.longYear ? textIn(language, "YYYY") : textIn(language, "YY");
  const std::string sep = f.separator ? std::string(1, f.separator) : std::string();
  switch (f.order) {
  case Order::DayFirst:
    return dd + sep + mm + sep + yy;
  case Order::MonthFirst:
    return mm + sep + dd + sep + yy;
  case Order::YearFirst:
    return yy + sep + mm + sep + dd;
  }
  return {};
}

std::string dateOrderWords(const Picture& picture, bool afrikaans) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  switch (formOf(picture).order) {
  case Order::DayFirst:
    return textIn(language, "day first");
  case Order::MonthFirst:
    return textIn(language, "month first");
  case Order::YearFirst:
    return textIn(language, "year first");
  }
  return {};
}

std::string notADateMessage(const std::string& typed, const Picture& picture, bool afrikaans,
                            const std::string& field) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  // The example is today's date written with the picture, with its leading blanks cut.
  std::string example = formatDate(picture, clock().today());
  const auto b = example.find_first_not_of(' ');
  example = b == std::string::npos ? std::string() : example.substr(b);
  const std::string form = dateForm(picture, afrikaans);
  const std::string order = dateOrderWords(picture, afrikaans);
  // A date left empty where one is wanted.
  if (typed.empty() && field.empty())
    return textIn(language, "Type the date as %1, %2 (for example %3).", {form, order, example});
  if (typed.empty())
    return textIn(language, "%1: type the date as %2, %3 (for example %4).",
                  {field, form, order, example});
  const std::string named = field.empty() ? std::string() : field + ": ";
  return named + textIn(language, "\"%1\" is not a date.|Type the date as %2, %3 (for example %4).",
                        {typed, form, order, example});
}

std::string fieldName(const QWidget* entry) {
  if (!entry)
    return {};
  const QLabel* label = nullptr;
  // The name comes from the label whose buddy is the entry first, then from the label named after
  // the entry's object name plus ":Prompt". Failing those it comes from a group box's title, and
  // last from the accessible name.
  for (const QLabel* l : entry->window()->findChildren<QLabel*>())
    if (l->buddy() == entry) {
      label = l;
      break;
    }
  if (!label && !entry->objectName().isEmpty())
    label = entry->window()->findChild<QLabel*>(entry->objectName() + ":Prompt");
  if (label)
    return promptName(label->text());
  // An option group names itself.
  if (const auto* group = qobject_cast<const QGroupBox*>(entry); group && !group->title().isEmpty())
    return promptName(group->title());
  return promptName(entry->accessibleName());
}

std::string promptName(QString prompt) {
  // "&Date :" and "Weigh date .:" name "Date" and "Weigh date".
  prompt.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  while (!prompt.isEmpty() && (prompt.back() == QLatin1Char(':') ||
                               prompt.back() == QLatin1Char('.') || prompt.back().isSpace()))
    prompt.chop(1);
  return prompt.trimmed().toStdString();
}

std::string dateHint(const std::string& picture) {
  const Picture p = Picture::parse(picture);
  const bool af = userReadsAfrikaans();
  return dateForm(p, af) + ", " + dateOrderWords(p, af);
}

void markDateEntry(QLineEdit* entry, const std::string& picture) {
  const Picture p = Picture::parse(picture);
  if (!entry || p.kind != Picture::Kind::Date)
    return;
  entry->setPlaceholderText(QString::fromStdString(dateForm(p, userReadsAfrikaans())));
  // An existing tooltip is kept, while the placeholder is always replaced.
  if (entry->toolTip().isEmpty())
    entry->setToolTip(QString::fromStdString(dateHint(picture)));
}

void showDateForm(QLineEdit* entry, const std::string& picture) {
  if (!entry)
    return;
  const Picture p = Picture::parse(picture);
  // An empty or non-date picture clears the placeholder.
  entry->setPlaceholderText(p.kind == Picture::Kind::Date && !picture.empty()
                                ? QString::fromStdString(dateForm(p, userReadsAfrikaans()))
                                : QString());
}

void tellNotADate(Session& session, const std::string& typed, const Picture& picture,
                  const std::string& field) {
  const bool af = userReadsAfrikaans();
  if (UserPort* port = session.userPort())
    port->message(notADateMessage(typed, picture, af, field), productTitle(), Icon::Exclamation,
                  ButtonOk, ButtonOk);
}

void refuseDate(Session& session, QLineEdit* entry, const Picture& picture) {
  // Said once per keystroke: leaving the entry with Enter also presses OK, and the message box
  // itself takes the focus from the entry.
  static QPointer<QLineEdit> refusing;
  // The same entry refused again before the event loop runs the zero-length timer gets no second
  // message. The timer is tied to the entry, and focus and selection below are still set each
  // time.
  if (refusing != entry) {
    refusing = entry;
    tellNotADate(session, entry->text().trimmed().toStdString(), picture, fieldName(entry));
    QTimer::singleShot(0, entry, [] { refusing = nullptr; });
  }
  entry->setFocus(Qt::OtherFocusReason);
  entry->selectAll();
}

std::optional<std::int32_t> takeDate(Session& session, QLineEdit* entry,
                                     const std::string& picture) {
  const Picture p = Picture::parse(picture);
  std::optional<std::int32_t> date = parseDate(p, entry->text().toStdString());
  if (!date)
    refuseDate(session, entry, p);
  return date;
}

std::optional<std::int32_t> takeRequiredDate(Session& session, QLineEdit* entry,
                                             const std::string& picture) {
  std::optional<std::int32_t> date = takeDate(session, entry, picture);
  // A parsed value of 0 is refused here as well, so the caller gets nullopt.
  if (date && *date == 0) {
    refuseDate(session, entry, Picture::parse(picture));
    return std::nullopt;
  }
  return date;
}

} // namespace ptl

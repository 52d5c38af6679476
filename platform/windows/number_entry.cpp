/*
 * Checks and reformats numbers typed into line edits, and words their refusals. A picture parses
 * the typed text into an integer scaled by its decimals and formats it back; markNumberEntry()
 * does this each time editing finishes, and takeNumber() when a form reads the value. Both refuse
 * text that does not parse through refuseNumber(), whose message unfitNumberMessage() builds from
 * the text, the field's range or given limits, and the picture, its lines joined by "|".
 */
#include "platform/windows/number_entry.h"
#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include "platform/base/typed_number.h"
#include "platform/framework/product_title.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/window_services.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <limits>

namespace ptl {

namespace {

struct Range {
  std::int64_t low = 0, high = 0; // scaled by `places`
  int places = 0;
};

// The numbers a field holds; nothing for a field that holds any number (a real).
std::optional<Range> rangeOf(const FieldDesc& f) {
  auto of = [](auto type) {
    using T = decltype(type);
    // The lambda's argument only carries its type: the range runs from that type's lowest to its
    // highest value, with no decimals.
    return Range{static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                 static_cast<std::int64_t>(std::numeric_limits<T>::max()), 0};
  };
  switch (f.type) {
  case FieldType::Decimal: {
    std::int64_t high = 1;
    // 10 to the power of the field's digits, capped at 18 so it stays within int64: 5 digits with
    // 2 places give 100000, so the range is -99999 to 99999 scaled, that is -999.99 to 999.99.
    for (int i = 0; i < f.digits && i < 18; ++i)
      high *= 10;
    return Range{-(high - 1), high - 1, f.places};
  }
  case FieldType::Byte:
    return of(BYTE{});
  case FieldType::Short:
    return of(SHORT{});
  case FieldType::UShort:
    return of(USHORT{});
  case FieldType::Long:
    return of(LONG{});
  case FieldType::ULong:
    return of(ULONG{});
  default:
    return std::nullopt;
  }
}

std::string plainShown(std::int64_t scaled, int places) {
  const Picture p = Picture::parse("@n-30." + std::to_string(places));
  return trimmed(formatNumber(p, scaled, places));
}

} // namespace

bool showNumberThroughPicture(QLineEdit* entry, const std::string& picture) {
  const Picture p = Picture::parse(picture);
  const std::optional<int64_t> value = parseNumber(p, entry->text().toStdString(), p.places);
  if (!value)
    return false;
  const QString shown = QString::fromStdString(trimmed(formatNumber(p, *value, p.places)));
  // Set only when formatting changed the text, so an entry already shown through the picture is
  // left as it is.
  if (shown != entry->text())
    entry->setText(shown);
  return true;
}

namespace {

// A number entry made by a window itself holds no field of a record: any number its picture reads.
FieldDesc anyNumber() {
  FieldDesc f;
  f.type = FieldType::Real;
  return f;
}

} // namespace

void markNumberEntry(Session& session, QLineEdit* entry, const std::string& picture) {
  entry->setAlignment(Qt::AlignRight);
  // The session is captured by reference and must outlive the entry.
  QObject::connect(entry, &QLineEdit::editingFinished, entry, [&session, entry, picture] {
    // A disabled or read-only entry's unreadable text is not refused, since the user cannot
    // correct it there.
    if (showNumberThroughPicture(entry, picture) || !entry->isEnabled() || entry->isReadOnly())
      return;
    refuseNumber(session, entry, anyNumber(), Picture::parse(picture));
  });
}

std::optional<std::int64_t> takeNumber(Session& session, QLineEdit* entry,
                                       const std::string& picture) {
  const Picture p = Picture::parse(picture);
  std::optional<std::int64_t> value = parseNumber(p, entry->text().toStdString(), p.places);
  if (!value)
    refuseNumber(session, entry, anyNumber(), p);
  return value;
}

std::string unfitNumberMessage(const std::string& typed, const FieldDesc& field,
                               const Picture& picture, bool afrikaans, const std::string& name,
                               const std::optional<NumberLimits>& limits, bool noneBelowZero) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  // A decimal field's own places decide whether the typed number fits it; any other field is read
  // with the picture's places.
  const int places = field.type == FieldType::Decimal ? field.places : picture.places;
  const std::string named = name.empty() ? std::string() : name + ": ";
  // More decimals than the entry shows would be kept rounded: the field says what it takes.
  if (moreDecimalsThanShown(picture, typed))
    return named + textIn(language, "\"%1\" has more decimals than the field keeps.|%2",
                          {typed, shownDecimalsHint(picture, afrikaans)});
  // Text that parses is a number that does not fit; only text that does not parse gets the
  // decimal-point hint below.
  const bool number = parseNumber(picture, typed, places).has_value();
  std::string text = named + (number ? textIn(language, "\"%1\" does not fit the field.", {typed})
                                     : textIn(language, "\"%1\" is not a number.", {typed}));
  // A decimal point and thousands mark typed the other way round ("2,5"): the example shows the
  // number typed with the point the field reads ("type 2.5").
  if (const std::string hint = number ? std::string() : decimalPointHint(picture, typed, afrikaans);
      !hint.empty())
    return text + "|" + hint;
  std::optional<Range> r = rangeOf(field);
  // Limits given by the caller replace the field's range and are shown with no decimals;
  // noneBelowZero then raises a negative low to 0, so -99999 becomes 0.
  if (limits)
    r = Range{limits->low, limits->high, 0};
  if (r && noneBelowZero && r->low < 0)
    r->low = 0;
  // A real field has no range, so its refusal ends without the line naming the numbers to type.
  if (r) {
    const std::string low = plainShown(r->low, r->places), high = plainShown(r->high, r->places);
    text += "|" + textIn(language, "Type a number from %1 to %2.", {low, high});
  }
  return text;
}

void refuseNumber(Session& session, QLineEdit* entry, const FieldDesc& field,
                  const Picture& picture, const std::string& name,
                  const std::optional<NumberLimits>& limits) {
  // Said once per keystroke: leaving the entry with Enter also presses OK, and the message box
  // itself takes the focus from the entry.
  static QPointer<QLineEdit> refusing;
  // A second refusal of the same entry before the event loop turns again only takes the focus
  // back.
  if (refusing != entry) {
    refusing = entry;
    const bool af = userReadsAfrikaans();
    if (UserPort* port = session.userPort())
      port->message(unfitNumberMessage(entry->text().trimmed().toStdString(), field, picture, af,
                                       name.empty() ? fieldName(entry) : name, limits),
                    productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    // Cleared on the next turn of the event loop, so a later refusal of this entry is said again.
    QTimer::singleShot(0, entry, [] { refusing = nullptr; });
  }
  // LookupFilter opens no code list on OtherFocusReason, so if the entry has a code list attached,
  // the refused entry takes the focus without opening it.
  entry->setFocus(Qt::OtherFocusReason);
  entry->selectAll();
}

std::string aboveZeroMessage(const std::string& name, bool afrikaans) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  if (name.empty())
    return textIn(language, "Type a value above 0.");
  return textIn(language, "%1: type a value above 0.", {name});
}

std::string blankMessage(const std::string& name, bool afrikaans) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  if (name.empty())
    return textIn(language, "It cannot be blank.");
  return textIn(language, "%1: it cannot be blank.", {name});
}

void refuseZero(Session& session, QLineEdit* entry, const std::string& name) {
  const bool af = userReadsAfrikaans();
  if (UserPort* port = session.userPort())
    port->message(aboveZeroMessage(name.empty() ? fieldName(entry) : name, af), productTitle(),
                  Icon::Exclamation, ButtonOk, ButtonOk);
  entry->setFocus(Qt::OtherFocusReason);
  entry->selectAll();
}

} // namespace ptl

#include "platform/windows/number_entry.h"

#include "platform/base/picture.h"

#include <QLineEdit>

namespace ptl {

bool showNumberThroughPicture(QLineEdit* entry, const std::string& picture) {
  const Picture p = Picture::parse(picture);
  const std::optional<int64_t> value = parseNumber(p, entry->text().toStdString(), p.places);
  if (!value)
    return false;
  const QString shown = QString::fromStdString(trimmed(formatNumber(p, *value, p.places)));
  if (shown != entry->text())
    entry->setText(shown);
  return true;
}

void markNumberEntry(QLineEdit* entry, const std::string& picture) {
  entry->setAlignment(Qt::AlignRight);
  QObject::connect(entry, &QLineEdit::editingFinished, entry,
                   [entry, picture] { showNumberThroughPicture(entry, picture); });
}

} // namespace ptl

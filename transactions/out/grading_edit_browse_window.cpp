/*
 * Small pieces both grading windows build from: amounts and dates as the lists show them, a grade
 * picked through a selection window, a read-only figure field, and hiding a button the window does
 * not offer.
 */
#include "transactions/out/grading_edit_browse_window.h"

#include "platform/base/picture.h"
#include "platform/windows/procedure_calls.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstdint>

namespace ptl::gradingwindows {

std::string amountText(const char* picture, const Number& n) {
  return std::string(clipped(formatNumber(picture, static_cast<std::int64_t>(n.scaledTo(2)), 2)));
}

std::string dateText(LONG date) {
  return date == 0 ? std::string() : std::string(clipped(formatDate("@d17", date)));
}

std::optional<FLG01> pickGrade(Session& session, const Procedure& picker) {
  auto& g01 = session.access<FLG01>();
  // A given picker is run; otherwise the GRADES procedure is called to select one. On a choice,
  // the FLG01 buffer holds the chosen grade.
  if (picker ? pickRecord(session, picker) : callByName(session, "GRADES", SelectRecord))
    return g01.record;
  // Cleared so no earlier grade lingers in the buffer after a cancelled choice.
  g01.record.clear();
  return std::nullopt;
}

QLineEdit* readOnlyField(QWidget* parent, const char* name, int characters) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  // Wide enough for `characters` zeros in the field's font, plus 12 pixels of margin.
  e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(characters, '0')) + 12);
  return e;
}

void hideButton(QWidget* window, const char* name) {
  if (auto* b = window->findChild<QPushButton*>(name)) {
    b->setVisible(false);
    b->setEnabled(false);
  }
}

} // namespace ptl::gradingwindows

/*
 * Keeps the last readable totals and shows them in two fields; place and take may come in either
 * order.
 */
#include "masters/figures/line_totals_window.h"

#include "platform/windows/column_strips.h"

#include <QLineEdit>

namespace ptl {

void LineTotalsFields::place(ColumnFields& fields, int debitColumn, int creditColumn) {
  m_debit = fields.add("?LOC:DEBIT", debitColumn);
  m_credit = fields.add("?LOC:CREDIT", creditColumn);
  show();
}

void LineTotalsFields::take(const std::optional<LineTotals>& totals) {
  if (totals)
    m_totals = *totals;
  show();
}

void LineTotalsFields::show() {
  // Until place runs, the fields do not exist yet.
  if (!m_debit)
    return;
  m_debit->setText(QString::fromStdString(amountText(m_totals.debit)));
  m_credit->setText(QString::fromStdString(amountText(m_totals.credit)));
}

} // namespace ptl

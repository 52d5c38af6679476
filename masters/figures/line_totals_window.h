#pragma once
// The debit and credit totals shown under a list of transaction lines (an account's, an
// animal's): two read-only fields under the list's Debit and Credit columns.

#include "data/line_totals.h"

#include <optional>

class QLineEdit;

namespace ptl {

class ColumnFields;

class LineTotalsFields {
public:
  // Puts the fields LOC:DEBIT and LOC:CREDIT under the two columns, showing the totals taken so
  // far.
  void place(ColumnFields& fields, int debitColumn, int creditColumn);
  // Takes the totals when they could be read (otherwise the fields keep what they showed) and
  // shows them once the fields are placed.
  void take(const std::optional<LineTotals>& totals);

private:
  void show();

  LineTotals m_totals;
  QLineEdit* m_debit = nullptr;
  QLineEdit* m_credit = nullptr;
};

} // namespace ptl

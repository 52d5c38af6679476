#include "data/line_totals.h"

namespace ptl {

std::optional<LineTotals> lineTotals(FileManager& lines, FLT10::Key key, std::string_view value) {
  // Only a manager on FLT10 whose file opens without trouble is read; any other manager gives
  // nothing.
  if (&lines.desc() != &FLT10::desc() || lines.useFile() != Level::Benign)
    return std::nullopt;
  const FileDesc& d = FLT10::desc();
  FLT10 bound;
  bound.clear();
  setFieldText(d, &bound, d.keys[key].components.front(), value);
  Cursor c(lines.table(), key);
  // The same bound at both ends over the key's first component confines the cursor to the lines
  // that match value.
  c.setRange(1, &bound, &bound);
  Number debit, credit;
  FLT10 line;
  for (;;) {
    DbResult r = c.next(&line);
    if (r.status == DbStatus::NotFound)
      break;
    if (!r)
      return std::nullopt;
    debit += line.Debit;
    credit += line.Credit;
  }
  LineTotals t;
  // The sums are built in Number and narrowed only at the end, so a total too wide for the field
  // gives nothing.
  if (!t.debit.tryAssign(debit) || !t.credit.tryAssign(credit))
    return std::nullopt;
  return t;
}

} // namespace ptl

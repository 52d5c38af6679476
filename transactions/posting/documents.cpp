#include "transactions/posting/documents.h"

#include "data/posting_runner.h"
#include "platform/base/date_time.h"
#include "platform/base/user_language.h"
#include "platform/records/cursor.h"

#include <cstdio>

namespace ptl {

std::string lookUpdateText(LONG date) {
  if (date == kNoDate)
    return std::string();
  Ymd d = ymdFromDate(date);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month, d.day);
  return text;
}

DbResult forEachDocumentLine(Table& lines, ULONG documentNumber,
                             const std::function<void(std::int64_t, const FLT10&)>& line,
                             const std::vector<int>& fields) {
  FLT10 probe;
  probe.clear();
  probe.DocumentNumber = documentNumber;
  Cursor c(lines, FLT10::DocNumKey);
  c.setRange(1, &probe, &probe);
  if (!fields.empty())
    c.readOnly(fields);
  DbResult r;
  FLT10 l;
  while (readNext(c, &l, r))
    line(c.position(), l);
  return r;
}

namespace {

// A kind of document as the texts name it, in Afrikaans.
std::string documentKindInAfrikaans(const std::string& kind) {
  if (kind == "Feeding")
    return "Voeding";
  if (kind == "Transaction")
    return "Transaksie";
  return kind;
}

} // namespace

DbResult fetchDocumentToChange(Table& documents, ULONG number, const std::string& kind,
                               FLT01& document, std::int64_t* position,
                               const std::optional<FLT01>& asOpened) {
  if (asOpened && asOpened->DocumentNumber == number)
    return stillAsOpened(documents, FLT01::DocumentNoKey, *asOpened, document, position);
  document.clear();
  document.DocumentNumber = number;
  DbResult r = documents.fetch(FLT01::DocumentNoKey, &document, position);
  if (!r && r.status == DbStatus::NotFound)
    return failedWrite(userReadsAfrikaans()
                           ? documentKindInAfrikaans(kind) + " " + std::to_string(number) +
                                 " is nie op lêer nie."
                           : kind + " " + std::to_string(number) + " is not on file.");
  return r;
}

} // namespace ptl

/*
 * Provides helpers for postings that work on a document (FLT01) and its lines (FLT10). They walk
 * one document's lines through a cursor limited to its number. They fetch a document for a change,
 * with a not-on-file text in the user's language. They refuse a change or delete once any of the
 * document's animals has left the herd. Document kinds pass through userText before going into
 * messages.
 */
#include "transactions/posting/documents.h"

#include "data/posting_runner.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/records/cursor.h"
#include "transactions/posting/field_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <vector>

namespace ptl {

std::string lookUpdateText(LONG date) {
  if (date == kNoDate)
    return std::string();
  Ymd d = ymdFromDate(date);
  char text[16];
  // year % 10000 keeps the year to four digits. Year 7, month 3, day 5 gives "00070305".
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
  // Both bounds are the same probe over the first key part only, so the cursor visits just this
  // document's lines. A document without lines yields no calls and an empty result.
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

// A kind of document as the texts name it, in the user's language.
std::string documentKindText(const std::string& kind) {
  if (kind == "Feeding")
    return userText("Feeding");
  if (kind == "Transaction")
    return userText("Transaction");
  if (kind == "Interest")
    return userText("Interest");
  if (kind == "Treatment")
    return userText("Treatment");
  return kind;
}

} // namespace

DbResult fetchDocumentToChange(Table& documents, ULONG number, const std::string& kind,
                               FLT01& document, std::int64_t* position,
                               const std::optional<FLT01>& asOpened) {
  // A form that opened this very document has the stored record compared with what it saw. A
  // different number falls through to a plain fetch.
  if (asOpened && asOpened->DocumentNumber == number)
    return stillAsOpened(documents, FLT01::DocumentNoKey, *asOpened, document, position);
  document.clear();
  document.DocumentNumber = number;
  DbResult r = documents.fetch(FLT01::DocumentNoKey, &document, position);
  // Only NotFound becomes the kind-and-number text; other errors are returned as they are.
  if (!r && r.status == DbStatus::NotFound)
    return failedWrite(
        userText("%1 %2 is not on file.", {documentKindText(kind), std::to_string(number)}));
  return r;
}

DbResult refusedWithAnimalsOut(Table& lines, Table& animals, const FLT01& document,
                               const std::string& kind, bool deleting) {
  const std::string number = std::to_string(document.DocumentNumber);
  const auto refusal = [&] {
    std::string what = documentKindText(kind);
    // The translated kind is lowercased to sit inside the sentence, so "Feeding" is written as
    // "feeding".
    std::transform(what.begin(), what.end(), what.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::vector<std::string> values{what, number};
    return refusedWrite(
        deleting ? userText("Animals of %1 %2 have left the herd: the %1 can no longer be deleted.",
                            values)
                 : userText("Animals of %1 %2 have left the herd: the %1 can no longer be changed.",
                            values));
  };
  // The document's own count decides first. The walk below catches animals whose sale the count
  // has not yet taken in.
  if (document.AnimOutCount > 0)
    return refusal();
  FLT10 bound;
  bound.clear();
  bound.DocumentNumber = document.DocumentNumber;
  Cursor c(lines, FLT10::DocNumKey);
  c.setRange(1, &bound, &bound);
  std::set<std::string> seen;
  DbResult r;
  FLT10 line;
  while (readNext(c, &line, r)) {
    // Each animal code is checked once, however many lines it has.
    if (!seen.insert(line.AnimalCode.str()).second)
      continue;
    FLA01 a;
    a.clear();
    a.AnimalCode = line.AnimalCode.view();
    DbResult found = animals.fetch(FLA01::AnimalCodeKey, &a);
    // An animal not on file is passed over. Only a read error other than NotFound stops the walk.
    if (!found && found.status != DbStatus::NotFound)
      return found;
    if (found && a.Status != kInHerd)
      return refusal();
  }
  return r;
}

} // namespace ptl

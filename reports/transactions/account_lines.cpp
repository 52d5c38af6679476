#include "reports/transactions/account_lines.h"

#include "data/dictionary.h"
#include "platform/base/date_time.h"
#include "platform/base/fixed_string.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/read_failure.h"
#include "platform/records/cursor.h"
#include "platform/records/table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace ptl::accounts {

DbResult accountLinesWithoutDocument(Session& session, std::vector<LineSum>& out) {
  out.clear();
  auto& t10 = session.access<FLT10>();
  // A set that never had a line has no lines' table: nothing was booked (a report reads, it makes
  // no table).
  if (Database& db = session.access<FLT01>().database();
      Table(db.shared_from_this(), FLT10::desc(), FLT10::desc().diskName).check().status ==
      DbStatus::Missing)
    return DbResult::ok();
  if (t10.useFile() != Level::Benign)
    return {DbStatus::Error, "the transaction lines could not be opened", 0};
  const FileDesc& d = FLT10::desc();
  // Only the lines without a document, found by their key: a yard's feedings leave millions of
  // lines that all have one.
  FLT10 probe;
  probe.clear();
  probe.DocumentNumber = 0;
  Cursor c(t10.table(), FLT10::DocNumKey);
  c.setRange(1, &probe, &probe);
  c.readOnly({d.fieldIndex("Date"), d.fieldIndex("TrCode"), d.fieldIndex("AccountCode"),
              d.fieldIndex("SalesGroup"), d.fieldIndex("VetTreatCode"), d.fieldIndex("Debit"),
              d.fieldIndex("Credit")});
  using Key = std::tuple<std::string, LONG, BYTE, LONG, std::string>;
  std::map<Key, LineSum> taken;
  DbResult r;
  FLT10 line;
  while (readNext(c, &line, r)) {
    const std::string account = upperAscii(line.AccountCode.clip());
    // A line booked to no account (a weighing, a camp change, an opening balance) is no
    // account's.
    if (account.empty() || (line.Debit.value().isZero() && line.Credit.value().isZero()))
      continue;
    const std::string treatment = upperAscii(line.VetTreatCode.clip());
    auto [at, fresh] = taken.try_emplace(
        Key{account, line.Date, line.TrCode, line.SalesGroup, treatment}, LineSum{});
    LineSum& sum = at->second;
    if (fresh)
      sum = {account, line.Date, line.TrCode, line.SalesGroup, treatment, 0, 0, 0};
    sum.debit += line.Debit.raw();
    sum.credit += line.Credit.raw();
    ++sum.animals;
  }
  if (!r) {
    reportReadFailure(t10, r);
    return r;
  }
  out.reserve(taken.size());
  for (auto& [key, sum] : taken)
    out.push_back(std::move(sum));
  return r;
}

std::string monthOfDate(LONG date) {
  const Ymd ymd = ymdFromDate(date);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", ymd.year, ymd.month);
  return text;
}

std::string describeLine(Session& session, const LineSum& line) {
  auto& types = session.access<FLT90>();
  FileManager::State kept = types.saveState();
  types.record.clear();
  types.record.TrCode = line.trCode;
  std::string text = types.tryFetch(FLT90::TrCodeKey) == Level::Benign
                         ? std::string(types.record.Description.clip())
                         : std::to_string(line.trCode);
  types.restoreState(kept);
  if (!line.treatment.empty())
    text += " " + line.treatment;
  return text.substr(0, 25);
}

} // namespace ptl::accounts

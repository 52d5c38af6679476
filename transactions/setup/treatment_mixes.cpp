/*
 * Works out and stores a treatment mix's cost per animal. mixLineCost prices one line.
 * mixTotalCost walks the FLP02 lines whose process code matches the mix and adds up their costs.
 * storeMixCost writes a total into the mix's FLP01 record inside one posting. When the posting
 * fails, it puts the buffer back to the cost the file still holds.
 */
#include "transactions/setup/treatment_mixes.h"

#include "data/file_failure.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"

namespace ptl {

Number mixLineCost(const Number& dosage, const Number& unitCost, const Number& previousCost) {
  // Example: dosage 2.5 at unit cost 3.20 gives 8.00. A dosage of 0 with a previous cost of 5.00
  // returns 5.00 unchanged.
  if (dosage.isZero() || unitCost.isZero())
    return previousCost;
  return (dosage * unitCost).rounded(2);
}

DbResult mixTotalCost(Session& session, std::string_view processCode, Number& total) {
  auto& lines = session.access<FLP02>();
  if (lines.useFile() != Level::Benign)
    return {DbStatus::Error, "The mix's lines could not be opened", 0};
  // low and high carry the same process code, so the cursor's range covers this mix's lines and no
  // others.
  FLP02 low{}, high{}, rec{};
  low.clear();
  low.ProcessCode = std::string(processCode);
  high = low;
  Cursor c(lines.table(), FLP02::KeyProcess);
  c.setRange(1, &low, &high);
  Number sum;
  DbResult r;
  // A failed read is not the end of the lines: it gives no total.
  while (readNext(c, &rec, r))
    sum += rec.Cost.value();
  // r tells whether the loop stopped at the end of the range or on a failed read. Only the first
  // case writes the total, rounded once on the whole sum.
  if (r)
    total = sum.rounded(2);
  return r;
}

PostingResult storeMixCost(Session& session, std::string_view processCode, const Number& cost) {
  auto& mixes = session.access<FLP01>();
  // A blank code counts as posted before the file is even opened, because there is no mix to
  // write.
  if (clipped(processCode).empty())
    return PostingResult::posted();
  if (Level opened = mixes.useFile(); opened != Level::Benign)
    return toldResult(opened);
  mixes.record.clear();
  mixes.record.ProcessCode = std::string(processCode);
  // The fetch loads the mix into the buffer that the update below writes back. A mix not on file
  // ends here with toldLookUp's result.
  if (Level found = mixes.tryFetch(FLP01::ProcessCodeKey); found != Level::Benign)
    return toldLookUp(found);
  decltype(FLP01::Cost) stored;
  // The cost is first fitted to the Cost field's own type. A value the field cannot hold is
  // refused, and the record stays untouched.
  if (!stored.tryAssign(cost))
    return PostingResult::refusedQuietly(); // the mix keeps its cost
  // An unchanged cost is posted without opening a transaction.
  if (mixes.record.Cost == stored)
    return PostingResult::posted();
  // The old cost is kept so that a failed posting can restore the buffer.
  auto before = mixes.record.Cost;
  // The lambda sets the new cost and updates the record within the posting that runPosting runs on
  // the mixes' database.
  const PostingResult posted = runPosting(mixes.database(), [&] {
    mixes.record.Cost = stored;
    return mixes.tryUpdate() == Level::Benign ? DbResult{} : failedWrite("write failed");
  });
  if (!posted) {
    // The buffer keeps the cost the file still holds.
    mixes.record.Cost = before;
  }
  return posted;
}

bool mixRowComplete(const FLP01& mix) {
  // Cost is not among the fields checked, so a new mix with no lines still passes.
  return !mix.ProcessCode.blank() && !mix.Description.blank() && !mix.AccCode.blank();
}

} // namespace ptl

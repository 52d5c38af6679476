/*
 * Computes and stores the costing of one ration from its FLF03 lines. A line's cost comes from its
 * feed's FLF01 cost per ton and its percentage, and the ration's FLF02 cost per ton comes from the
 * sum of its lines' stored costs. Every per-ration query walks the lines afresh through
 * forEachLine, so nothing is cached between calls. Each line's cost must be set by costLine before
 * storeCostOfLines sums them.
 */
#include "masters/tables/rations.h"

#include "data/dictionary.h"
#include "data/file_failure.h"
#include "platform/records/store.h"

namespace ptl {

Number rationLineCost(const Number& feedCostPerTon, const Number& percentage) {
  // Example: 2500 per ton is 2.5 per kilogram, and 12.5% is 125 kg, so the line costs 312.50.
  return (feedCostPerTon / Number(1000) * percentage * Number(10)).rounded(2);
}

bool rationPercentageAllowed(const Number& percentage, const Number& remaining) {
  // With 20 remaining, 20 passes and 20.1 fails; 0 never passes.
  return percentage >= Number::scaled(1, 1) && percentage <= remaining;
}

RationCosting::RationCosting(Session& session, std::string rationCode)
    : m_session(session), m_code(std::move(rationCode)) {}

namespace {

// Calls `line` with the stored position and record of every line of the ration.
template <class F> void forEachLine(Session& session, const std::string& code, F line) {
  auto& lines = session.access<FLF03>();
  // An unusable file visits no lines, so totals come out zero and remainingFor gives 100.
  if (lines.useFile() != Level::Benign)
    return;
  FLF03 low{}, high{}, rec{};
  low.clear();
  low.RationCode = code;
  high = low;
  Cursor c(lines.table(), FLF03::RationCodeKey);
  c.setRange(1, &low, &high);
  while (c.next(&rec))
    line(c.position(), rec);
}

} // namespace

RationCosting::Totals RationCosting::totals() const {
  Totals t;
  forEachLine(m_session, m_code, [&](std::int64_t, const FLF03& line) {
    t.percentage += line.FeedPerc.value();
    t.cost += line.FeedCost.value();
  });
  return t;
}

Number RationCosting::remainingFor(std::int64_t position) const {
  Number others;
  forEachLine(m_session, m_code, [&](std::int64_t at, const FLF03& line) {
    // With lines at 5 (40%) and 9 (35%), remainingFor(9) is 60 and remainingFor(0) is 25.
    if (at != position)
      others += line.FeedPerc.value();
  });
  return Number(100) - others;
}

Number RationCosting::feedCostPerTon(std::string_view feedCode) const {
  if (clipped(feedCode).empty())
    return Number(0);
  auto& feeds = m_session.access<FLF01>();
  // The feed buffer belongs to the look-up protocol: it is left as it was.
  FileManager::State saved = feeds.saveState();
  feeds.record.FeedCode = feedCode;
  Number cost;
  if (feeds.tryFetch(FLF01::FeedCodeKey) == Level::Benign)
    cost = feeds.record.FeedCost.value();
  feeds.restoreState(saved);
  return cost;
}

void RationCosting::costLine(FLF03& line) const {
  line.RationCode = m_code;
  // A cost that does not fit the field is cleared, so it is not left over from the old feed or
  // percentage.
  if (!line.FeedCost.tryAssign(rationLineCost(feedCostPerTon(line.FeedCode), line.FeedPerc)))
    line.FeedCost.clear();
}

PostingResult RationCosting::storeCostPerTon(const Number& totalCost) {
  auto& rations = m_session.access<FLF02>();
  rations.record.clear();
  rations.record.RationCode = m_code;
  if (Level found = rations.tryFetch(FLF02::RationCodeKey); found != Level::Benign)
    return toldLookUp(found);
  // An unchanged cost is not written again.
  if (rations.record.RationCostPerTon == totalCost)
    return PostingResult::posted();
  if (!rations.record.RationCostPerTon.tryAssign(totalCost))
    return PostingResult::refusedQuietly(); // the ration keeps its cost
  return toldResult(rations.update());
}

PostingResult RationCosting::storeCostOfLines() {
  return storeCostPerTon(totals().cost);
}

} // namespace ptl

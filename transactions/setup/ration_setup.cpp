/*
 * Works one ration's feed lines and totals: prices a line by its own amount or by its share of the
 * ration, checks a line before it is kept, and fills its tons and nutrient amounts from the feed
 * and unit. The totals are read back by summing every line of the ration through a cursor bounded
 * to its code, then stored into the ration record only when a field changed, inside one posting so
 * all fields land together. It also gives the texts the ration windows show.
 */
#include "transactions/setup/ration_setup.h"

#include "data/file_failure.h"
#include "data/posting_runner.h"
#include "masters/tables/rations.h"
#include "platform/base/message_texts.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"

namespace ptl {

// ---- one feed line ----

Number rationLineMaximum(const Number& rationTotalPercentage, const Number& percentageAtOpen) {
  // The room left for this line: 100 less the ration's total, plus what this line held when
  // opened, since that share is already in the total. E.g. a total of 90 with this line at 15
  // allows up to 25.
  return Number(100) - rationTotalPercentage + percentageAtOpen;
}

Number kilogramsInTon(const Number& percentage) {
  // A percentage of a ton in kilograms: 7.5% of 1000 kg is 75.
  return percentage * Number(10);
}

void priceRationLine(FLF03& line, const FLF01& feed, BYTE compType) {
  // By own amount the cost is cost per unit times units, e.g. 3 units at 40.00 is 120.00; a cost
  // too large for the field is stored as 0.
  if (compType == kCompByOwnAmount) {
    if (!line.FeedCost.tryAssign(feed.CostPerUnit.value() * line.FeedAmount.value()))
      line.FeedCost.clear();
    return;
  }
  // Any other composition type, and a percentage line at 0, is left as it is.
  if (compType != kCompByPercentage || line.FeedPerc.isZero())
    return;
  // The same share of the feed's cost per ton as the master-file composition charges.
  if (!line.FeedCost.tryAssign(rationLineCost(feed.FeedCost, line.FeedPerc)))
    line.FeedCost.clear();
  // The amount in units follows back from the cost: e.g. a cost of 250.00 at 12.50 a unit is 20
  // units; a zero cost per unit or an amount that does not fit gives 0.
  if (feed.CostPerUnit.isZero() ||
      !line.FeedAmount.tryAssign(line.FeedCost.value() / feed.CostPerUnit.value()))
    line.FeedAmount.clear();
}

RationLineRefusal checkRationLine(const FLF03& line, BYTE compType, const Number& maximum,
                                  const FLF01* feed, const FLU01* unit) {
  // Tested in this order, so a line without a feed is refused for that before its amount or
  // percentage; the maximum applies only by percentage, and a percentage equal to it passes.
  if (!feed || line.FeedCode.blank())
    return RationLineRefusal::NoFeed;
  if (compType == kCompByOwnAmount) {
    if (line.FeedAmount.value() <= Number(0))
      return RationLineRefusal::ZeroAmount;
  } else {
    if (line.FeedPerc.value() <= Number(0))
      return RationLineRefusal::ZeroPercentage;
    if (line.FeedPerc.value() > maximum)
      return RationLineRefusal::OverMaximum;
  }
  // Without these the line has no mass in tons: a feed converted from old data, say.
  if (feed->CostPerUnit.isZero() || !unit || unit->UnitsPerTon.isZero())
    return RationLineRefusal::NoConversion;
  return RationLineRefusal::None;
}

namespace {

// Stores `value` into `field`, or 0 when it does not fit the field.
template <class D> void storeOrZero(D& field, const Number& value) {
  if (!field.tryAssign(value))
    field.clear();
}

} // namespace

void finishRationLine(FLF03& line, const FLF01& feed, const FLU01& unit) {
  // Tons are units over units per ton, e.g. 40 bags at 20 a ton is 2 tons; with no units per ton
  // the tons are 0, and so is every nutrient after.
  if (unit.UnitsPerTon.isZero()) {
    line.FeedTonAmount.clear();
  } else {
    storeOrZero(line.FeedTonAmount, line.FeedAmount.value() / unit.UnitsPerTon.value());
  }
  const Number tons = line.FeedTonAmount.value();
  // Each nutrient is the feed's value scaled by the line's tons, so the ration's sums can later be
  // divided by its tons for an average; a product that does not fit is stored as 0.
  storeOrZero(line.ProteinPerc, feed.ProteinPerc.value() * tons);
  storeOrZero(line.CalciumPerc, feed.CalciumPerc.value() * tons);
  storeOrZero(line.PhosphatePerc, feed.PhosphatePerc.value() * tons);
  storeOrZero(line.FibrePerc, feed.FibrePerc.value() * tons);
  storeOrZero(line.MoisturePerc, feed.MoisturePerc.value() * tons);
  storeOrZero(line.MegaJoules, feed.MegaJoules.value() * tons);
}

// ---- the ration's totals ----

namespace {

// Calls `line` with every line of the ration; false after a read error.
template <class F> bool forEachRationLine(Session& session, std::string_view code, F line) {
  auto& lines = session.access<FLF03>();
  // A file that cannot be used counts as a read error, and no line is visited.
  if (lines.useFile() != Level::Benign)
    return false;
  // Both bounds are the same cleared record carrying only the ration code, so the cursor's range
  // selects this ration's lines.
  FLF03 low{}, high{}, rec{};
  low.clear();
  low.RationCode = std::string(code);
  high = low;
  Cursor c(lines.table(), FLF03::RationCodeKey);
  c.setRange(1, &low, &high);
  DbResult r;
  while (readNext(c, &rec, r))
    line(rec);
  return static_cast<bool>(r);
}

} // namespace

RationTotals sumRationLines(Session& session, std::string_view rationCode) {
  // Summed exactly, as the lines keep them, and each total rounded once by the one rule.
  Number cost, percentage, amount, protein, calcium, phosphate, fibre, moisture, energy;
  RationTotals t;
  forEachRationLine(session, rationCode, [&](const FLF03& l) {
    ++t.lines;
    cost += l.FeedCost.value();
    percentage += l.FeedPerc.value();
    amount += l.FeedTonAmount.value();
    protein += l.ProteinPerc.value();
    calcium += l.CalciumPerc.value();
    phosphate += l.PhosphatePerc.value();
    fibre += l.FibrePerc.value();
    moisture += l.MoisturePerc.value();
    energy += l.MegaJoules.value();
  });
  // Rounded only after summing: e.g. three costs of 0.004 sum to 0.012 and round to 0.01, where
  // each rounded alone would have given 0.
  t.cost = cost.rounded(2);
  t.percentage = percentage.rounded(1);
  t.amount = amount.rounded(4);
  t.protein = protein.rounded(2);
  t.calcium = calcium.rounded(3);
  t.phosphate = phosphate.rounded(2);
  t.fibre = fibre.rounded(2);
  t.moisture = moisture.rounded(2);
  t.megaJoules = energy.rounded(2);
  return t;
}

RationTotalsResult storeRationTotals(Session& session, std::string_view rationCode,
                                     const RationTotals& t) {
  RationTotalsResult result;
  auto& rations = session.access<FLF02>();
  // A blank code, an unusable file or a missing ration returns the result as constructed, with
  // nothing written.
  if (clipped(rationCode).empty() || rations.useFile() != Level::Benign)
    return result;
  rations.record.clear();
  rations.record.RationCode = std::string(rationCode);
  if (rations.tryFetch(FLF02::RationCodeKey) != Level::Benign)
    return result;

  // The copy takes the new totals, so the buffer stays as read and the two can be compared field
  // by field.
  FLF02 r = rations.record;
  const bool hasMass = !t.amount.isZero();
  // Averages over the mass; a ration without mass has none.
  auto average = [&](const Number& sum) { return hasMass ? sum / t.amount : Number(0); };
  bool fits =
      r.ProteinPerc.tryAssign(average(t.protein)) && r.CalciumPerc.tryAssign(average(t.calcium)) &&
      r.PhosphatePerc.tryAssign(average(t.phosphate)) && r.FibrePerc.tryAssign(average(t.fibre)) &&
      r.MoisturePerc.tryAssign(average(t.moisture)) && r.MegaJoules.tryAssign(t.megaJoules) &&
      r.RationTotalAmount.tryAssign(t.amount) && r.FeedCost.tryAssign(t.cost);
  // By own amount the cost per ton is cost over tons, e.g. 500.00 over 2 tons is 250.00; otherwise
  // the lines already price a ton, and lines may be added only while the percentages sum below
  // 100.
  if (r.CompType == kCompByOwnAmount) {
    result.costPerTon = hasMass ? (t.cost / t.amount).rounded(2) : Number(0);
    fits = fits && r.RationCostPerTon.tryAssign(result.costPerTon);
  } else {
    result.costPerTon = t.cost;
    result.lineInsertAllowed = t.percentage < Number(100);
    fits = fits && r.RationCostPerTon.tryAssign(t.cost) &&
           r.RationTotalPercentage.tryAssign(t.percentage);
  }
  // Any total that does not fit refuses the whole store, and the record is not written.
  if (!fits) {
    result.posting.posting =
        PostingResult::refused("The totals of ration " + std::string(clipped(rationCode)) +
                               " do not fit the ration record.");
    return result;
  }
  const FileDesc& d = FLF02::desc();
  bool same = true;
  // Every field is compared; an unchanged record is not written, so no transaction is framed.
  for (std::size_t f = 0; f < d.fields.size() && same; ++f)
    same =
        getField(d, &r, static_cast<int>(f)) == getField(d, &rations.record, static_cast<int>(f));
  if (same)
    return result;

  // One record, but its fields land together or not at all.
  const FLF02 before = rations.record;
  int msg = Msg::AbortTransaction; // until the transaction is framed
  Level told = Level::Benign;      // the file manager's own report of a failed write
  const PostingResult posted = runPosting(rations.database(), [&] {
    // Set as soon as the runner calls in, so a failure before that is told as an aborted
    // transaction and one after it as a failed write.
    msg = Msg::PutFailed;
    rations.record = r;
    told = rations.update();
    return told == Level::Benign ? DbResult{} : failedWrite("write failed");
  });
  if (!posted) {
    // The buffer goes back to the record as read, so it matches the file again.
    rations.record = before;
    // The file manager has reported a failed update of its own; any other failure is told as it
    // would tell it.
    if (told == Level::Benign)
      result.posting = {posted, msg};
    else
      result.posting = {posted.outcome == PostingResult::Outcome::Refused
                            ? PostingResult::refusedQuietly()
                            : PostingResult::failedQuietly(),
                        std::nullopt};
  }
  return result;
}

// True as soon as one line is read; when none could be read, a read error included, it is false.
bool rationHasLines(Session& session, std::string_view rationCode) {
  bool any = false;
  forEachRationLine(session, rationCode, [&](const FLF03&) { any = true; });
  return any;
}

bool rationRowComplete(const FLF02& ration) {
  return !ration.RationCode.blank() && !ration.Description.blank();
}

// Only a ration with tons in total may be chosen, e.g. a new ration with no lines has 0 and is not
// selectable.
bool rationSelectable(const FLF02& ration) {
  return !ration.RationTotalAmount.isZero();
}

// ---- texts ----

std::string rationIncompleteText() {
  return "No code/description inserted. Action cancelled.";
}

std::string feedsInRationText() {
  return userText("Feeds in ration! Can not change composition type.");
}

std::string percentageOverMaximumText() {
  // The text ends in a space, as it always has.
  return userText("Percentage is more than the maximum!") + " ";
}

std::string rationLineCaption(std::string_view feedCode) {
  // A blank or all-space feed code means a new line; otherwise the clipped code goes into the edit
  // caption.
  std::string code(clipped(feedCode));
  if (code.empty())
    return userText("Insert new feed");
  return userText("Edit feed %1", {code});
}

} // namespace ptl

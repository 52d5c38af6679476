#pragma once
// Rations and their feed lines. A ration is composed either by percentage (each line a share of a
// ton of ration) or by own amount (each line an amount of the feed in its own unit, for a batch of
// any size). From the lines the ration record keeps its cost, cost per ton, total percentage, mass
// in tons and its nutrient content; the feeding posting charges at that cost per ton. The rations'
// window and the form of a line are in ration_setup_windows.h.

#include "data/dictionary.h"
#include "data/file_failure.h"
#include "platform/base/decimal.h"
#include "platform/framework/session.h"

#include <string>
#include <string_view>

namespace ptl {

// F02:CompType.
enum RationCompType : BYTE { kCompByPercentage = 0, kCompByOwnAmount = 1 };

// ---- one feed line ----

// The largest percentage a line may take: what the ration's other lines leave free.
// `percentageAtOpen` is the line's own percentage when its form opened (0 for a new line).
Number rationLineMaximum(const Number& rationTotalPercentage, const Number& percentageAtOpen);
// Kilograms of the feed in a ton of ration.
Number kilogramsInTon(const Number& percentage);

// Prices a line from its feed as the form does on every change: a percentage line (with a
// percentage) gets its cost and its amount in the feed's unit; an own-amount line its cost.
// A feed without a cost per unit gives a percentage line no amount.
void priceRationLine(FLF03& line, const FLF01& feed, BYTE compType);

// Why OK may not write a line. Zero values stop the form without a message.
enum class RationLineRefusal {
  None,
  NoFeed,         // the line's feed is not on file
  ZeroPercentage, // percentage ration, 0 % or below
  OverMaximum,    // percentage ration, more than the ration leaves free
  ZeroAmount,     // own-amount ration, amount 0 or below
  NoConversion,   // the feed has no cost per unit, or its unit no units per ton
};
RationLineRefusal checkRationLine(const FLF03& line, BYTE compType, const Number& maximum,
                                  const FLF01* feed, const FLU01* unit);
// The line's mass in tons and its six nutrient values (the feed's value times that mass).
void finishRationLine(FLF03& line, const FLF01& feed, const FLU01& unit);

// ---- the ration's totals ----

struct RationTotals {
  int lines = 0;
  Number cost, percentage, amount; // 2, 1 and 4 places
  Number protein, calcium, phosphate, fibre, moisture, megaJoules;
};
// The sums over the ration's lines, added up in floating point and stored with the places of
// the matching fields.
RationTotals sumRationLines(Session& session, std::string_view rationCode);

struct RationTotalsResult {
  // Refused when the totals do not fit the ration record (saying so); Failed when the write
  // failed, told through the file's error handler as the file manager tells its own. Nothing was
  // written then. The window shows it (showFilePosting).
  FilePosting posting;
  Number costPerTon;             // the ration cost per ton shown beside the lists
  bool lineInsertAllowed = true; // a percentage ration at 100 % takes no more lines
};
// Brings the ration record in line with its lines' totals: the nutrient averages over the mass,
// the energy, the mass, and the cost, cost per ton and percentage of its composition type. All of
// it is written in one transaction or not at all. The ration is left in the FLF02 buffer.
RationTotalsResult storeRationTotals(Session& session, std::string_view rationCode,
                                     const RationTotals& totals);

bool rationHasLines(Session& session, std::string_view rationCode);
// A ration row may be written: it has a code and a description.
bool rationRowComplete(const FLF02& ration);
// Only a ration with mass can be chosen by a caller.
bool rationSelectable(const FLF02& ration);

// ---- texts ----
// In English: the list shows it as a text of its own, in the user's language.
std::string rationIncompleteText();
std::string feedsInRationText();
std::string percentageOverMaximumText();
// "Edit feed F1" / "Insert new feed", in the user's language.
std::string rationLineCaption(std::string_view feedCode);

} // namespace ptl

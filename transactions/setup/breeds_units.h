#pragma once
// Breeds and units: two small set-up tables. The units table starts with the default units; "t",
// the unit old feeds are converted to, is never changed or deleted. Their lists are in
// breeds_units_windows.h.

#include "data/posting_runner.h"
#include "platform/framework/session.h"

namespace ptl {

struct FLU01;

// "t" is the unit old feeds are converted to; the units list never lets it be changed or deleted.
inline constexpr const char* kTonUnit = "t";

// Stopped when a write failed and the user chose not to go on, failed when the units file could
// not be opened (told already): nothing was added.
struct DefaultUnitsResult {
  PostingResult posting;
  int added = 0; // rows added
};

// Adds the rows "t" (1 a ton), "kg" (1000) and "50kg" (20) when the units file holds no row at
// all; a file with any row gets nothing. The rows are added in one transaction. A failed add shows
// the stop message with the driver's error text; going on adds the remaining rows, stopping rolls
// every row back.
DefaultUnitsResult addDefaultUnits(Session& session);

// A units row may be written: code, description and a units-per-ton other than 0.
bool unitRowComplete(const FLU01& unit);

} // namespace ptl

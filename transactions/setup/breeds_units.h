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
// not be opened (told already, quietly) or the rows could not be saved (the failure's text, for
// the caller to show): nothing was added.
struct DefaultUnitsResult {
  PostingResult posting;
  int added = 0; // rows added
};

// Adds the rows "t" (1 a ton), "kg" (1000) and "50kg" (20) when the units file holds no row at
// all; a file with any row gets nothing. The rows are added in one transaction. A failed add asks
// with the stop message and the driver's error text whether to go on: going on adds the remaining
// rows, stopping rolls every row back. How it ended is the caller's to show.
DefaultUnitsResult addDefaultUnits(Session& session);

// A units row may be written: code, description and a units-per-ton above 0.
bool unitRowComplete(const FLU01& unit);

} // namespace ptl

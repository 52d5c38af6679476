#pragma once
// The once-only upgrade of the feed data of an old data set: old feeds were priced per ton only and
// old rations composed by percentages only. Feeds without a unit become feeds bought by the ton,
// rations without a cost per ton take their feed cost, and ration lines without an amount take
// their percentage as a fraction of a ton. Records already converted are left alone.

#include "data/posting_runner.h"
#include "platform/framework/session.h"

#include <functional>
#include <string>
#include <vector>

namespace ptl {

struct FeedUpgradeResult {
  // A write failed: every change was rolled back, and the error is here, for the window to show;
  // without a text when a file could not be opened (reported).
  PostingResult posting;
  int records = 0;                       // feeds, rations and ration lines read
  int feeds = 0, rations = 0, lines = 0; // records rewritten
  // Feeds left without a unit: a cost per ton too large for the cost per unit field.
  std::vector<std::string> feedsTooDear;
};

// The number of records the upgrade reads (the progress bar's upper bound).
int feedUpgradeRecordCount(Session& session);

// Upgrades the three files in one transaction: all of it lands, or none. `step` is called once per
// record read.
FeedUpgradeResult upgradeFeedData(Session& session, const std::function<void()>& step = {});

} // namespace ptl

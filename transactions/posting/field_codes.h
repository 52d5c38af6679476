#pragma once
// The coded values postings write besides the transaction codes (data/transaction_codes.h): the
// animal's status, the out types and the feed specification.

#include "platform/base/types.h"

namespace ptl {

// A01:Status.
enum AnimalStatus : BYTE {
  kInHerd = 0,
  kAwaitingGrading = 1, // slaughtered, not yet graded
  kOutOfHerd = 2,       // left herd, sold, or graded and moved to history
};

// S10:OutType.
enum OutType : BYTE { kOutLeftHerd = 1, kOutSold = 2, kOutSlaughtered = 3 };

// T01:FeedSpec.
enum FeedSpec : BYTE {
  kFeedSpecNone = 0,
  kFeedKgPerDay = 1,    // kilograms a day for the whole group
  kFeedPercentMass = 2, // percentage of live mass per animal and day
  kFeedKgForPeriod = 3, // kilograms for the whole period
};

} // namespace ptl

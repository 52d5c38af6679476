#pragma once
// What every posting shares: the transaction codes (data/transaction_codes.h) and the money split
// over animals (data/amount_split.h), the animal's status, the out types, the feed specification,
// the add-or-change mode of a posting form, and the animals a group posting takes.

#include "data/amount_split.h"
#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/decimal.h"
#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

class Session;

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

// Whether a posting form adds a new posting or changes the one its browse names. A browse sets
// the process-wide value just before it calls its form; the form reads it once, when it opens,
// and keeps that mode whatever other browses set later.
enum class PostingMode : BYTE { Add = 0, Change = 1 };
void setAddOrChange(PostingMode mode);
PostingMode addOrChange();

// A date as eight digits, year, month and day (T01:LookUpdate); blank for no date.
std::string lookUpdateText(LONG date);

// Calls `line` with the position and record of every line of a document, in the lines' order;
// returns the error when they could not be read (a document without lines is no error).
DbResult
forEachDocumentLine(Table& lines, ULONG documentNumber,
                    const std::function<void(std::int64_t position, const FLT10& line)>& line);

// The codes of the animals a group posting takes, in animal-code order: every animal in the herd,
// or only the tagged ones in the herd. A file that cannot be read gives its error and no codes.
DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes);

} // namespace ptl

#pragma once
// Weighing single animals, without windows: the weighing gain walk (the average daily gain since
// purchase and the period daily gain since the previous mass of every weighing of one animal, and
// the animal's last mass), and the posting of one weighing row and its delete. The window in which
// an animal's weighings are entered is in transactions/weighing/weighings_windows.h.

#include "data/dictionary.h"
#include "platform/base/decimal.h"
#include "platform/base/message_texts.h"
#include "platform/framework/session.h"
#include "transactions/posting/row_posting.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// ---- the weighing gain walk ----

// A gain in kilograms over `days` days as kilograms a day, to 2 places (half away from zero). A
// gain over zero days (a weighing on the purchase date, or on the date of the mass before it) is
// 0: no time has passed to gain in.
Number dailyGain(const Number& gain, LONG days);

// How a caller of the walk differs from the single weighing.
struct GainWalkOptions {
  // A weighing of mass 0 is a mass line (single weighing, scale import). Off (the group weighing's
  // close), such a weighing does not count and is deleted.
  bool zeroMassCounts = true;
  // The animal's A01:LastADG and A01:LastPDG follow its last mass line; the scale import leaves
  // them as they are.
  bool setAnimalGains = true;
};

struct GainWalkResult {
  // Benign: done. Notify: no such animal, nothing written. Anything else: a read or write failed
  // and everything the walk wrote is undone.
  Level level = Level::Benign;
  // How the walk ended, for its caller to show or pass up: posted when done; when not, a failure
  // a file's error handler reported already (and no such animal) is quiet, any other carries the
  // store's text.
  PostingResult posting = PostingResult::posted();
  int massLines = 0;        // the purchase line and the weighings that counted
  int weighingsDeleted = 0; // weighings of mass 0 deleted (zeroMassCounts off)
};

// Walks the lines of one animal (`animalCode`, read afresh from FLA01) from its purchase date on
// in T10:AnimDateKey order; lines dated before the purchase date are not visited. Mass lines are
// the purchase line (code 1; never rewritten) and the weighings (code 9). Each weighing gets
//   T10:PDG = dailyGain(mass - previous mass, date - previous date), the purchase mass and date
//             standing before the first mass line;
//   T10:ADG = dailyGain(mass - A01:PurchaseMass, date - A01:PurchaseDate).
// The animal's A01:LastMass, A01:LastMassDate (and, by the options, A01:LastADG, A01:LastPDG)
// become those of its last mass line; an animal without one gets its purchase mass and date and
// gains of 0. Only lines and an animal whose values change are written. Runs in one transaction
// of its own, nested in the caller's when the caller holds one. Leaves the FLA01 buffer holding
// the animal as written and the FLT10 buffer undefined.
GainWalkResult walkWeighingGains(Session& session, std::string_view animalCode,
                                 const GainWalkOptions& options = {});

// ---- posting a weighing row ----

struct WeighingRow {
  std::string animalCode;
  std::int64_t position = 0; // the stored line being changed; 0 for a new weighing
  LONG date = 0;
  Number mass;
  CampAsker askCamp = {}; // the date check's camp question
  // A change: the line as the list read it. Another user's change or delete of it since refuses
  // the row (changedMeanwhile), nothing written.
  std::optional<FLT10> asRead = {};
};

inline constexpr const char* kNoDateOrWeight = messageEnglish("No date or weight inserted");
// kNoDateOrWeight in the user's language.
std::string noDateOrWeightText();

// Why a weighed mass cannot be posted, naming the field it was given in (`field`, "Mass" when
// empty), in the user's language; nothing when it can. A mass below 0 cannot: it would become the
// animal's last mass and turn its gains.
std::optional<std::string> massBelowZeroRefusal(const Number& mass, const std::string& field = {});

// A weighing row completed in the list: without a date or a mass the message noDateOrWeightText()
// (under the product's title), with a mass below 0 massBelowZeroRefusal's; else CHECKDATE with the
// animal and date, the line written with code 9 and the camp CHECKDATE chose (the animal stays in
// its camp), and the walk run over the animal - all in one transaction, so a file error leaves
// every file as it was.
// The walk's own failure (a store failure no file's handler reported) cannot travel in the row's
// result, which tells only that the refresh failed: it comes beside it, for the window to show.
struct WeighingRowResult : RowResult {
  PostingResult walk = PostingResult::posted();
};
WeighingRowResult postWeighingRow(Session& session, const WeighingRow& row);
// Deletes the weighing line at `position` and walks its animal, in one transaction; the result is
// deleteAnimalLine's, or the walk's failure, shown by the caller.
PostingResult deleteWeighingLine(Session& session, std::int64_t position);

} // namespace ptl

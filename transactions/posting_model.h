#pragma once
// What every posting shares: the transaction codes, the animal's status, the out types, the feed
// specification, the add-or-change mode of a posting form, and the animals a group posting takes.

#include "data/dictionary.h"
#include "platform/base/decimal.h"
#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

class Session;

// Transaction codes of documents (T01:TrCode) and lines (T10:TrCode).
enum TrCode : BYTE {
  kTrPurchase = 1,
  kTrSold = 2,
  kTrTreatmentMix = 3, // the document of a treatment mix; its lines are treatments
  kTrInterest = 5,
  kTrFeeding = 6,
  kTrTreatment = 7,
  kTrCampChange = 8,
  kTrWeighing = 9,
  kTrAdditionalDebit = 10,
  kTrAdditionalCredit = 11,
  kTrLeftHerd = 12,
  kTrSlaughtered = 13,
  kTrSlaughterIncome = 14,
  kTrOpening = 15, // the line that states an upgraded animal's totals
};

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

// The title of the postings' message boxes: "Pastrel", or "Velmoraan" in Afrikaans. The one
// place a posting's message takes its title from.
std::string productTitle();
// True when the messages are to be given in Afrikaans (language number 2).
bool afrikaans();

class UserPort;

// How a posting ended, and what the user is to be told about it.
struct PostingResult {
  enum class Outcome {
    Posted,  // landed; `message` (may be empty) says what was posted
    Stopped, // the user stopped it; nothing to tell
    Refused, // the input cannot be posted; `message` says why, nothing was written
    Failed,  // the store failed; `message` is the driver's text, nothing was written
  };
  Outcome outcome = Outcome::Posted;
  std::string message;

  static PostingResult posted(std::string text = {}) { return {Outcome::Posted, std::move(text)}; }
  static PostingResult stopped() { return {Outcome::Stopped, {}}; }
  static PostingResult refused(std::string text) { return {Outcome::Refused, std::move(text)}; }
  static PostingResult failed(const DbResult& r) { return {Outcome::Failed, r.text}; }
  static PostingResult failed(std::string text) { return {Outcome::Failed, std::move(text)}; }
  // What a step that gives only an error text (empty when it went through) ended with.
  static PostingResult fromError(std::string error) {
    return error.empty() ? posted() : failed(std::move(error));
  }
  // A refusal in the user's language.
  static PostingResult refused(const char* english, const char* afrikaansText);

  bool isPosted() const { return outcome == Outcome::Posted; }
  // The message, or `fallback` when the driver gave no text.
  std::string messageOr(const char* fallback) const {
    return message.empty() ? std::string(fallback) : message;
  }
  explicit operator bool() const { return isPosted(); }
};

// Runs a posting's writes in one transaction on `db`: begins it, runs `write`, commits when the
// writes succeeded and rolls everything back otherwise. A value that does not fit its field
// (DecimalOverflow) fails the posting with `overflowText` followed by the overflow's own text.
// A store error fails it with the driver's text. Nothing is shown: the caller shows the result
// once the data set is no longer held.
PostingResult runPosting(Database& db, const std::function<DbResult()>& write,
                         const std::string& overflowText = "A value does not fit its field: ");

// A write that cannot go on, with the text the user is shown; the runner rolls the posting back.
DbResult failedWrite(const std::string& text);

// Tells the user how a posting ended: a refusal and a posted message in a message box under the
// product's title, a failure as the runtime's stop message, a stop not at all. No port, no word.
void showPostingResult(UserPort* port, const PostingResult& result);

// Tells the user why something cannot be done, under the product's title.
void showRefusal(Session& session, const std::string& text);

// The runner and the showing together, for the postings that tell their failure at once through
// the session's port: true when the writes landed.
bool postAndShow(Session& session, Database& db, const std::function<DbResult()>& write,
                 const std::string& overflowText = "A value does not fit its field: ");

// A date as eight digits, year, month and day (T01:LookUpdate); blank for no date.
std::string lookUpdateText(LONG date);

// Puts back the camp that the date check wrote when the user chose to post to the animal's earlier
// camp: a posting writes that camp on its lines only, and the animal stays where it is now. Run
// before the posting's own transaction, in one of its own.
DbResult restoreAnimalCamp(Table& animals, const std::string& code, const std::string& camp);

// Reads the record after the cursor's (readNext) or before it (readPrevious) into `record`: true
// when one was read, false at the end of the file and false when the read failed, the failure
// then left in `failed`. A walk that writes afterwards must not take a failed read for the end of
// the file:   while (readNext(c, &rec, r)) ...;   if (!r) return r;
bool readNext(Cursor& c, void* record, DbResult& failed);
bool readPrevious(Cursor& c, void* record, DbResult& failed);

// Calls `line` with the position and record of every line of a document, in the lines' order;
// returns the error when they could not be read (a document without lines is no error).
DbResult
forEachDocumentLine(Table& lines, ULONG documentNumber,
                    const std::function<void(std::int64_t position, const FLT10& line)>& line);

// Shares of `total` in proportion to `weights` (equal shares when every weight is 0), each at
// `places` places, rounded half away from zero; the last share takes the rounding remainder, so
// the shares always add up exactly to the total. Money a posting splits over animals goes through
// here, so that the animals' lines add up to the document.
std::vector<Number> splitAmount(const Number& total, const std::vector<Number>& weights,
                                int places = 2);

// The codes of the animals a group posting takes, in animal-code order: every animal in the herd,
// or only the tagged ones in the herd. A file that cannot be read gives its error and no codes.
DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes);

} // namespace ptl

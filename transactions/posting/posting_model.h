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
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptl {

class FileManager;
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

// Calls `line` with the position and record of every line of an animal, in the order of `key`
// (FLT10::AnimKey: as they were written; FLT10::AnimDateKey: by date, then as written); returns
// the error when they could not be read (an animal without lines is no error). `fields`, when
// given, are the only fields read.
DbResult
forEachAnimalLine(Table& lines, std::string_view animal, int key,
                  const std::function<void(std::int64_t position, const FLT10& line)>& line,
                  const std::vector<int>& fields = {});

// Opens `files` for a posting and runs its writes in one transaction on the data set of the first
// (runPosting); a file that cannot be opened fails it with "The files could not be opened".
PostingResult postOnFiles(std::initializer_list<FileManager*> files,
                          const std::function<DbResult()>& write);

// Reads the document a change posts again (`number`) into `document` and its position into
// `position`. One no longer on file fails the posting with `kind` + " " + number + " is not on
// file."; another error is returned as it is.
DbResult fetchDocumentToChange(Table& documents, ULONG number, const std::string& kind,
                               FLT01& document, std::int64_t* position);

// Takes a new document's number and the next transaction number of `trCode`. Taken inside the
// posting's transaction, so that no other user takes the same; when either is used up the posting
// fails with "No document number is left for a new " + `what` + ".".
DbResult takeDocumentNumbers(Session& session, BYTE trCode, const std::string& what,
                             ULONG& documentNumber, ULONG& trNumber);

// Reads the animal `code` into `a` (cleared first) and its position into `position` (when given).
DbResult fetchAnimal(Table& animals, std::string_view code, FLA01& a,
                     std::int64_t* position = nullptr);

// Posts a document over animals through its writer, in one transaction on `db`: the writer takes
// the document's numbers (always, or only when there is an animal to post), posts each animal's
// plan and, when it posted any, writes the document. The number procedures leave the document
// buffer blank, and so does the posting; its result is the caller's to show. `progress` (when
// given) hears after each animal how many of how many are done.
template <class Documents, class Writer, class Plan>
PostingResult postDocumentOverAnimals(Database& db, Documents& documents, Writer& writer,
                                      const std::vector<Plan>& plans, bool numberWithoutAnimals,
                                      const std::string& overflowText,
                                      const std::function<void(int, int)>& progress = {}) {
  const PostingResult written = runPosting(
      db,
      [&]() {
        DbResult r;
        if (numberWithoutAnimals || !plans.empty())
          r = writer.number();
        const int total = static_cast<int>(plans.size());
        for (int i = 0; r && i < total; ++i) {
          r = writer.postAnimal(plans[static_cast<std::size_t>(i)]);
          if (progress)
            progress(i + 1, total);
        }
        if (r && writer.count() > 0)
          r = writer.writeDocument();
        return r;
      },
      overflowText);
  documents.record.clear();
  return written;
}

// The codes of the animals a group posting takes, in animal-code order: every animal in the herd,
// or only the tagged ones in the herd. A file that cannot be read gives its error and no codes.
DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes);

// A number as messages and descriptions show it: no thousands marks, no trailing zeros.
std::string plainNumber(const Number& value);
// An amount of money as the money fields show it (the picture "@n-15.2"): thousands marked, two
// decimals, without the field's leading blanks: "20,400.00".
std::string moneyText(const Number& value);
// What the user is told once a posting over animals landed: "Transaction posted for " + count +
// " animals. |Total cost : R" + total as money (a credit: "Total credit"), in the user's language.
std::string postedForAnimalsText(int count, const Number& total, bool credit = false);

} // namespace ptl

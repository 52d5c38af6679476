#pragma once
// What every posting shares: the transaction codes (data/transaction_codes.h) and the money split
// over animals (data/amount_split.h), the animal's status, the out types, the feed specification,
// the add-or-change mode of a posting form, and the animals a group posting takes.

#include "data/amount_split.h"
#include "data/animal_lines.h"
#include "data/dictionary.h"
#include "data/input_checks.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/decimal.h"
#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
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

// What a posting form's field lacks when OK is pressed.
enum class Lack : BYTE { Date, AboveZero, Choice, Text };
// The refusal of a posting for a field left empty or 0, naming the field by its prompt (`english`
// and `afrikaansName`, without the colon) in the user's language: "Kgs' feed: type a value above
// 0.", "Start date: type a date.", "Out Type: choose one.", "Account: it cannot be blank.". The
// form shows it and puts the focus on the field.
PostingResult refusedLacking(const char* english, const char* afrikaansName, Lack what);

// The code a posting takes from another file (an account, a camp, a ration, a treatment), checked
// by the posting itself whatever its form checked: blank, it is refused as refusedLacking(...,
// Lack::Text) is; not on `file` (a record whose key `key` starts with it), it is refused naming the
// field: "Account: "X" is not on file.|Choose one from the list.". Posted when the file holds it.
// A file that cannot be opened fails quietly (its handler told why), one that cannot be read
// fails with the store's text: a code that could not be looked for never passes.
PostingResult refusedUnlessOnFile(FileManager& file, int key, std::string_view code,
                                  const char* english, const char* afrikaansName);

// A date as eight digits, year, month and day (T01:LookUpdate); blank for no date.
std::string lookUpdateText(LONG date);

// Calls `line` with the position and record of every line of a document, in the lines' order;
// returns the error when they could not be read (a document without lines is no error).
DbResult
forEachDocumentLine(Table& lines, ULONG documentNumber,
                    const std::function<void(std::int64_t position, const FLT10& line)>& line);

// Opens `files` for a posting and runs its writes in one transaction on the data set of the first
// (runPosting); a failed write the store gave no text for fails with `failureText`. A file that
// cannot be opened fails it quietly: its error handler told why.
PostingResult postOnFiles(std::initializer_list<FileManager*> files,
                          const std::function<DbResult()>& write, const char* failureText);

// Reads the document a change posts again (`number`) into `document` and its position into
// `position`. One no longer on file fails the posting with `kind` + " " + number + " is not on
// file."; another error is returned as it is. Given the document as the form opened it
// (`asOpened`), one no longer stored so refuses the posting (stillAsOpened).
DbResult fetchDocumentToChange(Table& documents, ULONG number, const std::string& kind,
                               FLT01& document, std::int64_t* position,
                               const std::optional<FLT01>& asOpened = std::nullopt);

// Takes a new document's number and the next transaction number of `trCode`. Taken inside the
// posting's transaction, so that no other user takes the same; when either is used up the posting
// fails with "No document number is left for a new " + `what` + ".".
DbResult takeDocumentNumbers(Session& session, BYTE trCode, const std::string& what,
                             ULONG& documentNumber, ULONG& trNumber);

// Reads the animal `code` into `a` (cleared first) and its position into `position` (when given).
DbResult fetchAnimal(Table& animals, std::string_view code, FLA01& a,
                     std::int64_t* position = nullptr);

// Each of the animals `codes` as a fetch by its code finds it (the first of its code in the key's
// order), with its position, or not found; read together, so that on a server many animals cost a
// round trip or two rather than one each.
struct FetchedAnimal {
  FLA01 record{};
  std::int64_t position = 0;
  bool found = false;
};
DbResult fetchAnimals(Table& animals, const std::vector<std::string>& codes,
                      std::vector<FetchedAnimal>& out);

// The animals a posting over many writes, inside its transaction: read a batch at a time and
// written back together, so that on a server each batch costs a round trip or two rather than
// each animal two.
class PostedAnimals {
public:
  // The posting's plans, each naming its animal by `code` and by the `position` it was read at
  // when it was chosen.
  template <class Plan>
  PostedAnimals(Table& animals, const std::vector<Plan>& plans) : m_animals(animals) {
    m_chosen.reserve(plans.size());
    for (const Plan& p : plans)
      m_chosen.emplace_back(p.code, p.position);
  }
  // The animal of plan `index` as stored now, and its position. One no longer at the position it
  // was chosen at is looked up by its code.
  DbResult fetch(std::size_t index, FLA01& a, std::int64_t& position);
  // Holds the animal to be written back over the one at `position`; the held ones go a batch at
  // a time.
  DbResult put(std::int64_t position, const FLA01& a);
  // Writes back the animals held.
  DbResult flush();

private:
  static constexpr std::size_t kBatch = 512;
  Table& m_animals;
  std::vector<std::pair<std::string, std::int64_t>> m_chosen;
  std::size_t m_from = 0, m_to = 0; // the chosen animals read ahead
  std::map<std::int64_t, FLA01> m_read;           // by position
  std::vector<std::pair<std::int64_t, FLA01>> m_held; // to be written back
};

// The new lines of a posting over many, held until a batch has come and then inserted together:
// on a server each statement costs a round trip and the opening of every index of the lines.
class HeldLines {
public:
  explicit HeldLines(Table& lines) : m_lines(lines) {}
  DbResult add(const FLT10& line);
  // Inserts the lines held.
  DbResult flush();

private:
  static constexpr std::size_t kBatch = 1024;
  Table& m_lines;
  std::vector<FLT10> m_held;
};

// Posts a document over animals through its writer, in one transaction on `db`: the writer takes
// the document's numbers (always, or only when there is an animal to post), posts each animal's
// plan, finishes what it holds and, when it posted any, writes the document. The number procedures
// leave the document buffer blank, and so does the posting; its result is the caller's to show.
// `progress` (when given) hears after each animal how many of how many are done.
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
        if (r)
          r = writer.finish();
        if (r && writer.count() > 0)
          r = writer.writeDocument();
        return r;
      },
      overflowText);
  documents.record.clear();
  return written;
}

// ---- deleting a document over animals ----

// What one kind of document backs out of its animals when it is deleted. The rest is the same for
// every kind (deleteDocument).
struct DocumentBackOut {
  // Whether the document may go, asked inside the delete's transaction with its lines as read:
  // Posted to go on, else the result the delete ends with (nothing written). Unset: it may.
  std::function<PostingResult(Table& lines, const FLT01& document,
                              const std::vector<FLT10>& documentLines)>
      refuse;
  // Takes one line's amounts off its animal's totals.
  std::function<void(FLA01& animal, const FLT10& line)> line;
  // Once the document's lines are gone, what the animal's lines left say of it (its last dates).
  // Unset: nothing more.
  std::function<DbResult(Table& lines, FLA01& animal)> settle;
  // Leads the failure's text when a total no longer fits its field.
  std::string overflowText = "An animal's total does not fit its field: ";
};

// An animal no longer on file whose lines a delete took without it: its code, its lines'
// document and how many of them.
struct GoneAnimal {
  std::string code;
  ULONG document = 0;
  int lines = 0;
};
// Notes `lines` more lines of `document` gone without their animal `code`.
void noteGone(std::vector<GoneAnimal>& gone, const std::string& code, ULONG document,
              int lines = 1);
// One warning per animal gone, in the user's language, for once the delete landed: "Animal A2 is
// not on file: its 2 lines of transaction 50 were deleted without it.".
std::vector<std::string> goneWarnings(const std::vector<GoneAnimal>& gone);

// How a delete ended, and one warning per animal of the document no longer on file (its lines
// were deleted without it), told before the result.
struct DocumentDeleteResult {
  PostingResult posting;
  std::vector<std::string> warnings;
};

// Deletes the document `documentNumber` over animals in one transaction: reads it and its lines,
// asks `how.refuse`, takes each line off its animal (how.line), removes the lines, lets each
// animal settle on the lines left (how.settle), writes the animals and removes the document. A
// line whose animal is not on file goes with a warning. A document not on file fails with
// "Transaction " + number + " is not on file."; a failed write fails with the store's text
// (quietly when the files could not be opened: their handler told why). Nothing was written
// unless it was Posted. Nothing is shown: the caller shows the warnings and the result.
DocumentDeleteResult deleteDocument(Session& session, ULONG documentNumber,
                                    const DocumentBackOut& how);
// The same inside the caller's transaction: a refusal comes back in `refusal` with a failure, so
// that the caller rolls back; the animals not on file are noted in `gone`.
DbResult deleteDocumentInside(Table& animals, Table& lines, Table& documents, ULONG documentNumber,
                              const DocumentBackOut& how, std::vector<GoneAnimal>& gone,
                              PostingResult& refusal);
// What deleteDocumentInside does with a document's lines, for lines that no document holds
// (inside the caller's transaction): takes each of `records` (read at `positions`) off its animal,
// removes them, lets each animal settle and writes it. The animals not on file are noted in
// `gone`.
DbResult backOutLinesInside(Table& animals, Table& lines,
                            const std::vector<std::int64_t>& positions,
                            const std::vector<FLT10>& records, const DocumentBackOut& how,
                            std::vector<GoneAnimal>& gone);

// The codes of the animals a group posting takes, in animal-code order: every animal in the herd,
// or only the tagged ones in the herd. A file that cannot be read gives its error and no codes.
DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes);
// The same animals whole with their positions, read in one pass (on a server, without a round
// trip for each).
DbResult chosenAnimals(Session& session, bool allAnimals,
                       std::vector<std::pair<std::int64_t, FLA01>>& animals);

// plainNumber and belowZeroRefusal, with the checks every posting makes of its own input:
// data/input_checks.h.
// An amount of money as the money fields show it (the picture "@n-15.2"): thousands marked, two
// decimals, without the field's leading blanks: "20,400.00".
std::string moneyText(const Number& value);
// A count of animals as a message says it, in the user's language: "1 animal", "3 animals"
// ("1 dier", "3 diere").
std::string animalsText(std::size_t count);
// What the user is told once a posting over animals landed: "Transaction posted for " + count +
// " animals. |Total cost : R" + total as money (a credit: "Total credit"), in the user's language.
std::string postedForAnimalsText(int count, const Number& total, bool credit = false);

} // namespace ptl

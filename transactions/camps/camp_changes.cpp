#include "transactions/camps/camp_changes.h"

#include "data/animal_lines.h"
#include "data/input_checks.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_refusals.h"
#include "transactions/posting/posting_texts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

namespace {

bool sameCode(std::string_view a, std::string_view b) {
  return compareNoCase(a, b) == 0;
}

struct Line {
  std::int64_t position;
  FLT10 record;
};

// Every line of the animal, in T10:AnimDateKey order (date, then the order they were written).
DbResult animalLines(Table& t10, std::string_view animal, std::vector<Line>& lines) {
  return forEachAnimalLine(t10, animal, FLT10::AnimDateKey,
                           [&lines](std::int64_t at, const FLT10& l) {
                             lines.push_back({at, l});
                           });
}

std::string dateText(LONG date) {
  return std::string(trimmed(formatDate("@d6", date)));
}

std::string alreadyThereText(const std::string& animal) {
  return userText("Animal : %1 already in that camp. No transaction.", {animal});
}

std::string laterLineText(const std::string& animal, LONG date) {
  return userText("Transactions on/after %1 on animal | No camp change for: %2",
                  {dateText(date), animal});
}

std::string boughtLaterText(const std::string& animal, LONG bought) {
  return userText("Animal %1 was bought on %2: it cannot change camp before that date.",
                  {animal, dateText(bought)});
}

// The same reasons for the one message of a group: the animals are named after them.
std::string alreadyThereReason() {
  return userText("Already in that camp, no transaction");
}

std::string laterLineReason(LONG date) {
  return userText("Transactions on/after %1, no camp change", {dateText(date)});
}

std::string boughtLaterReason(LONG date) {
  return userText("Bought after %1, no camp change", {dateText(date)});
}

// Notes an animal the posting passed over: the single form's own message, with the field to
// change (`field`), or a reason of the group's one message.
void passOver(CampChangeResult& out, bool single, const std::string& animal,
              const std::string& singleText, const std::string& reason, CampChangeField field) {
  if (single) {
    out.refusals.push_back(singleText);
    out.field = field;
  } else {
    out.passedOver.add(reason, animal);
  }
}

// Moves the animal read at `position` unless it is refused; a refusal is noted, not an error.
DbResult moveAnimal(Table& a01, Table& t10, std::int64_t position, FLA01 animal, LONG date,
                    std::string_view camp, bool single, CampChangeResult& out) {
  const std::string code = animal.AnimalCode.str();
  if (sameCode(animal.CampCode, camp)) {
    passOver(out, single, code, alreadyThereText(code), alreadyThereReason(),
             CampChangeField::Camp);
    return {};
  }
  // Its purchase line would otherwise be told as a line after the move.
  if (date < animal.PurchaseDate) {
    passOver(out, single, code, boughtLaterText(code, animal.PurchaseDate),
             boughtLaterReason(date), CampChangeField::Date);
    return {};
  }
  // A move must be the animal's latest line: a line on the day itself counts.
  Cursor later(t10, FLT10::AnimDateKey);
  placeAtAnimalDate(later, code, date);
  DbResult r;
  FLT10 next;
  if (readNext(later, &next, r)) {
    passOver(out, single, code, laterLineText(code, next.Date), laterLineReason(date),
             CampChangeField::Date);
    return {};
  }
  if (!r)
    return r;

  FLT10 line;
  line.clear();
  line.AnimalCode = code;
  line.Date = date;
  line.CampCode = camp;
  line.TrCode = kTrCampChange;
  line.CampChangedFrom = animal.CampCode;
  if (r = t10.insert(&line); !r)
    return r;
  animal.CampCode = camp;
  animal.LastCampChangeDate = date;
  if (r = a01.update(position, &animal); !r)
    return r;
  ++out.moved;
  return {};
}

CampChangeResult failedOutcome(const PostingResult& failed) {
  CampChangeResult out;
  out.posting = failed.withFailureText("The camp change could not be written");
  return out;
}

// Runs a camp posting's moves on the animals and their lines in one transaction: what it moved
// and passed over, or, when a write failed, that failure alone.
using Moves = std::function<DbResult(Table& animals, Table& lines, CampChangeResult& out)>;
CampChangeResult postMoves(Session& session, LONG date, std::string_view camp,
                           const Moves& moves) {
  if (date == kNoDate || trimmed(camp).empty()) {
    CampChangeResult out;
    out.field = date == kNoDate ? CampChangeField::Date : CampChangeField::Camp;
    out.posting = out.field == CampChangeField::Date
                      ? refusedLacking(messageEnglish("Date"), Lack::Date)
                      : refusedLacking(messageEnglish("Camp"), Lack::Text);
    return out;
  }
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok()) {
    CampChangeResult out; // the file's error handler told why
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  CampChangeResult out;
  // The animals would stand in a camp no list knows.
  if (PostingResult onFile = refusedUnlessOnFile(session.access<FLC10>(), FLC10::CampCodeKey,
                                                 trimmed(camp), messageEnglish("Camp"));
      !onFile) {
    out.field = CampChangeField::Camp;
    out.posting = onFile;
    return out;
  }
  if (PostingResult open = refusedInClosedYear(session, date); !open) {
    out.field = CampChangeField::Date;
    out.posting = open;
    return out;
  }
  const PostingResult r =
      runPosting(a01.database(), [&] { return moves(a01.table(), t10.table(), out); });
  return r ? out : failedOutcome(r);
}

} // namespace

CampChangeResult changeAnimalCamp(Session& session, std::string_view animalCode, LONG date,
                                  std::string_view camp) {
  return postMoves(session, date, camp, [&](Table& animals, Table& lines, CampChangeResult& out) {
    FLA01 animal;
    std::int64_t position = 0;
    if (DbResult got = fetchAnimal(animals, animalCode, animal, &position); !got)
      return got;
    return moveAnimal(animals, lines, position, animal, date, camp, true, out);
  });
}

CampChangeResult changeTaggedAnimalsCamp(Session& session, LONG date, std::string_view camp,
                                         const ListedCodes& listed) {
  return postMoves(session, date, camp, [&](Table& animals, Table& lines, CampChangeResult& out) {
    // The codes first: the moves write the animals the cursor would be reading. Read inside the
    // transaction, so an animal moved out meanwhile is not moved.
    std::vector<std::pair<std::int64_t, FLA01>> chosen;
    DbResult read = chosenAnimals(session, false, listed, chosen);
    if (!read)
      return read;
    for (const auto& [position, animal] : chosen)
      if (DbResult moved = moveAnimal(animals, lines, position, animal, date, camp, false, out);
          !moved)
        return moved;
    return DbResult{};
  });
}

PostingResult takeBackCampChange(Session& session, std::string_view animalCode, LONG date) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  std::string refusal;
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return PostingResult::failedQuietly(); // the file's error handler told why
  const PostingResult r = runPosting(a01.database(), [&]() -> DbResult {
    std::vector<Line> lines;
    if (DbResult read = animalLines(t10.table(), animalCode, lines); !read)
      return read;
    std::size_t at = 0;
    while (at < lines.size() && lines[at].record.Date < date)
      ++at;
    if (at == lines.size() || lines[at].record.TrCode != kTrCampChange) {
      refusal = noCampChangeText();
      return {};
    }
    if (at + 1 < lines.size()) {
      refusal = userText(kLinesAfterCampChangeText); // the texts: messageEnglish
      return {};
    }
    LONG previous = 0;
    for (std::size_t i = at; i-- > 0;)
      if (lines[i].record.TrCode == kTrCampChange) {
        previous = lines[i].record.Date;
        break;
      }
    FLA01 animal;
    std::int64_t position = 0;
    if (DbResult got = fetchAnimal(a01.table(), animalCode, animal, &position); !got)
      return got;
    animal.LastCampChangeDate = previous;
    animal.CampCode = lines[at].record.CampChangedFrom;
    if (DbResult put = a01.table().update(position, &animal); !put)
      return put;
    if (DbResult gone = t10.table().remove(lines[at].position); !gone)
      return gone;
    return {};
  });
  if (!r)
    return r.withFailureText("The camp change could not be taken back");
  return refusal.empty() ? r : PostingResult::refused(std::move(refusal));
}

PostingResult groupCampChangeResult(const CampChangeResult& outcome) {
  if (!outcome.posting)
    return outcome.posting;
  if (outcome.moved == 0)
    return PostingResult::refused(userText(kNothingMovedText)); // the texts: messageEnglish
  return PostingResult::posted(groupCampChangePostedText(outcome.moved));
}

std::string noCampChangeText() {
  // The message texts keep no space at their ends: this one's stays here.
  return userText(kNoCampChangeText) + " "; // the texts: messageEnglish
}

std::string groupCampChangePostedText(int moved) {
  return userText("Camp change posted for %1.",
                  {animalsText(static_cast<std::size_t>(std::max(moved, 0)))});
}

} // namespace ptl

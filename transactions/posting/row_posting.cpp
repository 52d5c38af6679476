#include "transactions/posting/row_posting.h"

#include "data/check_date.h"
#include "data/input_checks.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/message_texts.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/field_codes.h"

#include <optional>
#include <vector>

namespace ptl {

std::string notInHerdReason() {
  return userText("No longer in the herd");
}

std::optional<std::string> checkRowDate(Session& session, std::string_view animalCode, LONG date,
                                        const CampAsker& askCamp, RowResult& result) {
  FLA01 animal;
  if (DbResult r = fetchAnimal(session.access<FLA01>().table(), animalCode, animal); !r) {
    // An animal gone meanwhile is told as that; a read that failed is never taken for it.
    result.posting = r.status == DbStatus::NotFound ? PostingResult::refused(r.text)
                                                    : PostingResult::failed(r);
    return std::nullopt;
  }
  if (animal.Status != kInHerd) {
    result.reason = notInHerdReason();
    result.posting = PostingResult::refused(std::string(animalCode) + ": " + result.reason + ".");
    return std::nullopt;
  }
  std::vector<DateDecision> decisions;
  PassedOver passed;
  if (DbResult r = checkPostingDates(
          session, date, std::vector<FLA01>{animal}, [](const FLA01& a) -> const FLA01& { return a; },
          askCamp, decisions, passed);
      !r) {
    result.posting = PostingResult::failed(r);
    return std::nullopt;
  }
  const DateDecision& d = decisions.front();
  result.reason = d.reason;
  if (!d.posts()) {
    // Passed over at the user's answer, there is nothing more to tell.
    result.posting =
        d.told.empty() ? PostingResult::refusedQuietly() : PostingResult::refused(d.told);
    return std::nullopt;
  }
  result.posting = PostingResult::posted(d.told);
  return d.camp;
}

namespace {

// A refusal as the reason of a message over many rows: its first line, without its closing mark.
std::string asReason(const std::string& refusal) {
  std::string reason = refusal.substr(0, refusal.find('|'));
  if (!reason.empty() && reason.back() == '.')
    reason.pop_back();
  return reason;
}

} // namespace

// The row's posting tells nothing itself: the window asks the date check's camp question.
RowResult postAnimalRow(Session& session, const AnimalRowPosting& row) {
  RowResult result;
  if (row.refusal) {
    result.posting = PostingResult::refused(*row.refusal);
    result.reason = asReason(*row.refusal);
    return result;
  }
  if (!row.complete) {
    result.posting = PostingResult::refused(row.incomplete);
    result.reason = row.incomplete;
    return result;
  }
  if (PostingResult open = refusedInClosedYear(session, row.date); !open) {
    // The row's reason too: a file of rows tells each row passed over why.
    result.posting = open;
    result.reason = asReason(open.message);
    return result;
  }
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  if (a01.useFile() != Level::Benign || t10.useFile() != Level::Benign)
    return result;

  // The date check may ask the user: before the row's transaction, so no question waits while
  // the data set is held.
  const std::optional<std::string> lineCamp =
      checkRowDate(session, row.animalCode, row.date, row.askCamp, result);
  if (!lineCamp)
    return result;
  const PostingResult checked = result.posting;

  bool unfit = false; // a value of the row does not fit its field
  // A file error its handler has told already: the posting fails quietly.
  std::optional<PostingResult> reported;
  std::int64_t written = 0;
  const PostingResult posted = runPosting(a01.database(), [&]() {
    auto told = [&reported] {
      reported = PostingResult::failedQuietly();
      return failedWrite("");
    };
    if (row.position != 0 && row.asRead) {
      // Asked under the lock: written, the row would undo what another user saved since.
      FLT10 stored;
      if (DbResult r = stillAsRead(t10.table(), row.position, row.asRead, &stored); !r)
        return r;
    }
    if (row.position == 0)
      t10.record.clear();
    else if (t10.reget(row.position) != Level::Benign)
      return told();
    t10.record.AnimalCode = row.animalCode;
    t10.record.Date = row.date;
    t10.record.TrCode = row.trCode;
    t10.record.CampCode = *lineCamp;
    if (!row.fill(t10.record)) {
      unfit = true;
      return failedWrite("");
    }
    if ((row.position == 0 ? t10.insert() : t10.update()) != Level::Benign)
      return told();
    written = t10.position();
    if (row.refresh() != Level::Benign)
      return told();
    return DbResult::ok();
  });
  if (unfit) {
    result.posting = PostingResult::refused(row.incomplete);
    result.reason = row.incomplete;
    return result;
  }
  result.posting = reported.value_or(posted);
  if (posted) {
    result.position = written;
    result.posting = checked; // with what the date check noted, if anything
  }
  return result;
}

PostingResult deleteAnimalLine(Session& session, std::int64_t position,
                               const std::function<Level(const std::string& animal)>& refresh) {
  auto& t10 = session.access<FLT10>();
  if (t10.useFile() != Level::Benign)
    return PostingResult::failedQuietly();
  // Told already by the file's handler or by `refresh`: the deletion fails quietly.
  std::optional<PostingResult> reported;
  const PostingResult deleted = runPosting(t10.database(), [&]() {
    auto told = [&reported] {
      reported = PostingResult::failedQuietly();
      return failedWrite("");
    };
    if (t10.reget(position) != Level::Benign)
      return told();
    const std::string animal = t10.record.AnimalCode.str();
    if (t10.remove() != Level::Benign)
      return told();
    if (Level l = refresh(animal); l != Level::Benign && l != Level::Notify)
      return told();
    return DbResult::ok();
  });
  return reported.value_or(deleted);
}

} // namespace ptl

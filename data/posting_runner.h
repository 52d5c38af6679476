#pragma once
// How a posting runs and how its end is told: one transaction around its writes, one result, one
// title for its messages. The master files' postings and the transactions' postings alike.

#include "platform/base/decimal.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

class Session;

// The title of the postings' message boxes: "Pastrel", or "Velmoraan" in Afrikaans. The one
// place a posting's message takes its title from.
std::string productTitle();

class PassedOver;
class UserPort;

// How a posting ended, and what the user is to be told about it.
//
// Who tells the user, one rule for every posting:
// - The posting returns its result and tells nothing itself: its refusal's or failure's text, and
//   what it posted, travel in `message` (its figures beside the result, in a struct of its own).
//   It may ask (a question before anything is held); a warning that does not stop it travels
//   in its result's struct too, for the window to show first.
// - The window or command that started the posting shows the result once, with
//   showPostingResult (or runs it with postAndShow, which does both), after the data set is no
//   longer held.
// - A "quietly" result (refusedQuietly, failedQuietly) was told already on the way - by a check
//   that asked or refused, or by a file's error handler - and showPostingResult says nothing
//   more of it.
// A caller therefore never asks whether the user was told: it shows whatever it got, once.
struct PostingResult {
  enum class Outcome {
    Posted,  // landed; `message` (may be empty) says what was posted
    Stopped, // the user stopped it; nothing to tell
    Refused, // the input cannot be posted; `message` says why, nothing was written
    Failed,  // the store failed; `message` says why, nothing was written
  };
  Outcome outcome = Outcome::Posted;
  std::string message;
  // Landed having posted nothing (no animal passed its checks): `message` is told as a warning.
  bool nothingPosted = false;
  // Failed because another user's writes held the data set for longer than the posting waits:
  // rolled back whole, told as a warning that nothing was saved and to try again (never as a
  // stop, whose Ignore would suggest it went on).
  bool heldUp = false;
  // Refused because another window or user changed or deleted the stored record that a list row
  // changes since the list read it (changedSinceRead): the list shows the record as stored now.
  bool changedMeanwhile = false;

  static PostingResult posted(std::string text = {}) { return {Outcome::Posted, std::move(text)}; }
  static PostingResult postedNothing(std::string text) {
    return {Outcome::Posted, std::move(text), true};
  }
  static PostingResult stopped() { return {Outcome::Stopped, {}}; }
  static PostingResult refused(std::string text) { return {Outcome::Refused, std::move(text)}; }
  // The store's failure with its text; a store that stayed in use past the wait is
  // heldUpByAnother().
  static PostingResult failed(const DbResult& r);
  static PostingResult failed(std::string text) { return {Outcome::Failed, std::move(text)}; }
  // A refusal with nothing more to tell: the check that refused it told the user, or the form only
  // moves the focus to the input to correct.
  static PostingResult refusedQuietly() { return {Outcome::Refused, {}}; }
  // A failure reported already, by a file's error handler.
  static PostingResult failedQuietly() { return {Outcome::Failed, {}}; }
  // Another user's writes held the data set past the wait: nothing was saved, in the user's
  // language.
  static PostingResult heldUpByAnother();

  bool isPosted() const { return outcome == Outcome::Posted; }
  // The same result, a failure that came without a text given `fallback` as its text.
  PostingResult withFailureText(const char* fallback) const {
    return outcome == Outcome::Failed && message.empty() ? failed(std::string(fallback)) : *this;
  }
  explicit operator bool() const { return isPosted(); }
};

// Runs a posting's writes in one transaction on `db`: begins it, runs `write`, commits when the
// writes succeeded and rolls everything back otherwise. A value that does not fit its field
// (DecimalOverflow) fails the posting with `overflowText` followed by the overflow's own text.
// A store error fails it with the driver's text; a data set that can be read but not saved
// refuses it, saying so; a server out of reach refuses it (serverAway). Nothing is shown: the
// caller shows the result once the data set is no longer held.
PostingResult runPosting(Database& db, const std::function<DbResult()>& write,
                         const std::string& overflowText = "A value does not fit its field: ");

// What runPosting makes of its writes' result: Posted, a refusal (refusedWrite, a record gone
// meanwhile, a data set that cannot be saved or its server away) or a failure with its text.
PostingResult postingResultOf(const DbResult& r);

// A posting the loss of the data set's server cut off (DbStatus::Unreachable), told plainly as not
// saved: a refusal, so that the form keeps what was typed.
PostingResult serverAway(const DbResult& why);

// A write that cannot go on, with the text the user is shown; the runner rolls the posting back.
DbResult failedWrite(const std::string& text);
// A write that finds, inside its transaction, that the posting cannot be made as asked: the
// runner rolls it back and gives a refusal with `text` (not a failure of the store).
DbResult refusedWrite(const std::string& text);

// What a form that changes a stored record is told when another window or user changed (or
// deleted) that record after the form opened: nothing was saved, and the form is to be opened
// again, in the user's language.
std::string changedSinceOpenedText();

// For a posting that writes a form's values over a stored group or document: reads, inside the
// posting's transaction, the record whose `key` values are those of `asOpened` (the record as the
// form opened it) into `stored`, with its position. Refuses the posting (refusedWrite, with
// changedSinceOpenedText) when the record is gone or any of its fields differs from `asOpened`:
// written, the form's copy would undo what was stored since. A failed read is its own result.
// The relation manager checks an update form's record the same way (RelationManager::update).
DbResult stillAsOpened(Table& table, int key, const void* asOpened, void* stored,
                       std::int64_t* position);
template <class R>
DbResult stillAsOpened(Table& table, int key, const R& asOpened, R& stored,
                       std::int64_t* position) {
  return stillAsOpened(table, key, static_cast<const void*>(&asOpened), static_cast<void*>(&stored),
                       position);
}

// What a list row that changes a stored record is told when another window or user changed (or
// deleted) that record after the list read it: nothing was saved, and the row shows what is on
// file now, in the user's language.
std::string changedSinceReadText();
// A write that finds, inside its transaction, that the record a list row changes is no longer as
// the list read it: the runner rolls it back and gives a refusal with changedSinceReadText(),
// marked changedMeanwhile.
DbResult changedSinceRead();
// For a list whose rows are postings: reads, inside the posting's transaction, the record at
// `position` into `stored`, and refuses the posting (changedSinceRead) when it is gone or any of its
// fields differs from `asRead` (the row as the list read it). A failed read is its own result.
DbResult stillAsRead(Table& table, std::int64_t position, const void* asRead, void* stored);
// The same by key, for a row whose record is found by its key values (those of `asRead`).
DbResult stillAsReadAt(Table& table, int key, const void* asRead, void* stored,
                       std::int64_t* position);

// Tells the user how a posting ended: a posted message in a message box with the information
// icon, a refusal (and a posting of nothing) with the exclamation icon, both under the product's
// title; a failure as the stop message (UserPort::stop), but one held up by another user's writes
// (heldUp) as a warning, a stop not at all. A result without a text
// (a quiet one) was told already and is not told again. No port, no word.
void showPostingResult(UserPort* port, const PostingResult& result);
// The same, after the warnings the posting gathered on its way, in their order: each told as a
// refusal is (an empty one not at all).
void showPostingResult(UserPort* port, const std::vector<std::string>& warnings,
                       const PostingResult& result);

// The same with what a posting over many animals passed over, told in the one box after the
// result's own text, as a warning. A failure or a stop is told without it: nothing was written.
void showPostingResult(UserPort* port, const PassedOver& passed, const PostingResult& result);

// Tells the user why something cannot be done, under the product's title.
void showRefusal(Session& session, const std::string& text);

// The runner and the showing together, for the postings that tell their failure at once through
// the session's port: the result, told already.
PostingResult postAndShow(Session& session, Database& db, const std::function<DbResult()>& write,
                          const std::string& overflowText = "A value does not fit its field: ");

// Tells the user something under the product's title (OK only). No port, no word.
void tell(Session& session, const std::string& text, Icon icon = Icon::Exclamation);
// Asks a Yes/No question under `caption` (the product's title when empty): true on Yes.
// `defaultButton` is the button Enter presses; without a port the answer is `withoutPort`.
bool confirm(Session& session, const std::string& text, const std::string& caption = {},
             Button defaultButton = ButtonYes, bool withoutPort = false,
             Icon icon = Icon::Question);

} // namespace ptl

#include "data/posting_runner.h"

#include "data/globals.h"
#include "data/passed_over.h"
#include "platform/base/message_texts.h"
#include "platform/framework/held_up.h"
#include "platform/framework/product_title.h"
#include "platform/framework/session.h"

#include <cstring>

namespace ptl {

namespace {

// The code that marks a write refused by the posting itself, not failed by the store: no
// driver gives a number below 0.
constexpr int kRefusedWrite = -70;
constexpr int kChangedSinceRead = -71;

} // namespace

PostingResult PostingResult::failed(const DbResult& r) {
  if (r.status == DbStatus::Busy)
    return heldUpByAnother();
  return {Outcome::Failed, r.text};
}

PostingResult PostingResult::heldUpByAnother() {
  PostingResult r = failed(heldUpByAnotherText());
  r.heldUp = true;
  return r;
}

PostingResult runPosting(Database& db, const std::function<DbResult()>& write,
                         const std::string& overflowText) {
  DbResult r;
  {
    Transaction tx(db);
    r = tx.began();
    try {
      if (r)
        r = write();
    } catch (const DecimalOverflow& e) {
      r = failedWrite(overflowText + e.what());
    }
    if (r)
      r = tx.commit();
  }
  return postingResultOf(r);
}

PostingResult postingResultOf(const DbResult& r) {
  if (r.status == DbStatus::ReadOnly)
    // Nothing was written, and nothing can be: the data set is told as such, not as a failure.
    return PostingResult::refused(
        userText("The data set can be read, but not saved: its folder or store file cannot be "
                 "written.|Nothing has been saved."));
  if (r.status == DbStatus::Unreachable)
    return serverAway(r);
  if (r.status == DbStatus::Error && r.code == kRefusedWrite)
    return PostingResult::refused(r.text);
  if (r.status == DbStatus::Error && r.code == kChangedSinceRead) {
    PostingResult changed = PostingResult::refused(r.text);
    changed.changedMeanwhile = true;
    return changed;
  }
  if (r.status == DbStatus::NotFound)
    // Not a failure of the store: a record the posting needs went away meanwhile (another user
    // deleted it since it was chosen). Its text says which.
    return PostingResult::refused(
        userText("Nothing was posted: a record it needs is no longer on file (another user may "
                 "have deleted it).|%1",
                 {r.text}));
  return r ? PostingResult::posted() : PostingResult::failed(r);
}

PostingResult serverAway(const DbResult& why) {
  // Not a fault of the data: the server rolled the posting back whole, and the form keeps its
  // input to be posted again.
  return PostingResult::refused(
      userText("Nothing of this posting was saved: the data set's server cannot be reached, or the "
               "connection to it was lost, and the server rolled back what had been sent.|%1|Post "
               "it again once the server can be reached.",
               {why.text}));
}

DbResult failedWrite(const std::string& text) {
  return {DbStatus::Error, text, 0};
}

DbResult refusedWrite(const std::string& text) {
  return {DbStatus::Error, text, kRefusedWrite};
}

std::string changedSinceOpenedText() {
  return userText("This record was changed by another window or user since it was read, so your "
                  "changes were not saved.|Open the form again and make your changes again.");
}

DbResult stillAsOpened(Table& table, int key, const void* asOpened, void* stored,
                       std::int64_t* position) {
  const FileDesc& d = table.desc();
  std::memcpy(stored, asOpened, d.recordSize);
  DbResult r = table.fetch(key, stored, position);
  if (r.status == DbStatus::NotFound)
    return refusedWrite(changedSinceOpenedText());
  if (!r)
    return r;
  if (!sameFields(d, asOpened, stored))
    return refusedWrite(changedSinceOpenedText());
  return {};
}

std::string changedSinceReadText() {
  return userText("This record was changed by another window or user since it was read, so your "
                  "changes were not saved.|The values now on file are shown: make your changes "
                  "again.");
}

DbResult changedSinceRead() {
  return {DbStatus::Error, changedSinceReadText(), kChangedSinceRead};
}

namespace {

// What the record read for a row says of it: changed since the list read it when it is gone or
// differs from what the list read.
DbResult sameAsRead(const DbResult& read, const FileDesc& desc, const void* asRead,
                    const void* stored) {
  if (read.status == DbStatus::NotFound)
    return changedSinceRead();
  if (!read)
    return read;
  if (!sameFields(desc, asRead, stored))
    return changedSinceRead();
  return {};
}

} // namespace

DbResult stillAsRead(Table& table, std::int64_t position, const void* asRead, void* stored) {
  return sameAsRead(table.read(position, stored), table.desc(), asRead, stored);
}

DbResult stillAsReadAt(Table& table, int key, const void* asRead, void* stored,
                       std::int64_t* position) {
  std::memcpy(stored, asRead, table.desc().recordSize);
  return sameAsRead(table.fetch(key, stored, position), table.desc(), asRead, stored);
}

void showRefusal(Session& session, const std::string& text) {
  showPostingResult(session.userPort(), PostingResult::refused(text));
}

PostingResult postAndShow(Session& session, Database& db, const std::function<DbResult()>& write,
                          const std::string& overflowText) {
  PostingResult r = runPosting(db, write, overflowText);
  showPostingResult(session.userPort(), r);
  return r;
}

void showPostingResult(UserPort* port, const PostingResult& result) {
  if (!port)
    return;
  switch (result.outcome) {
  case PostingResult::Outcome::Stopped:
    return;
  case PostingResult::Outcome::Failed:
    // A failure without a text was reported by a file's error handler on the way.
    if (result.heldUp)
      port->message(result.message, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    else if (!result.message.empty())
      port->stop(result.message);
    return;
  case PostingResult::Outcome::Posted:
  case PostingResult::Outcome::Refused:
    // What went through is told as news, what was refused as a warning.
    if (!result.message.empty())
      port->message(result.message, productTitle(),
                    result.isPosted() && !result.nothingPosted ? Icon::Information
                                                               : Icon::Exclamation,
                    ButtonOk, ButtonOk);
    return;
  }
}

void showPostingResult(UserPort* port, const PassedOver& passed, const PostingResult& result) {
  const bool landedOrRefused = result.outcome == PostingResult::Outcome::Posted ||
                               result.outcome == PostingResult::Outcome::Refused;
  if (!port || passed.empty() || !landedOrRefused) {
    showPostingResult(port, result);
    return;
  }
  const std::string text =
      result.message.empty() ? passed.text() : result.message + "|" + passed.text();
  port->message(text, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
}

void showPostingResult(UserPort* port, const std::vector<std::string>& warnings,
                       const PostingResult& result) {
  for (const std::string& warning : warnings)
    showPostingResult(port, PostingResult::refused(warning));
  showPostingResult(port, result);
}

void tell(Session& session, const std::string& text, Icon icon) {
  if (UserPort* port = session.userPort())
    port->message(text, productTitle(), icon, ButtonOk, ButtonOk);
}

bool confirm(Session& session, const std::string& text, const std::string& caption,
             Button defaultButton, bool withoutPort, Icon icon) {
  UserPort* port = session.userPort();
  if (!port)
    return withoutPort;
  return port->message(text, caption.empty() ? productTitle() : caption, icon, ButtonYes | ButtonNo,
                       defaultButton) == ButtonYes;
}

} // namespace ptl

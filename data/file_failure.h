#pragma once
// A posting on one data file whose failure is told as the file manager tells its own: through the
// file's error handler, naming the file and giving the driver's text ("Record Update Error" and
// the like). The tag lists' postings and the ration totals are told this way.

#include "data/posting_runner.h"
#include "platform/framework/file_manager.h"

#include <optional>

namespace ptl {

// Tells how a posting on `file` run by runPosting() ended: a failure through the file's error
// handler as message `msg` (Msg::AbortTransaction while the transaction was not yet framed,
// Msg::GetFailed for a failed read, Msg::PutFailed for a failed write or commit), with the file's
// name and the result's text; returns the message's level. A posted result says nothing and is
// Benign, a stopped one Cancel.
Level reportToFile(FileManager& file, const PostingResult& result, int msg);

// How a posting on one file ended, for the window to show once it no longer holds the data set.
struct FilePosting {
  PostingResult posting;
  // The message its failure is told by through the file's error handler, as reportToFile takes
  // it; none when `posting` is shown as any posting is (its refusal's text, or nothing for one
  // reported already on the way).
  std::optional<int> fileMessage;

  explicit operator bool() const { return posting.isPosted(); }
};
// Shows it: a failure that has a file message through the file's error handler (reportToFile),
// anything else as showPostingResult shows it through `port`.
void showFilePosting(UserPort* port, FileManager& file, const FilePosting& result);

// The result of a write of the file manager's or the relation manager's that has told its own end
// already, through the file's error handler or the user port, from the level it returned: Benign
// posted; Cancel stopped (the user gave up); User refused (a rule or a check refused what was
// typed); Program, Fatal and Notify (the relation manager's word for a failure it has told)
// failed. None carries a text: there is nothing more to tell.
PostingResult toldResult(Level level);
// The same for a look-up by key or position ahead of a write, whose Notify says that the record
// is not on file (nothing told): refused, without a word.
PostingResult toldLookUp(Level level);

} // namespace ptl

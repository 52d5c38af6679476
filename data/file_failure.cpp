/*
 * Translates between how a posting ended and the error handler's levels. A refused or failed
 * PostingResult is reported through the file's handler, and the level from a write that has
 * already told its end becomes a PostingResult without text.
 */
#include "data/file_failure.h"

namespace ptl {

Level reportToFile(FileManager& file, const PostingResult& result, int msg) {
  switch (result.outcome) {
  case PostingResult::Outcome::Posted:
    return Level::Benign;
  case PostingResult::Outcome::Stopped:
    return Level::Cancel;
  case PostingResult::Outcome::Refused:
  case PostingResult::Outcome::Failed:
    break;
  }
  ErrorHandler::Context c;
  c.file = file.name();
  c.errorText = result.message;
  return file.errors().report(msg, c);
}

// A held-up posting goes to showPostingResult even when a file message is set.
void showFilePosting(UserPort* port, FileManager& file, const FilePosting& result) {
  // Held up by another user's writes is no fault of the file: told as any posting tells it.
  if (result.fileMessage && !result.posting.isPosted() && !result.posting.heldUp)
    reportToFile(file, result.posting, *result.fileMessage);
  else
    showPostingResult(port, result.posting);
}

PostingResult toldResult(Level level) {
  switch (level) {
  case Level::Benign:
    return PostingResult::posted();
  case Level::Cancel:
    return PostingResult::stopped();
  case Level::User:
    return PostingResult::refusedQuietly();
  case Level::Program:
  case Level::Fatal:
  case Level::Notify:
    break;
  }
  return PostingResult::failedQuietly();
}

// Only Notify differs from toldResult: it is refused here and failed there.
PostingResult toldLookUp(Level level) {
  return level == Level::Notify ? PostingResult::refusedQuietly() : toldResult(level);
}

} // namespace ptl

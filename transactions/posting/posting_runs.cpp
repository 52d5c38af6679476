/*
 * Runs a posting's writes on files it opens, and builds the refusal for a posting the user
 * cancelled.
 */
#include "transactions/posting/posting_runs.h"

#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"

namespace ptl {

PostingResult postOnFiles(std::initializer_list<FileManager*> files,
                          const std::function<DbResult()>& write, const char* failureText) {
  OpenFiles opened(files);
  if (!opened.ok())
    return PostingResult::failedQuietly(); // the file's error handler told why
  // The transaction runs on the first file's database, so `files` must not be empty;
  // withFailureText supplies `failureText` where the store gave none.
  return runPosting((*files.begin())->database(), write).withFailureText(failureText);
}

PostingResult cancelledPosting() {
  return PostingResult::refused(userText("The posting was cancelled. Nothing was posted."));
}

} // namespace ptl

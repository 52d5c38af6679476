#pragma once
// A posting on one data file whose failure is told as the file manager tells its own: through the
// file's error handler, naming the file and giving the driver's text ("Record Update Error" and
// the like). The tag lists' postings and the ration totals are told this way.

#include "data/posting_runner.h"
#include "platform/framework/file_manager.h"

namespace ptl {

// Tells how a posting on `file` run by runPosting() ended: a failure through the file's error
// handler as message `msg` (Msg::AbortTransaction while the transaction was not yet framed,
// Msg::GetFailed for a failed read, Msg::PutFailed for a failed write or commit), with the file's
// name and the result's text; returns the message's level. A posted result says nothing and is
// Benign, a stopped one Cancel.
Level reportToFile(FileManager& file, const PostingResult& result, int msg);

} // namespace ptl

#pragma once
// Running a posting: on the files it opens, or a document over animals through its writer.

#include "data/posting_runner.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace ptl {

class FileManager;

// Opens `files` for a posting and runs its writes in one transaction on the data set of the first
// (runPosting); a failed write the store gave no text for fails with `failureText`. A file that
// cannot be opened fails it quietly: its error handler told why.
PostingResult postOnFiles(std::initializer_list<FileManager*> files,
                          const std::function<DbResult()>& write, const char* failureText);

// A posting the user cancelled while it ran: rolled back, told once that nothing was posted.
PostingResult cancelledPosting();

// Posts a document over animals through its writer, in one transaction on `db`: the writer takes
// the document's numbers (always, or only when there is an animal to post), posts each animal's
// plan, finishes what it holds and, when it posted any, writes the document. The number procedures
// leave the document buffer blank, and so does the posting; its result is the caller's to show.
// `progress` (when given) hears after each animal how many of how many are done; false from it
// (the user cancelled) rolls the posting back whole, refused as cancelled with nothing posted.
template <class Documents, class Writer, class Plan>
PostingResult postDocumentOverAnimals(Database& db, Documents& documents, Writer& writer,
                                      const std::vector<Plan>& plans, bool numberWithoutAnimals,
                                      const std::string& overflowText,
                                      const std::function<bool(int, int)>& progress = {}) {
  bool cancelled = false;
  PostingResult written = runPosting(
      db,
      [&]() {
        DbResult r;
        if (numberWithoutAnimals || !plans.empty())
          r = writer.number();
        const int total = static_cast<int>(plans.size());
        for (int i = 0; r && i < total; ++i) {
          r = writer.postAnimal(plans[static_cast<std::size_t>(i)]);
          if (r && progress && !progress(i + 1, total)) {
            cancelled = true;
            r = failedWrite("cancelled");
          }
        }
        if (r)
          r = writer.finish();
        if (r && writer.count() > 0)
          r = writer.writeDocument();
        return r;
      },
      overflowText);
  if (cancelled)
    written = cancelledPosting();
  documents.record.clear();
  return written;
}

} // namespace ptl

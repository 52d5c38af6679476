#pragma once
// How a program sees the records a report reads where one of their fields is kept by the program
// rather than by the store: a clerk's own tags of the animals, say, kept for the clerk alone while
// the stored flags are shared by every computer on the set. The report engine asks for it before
// a run reads anything and hands it every record it reads, before the report's filter tests it.

#include "platform/records/descriptor.h"

#include <functional>
#include <vector>

namespace ptl {

class Session;

using RecordAsSeen = std::function<void(const FileDesc& file, char* record)>;

// Asked with the files a run reads; unset, or handing back an empty function: the records as
// stored.
struct RecordsAsSeen {
  std::function<RecordAsSeen(Session& session, const std::vector<const FileDesc*>& files)> forRun;
};

} // namespace ptl

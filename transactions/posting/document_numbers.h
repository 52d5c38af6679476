#pragma once

#include "platform/base/types.h"
#include "platform/records/database.h"

#include <string>

namespace ptl {

class Session;

// Takes a new document's number and the next transaction number of `trCode`. Taken inside the
// posting's transaction, so that no other user takes the same; when either is used up the posting
// fails with "No document number is left for a new " + `what` + ".".
DbResult takeDocumentNumbers(Session& session, BYTE trCode, const std::string& what,
                             ULONG& documentNumber, ULONG& trNumber);

} // namespace ptl

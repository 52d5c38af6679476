/*
 * Takes a new document number and a transaction number for a posting. When either numbering gives
 * 0, the posting fails with a text naming what was being posted.
 */
#include "transactions/posting/document_numbers.h"

#include "data/numbering.h"
#include "data/posting_runner.h"

namespace ptl {

DbResult takeDocumentNumbers(Session& session, BYTE trCode, const std::string& what,
                             ULONG& documentNumber, ULONG& trNumber) {
  documentNumber = GETT01DOCNO(session);
  trNumber = GETT01TRNUMBER(session, trCode);
  if (documentNumber == 0 || trNumber == 0)
    return failedWrite("No document number is left for a new " + what + ".");
  return {};
}

} // namespace ptl

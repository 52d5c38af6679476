#pragma once
// Deleting a document over animals: each kind says what it backs out of its animals, the rest is
// the same for every kind.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/records/store.h"
#include "transactions/posting/gone_animals.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ptl {

class Session;

// What one kind of document backs out of its animals when it is deleted. The rest is the same for
// every kind (deleteDocument).
struct DocumentBackOut {
  // Whether the document may go, asked inside the delete's transaction with its lines as read:
  // Posted to go on, else the result the delete ends with (nothing written). Unset: it may.
  std::function<PostingResult(Table& lines, const FLT01& document,
                              const std::vector<FLT10>& documentLines)>
      refuse;
  // Takes one line's amounts off its animal's totals.
  std::function<void(FLA01& animal, const FLT10& line)> line;
  // Once the document's lines are gone, what the animal's lines left say of it (its last dates).
  // Unset: nothing more.
  std::function<DbResult(Table& lines, FLA01& animal)> settle;
  // Leads the failure's text when a total no longer fits its field.
  std::string overflowText = "An animal's total does not fit its field: ";
};

// How a delete ended, and one warning per animal of the document no longer on file (its lines
// were deleted without it), told before the result.
struct DocumentDeleteResult {
  PostingResult posting;
  std::vector<std::string> warnings;
};

// For DocumentBackOut::refuse: Posted unless some animal of `document` has left the herd
// (refusedWithAnimalsOut, `kind` naming the document), then refused in the user's language, as
// the document's list refuses to delete it; a failed read fails.
PostingResult refusedIfAnimalsOut(Table& lines, Table& animals, const FLT01& document,
                                  const std::string& kind);

// Deletes the document `documentNumber` over animals in one transaction: reads it and its lines,
// asks `how.refuse`, takes each line off its animal (how.line), removes the lines, lets each
// animal settle on the lines left (how.settle), writes the animals and removes the document. A
// line whose animal is not on file goes with a warning. A document not on file fails with
// "Transaction " + number + " is not on file."; a failed write fails with the store's text
// (quietly when the files could not be opened: their handler told why). Nothing was written
// unless it was Posted. Nothing is shown: the caller shows the warnings and the result.
DocumentDeleteResult deleteDocument(Session& session, ULONG documentNumber,
                                    const DocumentBackOut& how);
// The same inside the caller's transaction: a refusal comes back in `refusal` with a failure, so
// that the caller rolls back; the animals not on file are noted in `gone`.
DbResult deleteDocumentInside(Table& animals, Table& lines, Table& documents, ULONG documentNumber,
                              const DocumentBackOut& how, std::vector<GoneAnimal>& gone,
                              PostingResult& refusal);
// What deleteDocumentInside does with a document's lines, for lines that no document holds
// (inside the caller's transaction): takes each of `records` (read at `positions`) off its animal,
// removes them, lets each animal settle and writes it. The animals not on file are noted in
// `gone`.
DbResult backOutLinesInside(Table& animals, Table& lines,
                            const std::vector<std::int64_t>& positions,
                            const std::vector<FLT10>& records, const DocumentBackOut& how,
                            std::vector<GoneAnimal>& gone);

} // namespace ptl

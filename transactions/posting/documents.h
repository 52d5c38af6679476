#pragma once
// A posting's document (T01) and its lines (T10): the lines of one, the one a change posts again,
// its look-up date.

#include "data/dictionary.h"
#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

// A date as eight digits, year, month and day (T01:LookUpdate); blank for no date.
std::string lookUpdateText(LONG date);

// Calls `line` with the position and record of every line of a document, in the lines' order;
// returns the error when they could not be read (a document without lines is no error). `fields`,
// when given, are the only fields read.
DbResult
forEachDocumentLine(Table& lines, ULONG documentNumber,
                    const std::function<void(std::int64_t position, const FLT10& line)>& line,
                    const std::vector<int>& fields = {});

// Reads the document a change posts again (`number`) into `document` and its position into
// `position`. One no longer on file fails the posting with `kind` + " " + number + " is not on
// file."; another error is returned as it is. Given the document as the form opened it
// (`asOpened`), one no longer stored so refuses the posting (stillAsOpened).
DbResult fetchDocumentToChange(Table& documents, ULONG number, const std::string& kind,
                               FLT01& document, std::int64_t* position,
                               const std::optional<FLT01>& asOpened = std::nullopt);

// A change (or, `deleting`, a delete) of the stored `document` (`kind` as fetchDocumentToChange
// names it, or "Interest" or "Treatment") some of whose animals have left the herd is refused, as
// its list refuses to open or delete it: what they were fed or charged is what they left with.
// Known by the document's count of animals out, and by its lines' animals as they stand now (the
// count may not have caught up with a sale yet).
DbResult refusedWithAnimalsOut(Table& lines, Table& animals, const FLT01& document,
                               const std::string& kind, bool deleting = false);

} // namespace ptl

#pragma once
// The numbers a posting gives a new document, purchase group or sales group, and the month text
// of a date. Nothing is counted anywhere: each number is one more than the highest stored in the
// current file, or, when the current file is empty (after a year-end closing), in its history
// file, or 1 when both are empty.
//
// A number is not reserved by asking for it. A posting therefore asks INSIDE the transaction that
// writes the new record, on the same session:
//
//   Transaction tx(session.access<FLT01>().database());  // BEGIN IMMEDIATE: the write lock
//   ULONG number = GETT01DOCNO(session);
//   ... insert the document with that number ..., then tx.commit();
//
// While the transaction is open no other writer can begin one on the data set, so no other user
// can take the same number before the record is written.
//
// Each number procedure leaves the current file's record buffer blank (and the history file's,
// when it was read) and moves the current file's read position: a caller that needs a record in
// that buffer reads it again afterwards.

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"

namespace ptl {

class Session;

// The number for a new transaction document (FLT01, else FLHT01). 0 when the highest stored
// number is already the largest a document number can hold.
ULONG GETT01DOCNO(Session& session);

// The next running number of the documents with transaction code `trCode`: one more than that of
// the newest document of the code in FLT01, else in FLHT01, else 1. 0 when no number is left.
ULONG GETT01TRNUMBER(Session& session, BYTE trCode);

// The number for a new purchase group (FLB10, else FLHB10). 0 when no number is left.
ULONG GETB10NUMBER(Session& session);

// The number for a new sales group (FLS10, else FLHS10). 0 when no number is left.
LONG GETS10NUMBER(Session& session);

// The month text of a day number, "2022-03" for any day of March 2022. The month is in FLM01
// afterwards; a month already there is not added again. When the month can neither be found nor
// added the user is shown the driver's error (one held up by another user's writes as such), and
// the text is still returned.
String<7> GETMONTHDESC(Session& session, LONG date);

} // namespace ptl

#pragma once
// Keeping the tags and the out counters in step with the animals: re-tagging the animals of a
// document before it is changed, and recounting how many animals of each document and purchase
// group have left the herd.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/records/store.h"

namespace ptl {

class Session;

// Clears every animal's tag and tags the animals in the herd that have lines in the document, so
// that changing the posting acts on the same animals again. An animal of the document that is out
// is left untagged and reported, once for each of its lines. All or nothing: a failed write leaves
// every tag as it was and is reported. The result is told already.
PostingResult REMARKPREVANIMALS(Session& session, ULONG documentNumber);

// Recounts T01:AnimOutCount (distinct animals of the document that are not in the herd) and
// B10:AnimOutCount (lines of the group's purchase document whose animal is out), sets
// T10:Removable on every line by whether its animal is out, and clears the tag of every animal that
// is out. One transaction: a failure is reported and leaves everything as it was. Only records
// whose values change are written. The result is told already.
PostingResult RESETCOUNTERS(Session& session);

// The same recount inside the caller's transaction, on files the caller holds open; the caller
// reports a failure.
DbResult recountInside(Session& session);

} // namespace ptl

#pragma once
// Keeping the tags and the out counters in step with the animals: re-tagging the animals of a
// document before it is changed, and recounting how many animals of each document and purchase
// group have left the herd.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/records/store.h"

#include <string>
#include <vector>

namespace ptl {

class Session;

// How a re-tagging ended, and the warnings the user is shown before its result: one "Animal
// marked that is Out!" for each line of the document whose animal is out (none unless Posted).
struct RetagResult {
  PostingResult posting = PostingResult::failedQuietly();
  std::vector<std::string> warnings;
};

// Clears every animal's tag and tags the animals in the herd that have lines in the document, so
// that changing the posting acts on the same animals again. An animal of the document that is out
// is left untagged and warned of, once for each of its lines. All or nothing: a failed write
// leaves every tag as it was. Nothing is shown: the window that re-tags shows the warnings, then
// the result.
RetagResult REMARKPREVANIMALS(Session& session, ULONG documentNumber);

// Recounts T01:AnimOutCount (distinct animals of the document that are not in the herd) and
// B10:AnimOutCount (lines of the group's purchase document whose animal is out), sets
// T10:Removable on every line by whether its animal is out, and clears the tag of every animal that
// is out (the clerk's own tag too, once it landed). One transaction: a failure leaves everything
// as it was. Only records whose values change are written. Nothing is shown: the caller shows
// the result.
PostingResult RESETCOUNTERS(Session& session);

// The same recount inside the caller's transaction, on files the caller holds open; the caller
// passes a failure on in its result.
DbResult recountInside(Session& session);

} // namespace ptl

#pragma once
// The tagging of transaction types: T90:Checked, through which the transaction browses and the
// report launchers choose the codes they show. Its tag list and the pickers of one month and of
// one transaction type are in type_pickers_windows.h.

#include "data/tag_flags.h"
#include "platform/framework/session.h"

namespace ptl {

// The tagging of transaction types, without a window.
class TransactionTypeTags {
public:
  explicit TransactionTypeTags(Session& session);

  // Turns over the stored flag of one type, read afresh by its code: 1 unless it was 1, then 0.
  // The new flag goes with the result; a type not on file is refused without a word, one that
  // could not be read or written failed (its manager has said why).
  TagToggle tagOne(BYTE trCode);
  // Every type tagged, or untagged, in one transaction: all are changed or, after a failure (for
  // the window to show), none.
  FilePosting tagAll();
  FilePosting removeAll();

private:
  Session& m_session;
  TagFlags m_tags;
};

} // namespace ptl

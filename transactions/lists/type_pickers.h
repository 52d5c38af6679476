#pragma once
// The tagging of transaction types: T90:Checked, through which the transaction browses and the
// report launchers choose the codes they show. Its tag list and the pickers of one month and of
// one transaction type are in type_pickers_windows.h.

#include "platform/framework/session.h"
#include "data/tag_flags.h"

namespace ptl {

// The tagging of transaction types, without a window.
class TransactionTypeTags {
public:
  explicit TransactionTypeTags(Session& session);

  // Turns over the stored flag of one type, read afresh by its code: 1 unless it was 1, then 0.
  // Returns the new flag, or -1 when the type could not be read or written.
  int tagOne(BYTE trCode);
  // Every type tagged, or untagged, in one transaction: all are changed or, after a reported
  // failure, none.
  Level tagAll();
  Level removeAll();

private:
  Session& m_session;
  TagFlags m_tags;
};

} // namespace ptl

/*
 * Toggles or sets the Checked flag of transaction types in FLT90 through one TagFlags bound to
 * that field.
 */
#include "transactions/lists/type_pickers.h"

#include "data/dictionary.h"

namespace ptl {

TransactionTypeTags::TransactionTypeTags(Session& session)
    : m_session(session), m_tags(session.access<FLT90>(), FLT90::desc().fieldIndex("Checked")) {}

TagToggle TransactionTypeTags::tagOne(BYTE trCode) {
  auto& file = m_session.access<FLT90>();
  file.record.clear();
  file.record.TrCode = trCode;
  return m_tags.toggleFound(file.tryFetch(FLT90::TrCodeKey));
}

FilePosting TransactionTypeTags::tagAll() {
  // 1 tags every type; removeAll passes 0 to clear them.
  return m_tags.setAll(1);
}

FilePosting TransactionTypeTags::removeAll() {
  return m_tags.setAll(0);
}

} // namespace ptl

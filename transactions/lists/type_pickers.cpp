#include "transactions/lists/type_pickers.h"

#include "data/dictionary.h"

namespace ptl {

TransactionTypeTags::TransactionTypeTags(Session& session)
    : m_session(session), m_tags(session.access<FLT90>(), FLT90::desc().fieldIndex("Checked")) {}

int TransactionTypeTags::tagOne(BYTE trCode) {
  auto& file = m_session.access<FLT90>();
  file.record.clear();
  file.record.TrCode = trCode;
  if (file.tryFetch(FLT90::TrCodeKey) != Level::Benign)
    return -1;
  return m_tags.toggle(file.position());
}

Level TransactionTypeTags::tagAll() {
  return m_tags.setAll(1);
}

Level TransactionTypeTags::removeAll() {
  return m_tags.setAll(0);
}

} // namespace ptl

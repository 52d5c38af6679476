#include "reports/launchers/camp_tags.h"

#include "data/dictionary.h"
#include "platform/framework/session.h"

namespace ptl {

CampTags::CampTags(Session& session)
    : m_session(session), m_tags(session.access<FLC10>(), FLC10::desc().fieldIndex("Checked")) {}

int CampTags::tagOne(const std::string& campCode) {
  auto& file = m_session.access<FLC10>();
  file.record.clear();
  file.record.CampCode = campCode;
  if (file.tryFetch(FLC10::CampCodeKey) != Level::Benign)
    return -1; // gone since the list was read
  return m_tags.toggle(file.position());
}

Level CampTags::tagAll() {
  return m_tags.setAll(1);
}

Level CampTags::removeAll() {
  return m_tags.setAll(0);
}

} // namespace ptl

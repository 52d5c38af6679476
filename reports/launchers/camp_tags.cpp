/*
 * Sets the Checked flag of camp records through a TagFlags bound to that field, for one camp
 * fetched by its code or for all camps at once.
 */
#include "reports/launchers/camp_tags.h"

#include "data/dictionary.h"
#include "platform/framework/session.h"

namespace ptl {

CampTags::CampTags(Session& session)
    : m_session(session), m_tags(session.access<FLC10>(), FLC10::desc().fieldIndex("Checked")) {}

TagToggle CampTags::tagOne(const std::string& campCode) {
  auto& file = m_session.access<FLC10>();
  // Cleared first so the fetch starts from a blank record that holds only the code.
  file.record.clear();
  file.record.CampCode = campCode;
  return m_tags.toggleFound(file.tryFetch(FLC10::CampCodeKey));
}

FilePosting CampTags::tagAll() {
  return m_tags.setAll(1);
}

FilePosting CampTags::removeAll() {
  return m_tags.setAll(0);
}

} // namespace ptl

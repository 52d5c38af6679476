#include "masters/tables/sales_groups.h"

#include "data/dictionary.h"
#include "platform/framework/session.h"

#include <string>

namespace ptl {

SalesGroupTags::SalesGroupTags(Session& session)
    : m_file(session.access<FLS10>()), m_tags(m_file, FLS10::desc().fieldIndex("Checked")) {}

TagToggle SalesGroupTags::tagOne(LONG salesGroup) {
  auto& file = static_cast<FileManagerT<FLS10>&>(m_file);
  file.record.clear();
  file.record.SalesGroup = salesGroup;
  const Level found = file.fetch(FLS10::SalesGroupKey);
  // A group deleted since the list was read is said to be gone; other failures are reported by
  // the read itself.
  if (found == Level::Notify) {
    ErrorHandler::Context c;
    c.file = m_file.name();
    c.message = std::to_string(salesGroup);
    m_file.errors().report(Msg::RecordNotFound, c);
  }
  return m_tags.toggleFound(found);
}

FilePosting SalesGroupTags::tagAll() {
  return m_tags.setAll(1);
}

FilePosting SalesGroupTags::removeAll() {
  return m_tags.setAll(0);
}

int checkedIcon(BYTE checked) {
  return checked == 1 ? 1 : 2;
}

} // namespace ptl

#pragma once
// SELECTCAMPS, the camp tag list: every camp in the file's own order with its flag shown as a tick
// or a cross, and Tag one, Tag all, Remove all and Finished. The flags stay in the camp records;
// nothing else is handed back.

#include "platform/windows/tag_browse.h"
#include "reports/launchers/camp_tags.h"

#include <memory>

namespace ptl {

class CampTagWindow : public TagBrowseWindow {
  Q_OBJECT

public:
  explicit CampTagWindow(Session& session);

  void tagOne();
  void tagAll();
  void removeAll();

private:
  CampTags m_tags;
};

std::unique_ptr<CampTagWindow> makeSelectCampsWindow(Session& session);

// The procedure: runs the window on the caller's session; the response is left in the session.
void SELECTCAMPS(Session& session);

} // namespace ptl

#pragma once
// The tagging of camps: C10:Checked, through which the camp transactions report and the
// selected-animals launcher choose their camps. The tag list SELECTCAMPS is camp_tags_window.h.

#include "data/tag_flags.h"

#include <string>

namespace ptl {

class Session;

// The tagging of camps, without a window.
class CampTags {
public:
  explicit CampTags(Session& session);

  // Turns over the stored flag of one camp, read afresh by its code: 1 unless it was 1, then 0
  // (a flag holding any other value becomes 1). The new flag goes with the result; a camp gone
  // since the list was read is refused without a word, one that could not be read or written
  // failed (its manager has said why).
  TagToggle tagOne(const std::string& campCode);
  // Every camp tagged, or untagged, in one transaction: all are changed or, after a failure (for
  // the window to show), none.
  FilePosting tagAll();
  FilePosting removeAll();

private:
  Session& m_session;
  TagFlags m_tags;
};

} // namespace ptl

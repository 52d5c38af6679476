#pragma once
// The tagging of sales groups: the user marks groups by their Checked flag, which stays in the file
// for the animal query's "Sales Group" tab and the slaughter report.

#include "data/tag_flags.h"
#include "platform/base/types.h"
#include "platform/framework/file_manager.h"

namespace ptl {

class Session;

// The tagging of sales groups, without a window.
class SalesGroupTags {
public:
  explicit SalesGroupTags(Session& session);

  // Turns over the stored flag of one sales group, read afresh by its number (so what is in the
  // file is toggled, not what a list showed): 1 unless it was 1, then 0. The new flag goes with
  // the result; a group that could not be read or written is refused or failed, the error handler
  // having said why.
  TagToggle tagOne(LONG salesGroup);
  // Every group tagged, or untagged, in one transaction: all are changed or none (a failure is
  // in the result, for the window to show).
  FilePosting tagAll();
  FilePosting removeAll();

private:
  FileManager& m_file;
  TagFlags m_tags;
};

// The icon the "Checked" column shows for a flag: 1 the tick (tagged), 2 the cross (any other).
int checkedIcon(BYTE checked);

} // namespace ptl

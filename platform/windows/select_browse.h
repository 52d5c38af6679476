#pragma once
// A list whose records are chosen from, never added, changed or deleted there: only the Select
// (when selecting) and Close buttons are offered, so the Insert and Delete keys do nothing. The
// caller sets the select request, runs the window on its own session and, when the response is
// completed, finds the chosen record in the file's buffer.

#include "platform/windows/browse_window.h"

#include <string>
#include <vector>

namespace ptl {

class SelectBrowseWindow : public BrowseWindow {
  Q_OBJECT

public:
  using BrowseWindow::BrowseWindow;

  // Shows the usual pictures of choosing and cancelling on the Select and Close buttons.
  void setButtonIcons(bool on) { m_buttonIcons = on; }

protected:
  bool init() override;

private:
  bool m_buttonIcons = false;
};

// The tips of a look-up's buttons: Select and Close.
inline const std::vector<std::string> kSelectTips = {"Select the highlighted record", "", "", "",
                                                     "Close this window without selecting"};

} // namespace ptl

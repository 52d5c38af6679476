#pragma once
// A list whose records are chosen from, never added, changed or deleted there: only the Select
// (when selecting) and Close buttons are offered, so the Insert and Delete keys do nothing. The
// caller sets the select request, runs the window on its own session and, when the response is
// completed, finds the chosen record in the file's buffer.

#include "platform/windows/browse_window.h"

#include <memory>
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

// A look-up of one row over `file`, with `buttons` showing the pictures of choosing and
// cancelling.
template <class W = SelectBrowseWindow>
std::unique_ptr<W> makeLookUpWindow(Session& session, WindowIdentity identity, FileManager& file,
                                    std::vector<ListColumn> columns,
                                    std::vector<BrowseOrder> orders,
                                    BrowseButtons buttons = {.tips = kSelectTips}) {
  auto w = std::make_unique<W>(session, std::move(identity), file, std::move(columns),
                               std::move(orders));
  w->setButtons(std::move(buttons));
  w->setButtonIcons(true);
  return w;
}

} // namespace ptl

#pragma once
// A list edited in place whose cells prompt the user in a status bar under the list ("Enter a
// Treatment Code, {Esc} to cancel"); while no cell is edited the bar shows the list's own text.

#include "platform/windows/browse_window.h"

#include <string>
#include <vector>

class QStatusBar;

namespace ptl {

// No signals of its own, so no meta-object either.
class CellEditBrowse : public BrowseWindow {
public:
  using BrowseWindow::BrowseWindow;

  // Editing in the list, with each column's status-bar prompt ("" for none); the bar shows it
  // followed by ", {Esc} to cancel", translated as one text of the window.
  void setCells(EditInPlace eip, std::vector<std::string> prompts);

  QStatusBar* statusBar() const { return m_status; }

protected:
  bool init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void editMoved() override { showPrompt(); }

private:
  void showPrompt();

  std::vector<std::string> m_prompts;
  // The status-bar line of each column as the user reads it, set when the window opens.
  std::vector<std::string> m_lines;
  QStatusBar* m_status = nullptr;
};

} // namespace ptl

#pragma once
// Look-ups another window picks one record from: a grade, a sale site or a purchase group. The
// caller sets the select request, runs the procedure on its own session and, when the response is
// completed, finds the chosen record in the file's buffer. Called with any other request the same
// window only lists the records.

#include "platform/framework/session.h"
#include "platform/windows/browse_window.h"

#include <memory>

namespace ptl {

class ProcedureRegistry;

// A list whose records are chosen from, never added, changed or deleted there: only the Select
// (when selecting) and Close buttons are offered, and the Insert and Delete keys do nothing.
class SelectBrowseWindow : public BrowseWindow {
  Q_OBJECT

public:
  using BrowseWindow::BrowseWindow;

  // Shows the usual pictures of choosing and cancelling on the Select and Close buttons.
  void setButtonIcons(bool on) { m_buttonIcons = on; }

protected:
  bool init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool m_buttonIcons = false;
};

std::unique_ptr<BrowseWindow> makeSelectGradeWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSelectSaleSiteWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSelectPurchaseGroupWindow(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void SELECTFLG01(Session& session);
void SELECTFLS01(Session& session);
void SELECTFLB10(Session& session);

void registerSelectionProcedures(ProcedureRegistry& registry);

} // namespace ptl

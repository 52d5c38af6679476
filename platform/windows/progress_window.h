#pragma once
// A window that does one long pass when it opens, showing how far it has come, and closes itself
// when the pass is done. The pass is the window's only content: the user waits (the other windows
// still repaint but take no input).

#include "platform/windows/procedure_window.h"

#include <cstdint>
#include <functional>

class QProgressBar;

namespace ptl {

class ProgressWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // Reports how many of how many steps are done (the bar's value and upper bound); cheap enough
  // to call for every step.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
  // The pass: true when it did its work, false when it failed (it has told the user why).
  using Work = std::function<bool(const Progress& progress)>;

  ProgressWindow(Session& session, WindowIdentity identity, Work work, QWidget* parent = nullptr);

  // The window's response is completed when the pass succeeded, cancelled when it failed.

protected:
  bool init() override;

private:
  void runPass();
  void show(std::int64_t done, std::int64_t total);

  Work m_work;
  QProgressBar* m_bar = nullptr;
  int m_shownPercent = -1;
};

} // namespace ptl

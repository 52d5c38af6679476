#pragma once
// A window that does one long pass when it opens, showing how far it has come, and closes itself
// when the pass is done. The pass is the window's only content: the user waits (the other windows
// still repaint but take no input), or, where the window offers Cancel, stops it.

#include "platform/windows/procedure_window.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QProgressBar;

namespace ptl {

class ProgressWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // Reports how many of how many steps are done (the bar's value and upper bound); cheap enough
  // to call for every step. False once the user has pressed Cancel: the pass then stops at its
  // next step and returns what it came to.
  using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

  // `work` is the pass: it tells the user nothing and returns what happened (a result that is
  // true when the work was done). `show` tells the user of it once, when the pass is over; the
  // window's response is then completed when the work was done, cancelled when it was not.
  template <class Work, class Show>
  ProgressWindow(Session& session, WindowIdentity identity, Work work, Show show,
                 QWidget* parent = nullptr)
      : ProgressWindow(session, std::move(identity), parent) {
    using Result = std::invoke_result_t<Work&, const Progress&>;
    auto result = std::make_shared<std::optional<Result>>();
    m_work = [work = std::move(work), result](const Progress& progress) {
      result->emplace(work(progress));
    };
    m_end = [show = std::move(show), result] {
      show(**result);
      return static_cast<bool>(**result);
    };
  }

  // Offers "Cancel" under the bar (Esc and closing the window press it): call before the window
  // runs. Without it the pass cannot be stopped.
  void offerCancel() { m_offerCancel = true; }
  bool cancelled() const { return m_cancelled; }
  // Shows the window only once the pass has taken `delay`: a pass that ends sooner shows nothing.
  // Call before the window runs.
  void showAfter(std::chrono::milliseconds delay) {
    m_showAfter = delay;
    // Modal as run() would make it, so that its end ends it also when it never showed.
    setWindowModality(Qt::ApplicationModal);
  }

protected:
  bool init() override;
  void reject() override;
  void opened() override;

private:
  ProgressWindow(Session& session, WindowIdentity identity, QWidget* parent);
  void runPass();
  void show(std::int64_t done, std::int64_t total);

  std::function<void(const Progress&)> m_work;
  // Shows what the pass returned; true when its work was done.
  std::function<bool()> m_end;
  QProgressBar* m_bar = nullptr;
  int m_shownPercent = -1;
  bool m_offerCancel = false;
  bool m_cancelled = false;
  bool m_passing = false;
  std::optional<std::chrono::milliseconds> m_showAfter;
  std::chrono::steady_clock::time_point m_passStarted;
  // When the screen was last brought up to date.
  std::chrono::steady_clock::time_point m_shownAt;
};

} // namespace ptl

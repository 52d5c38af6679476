#include "platform/windows/progress_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ptl {

ProgressWindow::ProgressWindow(Session& session, WindowIdentity identity, QWidget* parent)
    : ProcedureWindow(session, std::move(identity), parent) {}

bool ProgressWindow::init() {
  auto* layout = new QVBoxLayout(this);
  m_bar = new QProgressBar(this);
  m_bar->setObjectName("?PROGRESS1");
  m_bar->setRange(0, 0);
  m_bar->setValue(0);
  m_bar->setMinimumWidth(300);
  layout->addWidget(m_bar);
  if (m_offerCancel) {
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("?PROGRESS:CANCEL");
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, [this, cancel] {
      m_cancelled = true;
      cancel->setEnabled(false);
    });
  }
  // The pass starts once the window is up, so the user sees what is happening; a window shown
  // only after a delay runs it before it shows (opened).
  if (!m_showAfter)
    QTimer::singleShot(0, this, [this] { runPass(); });
  return true;
}

void ProgressWindow::opened() {
  if (m_showAfter)
    runPass();
}

void ProgressWindow::reject() {
  // Esc and closing the window stop a pass that may be stopped; no pass ends half-way otherwise.
  if (m_passing) {
    if (m_offerCancel)
      m_cancelled = true;
    return;
  }
  ProcedureWindow::reject();
}

void ProgressWindow::show(std::int64_t done, std::int64_t total) {
  // The bar counts the steps themselves; the screen is brought up to date once a percent, and
  // where Cancel is offered at least every tenth of a second, so that a press of it is seen.
  if (m_bar->maximum() != total)
    m_bar->setRange(0, static_cast<int>(total));
  m_bar->setValue(static_cast<int>(done));
  int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  const auto now = std::chrono::steady_clock::now();
  if (percent == m_shownPercent &&
      !(m_offerCancel && now - m_shownAt >= std::chrono::milliseconds(100)))
    return;
  m_shownPercent = percent;
  m_shownAt = now;
  if (m_showAfter && !isVisible() && now - m_passStarted >= *m_showAfter)
    showWhileOpening();
  // Only this window takes input meanwhile: it is the one in front, and the others wait for it.
  // Not yet shown, it takes none either: the windows under it would.
  QCoreApplication::processEvents(m_offerCancel && isVisible()
                                      ? QEventLoop::AllEvents
                                      : QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::runPass() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_passing = true;
  m_shownAt = m_passStarted = std::chrono::steady_clock::now();
  m_work([this](std::int64_t done, std::int64_t total) {
    show(done, total);
    return !m_cancelled;
  });
  m_passing = false;
  QApplication::restoreOverrideCursor();
  finish(m_end() ? RequestCompleted : RequestCancelled);
}

} // namespace ptl

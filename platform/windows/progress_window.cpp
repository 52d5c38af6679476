#include "platform/windows/progress_window.h"

#include <QApplication>
#include <QProgressBar>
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
  // The pass starts once the window is up, so the user sees what is happening.
  QTimer::singleShot(0, this, [this] { runPass(); });
  return true;
}

void ProgressWindow::show(std::int64_t done, std::int64_t total) {
  // The bar counts the steps themselves; the screen is brought up to date once a percent.
  if (m_bar->maximum() != total)
    m_bar->setRange(0, static_cast<int>(total));
  m_bar->setValue(static_cast<int>(done));
  int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  if (percent == m_shownPercent)
    return;
  m_shownPercent = percent;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::runPass() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_work([this](std::int64_t done, std::int64_t total) { show(done, total); });
  QApplication::restoreOverrideCursor();
  finish(m_end() ? RequestCompleted : RequestCancelled);
}

} // namespace ptl

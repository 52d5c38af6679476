/*
 * The Qt side of KeyBuild::Display: a modal window with a key label, a 0 to 100 bar and Stop.
 * start shows it under a wait cursor, stopPressed lets it take events so Stop can be clicked, and
 * finish puts the cursor back and hides it.
 */
#include "tablebrowser/columns/build_keys_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ptl {

BuildKeysWindow::BuildKeysWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("P24$BUILDKEYWINDOW");
  setWindowTitle(tr("Building Keys ..."));
  setWindowModality(Qt::ApplicationModal);
  m_key = new QLabel(tr("Key:"), this);
  m_key->setObjectName("?KEYSTRING");
  m_bar = new QProgressBar(this);
  m_bar->setObjectName("?BUILDPROGRESS");
  m_bar->setRange(0, 100);
  m_bar->setValue(0);
  m_stop = new QPushButton(tr("Stop"), this);
  m_stop->setObjectName("?STOPBUTTON");
  connect(m_stop, &QPushButton::clicked, this, [this] { m_stopped = true; });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_key);
  layout->addWidget(m_bar);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(m_stop);
  layout->addLayout(row);
  resize(360, 120);
}

void BuildKeysWindow::start() {
  // Reset for each run so an earlier Stop does not end the next one; the invalid timer makes the
  // first stopPressed take events at once.
  m_stopped = false;
  m_sinceEvents.invalidate();
  show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_waitCursor = true;
  QApplication::processEvents();
}

void BuildKeysWindow::finish() {
  // Override cursors stack, so the flag keeps each set matched by one restore even if finish runs
  // twice or without start.
  if (m_waitCursor) {
    QApplication::restoreOverrideCursor();
    m_waitCursor = false;
  }
  hide();
}

void BuildKeysWindow::showKey(const std::string& text) {
  m_key->setText(QString::fromStdString(text));
}

void BuildKeysWindow::showBar(int percent) {
  m_bar->setValue(percent);
}

bool BuildKeysWindow::stopPressed() {
  // The window takes its events a few times a second: often enough for "Stop", seldom enough
  // not to slow the rebuild.
  if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < 40)
    return m_stopped;
  // The timer restarts before events are taken, so the 40 ms counts from this pass.
  m_sinceEvents.start();
  QApplication::processEvents();
  // onEvents runs after the events, so it sees the window as a user would.
  if (onEvents)
    onEvents(*this);
  return m_stopped;
}

} // namespace ptl

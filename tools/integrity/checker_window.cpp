#include "tools/integrity/checker_window.h"

#include "tools/integrity/integrity_checker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ptl {

std::unique_ptr<QMainWindow> makeCheckerWindow(const IntegrityChecker& checker, bool ok,
                                               int closeDelay) {
  return makeCheckerWindow(checker.report(), ok, closeDelay);
}

std::unique_ptr<QMainWindow> makeCheckerWindow(const std::vector<std::string>& report, bool ok,
                                               int closeDelay) {
  auto window = std::make_unique<QMainWindow>();
  window->setObjectName("Main");
  window->setWindowTitle("Pastrel File Integrity Checker");
  std::string text;
  for (const auto& line : report)
    text += line + "\n";
  const bool allWell = ok && text.empty();
  if (text.empty())
    text = "Every data file is in its current layout.";

  auto* central = new QWidget(window.get());
  auto* layout = new QVBoxLayout(central);
  auto* label = new QLabel(QString::fromStdString(text), central);
  label->setObjectName("?Report");
  label->setMargin(12);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  layout->addWidget(label, 1);
  window->setCentralWidget(central);
  window->statusBar()->addWidget(
      new QLabel(ok ? "Done" : "Some data files could not be brought up to date", window.get()));

  QMainWindow* w = window.get();
  if (allWell) {
    // Nothing to read: the main program goes on by itself.
    auto* timer = new QTimer(w);
    timer->setObjectName("?CloseTimer");
    timer->setSingleShot(true);
    timer->setInterval(closeDelay);
    QObject::connect(timer, &QTimer::timeout, w, &QWidget::close);
    timer->start();
    return window;
  }
  // What was found stays until the user has read it.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* close = new QPushButton("&Close", central);
  close->setObjectName("?Close");
  close->setDefault(true);
  row->addWidget(close);
  layout->addLayout(row);
  QObject::connect(close, &QPushButton::clicked, w, &QWidget::close);
  close->setFocus();
  return window;
}

} // namespace ptl

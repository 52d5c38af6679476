#include "tools/integrity/checker_window.h"

#include "tools/integrity/integrity_checker.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace ptl {

std::unique_ptr<QMainWindow> makeCheckerWindow(const IntegrityChecker& checker, bool ok) {
  auto window = std::make_unique<QMainWindow>();
  window->setObjectName("Main");
  window->setWindowTitle("Pastrel File Integrity Checker");
  std::string text;
  for (const auto& line : checker.report())
    text += line + "\n";
  if (text.empty())
    text = "Every data file is in its current layout.";
  auto* label = new QLabel(QString::fromStdString(text), window.get());
  label->setObjectName("?Report");
  label->setMargin(12);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  window->setCentralWidget(label);
  window->statusBar()->addWidget(
      new QLabel(ok ? "Done" : "Some data files could not be brought up to date", window.get()));
  return window;
}

} // namespace ptl

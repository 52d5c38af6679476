#include "tools/integrity/checker_window.h"

#include "tools/integrity/integrity_checker.h"

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ptl {

std::unique_ptr<QMainWindow> makeCheckerWindow(const IntegrityChecker& checker, bool ok) {
  const int language = checker.language();
  auto window = std::make_unique<QMainWindow>();
  window->setObjectName("Main");
  window->setWindowTitle("Pastrel File Integrity Checker");
  std::string text;
  for (const auto& line : checker.report())
    text += line + "\n";
  if (text.empty())
    text = say(language, "Every data file is in its current layout.",
               "Elke datalêer is in sy huidige uitleg.");
  // A damaged data set can give many findings: they scroll, each line wrapped to the window.
  auto* scroll = new QScrollArea(window.get());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // In a layout, the label's height follows its wrapped lines.
  auto* page = new QWidget(scroll);
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(QString::fromStdString(text), page);
  label->setObjectName("?Report");
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(label);
  layout->addStretch();
  scroll->setWidget(page);
  window->setCentralWidget(scroll);
  window->statusBar()->addWidget(new QLabel(
      QString::fromStdString(
          ok ? say(language, "Done", "Klaar")
             : say(language, "Some data files are damaged or could not be brought up to date",
                   "Sommige datalêers is beskadig of kon nie bygewerk word nie")),
      window.get()));
  return window;
}

} // namespace ptl

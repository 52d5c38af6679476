/*
 * Builds the integrity checker's result window as a QMainWindow owned by the returned unique_ptr,
 * with every widget parented inside it. The checker overload only forwards the checker's report,
 * language, server state and checked set to the second overload. That overload joins the report
 * lines into one selectable, word-wrapped label in a scroll area, puts an optional bold set name
 * above it and one status line below. When the check was ok and nothing was reported, a
 * single-shot timer closes the window after closeDelay milliseconds; otherwise a default Close
 * button is added, and only the user closes the window.
 */
#include "tools/integrity/checker_window.h"

#include "platform/base/message_texts.h"
#include "tools/integrity/integrity_checker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ptl {

std::unique_ptr<QMainWindow> makeCheckerWindow(const IntegrityChecker& checker, bool ok,
                                               int closeDelay) {
  return makeCheckerWindow(checker.report(), ok, closeDelay, checker.language(),
                           checker.serverAway(), checker.checkedSet());
}

std::unique_ptr<QMainWindow> makeCheckerWindow(const std::vector<std::string>& report, bool ok,
                                               int closeDelay, int language, bool serverAway,
                                               const std::string& checkedSet) {
  auto window = std::make_unique<QMainWindow>();
  window->setObjectName("Main");
  window->setWindowTitle(
      QString::fromStdString(textIn(language, "Pastrel File Integrity Checker")));
  std::string text;
  for (const auto& line : report)
    text += line + "\n";
  // Taken before the empty text is filled in just below, after which text is never empty. An empty
  // report with ok false still keeps the window open, showing the all-current text beside a
  // failure in the status bar.
  const bool allWell = ok && text.empty();
  if (text.empty())
    text = textIn(language, "Every data file is in its current layout.");

  auto* central = new QWidget(window.get());
  auto* layout = new QVBoxLayout(central);
  // Which set: started by hand, the user sees that it is the one meant.
  if (!checkedSet.empty()) {
    auto* set = new QLabel(QString::fromStdString(checkedSet), central);
    set->setObjectName("?Set");
    set->setWordWrap(true);
    set->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = set->font();
    bold.setBold(true);
    set->setFont(bold);
    layout->addWidget(set);
  }
  // A damaged data set can give many findings: they scroll, each line wrapped to the window.
  auto* scroll = new QScrollArea(central);
  // Resizable, the page takes the viewport's width, so the wrapped label breaks its lines at the
  // window's edge instead of growing past it; with the horizontal bar off, only vertical scrolling
  // remains.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // In a layout, the label's height follows its wrapped lines.
  auto* page = new QWidget(scroll);
  auto* pageLayout = new QVBoxLayout(page);
  auto* label = new QLabel(QString::fromStdString(text), page);
  label->setObjectName("?Report");
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pageLayout->addWidget(label);
  // The stretch takes the spare height, keeping a short report at the top.
  pageLayout->addStretch();
  scroll->setWidget(page);
  layout->addWidget(scroll, 1);
  window->setCentralWidget(central);
  // ok wins over serverAway: with ok true the status reads Done whatever serverAway is.
  window->statusBar()->addWidget(new QLabel(
      QString::fromStdString(
          ok ? textIn(language, "Done")
          : serverAway
              ? textIn(language, "The data set's server cannot be reached")
              : textIn(language, "Some data files are damaged or could not be brought up to date")),
      window.get()));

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
  auto* close = new QPushButton(QString::fromStdString(textIn(language, "&Close")), central);
  close->setObjectName("?Close");
  close->setDefault(true);
  row->addWidget(close);
  layout->addLayout(row);
  QObject::connect(close, &QPushButton::clicked, w, &QWidget::close);
  // Focus starts on the button, so the keyboard reaches it without a click.
  close->setFocus();
  return window;
}

} // namespace ptl

#pragma once
// For tests of the order Tab goes through a window's controls: the stops as the user meets them,
// and each step that goes back against the reading order of the window (up within a column, or
// left within a row).

#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

namespace ptl::test {

// The controls of `window` Tab stops at, from the first after the window on, once round. The
// window may be a top-level one or one in a workspace.
inline std::vector<QWidget*> tabStops(QWidget* window) {
  std::vector<QWidget*> stops;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (!window->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled() || w->focusProxy() ||
        !(w->focusPolicy() & Qt::TabFocus))
      continue;
    if (!stops.empty() && w == stops.front())
      break;
    stops.push_back(w);
    if (stops.size() > 1000)
      break;
  }
  return stops;
}

inline std::string controlName(QWidget* w) {
  std::string name = w->objectName().toStdString();
  return name.empty() ? std::string(w->metaObject()->className()) : name;
}

// Each step from one stop to the next that goes back: to a control wholly above the one left that
// is not wholly to its right (a column further on), or to one wholly left of it in the same row
// (level with it, or higher: a control as tall as two rows is followed by the second row's first).
inline std::vector<std::string> backwardTabSteps(QWidget* window) {
  std::vector<std::string> problems;
  std::vector<QWidget*> stops = tabStops(window);
  auto rect = [window](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const QRect a = rect(stops[i - 1]), b = rect(stops[i]);
    const bool above = b.bottom() < a.top() && b.left() <= a.right();
    const bool sameRowLeft = b.top() <= a.bottom() && a.top() <= b.bottom() &&
                             b.right() < a.left() && b.center().y() <= a.center().y() + 2;
    if (above || sameRowLeft)
      problems.push_back(controlName(stops[i - 1]) + " -> " + controlName(stops[i]) +
                         (above ? " goes up" : " goes left"));
  }
  return problems;
}

} // namespace ptl::test

#include "platform/windows/screen_place.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ptl {

namespace {

// The least size a window's layout (or its own minimum) lets it take.
QSize leastSize(const QWidget& w) {
  return w.minimumSize().expandedTo(w.minimumSizeHint()).expandedTo(QSize(0, 0));
}

} // namespace

QRect keptInside(const QRect& frame, const QRect& room, const QSize& least) {
  if (!room.isValid() || !frame.isValid())
    return frame;
  // Never made larger than it was asked to be, even for its least size.
  const QSize size = frame.size().boundedTo(room.size()).expandedTo(least.boundedTo(frame.size()));
  QRect r(frame.topLeft(), size);
  r.moveLeft(std::max(room.left(), std::min(r.left(), room.right() + 1 - r.width())));
  r.moveTop(std::max(room.top(), std::min(r.top(), room.bottom() + 1 - r.height())));
  return r;
}

QRect besideField(const QRect& field, const QSize& size, const QRect& room, const QSize& least) {
  constexpr int gap = 6;
  QPoint at(field.right() + gap, field.top());
  if (room.isValid()) {
    if (at.x() + size.width() > room.right() + 1)
      at.setX(field.left() - gap - size.width());
    if (at.x() < room.left()) {
      at = QPoint(field.left(), field.bottom() + gap);
      if (at.y() + size.height() > room.bottom() + 1 &&
          field.top() - gap - size.height() >= room.top())
        at.setY(field.top() - gap - size.height());
    }
  }
  return keptInside(QRect(at, size), room, least);
}

QRect freeScreenAreaFor(const QRect& frame, const QWidget* near) {
  QScreen* screen = frame.isValid() ? QGuiApplication::screenAt(frame.center()) : nullptr;
  if (!screen && near)
    screen = near->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QSize framedSize(const QWidget& window) {
  const QSize inner = window.size();
  QSize framed = window.frameGeometry().size().expandedTo(inner);
  // Until the window system has shown (mapped) the window, its frame is not known.
  if (framed == inner && window.isWindow() && !window.testAttribute(Qt::WA_Mapped) &&
      !(window.windowFlags() & Qt::FramelessWindowHint)) {
    const QStyle* style = window.style();
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int border =
        std::max(4, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window));
    framed += QSize(2 * border, title + 2 * border);
  }
  return framed;
}

void placeOnScreen(QWidget& window, const QPoint& at, const QSize& size, const QWidget* near) {
  const QSize border = framedSize(window) - window.size();
  // A window never shows smaller than its least size, whatever size it was left at.
  const QSize least = leastSize(window);
  const QRect frame(at, size.expandedTo(least) + border);
  const QRect room = freeScreenAreaFor(frame, near ? near : window.parentWidget());
  const QRect kept = keptInside(frame, room, least + border);
  window.move(kept.topLeft());
  window.resize(kept.size() - border);
}

void keepOnScreen(QWidget& window, const QWidget* near) {
  if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
    return;
  // A window shown or moved has a place of its own; until then only its size is kept.
  if (window.isVisible() || window.testAttribute(Qt::WA_Moved)) {
    placeOnScreen(window, window.pos(), window.size(), near);
    return;
  }
  const QSize framed = framedSize(window);
  const QSize border = framed - window.size();
  const QRect room = freeScreenAreaFor(QRect(), near ? near : window.parentWidget());
  const QSize kept =
      keptInside(QRect(room.topLeft(), framed), room, leastSize(window) + border).size();
  if (kept != framed)
    window.resize(kept - border);
}

void placeBeside(QWidget& window, const QWidget& field) {
  const QRect f(field.mapToGlobal(QPoint(0, 0)), field.size());
  const QSize border = framedSize(window) - window.size();
  const QRect beside = besideField(f, window.size() + border, freeScreenAreaFor(f, &field),
                                   leastSize(window) + border);
  placeOnScreen(window, beside.topLeft(), beside.size() - border, &field);
}

void keepInWorkspace(QMdiSubWindow& sub) {
  QMdiArea* area = sub.mdiArea();
  if (!area || (sub.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
    return;
  sub.setGeometry(keptInside(sub.geometry(), area->viewport()->rect(), leastSize(sub)));
}

} // namespace ptl

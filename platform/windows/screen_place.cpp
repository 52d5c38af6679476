#include "platform/windows/screen_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ptl {

QRect keptInside(const QRect& frame, const QRect& room) {
  if (!room.isValid() || !frame.isValid())
    return frame;
  QRect r(frame.topLeft(), frame.size().boundedTo(room.size()));
  r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
  return r;
}

QRect freeScreenAreaFor(const QRect& frame, const QWidget* near) {
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen && near)
    screen = near->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QSize framedSize(const QWidget& window) {
  const QSize inner = window.size();
  QSize framed = window.frameGeometry().size().expandedTo(inner);
  if (framed == inner && window.isWindow() && !window.isVisible() &&
      !(window.windowFlags() & Qt::FramelessWindowHint)) {
    const QStyle* style = window.style();
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int border =
        std::max(4, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window));
    framed += QSize(2 * border, title + 2 * border);
  }
  return framed;
}

} // namespace ptl

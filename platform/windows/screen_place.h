#pragma once
// Where a window may stand: wholly inside the room it is given (a screen's free area, the
// workspace), wherever it was asked to stand.

#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace ptl {

// `frame` moved the least it must to lie wholly inside `room`; a frame larger than the room is
// cut to it. An invalid room leaves the frame as it is.
QRect keptInside(const QRect& frame, const QRect& room);

// The free area (without panels and docks) of the screen that holds most of `frame`: the screen
// under its centre, else the one of `near` (a window it belongs with), else the primary screen.
// Null where there is no screen at all.
QRect freeScreenAreaFor(const QRect& frame, const QWidget* near = nullptr);

// The size `window` takes on the screen once shown, with its frame: before the window system has
// framed it, a title bar and borders are allowed for.
QSize framedSize(const QWidget& window);

} // namespace ptl

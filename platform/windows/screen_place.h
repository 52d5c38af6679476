#pragma once
// Where a window may stand: wholly inside the room it is given (a screen's free area, the
// workspace), wherever it was asked to stand. One rule for every window: the frame, the main
// window, the procedures' windows, the pickers and the report previews. A window placed on the
// screen (placeOnScreen, keepOnScreen, placeBeside) also keeps below the menu bar of the main
// window showing across the top of its screen, so that the menu's titles stay in sight.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QMdiSubWindow;
class QScreen;
class QWidget;

namespace ptl {

// `frame` moved the least it must to lie wholly inside `room`; a frame larger than the room is
// cut to it, but never below `least` (a window's least size): what is larger still stands from the
// room's left or top edge. An invalid room leaves the frame as it is.
QRect keptInside(const QRect& frame, const QRect& room, const QSize& least = {});

// Where a picker of `size` (its frame) stands beside the field `field` asked from, never over it:
// to the right of the field; where that leaves the room, to its left; where neither side has room,
// below it, or above it. It covers none of `keepClear` (its form's buttons) where it can stand
// whole elsewhere beside the field, else where it can stand there cut no lower than `least` (its
// list scrolls); where it can do neither, it stands clear of `foot` (the form's OK and Cancel;
// all of `keepClear` where none are given) over the field, as near as it can, else at the room's
// top or foot; only where no place clears them, beside the field as if nothing were to be kept
// clear. Always kept inside `room` as keptInside keeps it.
QRect besideField(const QRect& field, const QSize& size, const QRect& room, const QSize& least = {},
                  const std::vector<QRect>& keepClear = {}, const std::vector<QRect>& foot = {});

// The free area (without panels and docks) of the screen that holds most of `frame`: the screen
// under its centre, else the one of `near` (a window it belongs with), else the primary screen.
// An invalid frame (a window not placed yet) takes `near`'s screen. Null where there is no screen.
QRect freeScreenAreaFor(const QRect& frame, const QWidget* near = nullptr);

// The size `window` takes on the screen once shown, with its frame: before the window system has
// framed it, a title bar and borders are allowed for.
QSize framedSize(const QWidget& window);

// Gives the top-level `window` the place it was left at (its frame's top left corner `at`, as
// pos() tells it; its own `size`, as size() tells it) kept wholly on the free area of the screen
// that holds most of it (`near`: the window it opens over, its parent where not given): moved as
// keptInside moves its frame, and made smaller where the screen is, down to its least size.
void placeOnScreen(QWidget& window, const QPoint& at, const QSize& size,
                   const QWidget* near = nullptr);

// Keeps the top-level `window` wholly on the screen where it stands now, as placeOnScreen keeps
// it. One not placed yet (the window system places it, within the screen, as it shows) is only
// made no larger than the screen; a maximized one stays as it is.
void keepOnScreen(QWidget& window, const QWidget* near = nullptr);

// For the top-level `window` just shown maximized: where no window manager maximizes it (a bare X
// server draws no frame and leaves it at the size it was placed at, less a frame it never got), it
// takes the whole free area of its screen itself, once the window system has shown it. A window
// that was maximized, or that is framed, is left to its window manager.
void fillScreenWhereNothingMaximizes(QWidget& window);

// A window whose controls need more height or width than the free area of its screen (a large
// font on a small screen) gets them in a scroll area, so that it fits the screen and every
// control, its buttons included, can be scrolled to. True when it did. Nothing changes for a
// window that fits.
bool scrollWhenLargerThanScreen(QWidget& window);
// The same within `room`, the size the window's own area may take (a workspace's, less the frame
// of the window in it).
bool scrollWhenLargerThan(QWidget& window, const QSize& room);

// Places the top-level `window` (a picker) beside `field`, as besideField places it on the field's
// screen, clear of the buttons of the field's window (but for those on the field's own row, its
// look-up's or calendar's). `at`, where given, is the part of the field that asked (a list's
// cell), in the field's own coordinates.
void placeBeside(QWidget& window, const QWidget& field, const QRect& at = {});

// The field a picker opened now was asked for from: the widget with the focus in the window the
// user works in (the window in front that waits for an answer, else the active window), else the
// widget that had the focus last (once followFocus() has been called), where it is shown; null
// where there is none.
QWidget* askingField();
// From now on, remembers which widget had the focus last, for askingField().
void followFocus();
// The part of `field` that asked, in its own coordinates: the current cell of a list (one edited
// has its editor in it), else the whole field.
QRect askingPart(const QWidget& field);

// Keeps a window's frame in the workspace wholly inside the workspace's visible area, as
// keptInside keeps it; a maximized or minimized one stays as it is.
void keepInWorkspace(QMdiSubWindow& sub);

} // namespace ptl

#pragma once
// The resizer over a Qt window: PRORESIZECLASS's arithmetic (resizer.h) applied to the window's
// own widgets, placed by hand in pixels.

#include "ui/resizer.h"

#include <QObject>

#include <memory>

class QWidget;

namespace ptl {

// The resizer of a Qt window whose registered controls are placed by hand, in pixels. Control
// numbers are the controls' places among the window's widgets (children before grandchildren's
// siblings, in creation order), counted from 1. RESIZE runs on every resize of the window.
// FIXMINIMUM also becomes the window's minimum size, and FIXWIDTH and FIXHEIGHT its fixed width
// and height, so that a window frame cannot be dragged past them in the first place.
class WidgetResizer : public QObject, public PRORESIZECLASS {
public:
  explicit WidgetResizer(UserPort* port = nullptr, QObject* parent = nullptr);
  ~WidgetResizer() override;

  void INIT(QWidget* window, BYTE fixMinimum, BYTE fixWidth, BYTE fixHeight);
  using PRORESIZECLASS::INIT;

  // The control's number in its window; 0 for a widget outside it.
  LONG feqOf(QWidget* control) const;
  // The control of a number; null when there is none.
  QWidget* controlOf(LONG feq) const;

  // The ADD operations by control; a widget outside the window is not registered.
  void addMoveXY(QWidget* control, REAL x, REAL y);
  void addMoveX(QWidget* control, REAL percentage);
  void addMoveY(QWidget* control, REAL percentage);
  void addResizeXY(QWidget* control, REAL width, REAL height);
  void addResizeX(QWidget* control, REAL percentage);
  void addResizeY(QWidget* control, REAL percentage);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class Surface;
  std::unique_ptr<Surface> m_surface;
};

} // namespace ptl

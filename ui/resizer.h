#pragma once
// Moves and resizes the controls of a resizable window when the user changes the window's size.
// Each registered control follows the change of the window's width and height by percentages of
// its own: 100 follows the window's edge fully (a button that stays at the bottom right, a list
// that grows with the window), 50 half of it, 0 not at all. The window can be kept from shrinking
// below its size at INIT, or held at a fixed width or height.
//
// PRORESIZECLASS does the arithmetic over any ResizableWindow; WidgetResizer (resizer_windows.h)
// serves a Qt window whose controls place themselves (no layout) and calls RESIZE on every size
// change. A window built with Qt layouts needs neither: its layout already does what percentages
// of 0 and 100 do.
//
// The method names are in capitals because the rest of the application refers to them that way.

#include "platform/base/types.h"

#include <functional>
#include <string>
#include <vector>

namespace ptl {

class QueueBase;
class UserPort;

// A control's position and size, in its window's units.
struct ControlBox {
  LONG x = 0;
  LONG y = 0;
  LONG width = 0;
  LONG height = 0;
  friend bool operator==(const ControlBox&, const ControlBox&) = default;
};

// What the resizer asks of a window. Controls are known by their numbers.
class ResizableWindow {
public:
  virtual ~ResizableWindow() = default;
  virtual LONG width() const = 0;
  virtual LONG height() const = 0;
  virtual void setWidth(LONG width) = 0;
  virtual void setHeight(LONG height) = 0;
  virtual ControlBox control(LONG feq) const = 0;
  virtual void setControl(LONG feq, const ControlBox& box) = 0;
};

class PRORESIZECLASS {
public:
  // One registered control.
  struct ResizeControl {
    LONG FEQ = 0;
    REAL MOVEX = 0;
    REAL MOVEY = 0;
    REAL RESIZEX = 0;
    REAL RESIZEY = 0;
    // Position and size after the last RESIZE.
    LONG XPOS = 0;
    LONG YPOS = 0;
    LONG WIDTH = 0;
    LONG HEIGHT = 0;
  };

  // `port` shows the queue viewer's messages; null drops them.
  explicit PRORESIZECLASS(UserPort* port = nullptr);
  virtual ~PRORESIZECLASS();
  PRORESIZECLASS(const PRORESIZECLASS&) = delete;
  PRORESIZECLASS& operator=(const PRORESIZECLASS&) = delete;

  // Ascending by FEQ, one entry per control.
  std::vector<ResizeControl> RESIZECONTROLQ;
  ResizableWindow* RESIZEWINDOW = nullptr;
  BYTE FIXMINIMUM = 0;
  BYTE FIXWIDTH = 0;
  BYTE FIXHEIGHT = 0;
  LONG WINDOWWIDTH = 0;
  LONG WINDOWHEIGHT = 0;
  LONG MINWIDTH = 0;
  LONG MINHEIGHT = 0;
  LONG PREVIOUSWIDTH = 0;
  LONG PREVIOUSHEIGHT = 0;
  LONG CURRENTWIDTH = 0;
  LONG CURRENTHEIGHT = 0;
  LONG WIDTHCHANGE = 0;
  LONG HEIGHTCHANGE = 0;

  // Each ADD finds or adds the control's entry (all percentages 0 when new) and sets only the
  // percentages it names.
  virtual void ADDMOVEXY(LONG feq, REAL x, REAL y);
  virtual void ADDMOVEX(LONG feq, REAL percentage);
  virtual void ADDMOVEY(LONG feq, REAL percentage);
  virtual void ADDRESIZEXY(LONG feq, REAL width, REAL height);
  virtual void ADDRESIZEX(LONG feq, REAL percentage);
  virtual void ADDRESIZEY(LONG feq, REAL percentage);
  // Records the window and its size, which becomes the minimum. May be repeated to take a new
  // minimum; the registrations stay.
  virtual void INIT(ResizableWindow& window, BYTE fixMinimum, BYTE fixWidth, BYTE fixHeight);
  // Applies the window's size change since the last RESIZE (or INIT) to the registered controls.
  virtual void RESIZE();
  // Shows the sizes and the registered controls in the queue viewer (nothing without the window
  // library).
  virtual void VIEW();

  // What VIEW shows: name and value rows of the sizes.
  std::vector<std::pair<std::string, std::string>> properties() const;
  // Shows a queue with a title; unset, the queue viewer does (modal, through uiWindows()).
  std::function<void(QueueBase& q, const std::string& title)> showQueue;

private:
  ResizeControl& entry(LONG feq);

  UserPort* m_port;
  bool m_resizing = false;
};

} // namespace ptl

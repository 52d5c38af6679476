/*
 * Keeps a sorted list of registered controls, each with four percentages. On RESIZE it adds those
 * shares of the window's width and height change to each control's position and size. INIT must
 * come first, because RESIZE does nothing without a window, while registrations may come before or
 * after it. The sizes and each control's resulting box stay in public fields between calls, and
 * VIEW copies them into two queues for the viewer.
 */
#include "ui/resizer.h"

#include "platform/framework/queue.h"
#include "ui/window_hooks.h"

#include <algorithm>
#include <cmath>

namespace ptl {

namespace {

// What VIEW shows: the sizes as name and value, and the registered controls.
#define RESIZEPROPERTYQ_FIELDS(F)                                                                  \
  F(VARNAME, String<40>, "@s40", "Name")                                                           \
  F(VARVAL, String<80>, "@s80", "Value")
#define RESIZEPROPERTYQ_KEYS(K)
PTL_DECLARE_RECORD(RESIZEPROPERTYQ, RESIZEPROPERTYQ_FIELDS, RESIZEPROPERTYQ_KEYS)
PTL_DEFINE_RECORD(RESIZEPROPERTYQ, RESIZEPROPERTYQ_FIELDS, RESIZEPROPERTYQ_KEYS,
                  {.label = "ResizePropertyQ", .prefix = "RP"})

#define RESIZECONTROLVIEW_FIELDS(F)                                                                \
  F(FEQ, LONG, "@n-7", "Control number")                                                           \
  F(MOVEX, REAL, "@n-7.2", "Share of the width change added to x")                                 \
  F(MOVEY, REAL, "@n-7.2", "Share of the height change added to y")                                \
  F(RESIZEX, REAL, "@n-7.2", "Share of the width change added to the width")                       \
  F(RESIZEY, REAL, "@n-7.2", "Share of the height change added to the height")                     \
  F(XPOS, LONG, "@n-7", "x after the last resize")                                                 \
  F(YPOS, LONG, "@n-7", "y after the last resize")                                                 \
  F(WIDTH, LONG, "@n-7", "Width after the last resize")                                            \
  F(HEIGHT, LONG, "@n-7", "Height after the last resize")
#define RESIZECONTROLVIEW_KEYS(K)
PTL_DECLARE_RECORD(RESIZECONTROLVIEW, RESIZECONTROLVIEW_FIELDS, RESIZECONTROLVIEW_KEYS)
PTL_DEFINE_RECORD(RESIZECONTROLVIEW, RESIZECONTROLVIEW_FIELDS, RESIZECONTROLVIEW_KEYS,
                  {.label = "ResizeControlQ", .prefix = "RC"})

// The new value is computed in floating point and rounded (halves away from zero) before it is
// set, each time from the control's value of the moment, so rounding adds up over resizes.
LONG follow(LONG current, LONG change, REAL percentage) {
  // For example, x 100 with a width change of 3 at 50 gives 101.5, which is set as 102; shrinking
  // back by 3 then gives 100.5, which is set as 101, not 100.
  return static_cast<LONG>(std::lround(current + change * percentage / 100.0));
}

} // namespace

PRORESIZECLASS::PRORESIZECLASS(UserPort* port) : m_port(port) {}

PRORESIZECLASS::~PRORESIZECLASS() = default;

// A binary search keeps RESIZECONTROLQ ascending by FEQ. A control not yet listed gets a zeroed
// entry inserted at its place, so registering it twice updates one entry. The reference points
// into the vector and holds only until the next insert.
PRORESIZECLASS::ResizeControl& PRORESIZECLASS::entry(LONG feq) {
  auto at = std::lower_bound(RESIZECONTROLQ.begin(), RESIZECONTROLQ.end(), feq,
                             [](const ResizeControl& c, LONG f) { return c.FEQ < f; });
  if (at == RESIZECONTROLQ.end() || at->FEQ != feq) {
    ResizeControl fresh;
    fresh.FEQ = feq;
    at = RESIZECONTROLQ.insert(at, fresh);
  }
  return *at;
}

void PRORESIZECLASS::ADDMOVEXY(LONG feq, REAL x, REAL y) {
  ResizeControl& c = entry(feq);
  c.MOVEX = x;
  c.MOVEY = y;
}

void PRORESIZECLASS::ADDMOVEX(LONG feq, REAL percentage) {
  entry(feq).MOVEX = percentage;
}

void PRORESIZECLASS::ADDMOVEY(LONG feq, REAL percentage) {
  entry(feq).MOVEY = percentage;
}

void PRORESIZECLASS::ADDRESIZEXY(LONG feq, REAL width, REAL height) {
  ResizeControl& c = entry(feq);
  c.RESIZEX = width;
  c.RESIZEY = height;
}

void PRORESIZECLASS::ADDRESIZEX(LONG feq, REAL percentage) {
  entry(feq).RESIZEX = percentage;
}

void PRORESIZECLASS::ADDRESIZEY(LONG feq, REAL percentage) {
  entry(feq).RESIZEY = percentage;
}

// Previous and current sizes are set to the window's present size, so a change made before INIT is
// never passed on to the controls.
void PRORESIZECLASS::INIT(ResizableWindow& window, BYTE fixMinimum, BYTE fixWidth, BYTE fixHeight) {
  RESIZEWINDOW = &window;
  FIXMINIMUM = fixMinimum;
  FIXWIDTH = fixWidth;
  FIXHEIGHT = fixHeight;
  WINDOWWIDTH = window.width();
  WINDOWHEIGHT = window.height();
  MINWIDTH = PREVIOUSWIDTH = CURRENTWIDTH = WINDOWWIDTH;
  MINHEIGHT = PREVIOUSHEIGHT = CURRENTHEIGHT = WINDOWHEIGHT;
}

void PRORESIZECLASS::RESIZE() {
  // Setting the window's size back reports another size change; that one is this one.
  if (!RESIZEWINDOW || m_resizing)
    return;
  m_resizing = true;
  ResizableWindow& w = *RESIZEWINDOW;
  CURRENTWIDTH = w.width();
  // FIXMINIMUM sets a smaller width back to the minimum, and FIXWIDTH sets any other width back.
  // For example, with minimum 400 and FIXMINIMUM, a window dragged to 350 returns to 400, and the
  // change is measured from 400.
  if ((FIXMINIMUM && CURRENTWIDTH < MINWIDTH) || (FIXWIDTH && CURRENTWIDTH != MINWIDTH)) {
    w.setWidth(MINWIDTH);
    CURRENTWIDTH = MINWIDTH;
  }
  CURRENTHEIGHT = w.height();
  if ((FIXMINIMUM && CURRENTHEIGHT < MINHEIGHT) || (FIXHEIGHT && CURRENTHEIGHT != MINHEIGHT)) {
    w.setHeight(MINHEIGHT);
    CURRENTHEIGHT = MINHEIGHT;
  }
  // For example, previous width 400 and current width 460 give a change of 60. A control at x 300
  // with MOVEX 100 then goes to 360, and one 200 wide with RESIZEX 50 becomes 230.
  WIDTHCHANGE = CURRENTWIDTH - PREVIOUSWIDTH;
  HEIGHTCHANGE = CURRENTHEIGHT - PREVIOUSHEIGHT;
  for (ResizeControl& c : RESIZECONTROLQ) {
    // The box is read from the window each time, not from XPOS and the rest, so a control moved
    // elsewhere follows from where it now is.
    ControlBox box = w.control(c.FEQ);
    if (WIDTHCHANGE != 0 && c.MOVEX != 0)
      box.x = follow(box.x, WIDTHCHANGE, c.MOVEX);
    if (HEIGHTCHANGE != 0 && c.MOVEY != 0)
      box.y = follow(box.y, HEIGHTCHANGE, c.MOVEY);
    if (WIDTHCHANGE != 0 && c.RESIZEX != 0)
      box.width = follow(box.width, WIDTHCHANGE, c.RESIZEX);
    if (HEIGHTCHANGE != 0 && c.RESIZEY != 0)
      box.height = follow(box.height, HEIGHTCHANGE, c.RESIZEY);
    w.setControl(c.FEQ, box);
    // Reading the box back after setting it records what the window actually applied.
    ControlBox now = w.control(c.FEQ);
    c.XPOS = now.x;
    c.YPOS = now.y;
    c.WIDTH = now.width;
    c.HEIGHT = now.height;
  }
  // The next RESIZE measures its change from this size.
  PREVIOUSWIDTH = CURRENTWIDTH;
  PREVIOUSHEIGHT = CURRENTHEIGHT;
  m_resizing = false;
}

std::vector<std::pair<std::string, std::string>> PRORESIZECLASS::properties() const {
  return {{"WindowWidth", std::to_string(WINDOWWIDTH)},
          {"WindowHeight", std::to_string(WINDOWHEIGHT)},
          {"PreviousWidth", std::to_string(PREVIOUSWIDTH)},
          {"PreviousHeight", std::to_string(PREVIOUSHEIGHT)},
          {"CurrentWidth", std::to_string(CURRENTWIDTH)},
          {"CurrentHeight", std::to_string(CURRENTHEIGHT)},
          {"WidthChange", std::to_string(WIDTHCHANGE)},
          {"HeightChange", std::to_string(HEIGHTCHANGE)},
          {"MinWidth", std::to_string(MINWIDTH)},
          {"MinHeight", std::to_string(MINHEIGHT)}};
}

// showQueue takes precedence over the library's viewQueue, and with neither set nothing is shown.
// The sizes are shown first, then every registered control, both copied fresh from the current
// state.
void PRORESIZECLASS::VIEW() {
  auto show = [this](QueueBase& q, const std::string& title) {
    if (showQueue)
      showQueue(q, title);
    else if (const auto& view = uiWindows().viewQueue)
      view(q, title, m_port);
  };
  Queue<RESIZEPROPERTYQ> props;
  for (const auto& [name, value] : properties()) {
    props.buffer().VARNAME = name;
    props.buffer().VARVAL = value;
    props.add();
  }
  show(props, "Properties");
  Queue<RESIZECONTROLVIEW> controls;
  for (const ResizeControl& c : RESIZECONTROLQ) {
    auto& e = controls.buffer();
    e.FEQ = c.FEQ;
    e.MOVEX = c.MOVEX;
    e.MOVEY = c.MOVEY;
    e.RESIZEX = c.RESIZEX;
    e.RESIZEY = c.RESIZEY;
    e.XPOS = c.XPOS;
    e.YPOS = c.YPOS;
    e.WIDTH = c.WIDTH;
    e.HEIGHT = c.HEIGHT;
    controls.add();
  }
  show(controls, "ResizeControlQ");
}

} // namespace ptl

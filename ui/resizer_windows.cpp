/*
 * Adapts a Qt window to PRORESIZECLASS. The nested Surface implements ResizableWindow by reading
 * and setting the window's size and the geometry of the child widgets it has numbered.
 * WidgetResizer owns one Surface for the window it watches. INIT must run first: it builds the
 * Surface and the event filter, runs the base INIT, then copies the FIX flags onto Qt's size
 * limits. The add methods turn a widget into its number through the Surface and pass it to the
 * base ADD operations, and every Resize event of the watched window then calls RESIZE.
 */
#include "ui/resizer_windows.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>

namespace ptl {

class WidgetResizer::Surface : public ResizableWindow {
public:
  // The window is held in a QPointer, so if the window is destroyed the size getters return 0 and
  // the setters do nothing.
  explicit Surface(QWidget* window) : m_window(window) {}

  QWidget* window() const { return m_window; }

  LONG width() const override { return m_window ? m_window->width() : 0; }
  LONG height() const override { return m_window ? m_window->height() : 0; }
  void setWidth(LONG w) override {
    if (m_window)
      m_window->resize(w, m_window->height());
  }
  void setHeight(LONG h) override {
    if (m_window)
      m_window->resize(m_window->width(), h);
  }
  // A number that was never handed out, or whose widget is gone, gives an empty box.
  ControlBox control(LONG feq) const override {
    QWidget* c = controlOf(feq);
    if (!c)
      return {};
    QRect g = c->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
  }
  void setControl(LONG feq, const ControlBox& box) override {
    // Unknown numbers are ignored, and negative widths or heights are clamped to 0 before they are
    // applied.
    if (QWidget* c = controlOf(feq))
      c->setGeometry(box.x, box.y, std::max<LONG>(0, box.width), std::max<LONG>(0, box.height));
  }

  // A widget's number is its index in findChildren plus one, so the third widget found gets 3. The
  // number is remembered in m_controls so that control and setControl can reach the widget later.
  // Null, or a widget not under the window, gives 0.
  LONG number(QWidget* control) {
    if (!m_window || !control)
      return 0;
    const QList<QWidget*> all = m_window->findChildren<QWidget*>();
    qsizetype at = all.indexOf(control);
    if (at < 0)
      return 0;
    LONG feq = static_cast<LONG>(at + 1);
    m_controls[feq] = control;
    return feq;
  }
  // A QPointer whose widget was destroyed yields null here, not a dangling pointer.
  QWidget* controlOf(LONG feq) const {
    auto at = m_controls.find(feq);
    return at == m_controls.end() ? nullptr : at->second.data();
  }

private:
  QPointer<QWidget> m_window;
  // Holds only the controls numbered so far, keyed by their number.
  std::map<LONG, QPointer<QWidget>> m_controls;
};

WidgetResizer::WidgetResizer(UserPort* port, QObject* parent)
    : QObject(parent), PRORESIZECLASS(port) {}

// The filter is removed only while the window still exists.
WidgetResizer::~WidgetResizer() {
  if (m_surface && m_surface->window())
    m_surface->window()->removeEventFilter(this);
}

void WidgetResizer::INIT(QWidget* window, BYTE fixMinimum, BYTE fixWidth, BYTE fixHeight) {
  // The same window keeps its Surface and its numbered controls. A different window first loses
  // the old filter, so that resizes of the old window no longer trigger RESIZE.
  if (!m_surface || m_surface->window() != window) {
    if (m_surface && m_surface->window())
      m_surface->window()->removeEventFilter(this);
    m_surface = std::make_unique<Surface>(window);
    window->installEventFilter(this);
  }
  // MINWIDTH and MINHEIGHT are read only after the base INIT has run on the surface.
  PRORESIZECLASS::INIT(*m_surface, fixMinimum, fixWidth, fixHeight);
  if (FIXMINIMUM)
    window->setMinimumSize(MINWIDTH, MINHEIGHT);
  if (FIXWIDTH)
    window->setFixedWidth(MINWIDTH);
  if (FIXHEIGHT)
    window->setFixedHeight(MINHEIGHT);
}

LONG WidgetResizer::feqOf(QWidget* control) const {
  return m_surface ? m_surface->number(control) : 0;
}

QWidget* WidgetResizer::controlOf(LONG feq) const {
  return m_surface ? m_surface->controlOf(feq) : nullptr;
}

void WidgetResizer::addMoveXY(QWidget* control, REAL x, REAL y) {
  // A number of 0 marks a widget outside the window, so nothing is registered for it; the same
  // check guards each add method below.
  if (LONG feq = feqOf(control))
    ADDMOVEXY(feq, x, y);
}

void WidgetResizer::addMoveX(QWidget* control, REAL percentage) {
  if (LONG feq = feqOf(control))
    ADDMOVEX(feq, percentage);
}

void WidgetResizer::addMoveY(QWidget* control, REAL percentage) {
  if (LONG feq = feqOf(control))
    ADDMOVEY(feq, percentage);
}

void WidgetResizer::addResizeXY(QWidget* control, REAL width, REAL height) {
  if (LONG feq = feqOf(control))
    ADDRESIZEXY(feq, width, height);
}

void WidgetResizer::addResizeX(QWidget* control, REAL percentage) {
  if (LONG feq = feqOf(control))
    ADDRESIZEX(feq, percentage);
}

void WidgetResizer::addResizeY(QWidget* control, REAL percentage) {
  if (LONG feq = feqOf(control))
    ADDRESIZEY(feq, percentage);
}

// Only Resize events of the watched window trigger RESIZE. The base result is returned, so the
// event still reaches the window.
bool WidgetResizer::eventFilter(QObject* watched, QEvent* event) {
  if (m_surface && watched == m_surface->window() && event->type() == QEvent::Resize)
    RESIZE();
  return QObject::eventFilter(watched, event);
}

} // namespace ptl

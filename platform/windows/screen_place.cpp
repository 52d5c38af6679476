#include "platform/windows/screen_place.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <vector>

namespace ptl {

namespace {

// The least size a window's layout (or its own minimum) lets it take.
QSize leastSize(const QWidget& w) {
  return w.minimumSize().expandedTo(w.minimumSizeHint()).expandedTo(QSize(0, 0));
}

// The main window's menu bar showing across the top of `room` (where a form or picker of
// `window` would cover its titles), as it stands on the screen; null where there is none.
QRect menuBarOver(const QRect& room, const QWidget& window) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* main = qobject_cast<QMainWindow*>(top);
    if (!main || main == &window || !main->isVisible() || main->isMinimized())
      continue;
    const QWidget* bar = main->menuWidget();
    if (!bar || !bar->isVisible())
      continue;
    const QRect r(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    if (r.intersects(room) && r.top() < room.center().y())
      return r;
  }
  return {};
}

// `room` less the part above the foot of a main window's menu bar: a window placed there leaves
// the menu's titles in sight.
QRect clearOfMenus(QRect room, const QWidget& window) {
  if (!room.isValid())
    return room;
  if (const QRect bar = menuBarOver(room, window); bar.isValid())
    room.setTop(std::max(room.top(), bar.bottom() + 1));
  return room;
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

namespace {

// Where a picker may stand beside its field, most wanted first: to the field's right or left, its
// top level with the field's (the field's row and the rows below it stay in view); under the
// field; above it; to the right or left, its foot level with the field's (the rows above stay in
// view). `down` is whether it reaches down from its top, and may be cut short at its foot.
struct BesideTry {
  QRect frame;
  bool down;
};

std::vector<BesideTry> besideTries(const QRect& field, const QSize& size) {
  constexpr int gap = 6;
  const int right = field.right() + gap, left = field.left() - gap - size.width();
  const int upTo = field.bottom() + 1 - size.height();
  return {{QRect(QPoint(right, field.top()), size), true},
          {QRect(QPoint(left, field.top()), size), true},
          {QRect(QPoint(field.left(), field.bottom() + gap), size), true},
          {QRect(QPoint(field.left(), field.top() - gap - size.height()), size), false},
          {QRect(QPoint(right, upTo), size), false},
          {QRect(QPoint(left, upTo), size), false}};
}

bool coversAny(const QRect& frame, const std::vector<QRect>& keepClear) {
  return std::any_of(keepClear.begin(), keepClear.end(),
                     [&frame](const QRect& r) { return frame.intersects(r); });
}

// `frame` (already inside `room`) cut short, from its foot when it reaches down, else from its top,
// until it covers none of `keepClear` and stays in `room`; invalid when that leaves it lower than
// `least`.
QRect cutClear(QRect frame, bool down, const QRect& room, const std::vector<QRect>& keepClear,
               int least) {
  constexpr int gap = 6;
  for (const QRect& r : keepClear) {
    if (!frame.intersects(r))
      continue;
    if (down && r.top() > frame.top())
      frame.setBottom(r.top() - gap - 1);
    else if (!down && r.bottom() < frame.bottom())
      frame.setTop(r.bottom() + gap + 1);
    else
      return {};
  }
  if (room.isValid())
    frame = frame.intersected(room);
  if (frame.height() < std::max(least, 1) || coversAny(frame, keepClear))
    return {};
  return frame;
}

} // namespace

namespace {

// Beside the field and clear of `clear`: whole where it can, else cut short (its list scrolls)
// down to `least`, the tallest that is; invalid where neither.
QRect clearBeside(const QRect& field, const std::vector<BesideTry>& tries,
                  const std::vector<QRect>& kept, const QRect& room, const QSize& least,
                  const std::vector<QRect>& clear) {
  for (const QRect& k : kept)
    if (!k.intersects(field) && !coversAny(k, clear) && (!room.isValid() || room.contains(k)))
      return k;
  QRect best;
  for (std::size_t i = 0; i < tries.size() && !clear.empty(); ++i) {
    // From where it was wanted, not where the room's edge pushed it.
    QRect wanted = kept[i];
    if (tries[i].down)
      wanted.moveTop(std::max(tries[i].frame.top(), room.isValid() ? room.top() : INT_MIN));
    else
      wanted.moveBottom(
          std::min(tries[i].frame.bottom(), room.isValid() ? room.bottom() : INT_MAX));
    if (wanted.intersects(field))
      continue;
    const QRect cut = cutClear(wanted, tries[i].down, room, clear, least.height());
    if (cut.isValid() && !cut.intersects(field) && cut.height() > best.height())
      best = cut;
  }
  return best;
}

} // namespace

QRect besideField(const QRect& field, const QSize& size, const QRect& room, const QSize& least,
                  const std::vector<QRect>& keepClear, const std::vector<QRect>& foot) {
  const std::vector<BesideTry> tries = besideTries(field, size);
  std::vector<QRect> kept;
  for (const BesideTry& t : tries)
    kept.push_back(keptInside(t.frame, room, least));
  // Clear of every button, else of the form's OK and Cancel alone.
  if (QRect r = clearBeside(field, tries, kept, room, least, keepClear); r.isValid())
    return r;
  if (!foot.empty())
    if (QRect r = clearBeside(field, tries, kept, room, least, foot); r.isValid())
      return r;
  // Too large to stand beside the field clear of them: clear of them over the field (the choice
  // it asks for is made in the picker), as near as it can, else from the screen's top or foot,
  // cut short where it must.
  const std::vector<QRect>& closing = foot.empty() ? keepClear : foot;
  if (!closing.empty() && room.isValid()) {
    std::vector<BesideTry> over;
    for (std::size_t i = 0; i < tries.size(); ++i)
      over.push_back({kept[i], tries[i].down});
    QRect atTop = kept[3], atFoot = kept[2];
    atTop.moveTop(room.top());
    atFoot.moveBottom(room.bottom());
    over.push_back({atTop, true});
    over.push_back({atFoot, false});
    QRect best;
    for (const BesideTry& o : over) {
      if (!coversAny(o.frame, closing) && room.contains(o.frame))
        return o.frame;
      const QRect cut = cutClear(o.frame, o.down, room, closing, least.height());
      if (cut.isValid() && cut.height() > best.height())
        best = cut;
    }
    if (best.isValid())
      return best;
  }
  // Nowhere clear of the buttons: beside the field all the same, never over it where the room
  // allows.
  if (room.isValid()) {
    if (!kept[0].intersects(field) && kept[0].left() == tries[0].frame.left())
      return kept[0];
    if (!kept[1].intersects(field) && kept[1].left() == tries[1].frame.left())
      return kept[1];
    QRect below = tries[2].frame;
    if (below.bottom() > room.bottom() && tries[3].frame.top() >= room.top())
      below = tries[3].frame;
    return keptInside(below, room, least);
  }
  return kept[0];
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
  // Until the window system has shown (mapped) the window, its frame is not known: it is framed
  // as the windows it shows already are (none at all where it draws no frames), or, with none shown
  // yet, with a title bar and borders.
  if (framed == inner && window.isWindow() && !window.testAttribute(Qt::WA_Mapped) &&
      !(window.windowFlags() & Qt::FramelessWindowHint)) {
    for (const QWidget* shown : QApplication::topLevelWidgets())
      if (shown != &window && shown->isVisible() && shown->windowHandle() &&
          (shown->windowType() == Qt::Window || shown->windowType() == Qt::Dialog) &&
          !(shown->windowFlags() & Qt::FramelessWindowHint) &&
          !(shown->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return inner + (shown->frameGeometry().size() - shown->size());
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
  const QRect room =
      clearOfMenus(freeScreenAreaFor(frame, near ? near : window.parentWidget()), window);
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
  const QRect screen = freeScreenAreaFor(QRect(), near ? near : window.parentWidget());
  const QRect room = clearOfMenus(screen, window);
  const QSize kept =
      keptInside(QRect(room.topLeft(), framed), room, leastSize(window) + border).size();
  if (kept != framed)
    window.resize(kept - border);
  // Where a main window's menu shows, the window is placed here, centred over the window it
  // opens over as a dialog is, but clear of the menu's titles.
  if (room != screen) {
    const QWidget* over = near ? near : window.parentWidget();
    const QRect centreOf = over ? over->window()->frameGeometry() : room;
    const QRect centred(centreOf.center() - QPoint(kept.width() / 2, kept.height() / 2), kept);
    placeOnScreen(window, centred.topLeft(), kept - border, near);
  }
}

namespace {

// The window system answers a show after the events in hand (it maps the window, then a window
// manager frames and maximizes it): asked again until it was mapped, then once more a little
// later (`triesLeft` -1), so that a window manager's frame has been told.
void fillScreenOnceShown(const QPointer<QWidget>& w, int triesLeft) {
  constexpr int kWait = 50, kSettle = 200;
  if (!w || !(w->windowState() & Qt::WindowMaximized))
    return;
  if (!w->testAttribute(Qt::WA_Mapped)) {
    if (triesLeft > 0)
      QTimer::singleShot(kWait, w, [w, triesLeft] { fillScreenOnceShown(w, triesLeft - 1); });
    return;
  }
  if (triesLeft >= 0) {
    QTimer::singleShot(kSettle, w, [w] { fillScreenOnceShown(w, -1); });
    return;
  }
  const QRect room = freeScreenAreaFor(w->frameGeometry(), w);
  if (room.isValid() && w->frameGeometry() == w->geometry() && w->geometry() != room)
    w->setGeometry(room);
}

} // namespace

void fillScreenWhereNothingMaximizes(QWidget& window) {
  constexpr int kTries = 40;
  fillScreenOnceShown(QPointer<QWidget>(&window), kTries);
}

namespace {

// The row of buttons that closes a window's layout (OK and Cancel, a list's Select and Close),
// taken out of it; nothing when the layout ends otherwise, or when the row is wider than `width`
// (a large font): kept below the page, it would be squeezed until its buttons' texts were cut, so
// it scrolls with the rest.
QLayout* takeButtonRow(QLayout& layout, int width) {
  auto* box = qobject_cast<QBoxLayout*>(&layout);
  if (!box || box->count() < 2)
    return nullptr;
  QLayout* row = box->itemAt(box->count() - 1)->layout();
  if (!row)
    return nullptr;
  bool buttons = false;
  for (int i = 0; i < row->count(); ++i) {
    QLayoutItem* item = row->itemAt(i);
    if (item->spacerItem())
      continue;
    if (!qobject_cast<QAbstractButton*>(item->widget()))
      return nullptr;
    buttons = true;
  }
  if (!buttons || row->minimumSize().width() > width)
    return nullptr;
  box->takeAt(box->count() - 1);
  return row;
}

} // namespace

bool scrollWhenLargerThanScreen(QWidget& window) {
  // The room inside the window's frame: a title bar and borders are allowed for, as framedSize
  // does for a window not shown yet.
  const QRect room = clearOfMenus(freeScreenAreaFor(QRect(), window.parentWidget()), window);
  if (!room.isValid())
    return false;
  return scrollWhenLargerThan(window, room.size() - (framedSize(window) - window.size()));
}

bool scrollWhenLargerThan(QWidget& window, const QSize& room) {
  QLayout* layout = window.layout();
  if (!layout || window.findChild<QScrollArea*>("?WindowScroll", Qt::FindDirectChildrenOnly))
    return false;
  layout->activate();
  const QSize least = leastSize(window);
  if (least.height() <= room.height() && least.width() <= room.width())
    return false;
  // The window's controls move, with their layout, onto a page inside the scroll area; its row
  // of buttons stays below it, always in sight.
  const QMargins margins = layout->contentsMargins();
  QLayout* buttons = takeButtonRow(*layout, room.width());
  auto* page = new QWidget;
  page->setObjectName("?WindowPage");
  page->setLayout(layout);
  auto* scroll = new QScrollArea(&window);
  scroll->setObjectName("?WindowScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  auto* outer = new QVBoxLayout(&window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  QSize wanted = page->sizeHint().expandedTo(page->minimumSizeHint()) +
                 QSize(scroll->verticalScrollBar()->sizeHint().width(),
                       scroll->horizontalScrollBar()->sizeHint().height());
  if (buttons) {
    buttons->setContentsMargins(margins.left(), margins.bottom(), margins.right(),
                                margins.bottom());
    outer->addLayout(buttons);
    wanted.rheight() += buttons->sizeHint().height();
  }
  // The fields scroll at any size; the row of buttons below them keeps its width wherever the
  // window is placed or sized later (a place remembered at a smaller font), or its buttons'
  // texts would be cut.
  window.setMinimumSize(buttons ? outer->minimumSize().width() : 0, 0);
  window.resize(wanted.boundedTo(room).expandedTo(window.minimumSize()));
  return true;
}

void placeBeside(QWidget& window, const QWidget& field, const QRect& at) {
  const QRect part = at.isValid() ? at : field.rect();
  const QRect f(field.mapToGlobal(part.topLeft()), part.size());
  std::vector<QRect> buttons;
  for (const QPushButton* b : field.window()->findChildren<QPushButton*>()) {
    if (!b->isVisible())
      continue;
    const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
    // A button on the field's own row is its look-up's or calendar's, which the picker answers.
    if (r.bottom() >= f.top() && r.top() <= f.bottom())
      continue;
    buttons.push_back(r);
  }
  // The buttons on the form's lowest row (OK and Cancel) stay clear whatever else is covered.
  std::vector<QRect> foot;
  const auto lowest =
      std::max_element(buttons.begin(), buttons.end(),
                       [](const QRect& a, const QRect& b) { return a.bottom() < b.bottom(); });
  for (const QRect& r : buttons)
    if (lowest != buttons.end() && r.bottom() >= lowest->top() && r.top() <= lowest->bottom())
      foot.push_back(r);
  // The form's prompts stay in sight too where the picker can stand elsewhere: the user reads
  // what the form asks for while choosing.
  std::vector<QRect> keepClear = buttons;
  for (const QLabel* l : field.window()->findChildren<QLabel*>()) {
    if (!l->isVisible() || (!l->buddy() && !l->text().trimmed().endsWith(':')))
      continue;
    const QRect r(l->mapToGlobal(QPoint(0, 0)), l->size());
    if (r.bottom() >= f.top() && r.top() <= f.bottom())
      continue; // the field's own prompt, on its row
    keepClear.push_back(r);
  }
  const QSize border = framedSize(window) - window.size();
  const QRect beside = besideField(f, window.size() + border,
                                   clearOfMenus(freeScreenAreaFor(f, &field), window),
                                   leastSize(window) + border, keepClear, foot);
  placeOnScreen(window, beside.topLeft(), beside.size() - border, &field);
}

namespace {

// The widgets that had the focus last, the latest last: the window system gives the focus back to
// a window some time after the window in front of it (a picker, gone since) closed.
std::vector<QPointer<QWidget>>& lastFocus() {
  static std::vector<QPointer<QWidget>> last;
  return last;
}

} // namespace

void followFocus() {
  static bool following = false;
  if (following || !qApp)
    return;
  following = true;
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
    if (!now)
      return;
    std::vector<QPointer<QWidget>>& last = lastFocus();
    std::erase_if(last, [now](const QPointer<QWidget>& w) { return !w || w == now; });
    constexpr std::size_t kRemembered = 8;
    if (last.size() >= kRemembered)
      last.erase(last.begin());
    last.emplace_back(now);
  });
}

QWidget* askingField() {
  // The window in front that waits for an answer is where the user works, active or not yet.
  QWidget* front = QApplication::activeModalWidget();
  if (!front)
    front = QApplication::activeWindow();
  for (QWidget* field : {front ? front->focusWidget() : nullptr, QApplication::focusWidget()})
    if (field && field->isVisible())
      return field;
  const std::vector<QPointer<QWidget>>& last = lastFocus();
  for (auto w = last.rbegin(); w != last.rend(); ++w)
    if (*w && (*w)->isVisible())
      return w->data();
  return nullptr;
}

QRect askingPart(const QWidget& field) {
  // A cell's editor is the field itself; a list without one asks from its current cell.
  const auto* list = qobject_cast<const QAbstractItemView*>(&field);
  if (!list)
    return field.rect();
  const QRect cell = list->visualRect(list->currentIndex());
  if (!cell.isValid() || !list->viewport()->rect().intersects(cell))
    return field.rect();
  return QRect(list->viewport()->mapTo(&field, cell.topLeft()), cell.size())
      .intersected(field.rect());
}

void keepInWorkspace(QMdiSubWindow& sub) {
  QMdiArea* area = sub.mdiArea();
  if (!area || (sub.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
    return;
  sub.setGeometry(keptInside(sub.geometry(), area->viewport()->rect(), leastSize(sub)));
}

} // namespace ptl

#include "platform/windows/tab_order.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <set>
#include <tuple>

namespace ptl {

namespace {

class Walk {
public:
  explicit Walk(QWidget* window) : m_window(window) {}

  std::vector<QWidget*> run() {
    if (m_window->layout())
      layout(m_window->layout());
    else
      children(m_window);
    return m_order;
  }

private:
  void add(QWidget* w) {
    if (m_seen.insert(w).second)
      m_order.push_back(w);
  }

  void children(QWidget* parent) {
    for (QObject* o : parent->children())
      if (auto* w = qobject_cast<QWidget*>(o))
        widget(w);
  }

  void widget(QWidget* w) {
    if (w->isWindow() || m_seen.count(w))
      return;
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      add(tabs); // its tab bar, through its focus proxy
      for (int i = 0; i < tabs->count(); ++i)
        widget(tabs->widget(i));
      return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
      for (int i = 0; i < stack->count(); ++i)
        widget(stack->widget(i));
      return;
    }
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      if (area->widget())
        widget(area->widget());
      return;
    }
    const bool takesTab = (w->focusPolicy() & Qt::TabFocus) != 0;
    if (takesTab)
      add(w);
    // A control that takes the focus is one stop, whatever it is made of; a group box holds
    // controls of its own.
    if (takesTab && !qobject_cast<QGroupBox*>(w))
      return;
    if (w->layout())
      layout(w->layout());
    else
      children(w);
  }

  void layout(QLayout* l) {
    struct Item {
      int row, column, index;
      QLayoutItem* item;
    };
    std::vector<Item> items;
    for (int i = 0; i < l->count(); ++i) {
      QLayoutItem* item = l->itemAt(i);
      int row = i, column = 0;
      if (auto* grid = qobject_cast<QGridLayout*>(l)) {
        int rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
      } else if (auto* form = qobject_cast<QFormLayout*>(l)) {
        QFormLayout::ItemRole role = QFormLayout::SpanningRole;
        form->getItemPosition(i, &row, &role);
        column = role == QFormLayout::FieldRole ? 1 : 0;
      } else if (auto* box = qobject_cast<QBoxLayout*>(l)) {
        if (box->direction() == QBoxLayout::RightToLeft ||
            box->direction() == QBoxLayout::BottomToTop)
          row = l->count() - 1 - i;
      }
      items.push_back({row, column, i, item});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      return std::tie(a.row, a.column, a.index) < std::tie(b.row, b.column, b.index);
    });
    for (const Item& i : items) {
      if (QWidget* w = i.item->widget())
        widget(w);
      else if (QLayout* inner = i.item->layout())
        layout(inner);
    }
  }

  QWidget* m_window;
  std::vector<QWidget*> m_order;
  std::set<QWidget*> m_seen;
};

} // namespace

std::vector<QWidget*> layoutTabOrder(QWidget* window) {
  if (!window)
    return {};
  return Walk(window).run();
}

namespace {

// Puts `w` right after `before` in the focus chain. Qt leaves the chain as it was when that means
// moving the control right after the window to the place right before it (the chain is a ring
// through the window): the control is first moved one stop on, out of that place.
void chainAfter(QWidget* before, QWidget* w) {
  QWidget::setTabOrder(before, w);
  if (before->nextInFocusChain() == w)
    return;
  QWidget* next = w->nextInFocusChain();
  while (next != w && next->focusPolicy() == Qt::NoFocus)
    next = next->nextInFocusChain();
  if (next == w || next == before)
    return;
  QWidget::setTabOrder(next, w);
  QWidget::setTabOrder(before, w);
}

} // namespace

void setTabOrderFromLayout(QWidget* window) {
  std::vector<QWidget*> order = layoutTabOrder(window);
  for (std::size_t i = 1; i < order.size(); ++i)
    chainAfter(order[i - 1], order[i]);
}

} // namespace ptl

#pragma once
// A list of the browse's small tool windows on which Enter does what a double click does.

#include <QKeyEvent>
#include <QTreeWidget>

#include <functional>

namespace ptl {

class EnterList : public QTreeWidget {
public:
  using QTreeWidget::QTreeWidget;
  std::function<void()> onEnter;

protected:
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onEnter) {
      onEnter();
      return;
    }
    QTreeWidget::keyPressEvent(e);
  }
};

} // namespace ptl

#include "platform/windows/select_browse.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace ptl {

bool SelectBrowseWindow::init() {
  if (!BrowseWindow::init())
    return false;
  for (const char* name : {"?Insert", "?Change", "?Delete", "?Help"})
    if (auto* b = findChild<QPushButton*>(name))
      b->hide();
  if (m_buttonIcons) {
    if (auto* b = findChild<QPushButton*>("?Select"))
      b->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    if (auto* b = findChild<QPushButton*>("?Close"))
      b->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  }
  // A value is never cut short: a column is widened to what its rows show.
  QTableView* view = list();
  const QAbstractItemView* rows = view;
  for (int c = 0; c < model()->columnCount(); ++c)
    view->setColumnWidth(c, std::max(view->columnWidth(c), rows->sizeHintForColumn(c)));
  resize(std::max(width(), view->horizontalHeader()->length() + 40), height());
  // The window never shrinks below the size it was laid out at.
  setMinimumSize(size());
  return true;
}

bool SelectBrowseWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list() && event->type() == QEvent::KeyPress && !editing()) {
    int key = static_cast<QKeyEvent*>(event)->key();
    // Nothing is added or deleted from a look-up.
    if (key == Qt::Key_Insert || key == Qt::Key_Delete)
      return true;
  }
  return BrowseWindow::eventFilter(watched, event);
}

} // namespace ptl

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
  for (BrowseButton b : {BrowseButton::Insert, BrowseButton::Change, BrowseButton::Delete,
                         BrowseButton::Help})
    button(b)->hide();
  if (m_buttonIcons) {
    button(BrowseButton::Select)->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    button(BrowseButton::Close)->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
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

} // namespace ptl

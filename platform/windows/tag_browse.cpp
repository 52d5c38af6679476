#include "platform/windows/tag_browse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>

namespace ptl {

TagListMouse::TagListMouse(QTableView* list, std::function<void()> tagOne,
                           std::function<void()> tagAll, std::function<void()> removeAll)
    : QObject(list), m_list(list), m_tagOne(std::move(tagOne)), m_tagAll(std::move(tagAll)),
      m_removeAll(std::move(removeAll)) {
  m_rightClick.setSingleShot(true);
  m_rightClick.setInterval(QApplication::doubleClickInterval());
  connect(&m_rightClick, &QTimer::timeout, this, [this] { m_tagAll(); });
  list->setContextMenuPolicy(Qt::PreventContextMenu);
  list->viewport()->installEventFilter(this);
}

bool TagListMouse::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_list->viewport())
    return false;
  if (event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      if (QModelIndex at = m_list->indexAt(mouse->position().toPoint()); at.isValid())
        m_list->setCurrentIndex(at);
      m_tagOne();
      return true;
    }
    if (mouse->button() == Qt::RightButton) {
      // The click before it began this gesture; it is not a Tag all of its own.
      m_rightClick.stop();
      m_skipRelease = true;
      m_removeAll();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    if (m_skipRelease)
      m_skipRelease = false;
    else
      m_rightClick.start();
  }
  return false;
}

void TagBrowseWindow::watchMouse(std::function<void()> tagOne, std::function<void()> tagAll,
                                 std::function<void()> removeAll) {
  m_mouse = new TagListMouse(list(), std::move(tagOne), std::move(tagAll), std::move(removeAll));
}

void TagBrowseWindow::forgetRightClick() {
  if (m_mouse)
    m_mouse->stop();
}

void TagBrowseWindow::kill() {
  forgetRightClick();
  SelectBrowseWindow::kill();
}

} // namespace ptl

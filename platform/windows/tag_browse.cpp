/*
 * Turns a select-browse window into a tag list. init builds the list after the TagListShape given
 * by setTagList, adds three buttons that run the TagActions, and hands the same actions to a
 * TagListMouse that filters the list viewport's mouse events. A right release starts a single-shot
 * timer that runs Tag all unless a right double click comes first. Whole-list tagging and kill
 * stop that timer, so a pending click cannot fire afterwards. Without a prior setTagList, init
 * leaves a plain select window.
 */
#include "platform/windows/tag_browse.h"

#include "platform/windows/tag_list.h"
#include "platform/windows/wait_cursor.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace ptl {

TagListMouse::TagListMouse(QTableView* list, std::function<void()> tagOne,
                           std::function<void()> tagAll, std::function<void()> removeAll)
    : QObject(list), m_list(list), m_tagOne(std::move(tagOne)), m_tagAll(std::move(tagAll)),
      m_removeAll(std::move(removeAll)) {
  m_rightClick.setSingleShot(true);
  // For example, with a 400 ms interval, a release at 0 ms starts the timer and a double click at
  // 250 ms stops it before Tag all runs.
  m_rightClick.setInterval(QApplication::doubleClickInterval());
  connect(&m_rightClick, &QTimer::timeout, this, [this] { m_tagAll(); });
  // With no context menu, a right click does only what this filter gives it.
  list->setContextMenuPolicy(Qt::PreventContextMenu);
  // A table view gets its mouse events through its viewport, so the filter goes there.
  list->viewport()->installEventFilter(this);
}

bool TagListMouse::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_list->viewport())
    return false;
  if (event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // A double click below the last row leaves the current row as it was, and that row is
      // tagged.
      if (QModelIndex at = m_list->indexAt(mouse->position().toPoint()); at.isValid())
        m_list->setCurrentIndex(at);
      m_tagOne();
      // Consuming the event keeps the view from also acting on the double click.
      return true;
    }
    if (mouse->button() == Qt::RightButton) {
      // The click before it began this gesture; it is not a Tag all of its own.
      m_rightClick.stop();
      // The release that follows this double click must not start the timer again, or Tag all
      // would run after Remove all.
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

bool TagBrowseWindow::init() {
  if (!SelectBrowseWindow::init())
    return false;
  // No shape given: the window stays a plain select list.
  if (!m_shape)
    return true;
  const TagListShape& shape = *m_shape;
  // A tag list chooses nothing, whatever its caller asked: it hands over only the flags.
  button(BrowseButton::Select)->hide();
  if (shape.listName)
    list()->setObjectName(shape.listName);
  QIcon tick = tagIcon(true), cross = tagIcon(false);
  auto tagButton = [&](const TagListShape::Button& b, const std::function<void()>& action,
                    const QIcon& icon) {
    // The action is captured by copy, so the button keeps it after init returns.
    QPushButton* added = addButton(b.text, b.name, [action] { action(); });
    if (shape.tickAndCross)
      added->setIcon(icon);
  };
  tagButton(shape.one, m_actions.one, tick);
  tagButton(shape.all, m_actions.all, tick);
  tagButton(shape.none, m_actions.none, cross);
  QPushButton* finished = button(BrowseButton::Close);
  if (shape.closeName)
    finished->setObjectName(shape.closeName);
  if (shape.tickAndCross)
    finished->setIcon(tick);
  if (shape.flagColumn >= 0)
    showTagIcons(model(), shape.flagColumn, shape.flagField);
  if (shape.stretchColumn >= 0) {
    // That column takes the spare width, so the flag keeps its icon beside it.
    QHeaderView* header = list()->horizontalHeader();
    // Left on, the last section would also take spare width beside the stretch column.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(shape.stretchColumn, QHeaderView::Stretch);
  } else {
    list()->horizontalHeader()->setStretchLastSection(true);
  }
  if (!shape.columnGroups.empty())
    addColumnGroups(shape.columnGroups);
  watchMouse(m_actions.one, m_actions.all, m_actions.none);
  addOwnControls();
  // The window grows to at least its size hint, never shrinks, and that size becomes its minimum.
  setMinimumSize(0, 0);
  resize(size().expandedTo(sizeHint()));
  setMinimumSize(size());
  return true;
}

void TagBrowseWindow::watchMouse(std::function<void()> tagOne, std::function<void()> tagAll,
                                 std::function<void()> removeAll) {
  // The filter is parented to the list, which deletes it.
  m_mouse = new TagListMouse(list(), std::move(tagOne), std::move(tagAll), std::move(removeAll));
}

void TagBrowseWindow::forgetRightClick() {
  if (m_mouse)
    m_mouse->stop();
}

void TagBrowseWindow::tagCurrent(const std::function<void(const void* record)>& tag) {
  const void* record = model()->record(currentRow());
  // With no current row there is no record, and nothing is tagged.
  if (!record)
    return;
  WaitCursor wait;
  tag(record);
}

void TagBrowseWindow::tagWhole(const std::function<void()>& tag) {
  forgetRightClick();
  WaitCursor wait;
  tag();
}

TagListShape finishedTagShape(int flagColumn, int flagField, int stretchColumn) {
  return {.one = {"Tag one", "?TAGONE"},
          .all = {"Tag all", "?TAGALL"},
          .none = {"Remove all", "?REMALL"},
          .listName = "?LIST",
          .closeName = "?FINISHED",
          .flagColumn = flagColumn,
          .flagField = flagField,
          .stretchColumn = stretchColumn};
}

void TagBrowseWindow::kill() {
  // Stops a pending right click before closing, so Tag all cannot run on a window being killed.
  forgetRightClick();
  SelectBrowseWindow::kill();
}

} // namespace ptl

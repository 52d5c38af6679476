/*
 * Keeps a record list in step with commits to its file. A listener on the committing thread counts
 * the notices for the watched table and queues at most one refreshIfStale() at a time on the
 * follower's thread. Each model reset takes in the count reached so far, so stale() holds while a
 * notice came after it. The refresh reads the list again around a position left by catchUp(), or
 * around the selected (else top) row, which keeps its distance from the top.
 */
#include "platform/windows/list_follower.h"

#include "platform/framework/change_notices.h"

#include <QAbstractItemView>
#include <algorithm>
#include <utility>
#include <vector>

namespace ptl {

ListFollower::ListFollower(RecordListModel* model, QAbstractItemView* view)
    : QObject(model), m_model(model), m_view(view) {
  // Whatever reads the list takes in every notice that came before.
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { m_readNotice = m_notices.load(); });
  // The table is taken again after each reset, since the file may only be opened or usable by
  // then; until watchFile() succeeds, the empty table makes the listener ignore every notice.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { watchFile(); });
  watchFile();
  // Told on the committing thread: only count the notice and hand it to the list's own thread.
  m_listenId = ChangeNotices::program().listen([this](const ChangeNotice& notice) {
    {
      std::lock_guard lock(m_watchMutex);
      if (m_watchTable.empty() || !notice.concerns(m_watchDir, m_watchTable))
        return;
    }
    ++m_notices;
    // Only the first notice of a burst posts; the rest just raise the count the posted refresh
    // will see.
    if (!m_refreshPosted.exchange(true))
      QMetaObject::invokeMethod(
          this,
          [this] {
            // Cleared before refreshing, so a notice arriving during the read posts another
            // refresh.
            m_refreshPosted = false;
            refreshIfStale();
          },
          Qt::QueuedConnection);
  });
}

ListFollower::~ListFollower() {
  // Stopped here so the committing thread never calls into a destroyed follower.
  ChangeNotices::program().stopListening(m_listenId);
}

ListFollower* ListFollower::of(const RecordListModel* model) {
  return model ? model->findChild<ListFollower*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ListFollower::catchUp(const RecordListModel* model) {
  if (ListFollower* follower = of(model))
    follower->refreshIfStale();
}

int ListFollower::catchUp(const RecordListModel* model, std::int64_t position) {
  ListFollower* follower = of(model);
  if (!follower)
    return -1;
  // Kept while a hold defers the refresh, so the later catch-up still reads around this position.
  follower->m_writtenAt = position;
  follower->refreshIfStale();
  return model->rowOf(position);
}

void ListFollower::readAgainAround(std::int64_t position) {
  QAbstractItemView* view = m_view;
  // The current column is read before the reload so the selection stays in it; 0 without a view or
  // a current cell.
  const int column = view ? std::max(0, view->currentIndex().column()) : 0;
  emit readingAgain();
  m_model->reloadAround(position);
  selectShown(position, column);
  emit readAgain();
}

void ListFollower::selectShown(std::int64_t position, int column) {
  QAbstractItemView* view = m_view;
  const int row = m_model->rowOf(position);
  if (!view || row < 0)
    return;
  if (column < 0)
    column = std::max(0, view->currentIndex().column());
  const QModelIndex at = m_model->index(row, column);
  view->setCurrentIndex(at);
  view->scrollTo(at);
}

void ListFollower::watchFile() {
  FileManager& file = m_model->file();
  if (!file.opened() || file.useFile() != Level::Benign)
    return;
  std::string dir = file.database().directory(), table = file.table().name();
  std::lock_guard lock(m_watchMutex);
  m_watchDir = std::move(dir);
  m_watchTable = std::move(table);
}

void ListFollower::refreshIfStale() {
  if (m_hold && m_hold())
    return;
  // Taken only once the hold has passed, then cleared, so one write places the list once.
  const std::int64_t writtenAt = std::exchange(m_writtenAt, 0);
  if (!stale()) {
    if (writtenAt != 0)
      selectShown(writtenAt);
    return;
  }
  if (writtenAt != 0) {
    readAgainAround(writtenAt);
    return;
  }
  emit readingAgain();
  readAgainKeepingSelection();
  emit readAgain();
}

void ListFollower::readAgainKeepingSelection() {
  RecordListModel& model = *m_model;
  QAbstractItemView* view = m_view;
  const QModelIndex current = view ? view->currentIndex() : QModelIndex();
  const int top = view ? view->indexAt(QPoint(1, 1)).row() : -1;
  const int selected = current.isValid() ? current.row() : -1;
  const int anchor = selected >= 0 ? selected : top;
  const void* kept = model.record(anchor);
  // With no row to anchor on (an empty list) or an unusable file, the list is reloaded plainly
  // with no place kept.
  if (!kept || model.file().useFile() != Level::Benign) {
    model.reload();
    return;
  }
  const std::int64_t position = model.position(anchor);
  const std::vector<char> keptRecord(static_cast<const char*>(kept),
                                     static_cast<const char*>(kept) + model.file().desc().recordSize);
  // Rows between the top shown and the anchor: top 10 and anchor 14 keep 4, so an anchor reloaded
  // at row 7 puts row 3 at the top; an anchor scrolled above the top keeps 0.
  const int above = top >= 0 && top <= anchor ? anchor - top : 0;
  std::vector<char> now(keptRecord.size());
  int row;
  if (model.file().table().read(position, now.data())) {
    // A record the view's range or filter no longer takes goes like a deleted one.
    row = model.reloadAt(now.data(), position);
    if (const int shown = model.rowOf(position); shown >= 0)
      row = shown;
  } else {
    // The record is gone: the one that took its place in the order.
    row = model.reloadAt(keptRecord.data(), position);
  }
  if (!view || row < 0)
    return;
  view->scrollTo(model.index(std::max(0, row - above), 0), QAbstractItemView::PositionAtTop);
  if (selected >= 0)
    view->setCurrentIndex(model.index(row, std::max(0, current.column())));
}

} // namespace ptl

#pragma once
// A list that follows what any window or posting commits to its file, its own window's writes
// included: after the notices of a commit (all those that came meanwhile count as one) the list is
// read again around the record its view has selected, which stays selected where it was (one the
// list no longer shows gives its place to the next in the order), or around the record its own
// window just wrote; the focus stays put.

#include "platform/windows/record_list.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class QAbstractItemView;

namespace ptl {

class ListFollower : public QObject {
  Q_OBJECT

public:
  // Follows `model`'s file, keeping the selection of `view`; a child of the model.
  ListFollower(RecordListModel* model, QAbstractItemView* view);
  ~ListFollower() override;
  // The follower of a list, or null when it follows nothing.
  static ListFollower* of(const RecordListModel* model);

  // While `hold` says so, the list is not read again on a notice (a row is being edited in it);
  // refreshIfStale() catches up afterwards.
  void setHold(std::function<bool()> hold) { m_hold = std::move(hold); }
  // Reads the list again, keeping the selected record, when a change came since it was read.
  void refreshIfStale();
  // Takes in now the notices that came for `model`'s file, which its follower would take in once
  // the event loop runs: for a window whose next step reads the list's rows (or is expected to
  // show them) right after its own write. Nothing when the list follows nothing or nothing came.
  static void catchUp(const RecordListModel* model);
  // After the list's own write, as after anyone's: the notices that came for `model`'s file are
  // taken in now, with the record at `position` (the record written, or the one a deleted record
  // leaves to be highlighted) as the place the list is read around and the view selects. While a
  // row is being edited in the list the place waits for the catch-up that follows the edit. When
  // no notice came (nothing was written) nothing is read: the view selects the record where the
  // list shows it. Returns the record's row, -1 when the list does not show it (or follows
  // nothing).
  static int catchUp(const RecordListModel* model, std::int64_t position);
  bool stale() const { return m_readNotice != m_notices.load(); }

signals:
  // The list is about to be read again after a change: what the view's current row shows (the
  // record beside the list) need not follow the row being put back where it was.
  void readingAgain();
  // The list was read again after a change.
  void readAgain();

private:
  void watchFile();
  void readAgainKeepingSelection();
  void readAgainAround(std::int64_t position);
  // Selects the record at `position` where the list shows it, in `column` (-1: the current one).
  void selectShown(std::int64_t position, int column = -1);

  RecordListModel* m_model;
  QPointer<QAbstractItemView> m_view;
  std::function<bool()> m_hold;
  int m_listenId = 0;
  // The table watched (its store's folder and name), told on the committing thread.
  std::mutex m_watchMutex;
  std::string m_watchDir, m_watchTable;
  // The notices that concerned the table, and how many of them the rows read take in.
  std::atomic<std::uint64_t> m_notices{0};
  std::uint64_t m_readNotice = 0;
  // Where the list's own last write leaves it, until the list takes in the notices (0: none).
  std::int64_t m_writtenAt = 0;
  std::atomic<bool> m_refreshPosted{false};
};

} // namespace ptl

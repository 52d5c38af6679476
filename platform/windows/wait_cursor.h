#pragma once
// The busy cursor for the life of a walk over a file or a posting, put back however it ends.

#include <QApplication>

namespace ptl {

class WaitCursor {
public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs `work` under the busy cursor and gives back what it returns.
template <class F> auto whileBusy(F&& work) {
  WaitCursor busy;
  return work();
}

// Runs `ask`, a question put to the user in the middle of busy work, under the normal cursor,
// and puts the busy cursor back after it when one was on.
template <class F> auto withNormalCursor(F&& ask) {
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy)
    QApplication::restoreOverrideCursor();
  auto answer = ask();
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  return answer;
}

} // namespace ptl

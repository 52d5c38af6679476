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

} // namespace ptl

/*
 * Holds the one process-wide GlobalsStore and the log-in queue operations; each operation does all
 * its steps inside one update call, under the exclusive lock.
 */
#include "data/globals.h"

namespace ptl {

GlobalsStore& globals() {
  static GlobalsStore store;
  return store;
}

void qAdd() {
  globals().update([](Globals& g) {
    g.APPNUMV2 = g.APPNUM2;
    // Entries go in at the front, where position 1 points, so qGet and qDelete act on the newest
    // entry.
    g.AppNumQueue.insert(g.AppNumQueue.begin(), g.APPNUM);
    g.AppNumPosition = 1;
  });
}

void qGet() {
  globals().update([](Globals& g) {
    if (!g.AppNumQueue.empty()) {
      g.APPNUM = g.AppNumQueue.front();
      g.AppNumPosition = 1;
    }
    g.APPNUM2 = g.APPNUMV2;
  });
}

void qDelete() {
  globals().update([](Globals& g) {
    const std::size_t pos = g.AppNumPosition;
    if (pos == 0 || pos > g.AppNumQueue.size())
      return;
    g.AppNumQueue.erase(g.AppNumQueue.begin() + static_cast<std::ptrdiff_t>(pos - 1));
    // The entry is gone: nothing is current until the next read or add.
    g.AppNumPosition = 0;
  });
}

} // namespace ptl

#pragma once
// Notices of changed records: every session's stores tell the program's notices what they
// committed, and whoever shows records (a list) listens for the tables it shows. A notice comes
// once per committed transaction, on the thread that committed it; a rolled-back one sends none.

#include "platform/records/record_changes.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ptl {

struct ChangeNotice {
  std::string directory; // the store's folder, as the sessions name it (canonical)
  std::vector<RecordChange> changes;

  bool concerns(const std::string& dir, const std::string& table) const;
};

class ChangeNotices {
public:
  using Listener = std::function<void(const ChangeNotice&)>;

  // The notices every session of the program sends.
  static ChangeNotices& program();

  // Returns the listener's number, for stopListening(). A listener is called on the thread that
  // committed, so it should only note the change and hand it to its own thread.
  int listen(Listener listener);
  // Once this returns, the listener is not called again (nor still running elsewhere).
  void stopListening(int id);
  void announce(const ChangeNotice& notice);

private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::recursive_mutex m_mutex;
  std::vector<Entry> m_listeners;
  int m_nextId = 1;
};

} // namespace ptl

#include "platform/framework/change_notices.h"

#include <algorithm>

namespace ptl {

bool ChangeNotice::concerns(const std::string& dir, const std::string& table) const {
  if (dir != directory)
    return false;
  return std::any_of(changes.begin(), changes.end(),
                     [&](const RecordChange& c) { return c.table == table; });
}

ChangeNotices& ChangeNotices::program() {
  static ChangeNotices notices;
  return notices;
}

int ChangeNotices::listen(Listener listener) {
  std::lock_guard lock(m_mutex);
  m_listeners.push_back({m_nextId, std::move(listener)});
  return m_nextId++;
}

void ChangeNotices::stopListening(int id) {
  // Waits for an announcement under way on another thread.
  std::lock_guard lock(m_mutex);
  std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
}

void ChangeNotices::announce(const ChangeNotice& notice) {
  std::lock_guard lock(m_mutex);
  // A listener may start or stop listening (on this thread) while it is told.
  std::vector<int> ids;
  for (const Entry& e : m_listeners)
    ids.push_back(e.id);
  for (int id : ids) {
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == m_listeners.end())
      continue;
    Listener listener = it->listener;
    listener(notice);
  }
}

} // namespace ptl

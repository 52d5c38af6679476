#pragma once
// Callables kept by name, matched without regard to case, safe to use from several threads. The
// procedures one library offers another and the reports launchers call are both kept so.

#include "platform/base/fixed_string.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace ptl {

template <class F> class NamedCalls {
public:
  NamedCalls() = default;
  NamedCalls(const NamedCalls&) = delete;
  NamedCalls& operator=(const NamedCalls&) = delete;

  // Adds `call` under `name`, replacing one of the same name.
  void add(const std::string& name, F call) {
    std::unique_lock lock(m_mutex);
    m_byName[upperAscii(name)] = std::move(call);
  }

  void remove(const std::string& name) {
    std::unique_lock lock(m_mutex);
    m_byName.erase(upperAscii(name));
  }

  bool has(const std::string& name) const {
    std::shared_lock lock(m_mutex);
    return m_byName.contains(upperAscii(name));
  }

  // The names added, in upper case, sorted.
  std::vector<std::string> names() const {
    std::shared_lock lock(m_mutex);
    std::vector<std::string> out;
    out.reserve(m_byName.size());
    for (const auto& entry : m_byName)
      out.push_back(entry.first);
    return out;
  }

  // A copy of the callable of that name, empty when none was added: the caller runs it without
  // the table locked, so it may add or call others.
  F find(const std::string& name) const {
    std::shared_lock lock(m_mutex);
    auto it = m_byName.find(upperAscii(name));
    return it == m_byName.end() ? F{} : it->second;
  }

private:
  mutable std::shared_mutex m_mutex;
  std::map<std::string, F> m_byName;
};

} // namespace ptl

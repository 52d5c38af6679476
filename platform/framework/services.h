#pragma once
// The program's services: what a lower layer calls up into without naming the layer above it (the
// report frame, the record form, the backup offer, the table chooser's way of opening a table,
// the procedures known by name).
// The program builds one Services at start and hands it down with each Session; a test builds
// its own. Each layer declares the type of its own service and keeps it here under that type, so
// nothing below that layer names it. A service never set is its type's default (usually: not
// connected, nothing shown).

#include "platform/framework/procedure_registry.h"

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>

namespace ptl {

class Services {
public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Connects `service`, replacing what was kept under its type.
  template <class T> void set(T service) {
    auto kept = std::make_shared<T>(std::move(service));
    std::lock_guard lock(m_mutex);
    m_slots[std::type_index(typeid(T))] = std::move(kept);
  }

  // A copy of the service of type T (its default when none was set), safe to call while another
  // thread sets it.
  template <class T> T get() const {
    std::lock_guard lock(m_mutex);
    auto it = m_slots.find(std::type_index(typeid(T)));
    return it == m_slots.end() ? T{} : *static_cast<const T*>(it->second.get());
  }

  // A service of type T that this object holds itself (a registry the libraries fill as they
  // load), made on first use; it lives as long as this object.
  template <class T> T& held() {
    std::lock_guard lock(m_mutex);
    std::shared_ptr<void>& kept = m_held[std::type_index(typeid(T))];
    if (!kept)
      kept = std::make_shared<T>();
    return *static_cast<T*>(kept.get());
  }

  // The procedures known by name: the libraries add theirs as the program loads them.
  ProcedureRegistry& procedures() { return m_procedures; }
  const ProcedureRegistry& procedures() const { return m_procedures; }

private:
  ProcedureRegistry m_procedures;
  mutable std::mutex m_mutex;
  std::map<std::type_index, std::shared_ptr<void>> m_slots;
  std::map<std::type_index, std::shared_ptr<void>> m_held;
};

} // namespace ptl

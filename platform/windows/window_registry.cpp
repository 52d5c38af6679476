/*
 * Registers and finds window factories by procedure name, folded by upperAscii, under one mutex;
 * adding a name again replaces its factory.
 */
#include "platform/windows/window_registry.h"

#include "platform/base/fixed_string.h"

namespace ptl {

WindowRegistry& windowRegistry(Services& services) {
  return services.held<WindowRegistry>();
}

void WindowRegistry::add(const std::string& procedure, WindowFactory factory) {
  std::lock_guard lock(m_mutex);
  m_factories[upperAscii(procedure)] = std::move(factory);
}

WindowFactory WindowRegistry::find(const std::string& procedure) const {
  std::lock_guard lock(m_mutex);
  auto it = m_factories.find(upperAscii(procedure));
  // An unknown name gives an empty WindowFactory, which tests false.
  return it == m_factories.end() ? WindowFactory{} : it->second;
}

} // namespace ptl

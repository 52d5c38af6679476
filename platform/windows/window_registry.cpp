#include "platform/windows/window_registry.h"

#include <cctype>

namespace ptl {

namespace {
std::string upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
} // namespace

WindowRegistry& windowRegistry(Services& services) {
  return services.held<WindowRegistry>();
}

void WindowRegistry::add(const std::string& procedure, WindowFactory factory) {
  std::lock_guard lock(m_mutex);
  m_factories[upper(procedure)] = std::move(factory);
}

WindowFactory WindowRegistry::find(const std::string& procedure) const {
  std::lock_guard lock(m_mutex);
  auto it = m_factories.find(upper(procedure));
  return it == m_factories.end() ? WindowFactory{} : it->second;
}

} // namespace ptl

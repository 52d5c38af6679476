#pragma once
// Windows by procedure name, for the main frame: a window started from the menu opens in the
// workspace beside the others instead of waiting like a window called by another one. The
// libraries add theirs as the program loads them; a test builds its own services.

#include "platform/framework/services.h"
#include "platform/windows/procedure_window.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ptl {

using WindowFactory = std::function<std::unique_ptr<ProcedureWindow>(Session&)>;

class WindowRegistry {
public:
  // Names are matched without regard to case, like procedure names.
  void add(const std::string& procedure, WindowFactory factory);
  WindowFactory find(const std::string& procedure) const;

private:
  mutable std::mutex m_mutex;
  std::map<std::string, WindowFactory> m_factories;
};

// The program's windows by name, kept among its services.
WindowRegistry& windowRegistry(Services& services);

} // namespace ptl

#pragma once
// Windows by procedure name, for the main frame: a window started from the menu opens in the
// workspace beside the others instead of waiting like a window called by another one.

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
  static WindowRegistry& instance();

  // Names are matched without regard to case, like procedure names.
  void add(const std::string& procedure, WindowFactory factory);
  WindowFactory find(const std::string& procedure) const;

private:
  mutable std::mutex m_mutex;
  std::map<std::string, WindowFactory> m_factories;
};

} // namespace ptl

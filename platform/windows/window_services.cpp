#include "platform/windows/window_services.h"

namespace ptl {

WindowServices& windowServices() {
  static WindowServices services;
  return services;
}

} // namespace ptl

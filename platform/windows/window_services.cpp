#include "platform/windows/window_services.h"

#include "platform/framework/product_title.h"

namespace ptl {

WindowServices& windowServices() {
  static WindowServices services;
  return services;
}

std::string windowMessageTitle() {
  const WindowServices& s = windowServices();
  return productTitleIn(s.language ? s.language() : 1);
}

} // namespace ptl

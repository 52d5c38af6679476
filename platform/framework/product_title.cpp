#include "platform/framework/product_title.h"

namespace ptl {

std::string productTitleIn(int language) {
  return language == 2 ? "Velmoraan" : "Pastrel";
}

} // namespace ptl

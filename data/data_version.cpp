#include "data/data_version.h"

namespace ptl {

std::string FCVERSION() {
  return "2.0c";
}

} // namespace ptl

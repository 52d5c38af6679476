/*
 * Returns one shared StyleKit, made on the first call.
 */
#include "app/style_kit.h"

namespace ptl {

StyleKit& styleKit() {
  static StyleKit s;
  return s;
}

} // namespace ptl

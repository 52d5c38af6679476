/*
 * Writes an Attempt for test output: "done", or its failure text.
 */
#include "platform/base/attempt.h"

#include <ostream>

namespace ptl {

std::ostream& operator<<(std::ostream& out, const Attempt& attempt) {
  return attempt ? out << "done" : out << "failed: " << attempt.failure;
}

} // namespace ptl

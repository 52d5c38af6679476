/*
 * Loops write until every byte is out, since one write may take fewer than asked.
 */
#include "platform/base/write_all.h"

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace ptl {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR)
      continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (put <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

} // namespace ptl

#pragma once
// Bytes written whole to a file already open, however many writes the system takes for them.

#include <string_view>

namespace ptl {

// Writes `bytes` whole to `fd`, taking up again after a write the system interrupted; false when a
// write fails (errno says why) or writes nothing.
bool writeAll(int fd, std::string_view bytes);

} // namespace ptl

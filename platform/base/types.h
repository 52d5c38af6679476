#pragma once
// The fixed-width scalar types record layouts are declared in.

#include <cstdint>

namespace ptl {

using BYTE = std::uint8_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SREAL = float;
using REAL = double;

} // namespace ptl

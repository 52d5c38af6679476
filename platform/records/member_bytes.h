#pragma once
// The bytes a field's C++ member takes in its record, for code that reads or compares a field
// where it lies.

#include "platform/base/types.h"
#include "platform/records/descriptor.h"

#include <cstddef>
#include <cstdint>

namespace ptl {

// A decimal is a scaled 64-bit integer in memory, whatever its digits.
inline std::size_t memberBytes(const FieldDesc& f) {
  switch (f.type) {
  case FieldType::String:
    return f.width;
  case FieldType::CString:
    return f.width + 1u;
  case FieldType::Decimal:
    return sizeof(std::int64_t);
  case FieldType::Byte:
    return sizeof(BYTE);
  case FieldType::Short:
    return sizeof(SHORT);
  case FieldType::UShort:
    return sizeof(USHORT);
  case FieldType::Long:
    return sizeof(LONG);
  case FieldType::ULong:
    return sizeof(ULONG);
  case FieldType::SReal:
    return sizeof(SREAL);
  case FieldType::Real:
    return sizeof(REAL);
  }
  return 0;
}

} // namespace ptl

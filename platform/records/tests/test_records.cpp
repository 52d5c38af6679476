#include "platform/records/tests/test_records.h"

#include <cstddef>

namespace ptltest {

PTL_DEFINE_RECORD(TCAMP, TCAMP_FIELDS, TCAMP_KEYS,
                  {.label = "TCAMP", .prefix = "TC", .description = "Camps for tests"})
PTL_DEFINE_RECORD(TLINE, TLINE_FIELDS, TLINE_KEYS,
                  {.label = "TLINE", .prefix = "TL", .description = "Lines for tests"})

} // namespace ptltest

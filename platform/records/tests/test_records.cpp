/*
 * Defines the three test records declared in test_records.h from the same field and key lists,
 * giving each one a label, a two-letter prefix and a description.
 */
#include "platform/records/tests/test_records.h"

#include <cstddef>

namespace ptltest {

PTL_DEFINE_RECORD(TCAMP, TCAMP_FIELDS, TCAMP_KEYS,
                  {.label = "TCAMP", .prefix = "TC", .description = "Camps for tests"})
PTL_DEFINE_RECORD(TLINE, TLINE_FIELDS, TLINE_KEYS,
                  {.label = "TLINE", .prefix = "TL", .description = "Lines for tests"})
PTL_DEFINE_RECORD(TSEEK, TSEEK_FIELDS, TSEEK_KEYS,
                  {.label = "TSEEK", .prefix = "TS", .description = "Keyed lines for tests"})

} // namespace ptltest

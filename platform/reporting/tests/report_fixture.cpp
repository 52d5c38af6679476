/*
 * Defines the record types that report_fixture.h declares, each with its label and its field
 * prefix, so the report tests can open these files by name.
 */
#include "report_fixture.h"

namespace rtest {
PTL_DEFINE_RECORD(RDEPOT, RDEPOT_FIELDS, RDEPOT_KEYS, {.label = "RDEPOT", .prefix = "RD"})
PTL_DEFINE_RECORD(RLINE, RLINE_FIELDS, RLINE_KEYS, {.label = "RLINE", .prefix = "RL"})
PTL_DEFINE_RECORD(RKIT, RKIT_FIELDS, RKIT_KEYS, {.label = "RKIT", .prefix = "RK"})
PTL_DEFINE_RECORD(RPART, RPART_FIELDS, RPART_KEYS, {.label = "RPART", .prefix = "RP"})
PTL_DEFINE_RECORD(RITEM, RITEM_FIELDS, RITEM_KEYS, {.label = "RITEM", .prefix = "RI"})
} // namespace rtest

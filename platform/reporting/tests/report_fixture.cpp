#include "report_fixture.h"

namespace rtest {
PTL_DEFINE_RECORD(RCAMP, RCAMP_FIELDS, RCAMP_KEYS, {.label = "RCAMP", .prefix = "RC"})
PTL_DEFINE_RECORD(RLINE, RLINE_FIELDS, RLINE_KEYS, {.label = "RLINE", .prefix = "RL"})
PTL_DEFINE_RECORD(RMIX, RMIX_FIELDS, RMIX_KEYS, {.label = "RMIX", .prefix = "RM"})
PTL_DEFINE_RECORD(RPART, RPART_FIELDS, RPART_KEYS, {.label = "RPART", .prefix = "RP"})
PTL_DEFINE_RECORD(RITEM, RITEM_FIELDS, RITEM_KEYS, {.label = "RITEM", .prefix = "RI"})
} // namespace rtest

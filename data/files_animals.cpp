/*
 * Defines the descriptors of the three animal record types from the header's field and key lists.
 * Each disk name equals its label, and each file lives in the data set.
 */
#include "data/files_animals.h"

#include <cstddef>

namespace ptl {

// The prefix "A01" matches the "A01:" labels of FLA01's keys.
PTL_DEFINE_RECORD(FLA01, FLA01_FIELDS, FLA01_KEYS,
                  {.label = "FLA01",
                   .prefix = "A01",
                   .description = "The animals file",
                   .diskName = "FLA01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLA02, FLA02_FIELDS, FLA02_KEYS,
                  {.label = "FLA02",
                   .prefix = "A02",
                   .description = "The Animal weight recording file",
                   .diskName = "FLA02",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLA03, FLA03_FIELDS, FLA03_KEYS,
                  {.label = "FLA03",
                   .prefix = "A03",
                   .description = "The Animal treatments file",
                   .diskName = "FLA03",
                   .home = ::ptl::FileHome::DataSet})

} // namespace ptl

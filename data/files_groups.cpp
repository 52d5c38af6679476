/*
 * Registers the purchase-group and sales-group records, pairing each declared field and key list
 * with its label, key prefix, description, disk name and home.
 */
#include "data/files_groups.h"

#include <cstddef>

namespace ptl {

// Both records live in the data set, under disk names equal to their labels.
PTL_DEFINE_RECORD(FLB10, FLB10_FIELDS, FLB10_KEYS,
                  {.label = "FLB10",
                   .prefix = "B10",
                   .description = "The Buy batches file",
                   .diskName = "FLB10",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLS10, FLS10_FIELDS, FLS10_KEYS,
                  {.label = "FLS10",
                   .prefix = "S10",
                   .description = "The Sales groups file",
                   .diskName = "FLS10",
                   .home = ::ptl::FileHome::DataSet})

} // namespace ptl

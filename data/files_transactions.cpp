/*
 * Registers the six transaction-side records, giving each its label, key prefix, description, disk
 * name and home. Every record except FLT90 lives in the data set. FLT90 is found in the program
 * directory, under a disk name that differs from its label.
 */
#include "data/files_transactions.h"

#include <cstddef>

namespace ptl {

// The prefix set here is the text before the colon in each key label of the matching header list,
// as T01 here and "T01:DocumentNoKey" there.
PTL_DEFINE_RECORD(FLT01, FLT01_FIELDS, FLT01_KEYS,
                  {.label = "FLT01",
                   .prefix = "T01",
                   .description = "The transactions file",
                   .diskName = "FLT01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLT10, FLT10_FIELDS, FLT10_KEYS,
                  {.label = "FLT10",
                   .prefix = "T10",
                   .description = "The Animal Transactions file",
                   .diskName = "FLT10",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLT02, FLT02_FIELDS, FLT02_KEYS,
                  {.label = "FLT02",
                   .prefix = "T02",
                   .description = "The animals shared charges",
                   .diskName = "FLT02",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLT90, FLT90_FIELDS, FLT90_KEYS,
                  {.label = "FLT90",
                   .prefix = "T90",
                   .description = "The Transaction Types",
                   .diskName = "FLT90e",
                   .home = ::ptl::FileHome::ProgramDir})
PTL_DEFINE_RECORD(FLM01, FLM01_FIELDS, FLM01_KEYS,
                  {.label = "FLM01",
                   .prefix = "M01",
                   .description = "The Months file",
                   .diskName = "FLM01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLH01, FLH01_FIELDS, FLH01_KEYS,
                  {.label = "FLH01",
                   .prefix = "H01",
                   .description = "The year-end closings",
                   .diskName = "FLH01",
                   .home = ::ptl::FileHome::DataSet})

} // namespace ptl

/*
 * Defines the eight records that data/files_feeds_history.h declares, each by one
 * PTL_DEFINE_RECORD call that reuses that record's FIELDS and KEYS lists from the header and adds
 * a descriptor. Every descriptor sets home to FileHome::DataSet, names neither a driver nor a
 * messageName, and gives a diskName equal to its label.
 */
#include "data/files_feeds_history.h"

#include <cstddef>

namespace ptl {

// The descriptor is written with designated initializers, so the members it names must keep the
// declaration order of the descriptor type, and members left out, such as driver, take their
// default member initializers or are value-initialized. The prefix F01 is the text before the
// colon in each FLF01 key label in the header, and the other seven records keep the same match
// between prefix and labels.
PTL_DEFINE_RECORD(FLF01, FLF01_FIELDS, FLF01_KEYS,
                  {.label = "FLF01",
                   .prefix = "F01",
                   .description = "The Feeds File",
                   .diskName = "FLF01",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLF02, FLF02_FIELDS, FLF02_KEYS,
                  {.label = "FLF02",
                   .prefix = "F02",
                   .description = "The Rations file",
                   .diskName = "FLF02",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLF03, FLF03_FIELDS, FLF03_KEYS,
                  {.label = "FLF03",
                   .prefix = "F03",
                   .description = "The Ration Composition file",
                   .diskName = "FLF03",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLF10, FLF10_FIELDS, FLF10_KEYS,
                  {.label = "FLF10",
                   .prefix = "F10",
                   .description = "The Feeds fed file",
                   .diskName = "FLF10",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLHT01, FLHT01_FIELDS, FLHT01_KEYS,
                  {.label = "FLHT01",
                   .prefix = "HT01",
                   .description = "The historic transactions file",
                   .diskName = "FLHT01",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLHT10, FLHT10_FIELDS, FLHT10_KEYS,
                  {.label = "FLHT10",
                   .prefix = "HT10",
                   .description = "The historic animal transactions",
                   .diskName = "FLHT10",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLHB10, FLHB10_FIELDS, FLHB10_KEYS,
                  {.label = "FLHB10",
                   .prefix = "HB10",
                   .description = "The historic purchases file",
                   .diskName = "FLHB10",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLHS10, FLHS10_FIELDS, FLHS10_KEYS,
                  {.label = "FLHS10",
                   .prefix = "HS10",
                   .description = "The historic Out transactions file",
                   .diskName = "FLHS10",
                   .home = ::ptl::FileHome::DataSet})

} // namespace ptl

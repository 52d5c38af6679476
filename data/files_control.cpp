#include "data/files_control.h"

#include <cstddef>

namespace ptl {

// OVS90 lies in the program directory, one register per installation.
PTL_DEFINE_RECORD(OVS90, OVS90_FIELDS, OVS90_KEYS,
                  {.label = "OVS90",
                   .prefix = "OV90",
                   .description = "The Data Sets",
                   .diskName = "OVS90",
                   .home = ::ptl::FileHome::ProgramDir})

PTL_DEFINE_RECORD(OVSY01, OVSY01_FIELDS, OVSY01_KEYS,
                  {.label = "OVSY01",
                   .prefix = "Y01",
                   .description = "Backup register",
                   .diskName = "OVSY01",
                   .home = ::ptl::FileHome::DataSet,
                   .messageName = "Ovsy01"})

PTL_DEFINE_RECORD(FLW90, FLW90_FIELDS, FLW90_KEYS,
                  {.label = "FLW90",
                   .prefix = "W90",
                   .description = "The External Run Programs",
                   .diskName = "FLW90",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLW01, FLW01_FIELDS, FLW01_KEYS,
                  {.label = "FLW01",
                   .prefix = "W01",
                   .description = "The works file",
                   .diskName = "FLW01",
                   .home = ::ptl::FileHome::DataSet})

PTL_DEFINE_RECORD(FLW02, FLW02_FIELDS, FLW02_KEYS,
                  {.label = "FLW02",
                   .prefix = "W02",
                   .description = "The Import Ascii file",
                   .diskName = "FLW02",
                   .home = ::ptl::FileHome::DataSet,
                   .driver = ::ptl::Driver::Text})

} // namespace ptl

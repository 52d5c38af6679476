/*
 * Defines the descriptors of the code-table types, each giving a label, message prefix,
 * description, disk name and home. Every descriptor except two uses its label as its disk name and
 * lives in the data set. FLA10A, also in the data set, points at FLA10's disk name "FLA10" and
 * sets a messageName. FLA90 names "FLA90e" in the program directory. For FLA90,
 * registerDictionary's nameFrom replaces that disk name with the A90 setting whenever the setting
 * is not blank, so "FLA90e" is only the fallback.
 */
#include "data/files_codes.h"

#include <cstddef>

namespace ptl {

// FLA10 and FLA10A resolve to one disk name, so both declarations refer to the same disk file.
// FLA10's descriptor is also the lookup target of the field checks in registerDictionary. FLF10's
// field 6 and FLS90's field 3 must each be blank or an AccCode found through FLA10::AccCodeKey.
PTL_DEFINE_RECORD(FLA10, FLA10_FIELDS, FLA10_KEYS,
                  {.label = "FLA10",
                   .prefix = "A10",
                   .description = "The accounts file",
                   .diskName = "FLA10",
                   .home = ::ptl::FileHome::DataSet})
// Not a file of its own: the accounts file "FLA10" under a second name.
PTL_DEFINE_RECORD(FLA10A, FLA10A_FIELDS, FLA10A_KEYS,
                  {.label = "FLA10A",
                   .prefix = "A10A",
                   .description = "Alias for transport relation",
                   .diskName = "FLA10",
                   .home = ::ptl::FileHome::DataSet,
                   .messageName = "FLA10A"})
// One copy per language in the program directory; the language picks the real name at run time.
PTL_DEFINE_RECORD(FLA90, FLA90_FIELDS, FLA90_KEYS,
                  {.label = "FLA90",
                   .prefix = "A90",
                   .description = "The Account Types",
                   .diskName = "FLA90e",
                   .home = ::ptl::FileHome::ProgramDir})
PTL_DEFINE_RECORD(FLB01, FLB01_FIELDS, FLB01_KEYS,
                  {.label = "FLB01",
                   .prefix = "B01",
                   .description = "Pastrel Buyers File",
                   .diskName = "FLB01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLC01, FLC01_FIELDS, FLC01_KEYS,
                  {.label = "FLC01",
                   .prefix = "C01",
                   .description = "The Clients file",
                   .diskName = "FLC01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLC10, FLC10_FIELDS, FLC10_KEYS,
                  {.label = "FLC10",
                   .prefix = "C10",
                   .description = "The Camp codes",
                   .diskName = "FLC10",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLG01, FLG01_FIELDS, FLG01_KEYS,
                  {.label = "FLG01",
                   .prefix = "G01",
                   .description = "The Grades",
                   .diskName = "FLG01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLO01, FLO01_FIELDS, FLO01_KEYS,
                  {.label = "FLO01",
                   .prefix = "O01",
                   .description = "The Reasons Out File",
                   .diskName = "FLO01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLS01, FLS01_FIELDS, FLS01_KEYS,
                  {.label = "FLS01",
                   .prefix = "S01",
                   .description = "The Sale Sites file",
                   .diskName = "FLS01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLV01, FLV01_FIELDS, FLV01_KEYS,
                  {.label = "FLV01",
                   .prefix = "V01",
                   .description = "The Vet Treatments file",
                   .diskName = "FLV01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLP01, FLP01_FIELDS, FLP01_KEYS,
                  {.label = "FLP01",
                   .prefix = "P01",
                   .description = "The processing file",
                   .diskName = "FLP01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLP02, FLP02_FIELDS, FLP02_KEYS,
                  {.label = "FLP02",
                   .prefix = "P02",
                   .description = "The process composition file",
                   .diskName = "FLP02",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLR01, FLR01_FIELDS, FLR01_KEYS,
                  {.label = "FLR01",
                   .prefix = "R01",
                   .description = "Breedcodes file",
                   .diskName = "FLR01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLU01, FLU01_FIELDS, FLU01_KEYS,
                  {.label = "FLU01",
                   .prefix = "U01",
                   .description = "The unit conversion table",
                   .diskName = "FLU01",
                   .home = ::ptl::FileHome::DataSet})
PTL_DEFINE_RECORD(FLS90, FLS90_FIELDS, FLS90_KEYS,
                  {.label = "FLS90",
                   .prefix = "S90",
                   .description = "The specs file",
                   .diskName = "FLS90",
                   .home = ::ptl::FileHome::DataSet})

} // namespace ptl

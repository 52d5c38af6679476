#pragma once
// The version of the data files this program keeps, recorded with each data set.

#include <string>

namespace ptl {

std::string FCVERSION();

} // namespace ptl

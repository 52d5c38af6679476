#pragma once
// The version of the data files this program keeps, recorded with each data set.

#include <string>

namespace ptl {

std::string FCVERSION();

// Orders two version texts ("2.0c", "2.5", "10.1"): their numbers part by part, then the letters
// after the last number, without regard to case; below, equal or above zero like strcmp. A text
// that does not start with a digit is older than any that does.
int compareVersions(const std::string& a, const std::string& b);

} // namespace ptl

#pragma once
// The language a user speaks to the program, as the settings file keeps it: read by the main
// program at start and by the programs it starts, so that they speak the same language.

#include "platform/base/types.h"

#include <string>

namespace ptl {

class IniFile;

// "No_" + computer name + "_" + user name, both clipped.
std::string perUserLanguageKey(const std::string& computerName, const std::string& userName);

// The language number: the per-user key of section "Language", and when that gives 0, the key
// "No" (default 1).
SHORT readLanguageNumber(const IniFile& settings, const std::string& perUserKey);

} // namespace ptl

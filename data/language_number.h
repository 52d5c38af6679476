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
// "No"; where neither is set, the language of the system's locale (systemLanguage()).
SHORT readLanguageNumber(const IniFile& settings, const std::string& perUserKey);

// The language the system's locale speaks, for a program that has no language of its own yet (a
// first start): Afrikaans (2) where the first of LC_ALL, LC_MESSAGES and LANG that is set names
// it ("af_ZA.UTF-8", "af"), else English (1).
int systemLanguage();

} // namespace ptl

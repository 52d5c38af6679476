#pragma once
// Puts a shipped language file into a program folder's language file: on a first installation
// it fills the empty tables; on an upgrade it brings the shipped languages, control types and
// structures to the new release while keeping what the yard added itself.
//
// What an upgrade keeps and replaces:
// - the rows of the shipped languages and control types are replaced; other rows stay;
// - a shipped structure's definitions in the shipped languages are replaced;
// - its definitions in other languages (a yard's own translation) stay, and when the design of
//   the structure changed they are carried over to the new design as a recording of the texts
//   would carry them (each translation follows the control whose design text it belongs to);
// - structures that are not shipped (recorded by the yard) stay as they are.
// Everything is written in one transaction: a failed installation changes nothing.

#include "ui/language_file.h"
#include "ui/language_source.h"

#include <string>
#include <vector>

namespace ptl {

struct ShippedStructure {
  std::string application;
  std::string procedure;
  std::string structure;
  BYTE type = 0;
  // The packed definition per shipped language, in language order.
  std::vector<std::pair<SHORT, std::string>> definitions;
};

struct ShippedLanguageFile {
  std::vector<PRO100> languages;
  ControlTypeList controlTypes;
  std::vector<ShippedStructure> structures;
};

// The shipped file of these languages and sources: a definition per structure and language.
ShippedLanguageFile shippedLanguageFile(const std::vector<SourceLanguage>& languages,
                                        const ControlTypeList& controlTypes,
                                        const std::vector<SourceStructure>& structures);

struct InstallResult {
  bool ok = false;
  std::string error; // what failed, with the driver's text
  int added = 0;     // structures that were new
  int replaced = 0;  // structures whose design texts changed
};

// Installs into the language file "<folder>/<prefix>lan.tps" (created when missing).
InstallResult installLanguageFile(const std::string& folder, const std::string& prefix,
                                  const ShippedLanguageFile& shipped);

} // namespace ptl

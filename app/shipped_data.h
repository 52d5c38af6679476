#pragma once
// What ships with the program beside its code: the language file (the texts of every window in
// English and Afrikaans) and, in each language, the transaction types and the account types.
// Their sources are readable text files, built into the program. When the program starts and
// finds that the copies in its folders are not those of this release (a first installation, an
// upgrade, or a copy that has been emptied), it installs them:
// - the language file beside the program file, as the language file's installation keeps a
//   yard's own translations (ui/language_install.h);
// - the transaction types "FLT90e"/"FLT90a" in the program directory: every shipped code gets
//   its shipped text (the codes and their meaning are the program's), and its tag stays;
// - the account types "FLA90e"/"FLA90a": types that are missing are added; a yard's own types and
//   texts stay, since the accounts are the yard's to classify.
// A note of the release installed ("Shipped.ini", section "Shipped") is kept in each folder.

#include "platform/base/attempt.h"
#include "ui/language_source.h"

#include <string>
#include <vector>

namespace ptl {

class UserPort;

// The built-in sources.
inline constexpr const char* kShippedSources = ":/lang";

struct ShippedSources {
  std::vector<SourceLanguage> languages;
  std::vector<SourceStructure> structures; // every library's windows
  std::vector<SourceCodeTable> codeTables; // FLT90 and FLA90
  std::vector<std::string> errors;         // "PTL05.lang line 12: ..."
  std::string languageStamp;               // what distinguishes this release's language file
  std::string typesStamp;                  // and its type files
};

// Reads the sources of a folder: "languages.lang", "types.lang" and one "<application>.lang" per
// library ("PTL05.lang").
ShippedSources readShippedSources(const std::string& folder);

struct ShippedInstall {
  bool languageFile = false; // installed now
  bool typeFiles = false;
  std::vector<std::string> failures;
};

// Installs what is not yet this release's: the language file "<languageFolder>/PTLlan.tps" and
// the type files in `programDir`. A failure is told to the user; the next start tries again.
ShippedInstall installShippedData(const ShippedSources& sources, const std::string& languageFolder,
                                  const std::string& programDir, UserPort* port);

// The type files alone (FLT90 and FLA90 in each shipped language).
Attempt installTypeFiles(const std::vector<SourceCodeTable>& tables, const std::string& programDir);

} // namespace ptl

#pragma once
// The browser catalogue: the browsable data files, one browser object each, bound to the
// session's managers of the file, with every relation of the dictionary registered on both of
// its files (on the parent as "1:MANY", on the child as "MANY:1").

#include "tablebrowser/catalogue/pro_browse.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ptl {

class ErrorHandler;
class IniManager;
class PROATTRIBUTECLASS;
class PRODICTIONARYCLASS;
class Session;

// A browsable file: its label, the prefix handed to INIT, the key that orders its browse and the
// locator field (that key's first component).
struct CatalogueFile {
  const char* label;
  const char* prefix;
  const char* key;
  const char* locator;
};

// The browsable files, in set-up order.
const std::vector<CatalogueFile>& catalogueFiles();
// Whether a file of the dictionary description is browsable: the two files without a key
// (the imported text file and the backup register) are not.
bool browsable(const std::string& label);

class BrowserCatalogue {
public:
  // `dictionary` holds the loaded description. Files the description lacks are skipped.
  BrowserCatalogue(Session& session, PRODICTIONARYCLASS& dictionary,
                   PROATTRIBUTECLASS* settings = nullptr, IniManager* ini = nullptr,
                   ErrorHandler* errors = nullptr);
  BrowserCatalogue(const BrowserCatalogue&) = delete;
  BrowserCatalogue& operator=(const BrowserCatalogue&) = delete;

  // The object of a label (exact, case-sensitive), null when none.
  PROBROWSECLASS* find(const std::string& label);
  // Every object, in label order.
  BrowserListQueue& browsers() { return m_list; }

  // The working settings every object gets after INIT.
  static void applyWorkingSettings(PROBROWSECLASS& browser);

private:
  std::map<std::string, std::unique_ptr<PROBROWSECLASS>> m_objects;
  BrowserListQueue m_list;
};

} // namespace ptl

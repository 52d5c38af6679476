#include "platform/reporting/render.h"

#include "platform/base/picture.h"

#include <filesystem>
#include <string_view>

namespace ptl::reporting {

std::string defaultDocumentPath(const std::string& folder, const Document& doc,
                                const std::string& extension) {
  // Named as the report is called, in the user's language: the title, unless the report names
  // its documents otherwise.
  std::string name = trimmed(doc.documentName.empty() ? doc.title : doc.documentName);
  // A title names the file in words, but not a folder ("/") or several files (a quote, which the
  // file dialog reads as a name of its own); nor what other systems keep out of a name.
  for (char& c : name)
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos ||
        static_cast<unsigned char>(c) < 0x20)
      c = '-';
  if (name.empty() || name == "." || name == "..")
    name = doc.procedureName;
  return (std::filesystem::path(folder) / (name + extension)).string();
}

} // namespace ptl::reporting

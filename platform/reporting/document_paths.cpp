#include "platform/reporting/render.h"

#include <filesystem>

namespace ptl::reporting {

std::string defaultDocumentPath(const std::string& folder, const Document& doc,
                                const std::string& extension) {
  return (std::filesystem::path(folder) / (doc.procedureName + extension)).string();
}

} // namespace ptl::reporting

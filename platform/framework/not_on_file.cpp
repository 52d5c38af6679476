#include "platform/framework/not_on_file.h"

#include "platform/framework/file_manager.h"
#include "platform/framework/read_failure.h"

#include <vector>

namespace ptl {

std::string notOnFileMessage(const std::string& typed, bool afrikaans, const std::string& field) {
  const std::string named = field.empty() ? std::string() : field + ": ";
  if (afrikaans)
    return named + "\"" + typed + "\" is nie op lêer nie.|Kies een uit die lys.";
  return named + "\"" + typed + "\" is not on file.|Choose one from the list.";
}

CodeFound findCode(FileManager& file, int key, std::string_view code, DbResult* failure) {
  if (file.useFile() != Level::Benign)
    return CodeFound::Unread; // its handler told why
  const FileDesc& d = file.desc();
  std::vector<char> probe(d.recordSize);
  clearRecord(d, probe.data());
  setFieldText(d, probe.data(), d.keys[static_cast<std::size_t>(key)].components.front(),
               std::string(code));
  const DbResult r = file.table().fetch(key, probe.data());
  if (r)
    return CodeFound::OnFile;
  if (r.status == DbStatus::NotFound)
    return CodeFound::NotOnFile;
  if (failure)
    *failure = r;
  else
    reportReadFailure(file, r);
  return CodeFound::Unread;
}

} // namespace ptl

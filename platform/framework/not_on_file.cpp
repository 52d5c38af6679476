/*
 * Checks whether a typed code names a record of another file, and words the message shown when it
 * does not.
 */
#include "platform/framework/not_on_file.h"

#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/read_failure.h"

#include <vector>

namespace ptl {

std::string notOnFileMessage(const std::string& typed, bool afrikaans, const std::string& field) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  if (field.empty())
    return textIn(language, "\"%1\" is not on file.|Choose one from the list.", {typed});
  return textIn(language, "%1: \"%2\" is not on file.|Choose one from the list.", {field, typed});
}

CodeFound findCode(FileManager& file, int key, std::string_view code, DbResult* failure) {
  if (file.useFile() != Level::Benign)
    return CodeFound::Unread; // its handler told why
  const FileDesc& d = file.desc();
  // A scratch record of the file's size takes the code, so the file's own buffer and position stay
  // as they were.
  std::vector<char> probe(d.recordSize);
  clearRecord(d, probe.data());
  setFieldText(d, probe.data(), d.keys[static_cast<std::size_t>(key)].components.front(),
               std::string(code));
  const DbResult r = file.table().fetch(key, probe.data());
  if (r)
    return CodeFound::OnFile;
  // Only a not-found status means the code is missing; any other error leaves it Unread.
  if (r.status == DbStatus::NotFound)
    return CodeFound::NotOnFile;
  if (failure)
    *failure = r;
  else
    reportReadFailure(file, r);
  return CodeFound::Unread;
}

} // namespace ptl

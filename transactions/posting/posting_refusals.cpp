/*
 * Builds the refusals a posting returns for a field its form left empty, zero or unchosen, or for
 * a code not on its file. Each names the field by its English prompt, passed through userText into
 * the user's language. refusedUnlessOnFile first reuses refusedLacking's blank text, then opens
 * the file and looks the code up with findCode; only a found code yields posted.
 */
#include "transactions/posting/posting_refusals.h"

#include "data/input_checks.h"
#include "platform/base/message_texts.h"

#include "platform/base/fixed_string.h"
#include "platform/base/user_language.h"
#include "platform/framework/not_on_file.h"
#include "platform/framework/open_files.h"

#include <string>
#include <utility>

namespace ptl {

PostingResult refusedLacking(const char* english, Lack what) {
  const std::string field = userText(english); // the texts: messageEnglish
  switch (what) {
  case Lack::Date:
    return PostingResult::refused(userText("%1: type a date.", {field}));
  case Lack::AboveZero:
    return PostingResult::refused(userText("%1: type a value above 0.", {field}));
  case Lack::Choice:
    return refusedUnchosen(false, field);
  case Lack::Text:
    // Text breaks out to the shared blank message below, as would any value outside the enum.
    break;
  }
  return PostingResult::refused(userText("%1: it cannot be blank.", {field}));
}

PostingResult refusedUnlessOnFile(FileManager& file, int key, std::string_view code,
                                  const char* english) {
  // A code that clips to nothing is refused as blank before any file is opened.
  const std::string typed(clipped(code));
  if (typed.empty())
    return refusedLacking(english, Lack::Text);
  OpenFiles opened{&file};
  if (!opened.ok())
    return PostingResult::failedQuietly(); // the file's error handler told why
  DbResult failure;
  switch (findCode(file, key, typed, &failure)) {
  case CodeFound::OnFile:
    return PostingResult::posted();
  case CodeFound::Unread:
    return failure ? PostingResult::failedQuietly() : PostingResult::failed(failure);
  case CodeFound::NotOnFile:
    break;
  }
  // The prompt is translated only on this path, after the lookup found no match.
  const std::string field = userText(english); // the texts: messageEnglish
  return PostingResult::refused(notOnFileMessage(typed, userReadsAfrikaans(), field));
}

} // namespace ptl

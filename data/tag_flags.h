#pragma once
// Tag flags: the byte a tag list sets in the records that a following posting or report acts on,
// written without a window. The tick and cross that show the flags are the tag lists' own.

#include "data/file_failure.h"
#include "data/posting_runner.h"
#include "platform/framework/file_manager.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace ptl {

// How turning one record's tag over ended, with the record's new flag beside it when it was
// posted. Refused when the record is not on file (gone since the list was read), Failed when it
// could not be read or written; either way the flag is as it was and nothing more is to be told
// (the file's error handler has said what went wrong).
struct TagToggle {
  PostingResult posting;
  int flag = 0; // the new flag, when posted
};

class TagFlags {
public:
  // Which flags are tags: 1 alone (a flag holding any other value is turned over to 1), or any
  // flag but 0.
  enum class Tagged { One, NonZero };

  // `flagField` is the file's tag byte.
  TagFlags(FileManager& file, int flagField, Tagged tagged = Tagged::One)
      : m_file(file), m_flag(flagField), m_tagged(tagged) {}

  // Turns the tag of the record at `position` over, as the file holds it now: a tag becomes 0, any
  // other flag 1.
  TagToggle toggle(std::int64_t position);
  // The same for the record a look-up by key has just read into the file's buffer; `found` is the
  // look-up's level (Notify: no such record, passed over without a word; any other but Benign:
  // told already).
  TagToggle toggleFound(Level found);
  // Gives the record a look-up by key has just read the flag `flag`, told as toggleFound tells:
  // the write of a tag a caller keeps for itself besides the file.
  TagToggle setFound(Level found, BYTE flag);
  // Sets the flag of every record: all are changed or none.
  FilePosting setAll(BYTE flag);
  // Gives every record the flag `flagOf` returns for it (none: the record keeps its flag), in one
  // posting: all are changed or, after a failure, none; the window tells a failure through the
  // file's error handler (showFilePosting).
  // Every record is read before the first is written, so the reading never meets a record it has
  // just written, and records that could not be read tag none of them.
  FilePosting setEach(const std::function<std::optional<BYTE>(const void* record)>& flagOf);

private:
  TagToggle write(std::int64_t position, std::optional<BYTE> flag);

  FileManager& m_file;
  int m_flag;
  Tagged m_tagged;
};

} // namespace ptl

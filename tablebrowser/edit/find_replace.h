#pragma once
// Find and replace of a browse: the records of the browse's view, in its order and under its
// filter, searched from the highlighted record onwards for the first whose value in one column
// matches a search text (the whole value, anywhere in it, or a wildcard pattern; with or without
// regard to case). In replace mode each match is offered for replacement by a replacement text
// ("Yes", "No", "All", "Cancel").
//
// Texts are the column's raw values: what the field holds written plainly ("81234" for a date,
// "250.00" for an amount), never as a picture shows them.
//
// Every replacement is written with the browser's record writes, so the relation rules and the
// field checks hold. "All" first picks the matching records (a read-only pass), then writes them
// in one transaction: a record that cannot be written rolls all of them back and is named in the
// message with the reason. A replacement text that is no value of the field is refused before
// anything is written.

#include "platform/base/types.h"
#include "platform/framework/error_handler.h"
#include "platform/records/descriptor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Cursor;
class FileManager;
class UserPort;

// How a search text must match: the whole value, anywhere in it, or a wildcard pattern ("*" any
// run of characters, "?" any one). 0 counts as 1.
enum FindType : BYTE { FindWholeColumn = 1, FindAnywhere = 2, FindWildcards = 3 };

// The match rule on a value and a search text, both without their trailing blanks; with
// `caseSensitive` false both are compared in small letters. A blank search text matches a blank
// value only, whatever the kind. Any other kind matches nothing.
bool findMatches(std::string_view value, std::string_view findText, BYTE findType,
                 bool caseSensitive);
// "*" any run of characters, "?" any one character.
bool wildcardMatches(std::string_view value, std::string_view pattern);

// The raw value that `typed` gives field `field`, read through the column's picture (a typed
// date becomes its day number, a number loses its marks); std::nullopt with `problem` filled when
// it is no value of the field. A text field takes the text as typed, without trailing blanks.
std::optional<std::string> rawValueOfTyped(const FileDesc& desc, int field, std::string_view typed,
                                           std::string_view picture,
                                           std::string* problem = nullptr);
// A raw value shown through the picture (a day number as a date); the raw text itself for a text
// picture or a value the field cannot hold.
std::string shownRawValue(const FileDesc& desc, int field, std::string_view raw,
                          std::string_view picture);

// The find settings of one column, as the browse's column list keeps them.
struct FindSettings {
  int field = -1;         // the record's field searched (0-based)
  std::string fieldName;  // the column's header, named in the question
  std::string picture;    // the column's picture
  BYTE REPLACE = 0;       // 1: replace mode
  BYTE FINDTYPE = 0;      // FindType; 0 counts as 1
  BYTE FINDCASE = 0;      // 1: case sensitive
  std::string FINDSTRING; // raw
  std::string REPLACESTRING;
};

// A cursor over the browse's view at its start: its order, range and filter.
using ViewCursor = std::function<Cursor()>;

class FindReplace {
public:
  // `file` is the session's manager of the browsed file, open; its buffer is the one written.
  FindReplace(FileManager& file, UserPort* port);

  // The first record at or after the record at `from` (after it, with `skipFirst`) in the view
  // whose value matches; 0 when the view ends first or `from` cannot be read.
  std::int64_t findNext(const ViewCursor& view, std::int64_t from, bool skipFirst,
                        const FindSettings& settings);

  // The tool's search from the highlighted record at `from`. Find only: stops on the first match.
  // Replace mode: shows each match (`show`, the list moved to the record) and asks; "Yes" writes
  // it (`written`, the list follows the write to the record's place) and goes on to the next
  // match, "No" goes on, "All" replaces this match and every later one at once, "Cancel" ends.
  enum class Outcome {
    Found,     // find only: `position` is the match; the find stays active
    End,       // the view ended (or `from` could not be read): the find ends
    Cancelled, // "Cancel" to a question: the find ends
    Failed,    // a refused replacement text or a write that failed: told, the find ends
    Replaced,  // "All" ran: `position` is the last record written (0 when none)
  };
  struct Result {
    Outcome outcome = Outcome::End;
    std::int64_t position = 0;
    std::int64_t replaced = 0; // records written
    // Whether the find stays active (only after a find-only match).
    bool active() const { return outcome == Outcome::Found; }
  };
  Result search(const ViewCursor& view, std::int64_t from, bool skipFirst,
                const FindSettings& settings,
                const std::function<void(std::int64_t position)>& show = {},
                const std::function<void(std::int64_t position)>& written = {});

  // "Yes": the record at `position` gets the replacement text, written in one transaction.
  // A failure is told ("Error PUT ThisView") with the reason; Benign when written.
  Level replaceOne(std::int64_t position, const FindSettings& settings);
  // "All": every matching record of the view from the one at `from` (included) to the end gets
  // the replacement text, all in one transaction; a failure rolls every one of them back and is
  // told with the record and the reason. "Number of records changed: n" ("Replaced") follows
  // when at least one was written.
  Result replaceAll(const ViewCursor& view, std::int64_t from, const FindSettings& settings);

  // The question before a replacement: the field's name, the search text and the replacement,
  // both shown through the column's picture.
  static std::string confirmationText(const FindSettings& settings, const FileDesc& desc);
  // Why the last replacement failed, naming the record.
  const std::string& failure() const { return m_failure; }

private:
  bool matches(const void* record, const FindSettings& settings) const;
  // The replacement as the field stores it, or a message and nothing.
  std::optional<FieldValue> replacementValue(const FindSettings& settings);
  // Writes `value` into the record at `position` through the record writes; false with `why`.
  bool writeOne(std::int64_t position, int field, const FieldValue& value, std::string& why);
  std::string recordName(std::int64_t position) const;
  void tellFailure(const std::string& text);

  FileManager& m_file;
  UserPort* m_port;
  std::string m_failure;
};

} // namespace ptl

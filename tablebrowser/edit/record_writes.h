#pragma once
// The table browser's writes on a record of any data file: insert, change and delete, each in one
// transaction and under the dictionary's relation rules, so that nothing the browser does leaves a
// record pointing at a parent that is not there.
//
// Two ways to save or delete, as the browser's questions offer them:
//  - Plain ("Yes"): the record alone. Refused, with nothing changed, while records of a related
//    file depend on it: a delete of a record that has children, or a change of a linking field
//    that children hold.
//  - Cascade: the relation rules of the dictionary: a restrict rule refuses, a cascade rule
//    carries the delete or the new linking value on to the children, a clear rule blanks their
//    linking field; all in the one transaction of the write.
// Either way a record whose linking field names a parent must find that parent (insert, change).
//
// Messages go through the file manager's error handler (the framework's catalogue) or, for the
// browser's own refusals, through the session's UserPort. A write's result is posted when it
// landed; otherwise nothing landed and the user has been told why, so the result carries no text:
// refused for what the user may correct (a relation rule, a missing parent, a read-only table, a
// record gone), stopped when the user gave up, failed when the store failed. The checks that feed
// the relation rules answer in the error handler's levels, as the rules take them.

#include "data/posting_runner.h"
#include "platform/base/attempt.h"
#include "platform/framework/error_handler.h"
#include "platform/records/descriptor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ptl {

class FileManager;
class UserPort;
enum Response : BYTE;

// Plain is the "Yes" of the browser's questions, Cascade its "Cascade" (the record editor's save
// results 1 and 2).
enum class WriteRule : BYTE { Plain = 1, Cascade = 2 };

// Files the browser shows but never writes: the control tables that guard the year-end closing
// and the register of data sets.
bool isReadOnlyTable(const FileDesc& desc);

// The value `text` gives field `field`, read through `picture` when one is given (a date picture
// reads a date, a number picture a number with its marks); std::nullopt with `problem` filled
// when the text is no value of the field: not a number for a number field, not a date for a date
// picture, or a number the field cannot hold.
std::optional<FieldValue> fieldValueOfText(const FileDesc& desc, int field, std::string_view text,
                                           std::string_view picture = {},
                                           std::string* problem = nullptr);

// For a text refused as a number of field `field` only because its decimal point and thousands
// mark stand the other way round ("2,5"), the line that shows it typed with the point the field
// reads: "The decimal point is \".\": type 2.5."; empty otherwise.
std::string typedNumberHint(const FileDesc& desc, int field, std::string_view text,
                            std::string_view picture = {});

// Stores `text` into field `field` of `record`, or refuses it, leaving the record as it was, with
// the message the window shows (showInvalidValue). The browser's edit in place and the record
// editor store every typed value this way: text that is not a number is never stored as 0.
Attempt storeFieldText(const FileDesc& desc, void* record, int field, std::string_view text,
                       std::string_view picture = {});
// Shows why a typed value was refused, under "Invalid Value" (exclamation); nothing for one
// stored, or refused without a text. No port, no word.
void showInvalidValue(UserPort* port, const Attempt& stored);

class RecordWrites {
public:
  // Writes the buffer of `file` (the session's manager of the browsed file).
  explicit RecordWrites(FileManager& file);

  // Adds the buffer as a new record. A failed insert gives back the number it was given.
  PostingResult insert();
  // Writes the buffer over the record last read into it. One that another window or user changed
  // since it was read is not written: the buffer takes what is stored, `showStored` (when given)
  // shows it wherever the record is shown, and "Record Changed" is told.
  PostingResult change(WriteRule rule, const std::function<void()>& showStored = {});
  // Deletes the record last read into the buffer (no further question).
  PostingResult remove(WriteRule rule);
  // An insert that was abandoned after its record was numbered: the number is given back.
  void abandonInsert();

  // Whether the file may be written; shows the refusal when not.
  bool writable();

private:
  // Runs `write` (one transaction) with what it says held back until its transaction has ended,
  // then tells it: no other window or program waits on the data set while the user reads a
  // message. A question the write asked ("try again?") is asked then, and a yes runs it again.
  Level toldOutsideTheTransaction(const std::function<Level()>& write);
  // Tells the user that the file is not written here.
  PostingResult refuseReadOnly();
  // The parents that a record's linking fields name; those unchanged from `old` are not looked
  // up again. Benign when every one is there, else the level of the message shown.
  Level checkParents(const void* record, const void* old);
  // Whether records of a related file depend on `record` through a rule (for a change: through a
  // linking field that differs in `changed`). Benign when none, else the level of the message.
  Level checkNoDependents(const void* record, const void* changed, int* restrictedField);

  FileManager& m_file;
};

// Writes a row edited in a list. The fields in which `edited` differs from `original` (the row as
// it was read, or as a new row started) go into the record at `position` as the file holds it
// now, or, for a new row (`position` 0), into a new record that starts from the file's defaults
// and numbering; the rest stays as stored. A changed field that another window or user wrote
// meanwhile is "Record Changed", and nothing is written. The record is then changed plainly or
// inserted, each in one transaction under the relation rules. Posted when it landed, with the
// buffer and position on the written record; otherwise the message has been shown and nothing
// landed.
PostingResult writeEditedRow(FileManager& file, const void* edited, const void* original,
                             std::int64_t position);

// The browse's delete of its highlighted record (in the buffer): asks "Delete the highlighted
// record" (Yes, Cascade, No; No the default) and deletes it plainly or with the relation rules.
// RequestCompleted when the record went, else RequestCancelled.
Response deleteHighlightedRecord(FileManager& file, UserPort* port);

} // namespace ptl

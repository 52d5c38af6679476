#pragma once
// The generic record editor: one record of any data file as a two-column list "Column" / "Value".
// It reads the record's layout at run time (every field, array element and group), lets the user
// edit the values with an edit control fitted to each field, writes them back into the record
// buffer and, for a change, saves the record through the browser's writes (record_writes.h),
// optionally cascading to related files. It can also edit a caller's list of name/value rows
// instead of a record.
//
// The window is kept apart: EDIT builds a RecordEditForm (the rows, their styles and pictures, the
// saved copy of the buffer) and hands it to a form runner, which shows it and answers with the
// form's save() or cancel() result. The Qt window (record_editor_window.h) is the runner the
// program uses; tests run the form without a window.

#include "platform/base/attempt.h"
#include "platform/base/types.h"
#include "platform/framework/error_handler.h"
#include "platform/records/descriptor.h"
#include "tablebrowser/edit/record_writes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class FileManager;
class UserPort;
enum Response : BYTE;

// One field as the record reports its layout.
struct RecordLayoutField {
  std::string label;       // "A01:AnimalCode"; a "|" and what follows it is not part of it
  LONG size = 0;           // bytes of the whole field (all its elements)
  LONG elements = 1;       // array elements (1 for a scalar)
  bool isGroup = false;    // a GROUP
  std::size_t address = 0; // where it lies in the record; a field declared over another shares it
};

// The record an editor edits: its layout and its values as text, element by element (fields and
// elements numbered from 1).
class EditedRecord {
public:
  virtual ~EditedRecord() = default;
  virtual std::vector<RecordLayoutField> layout() const = 0;
  virtual std::string valueText(int field, int element) const = 0;
  // Stores typed text read through `picture`; refused text leaves the field as it was and gives
  // the message the window shows (showInvalidValue).
  virtual Attempt storeText(int field, int element, std::string_view text,
                            std::string_view picture) = 0;
  // The buffer's bytes, to keep a copy and put it back.
  virtual std::vector<char> bytes() const = 0;
  virtual void restore(const std::vector<char>& bytes) = 0;
  // Whether the buffer holds other values than `copy`.
  virtual bool differs(const std::vector<char>& copy) const = 0;
};

// A record of a data file known by its descriptor (no arrays or groups in our layouts).
class DescribedRecord : public EditedRecord {
public:
  DescribedRecord(const FileDesc& desc, void* buffer) : m_desc(desc), m_buffer(buffer) {}
  std::vector<RecordLayoutField> layout() const override;
  std::string valueText(int field, int element) const override;
  Attempt storeText(int field, int element, std::string_view text,
                    std::string_view picture) override;
  std::vector<char> bytes() const override;
  void restore(const std::vector<char>& bytes) override;
  bool differs(const std::vector<char>& copy) const override;

private:
  const FileDesc& m_desc;
  void* m_buffer;
};

struct RECORDFIELDQTYPE {
  LONG FIELDNO = 0;
  LONG NOOFDIMS = 0;
  LONG DIMNO = 0;
  BYTE ISGROUP = 0;
  LONG ISOVER = 0;
  LONG SAMEAS = 0;
  std::string FIELDLABEL; // STRING(64)
  std::string FIELDNAME;  // STRING(64)
  std::string FIELDTYPE;  // STRING(15)
  std::string FIELDPICTURE;
  LONG FIELDSIZE = 0;
  BYTE ISSTRINGFIELD = 0;
  BYTE DISABLED = 0;
  BYTE HIDDEN = 0;
  LONG DIM1 = 0, DIM2 = 0, DIM3 = 0, DIM4 = 0;
};
using RecordFieldQueue = std::vector<RECORDFIELDQTYPE>;

struct FIELDREFQTYPE {
  std::string FIELDLABEL; // lower case
  LONG SEQNO = 0;         // row in the record-field queue, from 1
};
using FieldRefQueue = std::vector<FIELDREFQTYPE>;

// One row of the edit list.
struct RecordEditRow {
  std::string FIELDNAME;
  LONG NAMESTYLE = 1;
  std::string FIELDVALUE;
  LONG FIELDSTYLE = 3;
  BYTE NUWE = 0;
  LONG FIELDCOLNO = 0;
  LONG FIELDQNO = 0;
  LONG FIELDLEN = 0;
  BYTE ISTEXT = 0;
  std::string FIELDTYPE;
  std::string PICTURE;
  BYTE DISABLED = 0;
};

// A row of a caller's queue edited in queue mode: its first four columns.
struct EditQueueEntry {
  std::string name;
  std::string value;
  std::string picture;
  LONG length = 0;
};

// The list styles of the edit list.
inline constexpr LONG kNameStyle = 1;
inline constexpr LONG kEditedNameStyle = 2;
inline constexpr LONG kValueStyle = 3;

// The results of EDIT: nothing to save, save plainly, save with cascade, unchanged while the user
// may choose (results 1 and 2 are the WriteRule values).
inline constexpr BYTE kEditNothing = 0;
inline constexpr BYTE kEditSave = 1;
inline constexpr BYTE kEditCascade = 2;
inline constexpr BYTE kEditUnchanged = 3;

// What one EDIT shows and keeps until it ends.
class RecordEditForm {
public:
  struct PictureStyle {
    LONG STYLENO = 0;
    std::string STYLEPICTURE;
  };
  struct PictureChange {
    LONG CHANGECOL = 0;
    std::string CHANGENAME;
    std::string PREVPICTURE;
    std::string NEWPICTURE;
    std::string CHANGEVALUE;
  };
  struct ExportEntry {
    std::string EXPORTNAME;  // up to 80
    std::string EXPORTVALUE; // up to 1024
  };

  std::string title;   // the clipped title
  std::string caption; // "Edit " + title
  std::vector<RecordEditRow> rows;
  std::vector<PictureStyle> styles;
  std::vector<PictureChange> pictureChanges;
  bool readOnly = false;
  bool confirmSave = false;
  bool gridOn = false;
  LONG lineHeight = 0;
  BYTE cascadeUpdates = 0;
  // The window's placement: as the editor kept it at open, as the window leaves it at close.
  struct Placement {
    LONG x = 0, y = 0, width = 0, height = 0;
    BYTE maximized = 0;
  } placement;
  // The row the list is on (from 0); a refused save puts it on the refused row.
  std::size_t current = 0;
  // The record's write, run by Save while the form is open, with the result Save gives
  // (kEditSave or kEditCascade): false when the write did not land (the user has been told), and
  // the form stays open with what was typed. Unset, the caller writes once the form has closed.
  // A write that finds the record changed by another window or user since it was read calls
  // `showStored` once the buffer holds what is stored: the form then shows that, not what was
  // typed, so that no later Save writes the old copy over it.
  using RecordWrite = std::function<bool(BYTE result, const std::function<void()>& showStored)>;
  RecordWrite write;

  // The Save button's text: "&Save", or "OK" without the confirmation.
  std::string saveText() const { return confirmSave ? "&Save" : "OK"; }
  std::string cancelText() const { return readOnly ? "Close" : "&Cancel"; }

  // Stores what the user typed into row `row` (read through the row's picture); the row then
  // shows the value as stored. Refused text (not a number for a number field, say) changes
  // nothing and gives the message the window shows; a disabled row refuses without a word.
  Attempt setValue(std::size_t row, std::string_view text);
  // Save (or OK): writes the values back, writes the record (`write`) and gives the result of
  // EDIT, or nullopt when the form stays open (a value or the write refused, with its message
  // shown).
  std::optional<BYTE> save(UserPort* port);
  // Cancel (or Close): true when the form closes (the buffer back as it was, result 0); false
  // when the user chose to go on editing.
  bool cancel(UserPort* port);
  // The rows as the export writes them.
  std::vector<ExportEntry> exportEntries() const;
  // The export's default file name: the title (from after its first "."), "_" and the first row's
  // value, made a legal file name.
  std::string exportFileName() const;

  // The saved copy of the record, as EDIT took it (or as it was stored when a save found it
  // changed by another user).
  const std::vector<char>& savedCopy() const { return m_copy; }
  // The buffer holds the record as another window or user stored it since the form read it: the
  // rows show it and it becomes the copy Cancel goes back to.
  void showStored();

private:
  friend class PRORECORDEDITCLASS;
  // Writes every row's value into its field; the first refused value ends it (its row number).
  std::optional<std::size_t> writeBack(UserPort* port);
  // What Save decided, given to `write` when it saves.
  std::optional<BYTE> written(BYTE result);

  EditedRecord* m_record = nullptr;
  std::vector<char> m_copy;
  RecordFieldQueue* m_fields = nullptr;
  std::vector<EditQueueEntry>* m_queue = nullptr;
};

// Shows a form and gives EDIT's result (0 for any other way of closing).
using RecordFormRunner = std::function<BYTE(RecordEditForm&)>;
// The form EDIT shows when the editor has none of its own: a service of the program, found
// through the session of the editor's file (the window library connects its window).
struct DefaultRecordForm {
  RecordFormRunner run;
};

// What one EDIT call asks beyond the editor's settings, for that call only.
struct RecordEditCall {
  bool readOnly = false;  // shown read-only, whatever READONLY says
  bool noCascade = false; // no cascading save offered, whatever CASCADEUPDATES says
  // The record's write, run by Save while the form is open (RecordEditForm::write).
  RecordEditForm::RecordWrite write = {};
};

class PRORECORDEDITCLASS {
public:
  explicit PRORECORDEDITCLASS(UserPort* port = nullptr) : m_port(port) {}

  // Binds the file's manager (its relation manager does the saves), the key that fetches the
  // record before a change, the record and the description; reads the record's layout.
  void INIT(FileManager& file, int key, std::string description = {});
  // The same for a record known only by its layout (a caller's own record or a test's).
  void INIT(EditedRecord& record, std::string description = {});

  void BUILDRECORDFIELDQ(const EditedRecord& record, RecordFieldQueue& fields, FieldRefQueue* refs);
  static std::string DIMSFROMDIMNO(LONG k, LONG d1, LONG d2, LONG d3, LONG d4, LONG& i1, LONG& i2,
                                   LONG& i3, LONG& i4);
  void SETFIELD(const std::string& label, const std::string& type, const std::string& picture,
                const std::string& externalName = {}, LONG dim1 = 0, LONG dim2 = 0, LONG dim3 = 0,
                LONG dim4 = 0);
  void HIDEALL(BYTE on);
  void HIDEFIELD(const std::string& label, BYTE on);
  void DISABLEFIELD(const std::string& label, BYTE on);
  static std::string PREFIXREMOVED(const std::string& label);
  void KILL() {}

  // The edit window over the record (or, with a queue, over its rows). Results as kEdit...
  BYTE EDIT(EditedRecord& record, const std::string& title = {}, BYTE rebuild = 0,
            std::vector<EditQueueEntry>* queue = nullptr, RecordEditCall call = {});
  // The change of an existing record: edits it and saves it. `inBuffer` 0 fetches it first by
  // the key values in the buffer. 0 when not saved.
  BYTE EDIT(BYTE inBuffer);

  // Builds the form EDIT would show (for callers that show it themselves).
  RecordEditForm makeForm(EditedRecord* record, const std::string& title, BYTE rebuild,
                          std::vector<EditQueueEntry>* queue, RecordEditCall call = {});

  RecordFieldQueue& RECORDFIELDQ() { return m_fields; }
  FieldRefQueue& FIELDREFQ() { return m_refs; }

  // ---- members the owner sets ----
  BYTE DEBUGON = 0;
  std::string FILEDESCRIPTION;
  LONG LINEHEIGHT = 0;
  BYTE GRIDON = 0;
  BYTE CASCADEUPDATES = 0;
  LONG XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;
  BYTE MAXIMIZED = 0;
  BYTE READONLY = 0;
  BYTE CONFIRMSAVE = 0;
  // Shows the form; unset, the default runner is used.
  RecordFormRunner RUNFORM;
  // Shows a queue in the queue viewer (title, rows as text); unset, nothing is shown.
  std::function<void(const std::string& title, const std::vector<std::vector<std::string>>& rows)>
      SHOWQUEUE;

private:
  int findRef(const std::string& lowerLabel) const;
  void notInBuffer(const std::string& title);
  void message(const std::string& text, const std::string& caption);
  std::vector<std::vector<std::string>> fieldRefRows() const;

  UserPort* m_port;
  FileManager* m_file = nullptr;
  int m_key = -1;
  EditedRecord* m_record = nullptr;
  std::unique_ptr<DescribedRecord> m_ownRecord;
  RecordFieldQueue m_fields;
  FieldRefQueue m_refs;
};

// The browse's record update through its editor, on the record in the file's buffer:
//  - InsertRecord: every field shown (HIDEALL 0; the browse applies its column rule again
//    afterwards), no cascade, titled "Insert"; a result other than 0 inserts the record through
//    the browser's writes. Cancelled or failed, the record's number is given back.
//  - ChangeRecord: EDIT(1), which saves the change itself.
//  - ViewRecord: the record shown read-only; nothing is written.
// RequestCompleted when a record was written, else RequestCancelled.
Response updateThroughEditor(PRORECORDEDITCLASS& editor, FileManager& file, BYTE request);

// Writes the export of one record: CSV (name and value per line, quotes doubled) when `fileName`
// contains ".csv" in any case, else XML (root "Record", one "Entry" per row, declared UTF-8).
// The file is written beside its final name and renamed over it (ReplacingFile), so a failed
// export leaves no half file and a read-only file is never replaced. A failure's text names the
// file.
Attempt writeRecordExport(const std::vector<RecordEditForm::ExportEntry>& entries,
                          const std::string& fileName);
// The bytes writeRecordExport writes.
std::string recordExportCsv(const std::vector<RecordEditForm::ExportEntry>& entries);
std::string recordExportXml(const std::vector<RecordEditForm::ExportEntry>& entries);

} // namespace ptl

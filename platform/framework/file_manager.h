#pragma once
// The file manager and relation manager of one data file in one session: what every window,
// posting and report opens, reads and writes a data file through.
//
// Levels follow the framework: Benign is success; a try-operation returns Notify when the record is
// not there (or a duplicate) without showing anything; the plain operation shows the message and
// returns its level.

#include "platform/framework/error_handler.h"
#include "platform/records/store.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ptl {

class Session;

// What a message says of a store's failure on `file`: the driver's text and code, and whether it
// was the data set's server out of reach (told once per action: error_handler.h).
ErrorHandler::Context storeFailure(std::string file, const DbResult& r);

class FileManager {
public:
  FileManager(Session& session, const FileDesc& desc, void* buffer);
  virtual ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  const FileDesc& desc() const { return *m_desc; }
  void* buffer() { return m_buffer; }
  Session& session() { return m_session; }

  // ---- settings ----
  // Create a missing file on open.
  bool CREATE = true;
  // Opens retried after the store was busy.
  int LOCKRECOVER = 10;
  // The disk name, asked afresh at each open (files whose names follow a global setting).
  void setDiskNameSource(std::function<std::string()> source) { m_nameSource = std::move(source); }
  std::string diskName() const;
  // The name file messages show.
  std::string name() const { return m_desc->messageName; }
  void setErrorHandler(ErrorHandler* handler) { m_errors = handler; }
  ErrorHandler& errors() const;
  // New-record defaults of the file, applied by primeRecord() after the buffer is cleared.
  std::function<void(void* record)> PRIMEFIELDS;
  // The file's own check of a field (numbered from 1 in record order): Benign when it passes.
  std::function<Level(FileManager&, int field, bool handleErrors)> VALIDATEFIELDSERVER;

  // Keys are registered on the file's first use in the session.
  bool keysRegistered() const { return m_keysRegistered; }

  // ---- opening ----
  Level useFile();
  Level open();
  Level close();
  bool opened() const { return m_openCount > 0; }
  // How many openings of this manager are not closed yet.
  int openCount() const { return m_openCount; }
  // Opens the file for this manager alone: refused (Notify, without a message; `why` says why)
  // while the file is open anywhere else in the program, by another manager or by another
  // opening of this one. Until it is closed again, other openings of the file in the program are
  // refused. Other programs are kept out of a rebuild by the store's write lock (see
  // Table::rebuildKeys), not by this.
  Level openExclusive(std::string* why = nullptr);
  bool openedExclusive() const { return m_exclusive; }

  // ---- reading ----
  // The first record whose key values equal those in the buffer.
  Level fetch(int key);
  Level tryFetch(int key);
  // Positions at the ends of a key (-1: record order); next() then reads the first record,
  // previous() the last.
  void set(int key = -1);
  // Positions at the key values in the buffer.
  void setAt(int key);
  // Notify at the end of the file, without a message; a failed read shows its message and returns
  // its level, also from the try-operations.
  Level next();
  Level previous();
  Level tryNext();
  Level tryPrevious();
  // Reads the record at a stored position.
  Level reget(std::int64_t position);
  // Takes a row edited in a list onto its record: the fields in which `edited` differs from
  // `original` (the row as the list showed it) go into the record at `position` as it is stored
  // now, or, for a new row (`position` 0), into a new record primed with the file's defaults; every
  // other field keeps what is stored. The changed fields are taken as read with the values the
  // row showed, so that an update finds "Record Changed" when another window or user wrote one of
  // them meanwhile, while their writes to the other fields are kept. Notify without a message
  // when the record is no longer there.
  Level takeEdits(std::int64_t position, const void* edited, const void* original);
  std::int64_t position() const { return m_position; }
  // After the record was deleted elsewhere (by the relation rules): nothing is current any more.
  void forgetPosition();
  // The reading cursor of the last set(), for ranges and filters.
  Cursor& cursor();
  std::int64_t records();

  // ---- writing ----
  Level primeRecord();
  // Undoes the record that numbering wrote for a new record that was then abandoned.
  void cancelAutoInc();
  Level insert();
  Level tryInsert();
  Level update();
  Level tryUpdate();
  Level remove();
  // The framework's check of a field (numbered from 1) followed by the file's own.
  Level validateField(int field, bool handleErrors = true);

  // ---- the record as read ----
  // The manager keeps the current record as it last read or wrote it, so that a change made
  // meanwhile by another window or user can be noticed before the buffer is written over it.
  // True when `stored` (the current record as it is stored now) differs from that copy; false
  // when the manager has no copy of the current record.
  bool changedSinceRead(const void* stored) const;
  // Takes the buffer as the current record as read (after the buffer was filled from the file
  // other than through this manager's reads).
  void noteRead();

  // ---- state ----
  struct State {
    std::vector<char> buffer;
    std::int64_t position = 0;
    std::vector<char> asRead;
    std::int64_t asReadPosition = 0;
  };
  State saveState() const;
  void restoreState(const State& state);

  // The file's table, opened as useFile() opens it. One that cannot be opened (told then) is a
  // table that reads and writes nothing, each use failing for the reason the opening failed.
  Table& table();
  Database& database();

protected:
  Level report(int msg, const DbResult& r, const std::string& message = "");

private:
  Level openTable();
  // The table taken as open may have gone with a rollback (it was created inside the transaction):
  // it is looked for again, and created again when missing.
  Level recheckTable();
  Level openText();
  Level readText();
  bool isText() const { return m_desc->driver == Driver::Text; }
  std::string resolvedPath(std::string* tableName = nullptr) const;
  Level textStep();
  Level readStep(bool forward);
  Level doInsert(bool quiet);
  Level doUpdate(bool quiet);
  Level doRemove(bool quiet);
  Level writeFailed(const DbResult& r, int msg, std::int64_t self, bool quiet);
  Level frameForParents(std::optional<Transaction>& framed, int msg, std::int64_t self, bool quiet);

  Session& m_session;
  const FileDesc* m_desc;
  void* m_buffer;
  ErrorHandler* m_errors = nullptr;
  std::function<std::string()> m_nameSource;
  bool m_keysRegistered = false;
  int m_openCount = 0;
  // The file's name in the program's list of open files while open, and whether held alone.
  std::string m_holdName;
  bool m_exclusive = false;
  std::unique_ptr<Table> m_table;
  // Why the file could not be opened last, and the tables handed out for such openings (kept for
  // the manager's life: a caller may still hold one).
  DbResult m_openFailure;
  DbResult m_unopenedFor; // the reason the newest of them fails for
  std::vector<std::unique_ptr<Table>> m_unopenedKept;
  std::uint64_t m_tableRollbacks = 0; // the store's rollback count when the table was last seen
  // A text file (one line a record, the record's first field) is read and appended line by line,
  // through the store gate; the reader takes the file as it lies whenever it starts from the top.
  std::unique_ptr<std::istringstream> m_text;
  std::string m_textPath;
  std::unique_ptr<Cursor> m_cursor;
  int m_cursorKey = -2;
  std::int64_t m_position = 0;
  std::vector<char> m_asRead; // the record at m_asReadPosition as last read or written
  std::int64_t m_asReadPosition = 0;
  std::int64_t m_autoIncPosition = 0; // the row numbering wrote for the record being added
};

template <class R> class FileManagerT : public FileManager {
public:
  explicit FileManagerT(Session& session) : FileManager(session, R::desc(), &record) {
    record.clear();
  }
  R record;
};

// A manager for a file known only by its descriptor, with a buffer of its own.
class BufferedFileManager : public FileManager {
public:
  BufferedFileManager(Session& session, const FileDesc& desc);

private:
  BufferedFileManager(Session& session, const FileDesc& desc,
                      std::vector<std::max_align_t> storage);
  std::vector<std::max_align_t> m_storage;
};

// Makes the typed manager of a file for code that knows the file only by its descriptor (the
// relation rules, the table browser), so that both ways reach the same manager and buffer.
using ManagerFactory = std::unique_ptr<FileManager> (*)(Session&);
void registerManagerFactory(const FileDesc& desc, ManagerFactory factory);
ManagerFactory findManagerFactory(const FileDesc& desc);
template <class R> void registerRecordType() {
  registerManagerFactory(R::desc(), [](Session& s) -> std::unique_ptr<FileManager> {
    return std::make_unique<FileManagerT<R>>(s);
  });
}

// Sets up the managers of a file when a session first uses it (defaults, checks, disk names).
using FileSetup = std::function<void(FileManager&)>;
void registerFileSetup(const FileDesc& desc, FileSetup setup);
const FileSetup* findFileSetup(const FileDesc& desc);

} // namespace ptl

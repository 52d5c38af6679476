#include "platform/framework/file_manager.h"

#include "platform/base/store_files.h"
#include "platform/base/user_language.h"

#include "platform/framework/held_up.h"
#include "platform/framework/read_failure.h"
#include "platform/framework/relations.h"
#include "platform/framework/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace ptl {

namespace {

// Handler for managers nobody gave one: it shows nothing.
ErrorHandler& quietHandler() {
  static ErrorHandler handler;
  return handler;
}

constexpr int kAutoIncTries = 3;

// Which files are open in the program, by how many managers, and whether one holds a file alone.
struct OpenHold {
  int managers = 0;
  bool alone = false;
};
struct HoldRegistry {
  std::mutex mutex;
  std::unordered_map<std::string, OpenHold> files;
};
HoldRegistry& holds() {
  static HoldRegistry r;
  return r;
}
constexpr const char* kHeldAloneText = "the file is opened exclusively in another window";
constexpr const char* kOpenElsewhereText = "the file is open in another window of this program";

// A manager takes a file's hold; `alone` only when no other manager has the file open.
bool takeHold(const std::string& name, bool alone) {
  std::lock_guard lock(holds().mutex);
  OpenHold& h = holds().files[name];
  if (h.alone || (alone && h.managers > 0))
    return false;
  ++h.managers;
  h.alone = alone;
  return true;
}

void releaseHold(const std::string& name) {
  std::lock_guard lock(holds().mutex);
  auto it = holds().files.find(name);
  if (it == holds().files.end())
    return;
  if (--it->second.managers <= 0)
    holds().files.erase(it);
  else
    it->second.alone = false;
}

} // namespace

BufferedFileManager::BufferedFileManager(Session& session, const FileDesc& desc)
    : BufferedFileManager(
          session, desc,
          std::vector<std::max_align_t>((desc.recordSize + sizeof(std::max_align_t) - 1) /
                                        sizeof(std::max_align_t))) {}

BufferedFileManager::BufferedFileManager(Session& session, const FileDesc& desc,
                                         std::vector<std::max_align_t> storage)
    : FileManager(session, desc, storage.data()), m_storage(std::move(storage)) {
  clearRecord(desc, buffer());
}

// ---- FileManager ----

FileManager::FileManager(Session& session, const FileDesc& desc, void* buffer)
    : m_session(session), m_desc(&desc), m_buffer(buffer) {}

FileManager::~FileManager() {
  if (!m_holdName.empty())
    releaseHold(m_holdName);
}

ErrorHandler& FileManager::errors() const {
  return m_errors ? *m_errors : quietHandler();
}

std::string FileManager::diskName() const {
  return m_nameSource ? m_nameSource() : m_desc->diskName;
}

ErrorHandler::Context storeFailure(std::string file, const DbResult& r) {
  ErrorHandler::Context c;
  c.file = std::move(file);
  c.errorText = r.text;
  c.errorCode = r.code;
  c.serverAway = r.status == DbStatus::Unreachable;
  return c;
}

Level reportReadFailure(ErrorHandler& errors, std::string file, const DbResult& r) {
  return errors.report(Msg::GetFailed, storeFailure(std::move(file), r));
}

Level reportReadFailure(FileManager& file, const DbResult& r) {
  return reportReadFailure(file.errors(), file.name(), r);
}

Level FileManager::report(int msg, const DbResult& r, const std::string& message) {
  ErrorHandler::Context c = storeFailure(name(), r);
  c.message = message;
  return errors().report(msg, c);
}

Level FileManager::useFile() {
  // Keys become known to the manager on the file's first use in the session.
  m_keysRegistered = true;
  if (isText())
    return m_text ? Level::Benign : openText();
  if (!m_table)
    return openTable();
  return m_table->db().rollbacks() == m_tableRollbacks ? Level::Benign : recheckTable();
}

Level FileManager::recheckTable() {
  DbResult r = m_table->check();
  if (r.status == DbStatus::Missing && CREATE) {
    if (std::optional<DbResult> lost = m_table->lostFromStore(userReadsAfrikaans()))
      return report(Msg::OpenFailed, *lost);
    r = m_table->create();
    if (r.status == DbStatus::Busy)
      return tellHeldUp(errors());
    if (!r)
      return report(Msg::CreateFailed, r);
  } else if (!r) {
    return report(Msg::OpenFailed, r);
  }
  m_tableRollbacks = m_table->db().rollbacks();
  return Level::Benign;
}

Level FileManager::open() {
  m_keysRegistered = true;
  if (m_openCount > 0) {
    ++m_openCount;
    return Level::Benign;
  }
  std::string hold = std::filesystem::absolute(resolvedPath()).lexically_normal().string();
  if (!takeHold(hold, false))
    return report(Msg::OpenFailed, {DbStatus::Busy, kHeldAloneText, 0});
  Level l = isText() ? openText() : openTable();
  if (l != Level::Benign) {
    releaseHold(hold);
    return l;
  }
  m_openCount = 1;
  m_holdName = hold;
  return l;
}

Level FileManager::openExclusive(std::string* why) {
  m_keysRegistered = true;
  std::string hold = std::filesystem::absolute(resolvedPath()).lexically_normal().string();
  if (m_openCount > 0 || !takeHold(hold, true)) {
    if (why) {
      std::lock_guard lock(holds().mutex);
      auto it = holds().files.find(hold);
      *why = it != holds().files.end() && it->second.alone ? kHeldAloneText : kOpenElsewhereText;
    }
    return Level::Notify;
  }
  Level l = isText() ? openText() : openTable();
  if (l != Level::Benign) {
    releaseHold(hold);
    if (why)
      *why = "the file could not be opened";
    return l;
  }
  m_openCount = 1;
  m_holdName = hold;
  m_exclusive = true;
  return l;
}

Level FileManager::close() {
  if (m_openCount > 0 && --m_openCount == 0) {
    m_cursor.reset();
    m_cursorKey = -2;
    m_table.reset();
    m_text.reset();
    releaseHold(m_holdName);
    m_holdName.clear();
    m_exclusive = false;
  }
  return Level::Benign;
}

std::string FileManager::resolvedPath(std::string* tableName) const {
  std::filesystem::path disk(clipped(diskName()));
  std::filesystem::path dir = disk.parent_path();
  if (dir.is_relative())
    dir = std::filesystem::path(m_session.dataDir.empty() ? "." : m_session.dataDir) / dir;
  if (tableName)
    *tableName = disk.filename().string();
  return (dir / disk.filename()).lexically_normal().string();
}

Level FileManager::openText() {
  m_textPath = resolvedPath();
  // Through the store gate: a text file that is a store's file under any name, or a pipe, is
  // refused with the gate's words.
  GatedFile made = GatedFile::open(m_textPath, O_RDWR | (CREATE ? O_CREAT : 0));
  if (!made.isOpen())
    return report(Msg::OpenFailed, {DbStatus::Error, made.outcome().failure, made.error()});
  m_text = std::make_unique<std::istringstream>();
  return readText();
}

Level FileManager::readText() {
  GatedRead read = readThroughGate(m_textPath);
  if (!read.bytes)
    return report(Msg::OpenFailed, {DbStatus::Error, read.outcome().failure, read.error});
  m_text->clear();
  m_text->str(std::move(*read.bytes));
  return Level::Benign;
}

Level FileManager::textStep() {
  std::string line;
  if (!std::getline(*m_text, line))
    return Level::Notify;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  clearRecord(*m_desc, m_buffer);
  setField(*m_desc, m_buffer, 0, line);
  return Level::Benign;
}

Level FileManager::openTable() {
  // The name is taken at each open, so a changed setting takes effect at the next one.
  std::string tableName;
  std::filesystem::path path = resolvedPath(&tableName);

  DbResult r;
  auto db = m_session.database(path.parent_path().string(), &r);
  if (!db) {
    m_openFailure = r;
    // A store the session does not make (one a chosen set lost) is told as not opened.
    return report(r.status == DbStatus::Missing && m_session.service<StoreMaking>().makeMissing
                      ? Msg::CreateFailed
                      : Msg::OpenFailed,
                  r);
  }
  auto table = std::make_unique<Table>(db, *m_desc, tableName);
  // Two tries: a missing file is created, a busy store is waited for once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    r = table->check();
    if (r) {
      m_tableRollbacks = db->rollbacks();
      m_table = std::move(table);
      m_cursor.reset();
      m_cursorKey = -2;
      return Level::Benign;
    }
    if (r.status == DbStatus::Missing && CREATE) {
      if (std::optional<DbResult> lost = table->lostFromStore(userReadsAfrikaans())) {
        m_openFailure = *lost;
        return report(Msg::OpenFailed, *lost);
      }
      DbResult c = table->create();
      // Another user's writes held the set past the wait (and the user was asked whether to wait
      // on): told as any write held up, not as a fault of the file.
      if (c.status == DbStatus::Busy) {
        m_openFailure = c;
        return tellHeldUp(errors());
      }
      if (!c) {
        m_openFailure = c;
        return report(Msg::CreateFailed, c);
      }
      continue;
    }
    if (r.status == DbStatus::Busy && LOCKRECOVER > 0)
      continue;
    break;
  }
  if (r.status == DbStatus::OldLayout)
    r.text += "; the integrity checker brings it to the current layout";
  m_openFailure = r;
  return report(Msg::OpenFailed, r);
}

Table& FileManager::table() {
  if (isText())
    throw std::logic_error("the text file " + name() + " has no table");
  useFile();
  if (m_table)
    return *m_table;
  // The file could not be opened, and its handler has said why: whoever asks for its table gets
  // one that reads and writes nothing and fails each use for the same reason, so that a failed
  // opening never ends the program.
  std::string tableName;
  const std::filesystem::path path = resolvedPath(&tableName);
  if (m_unopenedKept.empty() || m_unopenedFor.text != m_openFailure.text) {
    m_unopenedKept.push_back(std::make_unique<Table>(
        Database::unopened(path.parent_path().string(), m_openFailure), *m_desc, tableName));
    m_unopenedFor = m_openFailure;
  }
  return *m_unopenedKept.back();
}

Database& FileManager::database() {
  return table().db();
}

Cursor& FileManager::cursor() {
  if (!m_cursor)
    set(-1);
  return *m_cursor;
}

std::int64_t FileManager::records() {
  if (useFile() != Level::Benign)
    return 0;
  if (isText()) {
    const GatedRead read = readThroughGate(m_textPath);
    if (!read.bytes)
      return 0;
    std::istringstream in(*read.bytes);
    std::int64_t n = 0;
    for (std::string line; std::getline(in, line);)
      ++n;
    return n;
  }
  return table().count();
}

Level FileManager::tryFetch(int key) {
  if (Level l = useFile(); l != Level::Benign)
    return l;
  if (isText())
    return report(Msg::GetFailed, {DbStatus::Error, "a text file has no keys or positions", 0});
  std::vector<char> found(m_desc->recordSize);
  std::int64_t pos = 0;
  DbResult r = m_table->fetchPrefix(key, static_cast<int>(m_desc->keys[key].components.size()),
                                    m_buffer, found.data(), &pos);
  if (!r)
    return r.status == DbStatus::NotFound ? Level::Notify : report(Msg::GetFailed, r);
  std::memcpy(m_buffer, found.data(), found.size());
  m_position = pos;
  noteRead();
  return Level::Benign;
}

Level FileManager::fetch(int key) {
  return tryFetch(key);
}

void FileManager::set(int key) {
  if (useFile() != Level::Benign)
    return;
  if (isText()) {
    // From the top as the file lies now, with what was added since it was opened.
    readText();
    return;
  }
  if (!m_cursor || m_cursorKey != key) {
    m_cursor = std::make_unique<Cursor>(*m_table, key);
    m_cursorKey = key;
  }
  m_cursor->toStart();
}

void FileManager::setAt(int key) {
  set(key);
  if (m_cursor)
    m_cursor->seek(m_buffer);
}

Level FileManager::readStep(bool forward) {
  if (Level l = useFile(); l != Level::Benign)
    return l;
  if (isText())
    return forward ? textStep()
                   : report(Msg::GetFailed, {DbStatus::Error, "a text file is read forward only"});
  Cursor& c = cursor();
  DbResult r = forward ? c.next(m_buffer) : c.previous(m_buffer);
  if (r) {
    m_position = c.position();
    noteRead();
    return Level::Benign;
  }
  if (r.status == DbStatus::NotFound)
    return Level::Notify;
  return report(Msg::GetFailed, r);
}

Level FileManager::next() {
  return readStep(true);
}
Level FileManager::previous() {
  return readStep(false);
}
// The end of the file is never a message; a read that failed always is, so a loop that reads to
// the end never takes a failure for the end.
Level FileManager::tryNext() {
  return readStep(true);
}
Level FileManager::tryPrevious() {
  return readStep(false);
}

Level FileManager::reget(std::int64_t position) {
  if (Level l = useFile(); l != Level::Benign)
    return l;
  if (isText())
    return report(Msg::GetFailed, {DbStatus::Error, "a text file has no keys or positions", 0});
  DbResult r = m_table->read(position, m_buffer);
  if (!r)
    return r.status == DbStatus::NotFound ? Level::Notify : report(Msg::GetFailed, r);
  m_position = position;
  noteRead();
  return Level::Benign;
}

Level FileManager::takeEdits(std::int64_t position, const void* edited, const void* original) {
  if (Level l = position == 0 ? primeRecord() : reget(position); l != Level::Benign)
    return l;
  const FileDesc& d = *m_desc;
  for (int f = 0; f < static_cast<int>(d.fields.size()); ++f) {
    FieldValue typed = getField(d, edited, f);
    if (typed == getField(d, original, f))
      continue;
    setField(d, m_buffer, f, typed);
    if (position != 0)
      setField(d, m_asRead.data(), f, getField(d, original, f));
  }
  return Level::Benign;
}

void FileManager::noteRead() {
  m_asRead.assign(static_cast<const char*>(m_buffer),
                  static_cast<const char*>(m_buffer) + m_desc->recordSize);
  m_asReadPosition = m_position;
}

bool FileManager::changedSinceRead(const void* stored) const {
  if (m_asReadPosition == 0 || m_asReadPosition != m_position)
    return false;
  return !sameFields(*m_desc, m_asRead.data(), stored);
}

void FileManager::forgetPosition() {
  m_position = 0;
  if (m_cursor)
    m_cursor->refresh();
}

Level FileManager::primeRecord() {
  if (Level l = useFile(); l != Level::Benign)
    return l;
  if (isText()) {
    clearRecord(*m_desc, m_buffer);
    return Level::Benign;
  }
  clearRecord(*m_desc, m_buffer);
  if (PRIMEFIELDS)
    PRIMEFIELDS(m_buffer);
  m_autoIncPosition = 0;
  for (const KeyDesc& k : m_desc->keys) {
    if (!k.autoInc)
      continue;
    int field = k.components.front();
    // Number from the highest stored value, and write at once so the number is held.
    for (int attempt = 1;; ++attempt) {
      std::int64_t pos = 0;
      DbResult r;
      if (setField(*m_desc, m_buffer, field, m_table->maxValue(field) + 1))
        r = m_table->insert(m_buffer, &pos);
      else
        r = {DbStatus::Error, "no number is left for the key", 0};
      if (r) {
        m_autoIncPosition = m_position = pos;
        break;
      }
      if (attempt < kAutoIncTries)
        continue;
      if (report(Msg::AutoIncError, r, k.label) == Level::Benign) {
        attempt = 0; // the user asked to try again
        continue;
      }
      return Level::Cancel;
    }
  }
  return Level::Benign;
}

void FileManager::cancelAutoInc() {
  if (m_autoIncPosition && m_table)
    m_table->remove(m_autoIncPosition);
  m_autoIncPosition = 0;
}

// A refused write: a duplicate names the key it collides with; a try shows nothing.
Level FileManager::writeFailed(const DbResult& r, int msg, std::int64_t self, bool quiet) {
  if (quiet)
    return Level::Notify;
  if (r.status != DbStatus::Duplicate)
    return report(msg, r);
  int key = m_table->duplicateKey(m_buffer, self);
  // Named by what the user typed (the key's values), not by the store's name for the key.
  std::string values;
  if (key >= 0)
    for (int field : m_desc->keys[key].components) {
      std::string v = fieldText(*m_desc, m_buffer, field);
      v.erase(v.find_last_not_of(' ') + 1);
      if (v.empty())
        continue;
      values += (values.empty() ? "" : ", ") + v;
    }
  if (values.empty() && key >= 0)
    values = m_desc->keys[key].label; // a key of blank values: none to name
  return report(Msg::DuplicateKey, r, values);
}

// A record whose relations require its parents is checked and written in one transaction, so that
// no parent can go in between; a refusal is told once that transaction is given up (within a
// caller's transaction it is told there, as the relation rules' messages are). Benign with
// `framed` open (or left empty for a record without such relations) when the write may go ahead.
Level FileManager::frameForParents(std::optional<Transaction>& framed, int msg, std::int64_t self,
                                   bool quiet) {
  if (!needsParents(*m_desc))
    return Level::Benign;
  if (Level l = openParents(m_session, *m_desc); l != Level::Benign)
    return quiet ? Level::Notify : l;
  framed.emplace(database());
  if (DbResult began = framed->began(); !began) {
    framed.reset();
    return writeFailed(began, msg, self, quiet);
  }
  int refusal = 0;
  ErrorHandler::Context context;
  const Level found = findParents(m_session, *m_desc, m_buffer, refusal, context);
  if (found == Level::Benign)
    return Level::Benign;
  framed.reset();
  if (quiet)
    return Level::Notify;
  const Level told = errors().report(refusal, context);
  return told == Level::Benign ? found : told;
}

Level FileManager::doInsert(bool quiet) {
  if (Level l = useFile(); l != Level::Benign)
    return l;
  if (isText()) {
    GatedFile out = GatedFile::open(m_textPath, O_RDWR | O_APPEND);
    if (!out.isOpen())
      return writeFailed({DbStatus::Error, out.outcome().failure, out.error()}, Msg::AddFailed, 0,
                         quiet);
    // A last line without its end gets one first, so the new line stays a line of its own.
    struct stat st {};
    char last = '\n';
    if (::fstat(out.fd(), &st) == 0 && st.st_size > 0 &&
        ::pread(out.fd(), &last, 1, st.st_size - 1) != 1)
      last = '\n';
    std::string line = last == '\n' ? std::string() : std::string("\n");
    line += fieldText(*m_desc, m_buffer, 0) + '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t n = ::write(out.fd(), rest.data(), rest.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return writeFailed({DbStatus::Error, std::strerror(n < 0 ? errno : EIO)}, Msg::AddFailed, 0,
                           quiet);
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return Level::Benign;
  }
  if (m_autoIncPosition) {
    // The record was written when it was numbered; adding it completes that row.
    std::int64_t pos = m_autoIncPosition;
    m_position = pos;
    Level l = doUpdate(quiet);
    if (l == Level::Benign)
      m_autoIncPosition = 0;
    return l;
  }
  std::optional<Transaction> framed;
  if (Level l = frameForParents(framed, Msg::AddFailed, 0, quiet); l != Level::Benign)
    return l;
  std::int64_t pos = 0;
  DbResult r = m_table->insert(m_buffer, &pos);
  if (r && framed)
    r = framed->commit();
  if (r) {
    m_position = pos;
    noteRead();
    if (m_cursor)
      m_cursor->refresh();
    return Level::Benign;
  }
  framed.reset(); // given up before the failure is told
  return writeFailed(r, Msg::AddFailed, 0, quiet);
}

Level FileManager::insert() {
  return doInsert(false);
}
Level FileManager::tryInsert() {
  return doInsert(true);
}

Level FileManager::doUpdate(bool quiet) {
  if (Level l = useFile(); l != Level::Benign)
    return l;
  if (isText())
    return report(Msg::PutFailed, {DbStatus::Error, "a text file has no keys or positions", 0});
  std::optional<Transaction> framed;
  if (m_position) {
    if (Level l = frameForParents(framed, Msg::PutFailed, m_position, quiet); l != Level::Benign)
      return l;
  }
  DbResult r = m_position ? m_table->update(m_position, m_buffer)
                          : DbResult{DbStatus::NotFound, "no record has been read", 0};
  if (r && framed)
    r = framed->commit();
  if (r) {
    noteRead();
    if (m_cursor)
      m_cursor->refresh();
    return Level::Benign;
  }
  framed.reset();
  return writeFailed(r, Msg::PutFailed, m_position, quiet);
}

Level FileManager::update() {
  return doUpdate(false);
}
Level FileManager::tryUpdate() {
  return doUpdate(true);
}

Level FileManager::doRemove(bool quiet) {
  if (Level l = useFile(); l != Level::Benign)
    return l;
  if (isText())
    return report(Msg::DeleteError, {DbStatus::Error, "a text file has no keys or positions", 0});
  DbResult r = m_position ? m_table->remove(m_position)
                          : DbResult{DbStatus::NotFound, "no record has been read", 0};
  if (r) {
    m_position = 0;
    if (m_cursor)
      m_cursor->refresh();
    return Level::Benign;
  }
  return quiet ? Level::Notify : report(Msg::DeleteError, r);
}

Level FileManager::remove() {
  return doRemove(false);
}

Level FileManager::validateField(int field, bool handleErrors) {
  // The framework's own check has nothing to test on these files: every value that fits the
  // field passes. The file's check follows.
  if (VALIDATEFIELDSERVER)
    return VALIDATEFIELDSERVER(*this, field, handleErrors);
  return Level::Benign;
}

FileManager::State FileManager::saveState() const {
  State s;
  s.buffer.assign(static_cast<const char*>(m_buffer),
                  static_cast<const char*>(m_buffer) + m_desc->recordSize);
  s.position = m_position;
  s.asRead = m_asRead;
  s.asReadPosition = m_asReadPosition;
  return s;
}

void FileManager::restoreState(const State& state) {
  std::memcpy(m_buffer, state.buffer.data(), state.buffer.size());
  m_position = state.position;
  m_asRead = state.asRead;
  m_asReadPosition = state.asReadPosition;
}

} // namespace ptl

/*
 * Keeps the process's one translation state over the six tables of the language file. init builds
 * each table's disk name from a folder and prefix, opens the tables through a fresh Session, and
 * picks the current language; the control types are read once into memory. findDefinition reads a
 * structure's packed texts in two steps (pro101 for the number, pro102 for the text per language);
 * saveDefinition adds or rewrites them and carries the other languages over to a changed design.
 * Public methods hold m_mutex, and helpers taking a Lock release it around every message and take
 * it back afterwards. Until init succeeds every table counts as closed, so reads report a missing
 * record.
 */
#include "ui/language_file.h"
#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"

#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "ui/proutil_class.h"
#include "ui/queue_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace ptl {

// Each descriptor gives the table's label, field prefix and default disk name; openTable then
// supplies the real disk name through setDiskNameSource.
PTL_DEFINE_RECORD(PRO100, PRO100_FIELDS, PRO100_KEYS,
                  {.label = "PRO100",
                   .prefix = "F100",
                   .description = "The languages",
                   .diskName = "pro100",
                   .home = ::ptl::FileHome::ProgramDir})
PTL_DEFINE_RECORD(PRO101, PRO101_FIELDS, PRO101_KEYS,
                  {.label = "PRO101",
                   .prefix = "F101",
                   .description = "The translated structures",
                   .diskName = "pro101",
                   .home = ::ptl::FileHome::ProgramDir})
PTL_DEFINE_RECORD(PRO102, PRO102_FIELDS, PRO102_KEYS,
                  {.label = "PRO102",
                   .prefix = "F102",
                   .description = "The structures' texts per language",
                   .diskName = "pro102",
                   .home = ::ptl::FileHome::ProgramDir})
PTL_DEFINE_RECORD(PRO103, PRO103_FIELDS, PRO103_KEYS,
                  {.label = "PRO103",
                   .prefix = "F103",
                   .description = "The words",
                   .diskName = "pro103",
                   .home = ::ptl::FileHome::ProgramDir})
PTL_DEFINE_RECORD(PRO104, PRO104_FIELDS, PRO104_KEYS,
                  {.label = "PRO104",
                   .prefix = "F104",
                   .description = "The words per language",
                   .diskName = "pro104",
                   .home = ::ptl::FileHome::ProgramDir})
PTL_DEFINE_RECORD(PRO110, PRO110_FIELDS, PRO110_KEYS,
                  {.label = "PRO110",
                   .prefix = "F110",
                   .description = "The control types",
                   .diskName = "pro110",
                   .home = ::ptl::FileHome::ProgramDir})

namespace {

// Returns an owned copy of the clipped text, so the result stays valid after the view it came from
// is gone.
std::string clip(std::string_view s) {
  return std::string(clipped(s));
}

std::size_t index(LanguageTable t) {
  return static_cast<std::size_t>(t);
}

// Pro110, and any value the switch does not list, falls through to the return after the switch.
const FileDesc& descOf(LanguageTable t) {
  switch (t) {
  case LanguageTable::Pro100:
    return PRO100::desc();
  case LanguageTable::Pro101:
    return PRO101::desc();
  case LanguageTable::Pro102:
    return PRO102::desc();
  case LanguageTable::Pro103:
    return PRO103::desc();
  case LanguageTable::Pro104:
    return PRO104::desc();
  case LanguageTable::Pro110:
    break;
  }
  return PRO110::desc();
}

// Same mapping as descOf, giving the session's manager for the table; the default also goes to
// PRO110.
FileManager& managerOf(Session& s, LanguageTable t) {
  switch (t) {
  case LanguageTable::Pro100:
    return s.access<PRO100>();
  case LanguageTable::Pro101:
    return s.access<PRO101>();
  case LanguageTable::Pro102:
    return s.access<PRO102>();
  case LanguageTable::Pro103:
    return s.access<PRO103>();
  case LanguageTable::Pro104:
    return s.access<PRO104>();
  case LanguageTable::Pro110:
    break;
  }
  return s.access<PRO110>();
}

// The text of the "Not translated" warnings.
std::string structureText(std::string_view application, std::string_view procedure,
                          std::string_view structure) {
  return userText("App: %1|Proc: %2|Window: %3",
                  {clip(application), clip(procedure), clip(structure)});
}

// "%02d" pads to at least two digits: 3 gives "03", 12 gives "12" and 123 stays "123"; 16 bytes
// hold any int a SHORT can give.
std::string twoDigits(SHORT n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(n));
  return buf;
}

} // namespace

// Example: folder "/opt/app", prefix "PTL" and table "pro100" give "/opt/app/PTLlan.tps!pro100"
// once the slash has been added.
std::string languageTableName(std::string_view folder, std::string_view prefix,
                              std::string_view table) {
  std::string dir = clip(folder);
  PROUTILCLASS::ADDSLASHTOPATH(dir);
  // The prefix becomes part of a file name: characters a file name cannot hold are replaced.
  std::string name = clip(prefix);
  PROQCLASS::LEGALIZEFILENAME(name);
  return dir + name + "lan.tps!" + std::string(table);
}

// A function-local static, so construction happens once and is thread-safe under C++11.
LanguageFile& LanguageFile::instance() {
  static LanguageFile state;
  return state;
}

// closeAll here makes m_session exist and leaves every m_open flag false, so fetch, languages and
// the rest see closed tables before init instead of a null session.
LanguageFile::LanguageFile() {
  closeAll();
}
LanguageFile::~LanguageFile() = default;

// ---- connections ----

void LanguageFile::setUserPort(UserPort* port) {
  std::lock_guard lock(m_mutex);
  m_port = port;
}
UserPort* LanguageFile::userPort() const {
  std::lock_guard lock(m_mutex);
  return m_port;
}
void LanguageFile::setHalt(std::function<void(const std::string&)> halt) {
  std::lock_guard lock(m_mutex);
  m_halt = std::move(halt);
}
void LanguageFile::setListViewer(
    std::function<void(const ControlList&, const std::string&)> viewer) {
  std::lock_guard lock(m_mutex);
  m_viewer = std::move(viewer);
}
// The viewer is copied under the lock and called without it, so a viewer that calls back into this
// object does not deadlock on the non-recursive mutex.
void LanguageFile::showList(const ControlList& list, const std::string& title) {
  std::function<void(const ControlList&, const std::string&)> viewer;
  {
    std::lock_guard lock(m_mutex);
    viewer = m_viewer;
  }
  if (viewer)
    viewer(list, title);
}
void LanguageFile::setProgramFile(std::string path) {
  std::lock_guard lock(m_mutex);
  m_programFile = std::move(path);
}

void LanguageFile::message(const std::string& text, const std::string& caption, Icon icon) {
  if (UserPort* port = userPort())
    port->message(text, caption, icon, ButtonOk, ButtonOk);
}

// The caller holds the lock; the port is read under it, then the lock is dropped while the box is
// open. Another thread may change the buffers meanwhile, so callers must read rows again after
// this returns.
void LanguageFile::showMessage(Lock& lock, const std::string& text, const std::string& caption,
                               Icon icon) {
  UserPort* port = m_port;
  lock.unlock();
  if (port)
    port->message(text, caption, icon, ButtonOk, ButtonOk);
  lock.lock();
}

// Returns the port's answer to go on or not; with no port it always goes on. Callers return early
// on false.
bool LanguageFile::stop(Lock& lock, const std::string& text) {
  UserPort* port = m_port;
  lock.unlock();
  bool goOn = port ? port->stop(text) : true;
  lock.lock();
  return goOn;
}

std::string LanguageFile::errorText() const {
  return m_errors.context().errorText;
}

// ---- set-up and state ----

std::string LanguageFile::init(std::string_view path, std::string_view prefix, BYTE mode,
                               SHORT language, BYTE warnStructure, BYTE warnDefinition) {
  // Each return below yields the file name as it stands, trailing spaces clipped.
  Lock lock(m_mutex);
  // A library joins the state the program set up.
  if (clipped(prefix).empty())
    return clip(m_fileName);
  // A blank prefix returned above, so it leaves mode and warnings unchanged; every other call
  // overwrites them.
  m_mode = mode;
  m_warnStructure = warnStructure;
  m_warnDefinition = warnDefinition;
  // A zero language means nothing is set up (the start state, or after kill), so the file is
  // opened only then. If the requested language is not in pro100, m_language stays 0 and the next
  // init opens the file again.
  if (m_language == 0) {
    if (!openFile(lock, path, prefix))
      return {};
    m_fileName = m_tableNames[index(LanguageTable::Pro100)];
  }
  // Mode 0 always makes language 1 current, whatever language was passed.
  setLanguageLocked(mode != 0 ? language : 1);
  // The control types are read only while the list is empty; kill empties it.
  if (m_controlTypes.empty())
    loadControlTypes();
  return clip(m_fileName);
}

bool LanguageFile::openFile(Lock& lock, std::string_view path, std::string_view prefix) {
  closeAll();
  std::string folder;
  // "Program Path" is matched case-insensitively after clipping; any other text is used as the
  // folder just as given.
  const std::string upper = upperAscii(clip(path));
  if (upper == "PROGRAM PATH") {
    std::error_code ec;
    std::filesystem::path program = m_programFile.empty()
                                        ? std::filesystem::read_symlink("/proc/self/exe", ec)
                                        : std::filesystem::path(m_programFile);
    folder = program.parent_path().string();
    // A program path with no parent folder falls back to the current directory; errors in either
    // call only leave the folder empty.
    if (folder.empty())
      folder = std::filesystem::current_path(ec).string();
  } else {
    folder = std::string(path);
  }
  m_tableNames.clear();
  for (const char* t : kLanguageTableNames)
    m_tableNames.push_back(languageTableName(folder, prefix, t));
  // Cutting the 6 characters of "pro100" leaves the common part, for example
  // "/opt/app/PTLlan.tps!"; init replaces it with the full pro100 name after success.
  m_fileName = m_tableNames.front().substr(0, m_tableNames.front().size() - 6);

  // Our language files were never stored in an older layout, so there is nothing to convert.
  std::string error;
  // Only a pro100 failure is fatal. The halt handler is copied before closeAll and is called with
  // the lock released; without a handler the process exits, and if the handler returns, init
  // returns blank.
  if (!openTable(LanguageTable::Pro100, error)) {
    std::string name = m_tableNames.front();
    showMessage(lock, userText("Open %1|%2", {clip(name), error}), "", Icon::None);
    auto halt = m_halt;
    closeAll();
    lock.unlock();
    const std::string cannotOpen = userText("Cannot open language files");
    if (halt) {
      halt(cannotOpen);
    } else {
      std::cerr << cannotOpen << "\n";
      std::exit(EXIT_FAILURE);
    }
    lock.lock();
    return false;
  }
  // Failures of these tables are not reported: the table's open flag stays false and its reads
  // count as missing.
  for (LanguageTable t : {LanguageTable::Pro101, LanguageTable::Pro102, LanguageTable::Pro103,
                          LanguageTable::Pro104, LanguageTable::Pro110})
    openTable(t, error);
  return true;
}

bool LanguageFile::openTable(LanguageTable table, std::string& error) {
  const std::string name = m_tableNames[index(table)];
  FileManager& fm = managerOf(*m_session, table);
  // The lambda captures the name by value, so the manager keeps its disk name after this function
  // returns.
  fm.setDiskNameSource([name] { return name; });
  std::filesystem::path disk(name);
  DbResult r;
  // The store is opened for the table's folder; a missing folder returns true with the table
  // closed.
  auto db = m_session->database(disk.parent_path().string(), &r);
  if (!db) {
    // A folder that is not there cannot receive a new table: the table stays closed.
    if (r.status == DbStatus::Missing)
      return true;
    error = r.text;
    return false;
  }
  // The probe checks the table on disk; a missing table is not an error, because CREATE lets open
  // make it.
  Table probe(db, descOf(table), disk.filename().string());
  r = probe.check();
  if (!r && r.status != DbStatus::Missing) {
    error = r.text;
    return false;
  }
  fm.CREATE = true;
  // A table counts as open only when open reports Benign; any other level still returns true, with
  // the table closed.
  m_open[index(table)] = fm.open() == Level::Benign;
  return true;
}

void LanguageFile::closeAll() {
  m_open.fill(false);
  // A fresh session closes the store and forgets the buffers; its managers open nothing until a
  // table is opened again.
  m_session = std::make_unique<Session>();
  // Pointing the new session at m_errors lets errorText read the driver's last failure text.
  m_session->errors = &m_errors;
}

// Works on the record already in the table's buffer; callers fill the buffer first.
bool LanguageFile::write(LanguageTable table, bool add, std::string& error) {
  if (!m_open[index(table)]) {
    error = "the table is not open";
    return false;
  }
  FileManager& fm = managerOf(*m_session, table);
  if ((add ? fm.insert() : fm.update()) == Level::Benign)
    return true;
  error = errorText();
  return false;
}

// Reads every pro110 row in code order into memory, then closes pro110; afterwards the list is the
// only copy and pro110 reads report missing.
void LanguageFile::loadControlTypes() {
  m_controlTypes.clear();
  if (!m_open[index(LanguageTable::Pro110)])
    return;
  auto& f110 = m_session->access<PRO110>();
  f110.set(PRO110::CONTROLEQNOKEY);
  while (f110.tryNext() == Level::Benign) {
    const PRO110& r = f110.record;
    m_controlTypes.push_back({r.CONTROLEQNO, r.CONTROLNAAM.str(), r.TEXTTOELAATBAAR,
                              r.HLPTOELAATBAAR, r.TIPTOELAATBAAR});
  }
  f110.close();
  m_open[index(LanguageTable::Pro110)] = false;
}

void LanguageFile::kill() {
  std::lock_guard lock(m_mutex);
  m_mode = 0;
  m_language = 0;
  closeAll();
  m_controlTypes.clear();
}

void LanguageFile::resetState() {
  // kill takes and releases the lock before it is taken again here, because std::mutex is not
  // recursive.
  kill();
  std::lock_guard lock(m_mutex);
  m_warnStructure = 0;
  m_warnDefinition = 0;
  m_fileName.clear();
  m_tableNames.clear();
}

void LanguageFile::setMode(BYTE mode) {
  std::lock_guard lock(m_mutex);
  m_mode = mode;
}
BYTE LanguageFile::mode() const {
  std::lock_guard lock(m_mutex);
  return m_mode;
}
SHORT LanguageFile::language() const {
  std::lock_guard lock(m_mutex);
  return m_language;
}
std::string LanguageFile::fileName() const {
  std::lock_guard lock(m_mutex);
  return m_fileName;
}
std::vector<std::string> LanguageFile::tableNames() const {
  std::lock_guard lock(m_mutex);
  return m_tableNames;
}
bool LanguageFile::tableOpen(LanguageTable table) const {
  std::lock_guard lock(m_mutex);
  return m_open[index(table)];
}
ControlTypeList LanguageFile::controlTypes() const {
  std::lock_guard lock(m_mutex);
  return m_controlTypes;
}

// Notify is read as "no such record"; any other level except Benign is a failure.
template <class R> LanguageFile::Read LanguageFile::fetch(LanguageTable table, int key) {
  // A table that stays closed reads as if the record were missing.
  if (!m_open[index(table)])
    return Read::Missing;
  Level l = m_session->access<R>().tryFetch(key);
  return l == Level::Benign ? Read::Found : l == Level::Notify ? Read::Missing : Read::Failed;
}

// ---- languages ----

bool LanguageFile::setLanguageLocked(SHORT language) {
  // The buffer is kept so a language that is not found leaves the current row and m_language
  // exactly as they were.
  PRO100& row = m_session->access<PRO100>().record;
  const PRO100 kept = row;
  row.TAALNO = language;
  if (fetch<PRO100>(LanguageTable::Pro100, PRO100::TAALNOKEY) != Read::Found) {
    row = kept;
    return false;
  }
  m_language = language;
  return true;
}

bool LanguageFile::setLanguage(SHORT language) {
  std::lock_guard lock(m_mutex);
  return setLanguageLocked(language);
}

std::string LanguageFile::languageName() {
  std::lock_guard lock(m_mutex);
  PRO100& row = m_session->access<PRO100>().record;
  row.TAALNO = m_language;
  // On a miss the buffer is cleared and given the stars, so languageRow then returns that row too.
  if (fetch<PRO100>(LanguageTable::Pro100, PRO100::TAALNOKEY) != Read::Found) {
    row.clear();
    row.TAALBESKRYF = "**********";
  }
  return row.TAALBESKRYF.str();
}

std::vector<PRO100> LanguageFile::languages() {
  std::lock_guard lock(m_mutex);
  std::vector<PRO100> rows;
  if (!m_open[index(LanguageTable::Pro100)])
    return rows;
  auto& f100 = m_session->access<PRO100>();
  f100.set(PRO100::TAALNOKEY);
  // The scan overwrites the pro100 buffer with each row in turn.
  while (f100.tryNext() == Level::Benign)
    rows.push_back(f100.record);
  // The buffer holds the current language's row again.
  setLanguageLocked(m_language);
  return rows;
}

std::vector<std::string> LanguageFile::languageList() {
  std::vector<std::string> list;
  for (const PRO100& row : languages())
    list.push_back(twoDigits(row.TAALNO) + "-" + std::string(row.TAALBESKRYF.view()));
  return list;
}

PRO100 LanguageFile::languageRow() const {
  std::lock_guard lock(m_mutex);
  return m_session->access<PRO100>().record;
}

void LanguageFile::takeLanguageRow(const PRO100& row) {
  std::lock_guard lock(m_mutex);
  m_session->access<PRO100>().record = row;
}

// ---- structures and definitions ----

LanguageFile::Definition LanguageFile::findDefinition(std::string_view application,
                                                      std::string_view procedure,
                                                      std::string_view structure, SHORT language) {
  Lock lock(m_mutex);
  // Step one finds the structure's number by application, procedure and structure name; step two
  // reads that number's text in the given language.
  PRO101& s = m_session->access<PRO101>().record;
  s.APPNAAM = application;
  s.PROCNAAM = procedure;
  s.STRUKTUURNAAM = structure;
  Read r = fetch<PRO101>(LanguageTable::Pro101, PRO101::STRUKTUURIDKEY);
  if (r == Read::Missing) {
    if (m_warnStructure)
      showMessage(lock, structureText(application, procedure, structure),
                  userText("Not translated"), Icon::Exclamation);
    return {};
  }
  if (r == Read::Failed) {
    stop(lock, userText("Get PRO101:%1", {errorText()}));
    return {};
  }
  // The number is copied out before the pro102 fetch or any message can reuse the buffers.
  const LONG number = s.STRUKTUURNO;
  PRO102& d = m_session->access<PRO102>().record;
  d.STRUKTUURNO = number;
  d.TAALNO = language;
  r = fetch<PRO102>(LanguageTable::Pro102, PRO102::STRUKTUURNOKEY);
  if (r == Read::Missing) {
    if (m_warnDefinition) {
      // The language name comes from the pro100 buffer, which normally holds the current
      // language's row.
      std::string name(m_session->access<PRO100>().record.TAALBESKRYF.view());
      showMessage(lock, structureText(application, procedure, structure),
                  userText("Not %1", {name}), Icon::Exclamation);
    }
    return {};
  }
  if (r == Read::Failed) {
    stop(lock, userText("Get PRO102:%1", {errorText()}));
    return {};
  }
  return {true, number, std::string(d.DEFINISIE.view())};
}

void LanguageFile::saveDefinition(BYTE structureType, std::string_view application,
                                  std::string_view procedure, std::string_view structure,
                                  const std::string& definition, SHORT language) {
  Lock lock(m_mutex);
  auto& f101 = m_session->access<PRO101>();
  auto& f102 = m_session->access<PRO102>();
  std::string error;
  f101.record.APPNAAM = application;
  f101.record.PROCNAAM = procedure;
  f101.record.STRUKTUURNAAM = structure;
  Read r = fetch<PRO101>(LanguageTable::Pro101, PRO101::STRUKTUURIDKEY);
  // When the user goes on after a read failure, the structure is treated as new and added.
  if (r == Read::Failed && !stop(lock, userText("Get PRO101:%1", {errorText()})))
    return;

  if (r != Read::Found) {
    // A new structure takes the number after the highest one.
    LONG number = 1;
    if (m_open[index(LanguageTable::Pro101)]) {
      f101.set(PRO101::STRUKTUURNOKEY);
      Level l = f101.tryPrevious();
      if (l == Level::Benign) {
        number = f101.record.STRUKTUURNO + 1;
      } else if (l != Level::Notify) {
        stop(lock, userText("Previous PRO101:%1", {errorText()}));
        return;
      }
    }
    f101.record.clear();
    f101.record.STRUKTUURNO = number;
    f101.record.APPNAAM = application;
    f101.record.PROCNAAM = procedure;
    f101.record.STRUKTUURNAAM = structure;
    f101.record.TIPE = structureType;
    f101.record.GEWYSIG = 0;
    // When the user goes on after a failed add, the pro102 row is still added under the same
    // number.
    if (!write(LanguageTable::Pro101, true, error) &&
        !stop(lock, userText("Add PRO101:%1", {error})))
      return;
    f102.record.clear();
    f102.record.STRUKTUURNO = number;
    f102.record.TAALNO = language;
    f102.record.DEFINISIE = definition;
    if (!write(LanguageTable::Pro102, true, error))
      stop(lock, userText("Add PRO102:%1", {error}));
    return;
  }

  // The found structure is copied because later messages release the lock and the buffer may
  // change.
  const PRO101 found = f101.record;
  f102.record.STRUKTUURNO = found.STRUKTUURNO;
  f102.record.TAALNO = language;
  r = fetch<PRO102>(LanguageTable::Pro102, PRO102::STRUKTUURNOKEY);
  if (r == Read::Failed && !stop(lock, userText("Get PRO102:%1", {errorText()})))
    return;
  if (r == Read::Missing) {
    // The structure lost its row in this language (an add that failed before): add it again,
    // with nothing to compare against and so nothing to carry over.
    f102.record.clear();
    f102.record.STRUKTUURNO = found.STRUKTUURNO;
    f102.record.TAALNO = language;
    f102.record.DEFINISIE = definition;
    if (!write(LanguageTable::Pro102, true, error))
      stop(lock, userText("Add PRO102:%1", {error}));
    return;
  }

  bool remapNeeded = false;
  ControlList oldDesign, newDesign;
  const std::string stored(clipped(f102.record.DEFINISIE.view()));
  // Both sides are clipped, so a difference in trailing spaces alone is not a change.
  if (r == Read::Found && stored != clipped(definition)) {
    f101.record = found;
    // The structure is read again by number so the flag is written into the current row rather
    // than a buffer a message may have changed.
    if (fetch<PRO101>(LanguageTable::Pro101, PRO101::STRUKTUURNOKEY) == Read::Found) {
      f101.record.GEWYSIG = 1;
      if (!write(LanguageTable::Pro101, false, error))
        showMessage(lock, userText("Put PRO101:%1", {error}), userText("Error"), Icon::None);
    } else {
      showMessage(lock, userText("Put PRO101:%1", {errorText()}), userText("Error"), Icon::None);
    }
    // Single texts are not unpacked into controls, so only other types remap the other languages.
    if (found.TIPE != kTypeSingleText) {
      oldDesign = unpackDefinition(stored);
      newDesign = unpackDefinition(definition);
      remapNeeded = true;
    }
  }

  // The row is read again before it is written: a message above may have let another call use
  // the buffers meanwhile.
  f102.record.STRUKTUURNO = found.STRUKTUURNO;
  f102.record.TAALNO = language;
  bool written = false;
  if (fetch<PRO102>(LanguageTable::Pro102, PRO102::STRUKTUURNOKEY) == Read::Found) {
    f102.record.DEFINISIE = definition;
    written = write(LanguageTable::Pro102, false, error);
  } else {
    error = errorText();
  }
  // Declining to go on after a failed write skips the remap.
  if (!written && !stop(lock, userText("Put PRO102:%1", {error})))
    return;
  if (remapNeeded)
    remap(lock, found.STRUKTUURNO, oldDesign, newDesign);
}

void LanguageFile::remap(Lock& lock, LONG structure, const ControlList& oldDesign,
                         const ControlList& newDesign) {
  if (!m_open[index(LanguageTable::Pro102)])
    return;
  auto& f102 = m_session->access<PRO102>();
  // The other languages are listed first and rewritten afterwards, so no write moves the reading.
  std::vector<SHORT> languages;
  f102.record.STRUKTUURNO = structure;
  // Positioning at language 2 for this structure makes the scan start at language 2, so language 1
  // is not listed.
  f102.record.TAALNO = 2;
  f102.setAt(PRO102::STRUKTUURNOKEY);
  // The scan stops at the first row of another structure or at the end of the key.
  while (f102.tryNext() == Level::Benign && f102.record.STRUKTUURNO == structure)
    languages.push_back(f102.record.TAALNO);

  for (SHORT language : languages) {
    f102.record.STRUKTUURNO = structure;
    f102.record.TAALNO = language;
    if (fetch<PRO102>(LanguageTable::Pro102, PRO102::STRUKTUURNOKEY) != Read::Found)
      continue;
    // Each language's texts are unpacked, matched from the old design to the new one using the
    // control types, and packed again; packing records its notices.
    ControlList translated = unpackDefinition(f102.record.DEFINISIE.view());
    std::vector<Notice> notices;
    f102.record.DEFINISIE =
        packDefinition(remapLanguage(oldDesign, newDesign, translated, m_controlTypes), &notices);
    std::string error;
    const bool written = write(LanguageTable::Pro102, false, error);
    // The notices are shown only after the write, each one with the lock released.
    for (const Notice& n : notices)
      showMessage(lock, n.text, n.caption, Icon::None);
    if (!written && !stop(lock, userText("Put PRO102:%1", {error})))
      return;
  }
}

} // namespace ptl

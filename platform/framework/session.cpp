#include "platform/framework/session.h"

#include "platform/framework/change_notices.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/relations.h"

#include "platform/base/message_texts.h"
#include "platform/base/store_files.h"
#include "platform/records/server_store.h"

#include <filesystem>

namespace ptl {

namespace {

// What a store commits (the outermost commit only) goes out as the program's change notice, under
// the store's folder, to every window that follows it.
void announceCommits(Database& db, const std::string& key) {
  setChangeListener(db, [key](const std::vector<RecordChange>& changes) {
    ChangeNotices::program().announce({key, changes});
  });
}

// What the user is told of a folder whose store file has gone, in the user's language.
std::string lostStoreText(const std::string& folder) {
  const std::string store = (std::filesystem::path(folder) / kStoreFileName).string();
  return userText("the folder %1 has lost its store file %2: its data is not there, and nothing "
                  "has been made in its place; restore it from its backups (Back Up / Restore), "
                  "or run the file integrity checker",
                  {folder, store});
}

} // namespace

FileManager& Session::manager(const FileDesc& desc) {
  auto& slot = m_files[&desc];
  if (!slot.file) {
    ManagerFactory make = findManagerFactory(desc);
    slot.file = make ? make(*this) : std::make_unique<BufferedFileManager>(*this, desc);
    setUp(*slot.file);
  }
  return *slot.file;
}

RelationManager& Session::relation(const FileDesc& desc) {
  FileManager& fm = manager(desc);
  auto& slot = m_files[&desc];
  if (!slot.relation)
    slot.relation = std::make_unique<RelationManager>(fm);
  return *slot.relation;
}

Session::~Session() {
  // A store may outlive the session (a table kept elsewhere): it must not call back into it.
  for (auto& [dir, db] : m_stores)
    db->setBusyHandler(nullptr);
}

bool Session::askToRetryBusy(const Database& busy) {
  for (const auto& [dir, db] : m_stores)
    if (db.get() != &busy && db->transactionDepth() > 0)
      return false;
  if (!errors)
    return false;
  ErrorHandler::Context c;
  c.file = busy.directory();
  return errors->report(Msg::DataSetBusy, c) == Level::Benign;
}

void Session::setUp(FileManager& fm) {
  fm.setErrorHandler(errors);
  if (const FileSetup* s = findFileSetup(fm.desc()))
    (*s)(fm);
}

std::shared_ptr<Database> Session::database(const std::string& directory, DbResult* result) {
  std::error_code ec;
  std::string key = std::filesystem::weakly_canonical(directory.empty() ? "." : directory, ec);
  if (ec)
    key = directory;
  auto it = m_stores.find(key);
  if (it != m_stores.end())
    return it->second;
  const bool make = service<StoreMaking>().makeMissing;
  auto db = Database::open(key, result, service<StoreFolderProbe>().probe,
                           make ? MissingStore::Create : MissingStore::Refuse);
  if (!db) {
    if (!make && result && result->status == DbStatus::Missing &&
        std::filesystem::is_directory(key, ec) && !serverStoreOf(key))
      *result = {DbStatus::Missing, lostStoreText(key), 0};
    return db;
  }
  Database* raw = db.get();
  db->setBusyHandler([this, raw] { return askToRetryBusy(*raw); });
  announceCommits(*db, key);
  m_stores.emplace(key, db);
  return db;
}

} // namespace ptl

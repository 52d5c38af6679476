#include "platform/records/database.h"
#include "platform/base/message_texts.h"

#include "platform/records/driver.h"
#include "platform/records/postgres/connection.h"
#include "platform/records/postgres/table_shape.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"
#include "platform/records/sqlite/connection.h"
#include "platform/records/unopened/connection.h"

#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace detail {
Connection& connectionOf(Database& db) {
  return *db.m_conn;
}
} // namespace detail

Database::Database(std::string dir, std::unique_ptr<detail::Connection> connection)
    : m_dir(std::move(dir)), m_conn(std::move(connection)) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::open(const std::string& directory, DbResult* result,
                                         const FolderProbe& probe, MissingStore missing) {
  std::error_code ec;
  if (!std::filesystem::is_directory(directory.empty() ? "." : directory, ec)) {
    if (result)
      *result = {DbStatus::Missing, userText("the folder %1 does not exist", {directory}), 0};
    return nullptr;
  }
  // A restore of the folder's files cut off half-way is undone before anything in it is read:
  // its settings too may be on their way. Only while nobody else holds the set: its record found
  // under another program's hold is told, and everything is left as it is.
  if (const SettledReplace settled = detail::settleCutOffFileReplace(directory);
      settled.outcome == CutOffReplace::Busy || settled.outcome == CutOffReplace::Failed ||
      settled.outcome == CutOffReplace::Held) {
    if (result)
      *result =
          settled.outcome == CutOffReplace::Busy
              ? DbResult{DbStatus::Busy,
                         userText("the backup program is restoring the data set in %1",
                                  {directory}),
                         0}
          : settled.outcome == CutOffReplace::Held
              ? DbResult{DbStatus::Busy,
                         userText("the folder of the data set in %1 holds the record of a "
                                  "restore (%2) while another program has the data set open: "
                                  "nothing has been changed",
                                  {directory, kReplaceMarker}),
                         0}
          : settled.markerUnread
              ? DbResult{DbStatus::Error,
                         userText("the record of a restore of the data set in %1 (%2) could not "
                                  "be read safely: %3",
                                  {directory, kReplaceMarker, settled.text}),
                         0}
              : DbResult{DbStatus::Error,
                         userText("a restore of the data set in %1 was cut off and cannot be "
                                  "undone: %2",
                                  {directory, settled.text}),
                         0};
    return nullptr;
  }
  // A data set that lives on a server says so in its folder's settings; its folder may then lie
  // anywhere, as no store file is kept in it.
  // Its connection settles what a restore cut off left on the server.
  if (const std::optional<ServerStore> server = serverStoreOf(directory)) {
    const bool openedBefore = serverSchemaOpenedBefore(directory, *server);
    auto connection = detail::PgConnection::open(*server, result,
                                                 missing == MissingStore::Create && !openedBefore);
    if (!connection)
      return nullptr;
    if (!openedBefore)
      recordServerSchemaOpened(directory, *server);
    // Keys that ignore case read in their order fast only through indexes of today's folded
    // expression: those an earlier version made are made again once. Should that fail (another
    // program holds a table), they still give the right order, slowly, until the next open.
    if (!detail::refoldServerIndexes(*connection))
      connection->noteFailure(DbResult::ok());
    return std::shared_ptr<Database>(new Database(directory, std::move(connection)));
  }
  const FolderPlace place = folderPlace(probe, directory);
  if (place.network) {
    if (result)
      *result = {DbStatus::Error, networkFolderReason(directory, place), 0};
    return nullptr;
  }
  const std::string folder = directory.empty() ? std::string(".") : directory;
  const std::string path = folder + "/" + kStoreFileName;
  const bool exists = ::access(path.c_str(), F_OK) == 0;
  // Only a plain file is a store: SQLite would take a pipe or a device for one, and fail on it as
  // on a disk's fault.
  if (struct stat st {}; exists && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (result)
      *result = {DbStatus::Damaged,
                 "the file " + path +
                     " is not a store of data: it is no file, but a folder, a pipe or a device",
                 0};
    return nullptr;
  }
  if (!exists && missing == MissingStore::Refuse) {
    if (result)
      *result = {DbStatus::Missing,
                 "the folder " + directory + " holds no store file (" + kStoreFileName + ")", 0};
    return nullptr;
  }
  detail::SqliteConnection::Opening how;
  how.create = missing == MissingStore::Create;
  // A store that is there but cannot be written is read; one that is not there yet is made, or
  // its making fails with the reason of its own.
  how.folderWritable = !place.readOnly && ::access(folder.c_str(), W_OK) == 0;
  how.readOnly = exists && (!how.folderWritable || ::access(path.c_str(), W_OK) != 0);
  auto connection = detail::SqliteConnection::open(path, result, how);
  if (!connection)
    return nullptr;
  return std::shared_ptr<Database>(new Database(directory, std::move(connection)));
}

std::shared_ptr<Database> Database::unopened(const std::string& directory, DbResult why) {
  return std::shared_ptr<Database>(
      new Database(directory, std::make_unique<detail::UnopenedConnection>(std::move(why))));
}

bool Database::readOnly() const {
  const auto* sqlite = dynamic_cast<const detail::SqliteConnection*>(m_conn.get());
  return sqlite && sqlite->readOnly();
}

DbResult Database::lastError() const {
  return m_conn->lastError();
}
DbResult Database::begin() {
  return m_conn->begin();
}
DbResult Database::commit() {
  return m_conn->commit();
}
void Database::rollback() {
  m_conn->rollback();
}
void setChangeListener(Database& db,
                       std::function<void(const std::vector<RecordChange>&)> listener) {
  detail::connectionOf(db).setChangeListener(std::move(listener));
}
int Database::transactionDepth() const {
  return m_conn->depth();
}
std::uint64_t Database::rollbacks() const {
  return m_conn->rollbacks();
}
DbResult Database::beginRead() {
  return m_conn->beginRead();
}
void Database::endRead() {
  m_conn->endRead();
}
bool Database::readingAtOneMoment() const {
  return m_conn->readingAtOneMoment();
}
std::vector<std::string> Database::tableNames() {
  return m_conn->tableNames();
}
DbResult Database::giveBackSpace() {
  if (m_conn->depth() > 0 || m_conn->readingAtOneMoment())
    return DbResult::ok();
  return m_conn->giveBackSpace();
}
void Database::setBusyHandler(std::function<bool()> handler) {
  m_conn->setBusyHandler(std::move(handler));
}
void Database::setBusyTimeout(int milliseconds) {
  m_conn->setBusyTimeout(milliseconds);
}

} // namespace ptl

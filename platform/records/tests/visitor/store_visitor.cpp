// Another program on a folder's store, for tests of what one program's use of a store does to
// another's:
//   store_visitor use <folder>            opens the store as the programs do, and closes it again
//   store_visitor plain <folder>          opens it as any program on SQLite's defaults would
//   store_visitor count <folder> <table>  the records of <table>, read only, as the exit code
//   store_visitor hold <folder>           writes to the store and keeps it open, its log and index
//                                         full, saying "held" on a line, until its input ends;
//                                         then writes again and checks the store whole (exit 0)
// Every other exit code above 200 is a failure.
#include "platform/records/store.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kFailed = 250;

int plainVisit(const std::string& store, int flags, const std::string& sql) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(store.c_str(), &db, flags, nullptr);
  int result = kFailed;
  sqlite3_stmt* statement = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (rc == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
    result = sqlite3_column_int(statement, 0);
  else
    std::fprintf(stderr, "store_visitor: %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  sqlite3_close_v2(db);
  return result;
}

bool run(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
    return true;
  std::fprintf(stderr, "store_visitor: %s\n", sqlite3_errmsg(db));
  return false;
}

int holdVisit(const std::string& store) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            run(db, "PRAGMA journal_mode=WAL") &&
            run(db, "CREATE TABLE IF NOT EXISTS held(x); INSERT INTO held VALUES(1)");
  if (ok) {
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
  }
  sqlite3_stmt* check = nullptr;
  ok = ok && run(db, "INSERT INTO held VALUES(2)") &&
       sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
       sqlite3_step(check) == SQLITE_ROW &&
       std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  sqlite3_close_v2(db);
  return ok ? 0 : kFailed;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return kFailed;
  const std::string mode = argv[1];
  const std::string folder = argv[2];
  const std::string store = (std::filesystem::path(folder) / ptl::kStoreFileName).string();
  if (mode == "use") {
    ptl::DbResult opened;
    auto db = ptl::Database::open(folder, &opened, {}, ptl::MissingStore::Refuse);
    if (!db)
      std::fprintf(stderr, "store_visitor: %s\n", opened.text.c_str());
    return db ? 0 : kFailed;
  }
  if (mode == "plain")
    return plainVisit(store, SQLITE_OPEN_READWRITE, "SELECT count(*) FROM sqlite_master") >= 0
               ? 0
               : kFailed;
  if (mode == "hold")
    return holdVisit(store);
  if (mode == "count" && argc == 4)
    return plainVisit(store, SQLITE_OPEN_READONLY,
                      // Not through an index: a key's collation is the record layer's own.
                      std::string("SELECT count(*) FROM \"") + argv[3] + "\" NOT INDEXED");
  return kFailed;
}

#include "platform/base/message_texts.h"
#include "platform/records/postgres/connection.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"
#include "platform/records/table.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

namespace ptl {

namespace {

namespace fs = std::filesystem;

// A schema under a name a restore of `set` works under that the restore did not make.
std::string restoreNameTaken(const std::string& name, const std::string& set) {
  return userText("the server holds a schema %1, a name the programs keep for the restore of %2, "
                  "which no restore made: it has been left as it is, and nothing has been "
                  "restored. Give that schema another name on the server",
                  {name, set});
}

constexpr std::string_view kFormatLine = "PTLROWS\t1";
// What the server's own dump program writes first: a backup of an older version of this program.
constexpr std::string_view kOlderDump = "PGDMP";
constexpr std::string_view kEndOfRecords = "\\.";
// The set's own settings travel as a table of their own, with no layout of the dictionary's.
constexpr const char* kSettingsColumns = "name,value";
// The records go to the server in chunks of about this many bytes.
constexpr std::size_t kChunk = 256 * 1024;
// The longest line a backup of this program's holds, with room to spare: no record of the
// dictionary comes near it. A longer one is no backup's, and is not read into memory.
constexpr std::size_t kLongestLine = 1024 * 1024;

DbResult notOnServer(const std::string& folder) {
  return {DbStatus::Missing, "the data set in " + folder + " is not kept on a server", 0};
}

// Opens the set's store into `db` and finds its server connection `c`; the reason where the set
// cannot be opened, or is not kept on a server (then nothing is opened).
DbResult openOnServer(const std::string& folder, std::shared_ptr<Database>& db,
                      detail::PgConnection*& c) {
  if (!serverStoreOf(folder))
    return notOnServer(folder);
  DbResult opened;
  db = Database::open(folder, &opened);
  if (!db)
    return opened;
  c = detail::serverOf(*db);
  return c ? DbResult::ok() : notOnServer(folder);
}

// The records of `table`; 0 when there is no such table.
DbResult countRecords(detail::Connection& c, const std::string& table, std::int64_t& count) {
  count = 0;
  if (!c.findTable(table))
    return DbResult::ok();
  detail::Statement& s = c.prepare("SELECT count(*) FROM " + detail::quoteName(table));
  detail::Statement::Scope scope(s);
  if (!s.step())
    return c.lastError();
  count = s.columnInt(0);
  return DbResult::ok();
}

std::vector<std::string> splitAt(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(at, begin);
    parts.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
    if (end == std::string::npos)
      return parts;
    begin = end + 1;
  }
}

// A table's or column's name as this program makes them: letters, digits and underscores.
bool plainName(const std::string& name) {
  return !name.empty() && name.size() <= 63 && std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
         });
}

bool wholeNumber(const std::string& text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && at == end && value >= 0;
}

std::string columnList(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns)
    list += (list.empty() ? "" : ",") + detail::quoteName(column);
  return list;
}

// One table of a backup, as its file describes it.
struct DumpTable {
  std::string name;
  std::int64_t version = 0;
  std::string signature;
  std::vector<std::string> columns;
  std::int64_t rows = 0;
};

struct DumpHead {
  std::string identity;
  std::vector<DumpTable> tables;
};

DbResult notABackup(const std::string& why) {
  return {DbStatus::Error, "it is not a backup of a data set kept on a server: " + why, 0};
}

// Refuses a backup: told in English for the record, and kept for the clerk by the name of its
// text and the values it names (DumpRefusal).
class Refusing {
public:
  explicit Refusing(DumpRefusal* told) : m_told(told) {}
  DbResult operator()(const char* reason, const std::string& english,
                      std::vector<std::string> values = {}) const {
    note(reason, std::move(values));
    return notABackup(english);
  }
  // Keeps the clerk's reason of a refusal told otherwise.
  void note(const char* reason, std::vector<std::string> values = {}) const {
    if (m_told && m_told->reason.empty())
      *m_told = {reason, std::move(values)};
  }

private:
  DumpRefusal* m_told;
};

// The lines of a backup, each read only up to kLongestLine: a line beyond it ends the reading.
class DumpLines {
public:
  explicit DumpLines(std::istream& in) : m_in(in) {}
  // The next line, without its end; false at the end of the file, or at a line too long.
  bool next(std::string& line) {
    line.clear();
    if (m_tooLong)
      return false;
    std::streambuf* buffer = m_in.rdbuf();
    for (;;) {
      const int c = buffer->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        m_ended = true;
        return !line.empty();
      }
      if (c == '\n')
        return true;
      if (line.size() == kLongestLine) {
        m_tooLong = true;
        line.clear();
        return false;
      }
      line.push_back(static_cast<char>(c));
    }
  }
  // Whether nothing follows.
  bool atEnd() { return m_ended || m_in.rdbuf()->sgetc() == std::char_traits<char>::eof(); }
  bool tooLong() const { return m_tooLong; }
  // Why the reading stopped short of what it was after.
  DbResult cutShort(const Refusing& refuse) const {
    return m_tooLong
               ? refuse("DumpLineTooLong", "it holds a line longer than any this program writes")
               : refuse("DumpCutShort", "it is cut short");
  }

private:
  std::istream& m_in;
  bool m_ended = false;
  bool m_tooLong = false;
};

// Reads `in`'s description of a table from its line `line`.
DbResult tableLine(const std::string& line, DumpTable& table, const Refusing& refuse) {
  const std::vector<std::string> f = splitAt(line, '\t');
  if (f.size() != 5 || f[0] != "table" || !plainName(f[1]) || !wholeNumber(f[2], table.version))
    return refuse("DumpNotOurs", "a table is described wrongly");
  table.name = f[1];
  table.signature = f[3];
  table.columns = splitAt(f[4], ',');
  if (!std::all_of(table.columns.begin(), table.columns.end(), plainName))
    return refuse("DumpNotOurs", "the table " + table.name + " names its columns wrongly");
  return DbResult::ok();
}

// Reads the whole of `in` through, loading nothing: its identity and tables, each with as many
// records as its count says, and its end.
DbResult readDump(DumpLines& in, DumpHead& head, const Refusing& refuse) {
  std::string line;
  if (!in.next(line))
    return in.tooLong() ? in.cutShort(refuse) : refuse("DumpNotOurs", "it is empty");
  if (line.rfind(kOlderDump, 0) == 0) {
    refuse.note("OlderServerBackup");
    return {DbStatus::OldLayout,
            "it was made by an older version of the backup program, with the server's own dump "
            "program: this version restores only the backups it makes itself",
            0};
  }
  if (line != kFormatLine)
    return refuse("DumpNotOurs", "its first line is not the one this program writes");
  if (!in.next(line))
    return in.cutShort(refuse);
  if (line.rfind("identity\t", 0) != 0 || line.size() == 9)
    return refuse("DumpNotOurs", "it names no data set");
  head.identity = line.substr(9);
  std::set<std::string> seen;
  for (;;) {
    if (!in.next(line))
      return in.cutShort(refuse);
    if (line.rfind("end\t", 0) == 0) {
      std::int64_t tables = 0;
      if (!wholeNumber(line.substr(4), tables) ||
          tables != static_cast<std::int64_t>(head.tables.size()))
        return refuse("DumpCountOfFiles",
                      "its count of tables does not agree with the tables it holds");
      if (!in.atEnd())
        return refuse("DumpGoesOn", "it goes on after its end");
      return DbResult::ok();
    }
    DumpTable table;
    if (DbResult r = tableLine(line, table, refuse); !r)
      return r;
    if (!seen.insert(table.name).second)
      return refuse("DumpFileTwice", "it holds the table " + table.name + " twice", {table.name});
    std::int64_t records = 0;
    bool ended = false;
    while (in.next(line)) {
      if (line == kEndOfRecords) {
        ended = true;
        break;
      }
      ++records;
    }
    if (!ended)
      return in.cutShort(refuse);
    if (!in.next(line) || line.rfind("rows\t", 0) != 0 ||
        !wholeNumber(line.substr(5), table.rows) || table.rows != records)
      return in.tooLong()
                 ? in.cutShort(refuse)
                 : refuse("DumpCountOfRecords",
                          "the records of " + table.name + " do not agree with their count",
                          {table.name});
    head.tables.push_back(std::move(table));
  }
}

// Hands the records of the table whose description `in` has just read to the server, in chunks,
// up to their end line.
class RecordReader {
public:
  RecordReader(DumpLines& in, const Refusing& refuse) : m_in(in), m_refuse(refuse) {}
  bool next(std::string& chunk, std::string& why) {
    chunk.clear();
    std::string line;
    while (!m_done && chunk.size() < kChunk) {
      if (!m_in.next(line)) {
        why = m_in.cutShort(m_refuse).text;
        return false;
      }
      if (line == kEndOfRecords) {
        m_done = true;
        break;
      }
      chunk += line;
      chunk += '\n';
    }
    return !chunk.empty();
  }

private:
  DumpLines& m_in;
  const Refusing& m_refuse;
  bool m_done = false;
};

} // namespace

DbResult dumpServerStore(const std::string& folder, const std::string& file,
                         const std::string& table, std::int64_t& count, std::string& identity,
                         const std::function<DbResult(Database& db, std::int64_t count)>& mark,
                         const std::function<void(const std::string& table)>& eachTable) {
  count = 0;
  identity.clear();
  std::shared_ptr<Database> db;
  detail::PgConnection* c = nullptr;
  if (DbResult r = openOnServer(folder, db, c); !r)
    return r;
  if (DbResult r = serverSetIdentity(*db, identity, true); !r)
    return r;
  // One moment for the records and the count: a read on one snapshot.
  std::optional<ReadTransaction> moment;
  // A posting between the mark and the moment is rare: a few tries see the two agree.
  constexpr int kMarkTries = 5;
  for (int tries = 1;; ++tries) {
    std::int64_t marked = 0;
    if (mark) {
      if (DbResult r = countRecords(*c, table, marked); !r)
        return r;
      if (DbResult r = mark(*db, marked); !r)
        return r;
    }
    moment.emplace(*db);
    if (!moment->began())
      return moment->began();
    if (DbResult r = countRecords(*c, table, count); !r)
      return r;
    if (!mark || count == marked)
      break;
    if (tries == kMarkTries)
      return {DbStatus::Busy,
              "lines were being posted all the while: the backup's count of them never agreed "
              "with the lines themselves",
              0};
    moment.reset();
  }

  std::error_code ec;
  fs::remove(file, ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out)
    return {DbStatus::Error, file + ": " + std::strerror(errno), 0};
  out << kFormatLine << "\nidentity\t" << identity << "\n";
  struct Dumped {
    std::string name;
    std::int64_t version = 0;
    std::string signature;
    std::vector<std::string> columns;
  };
  std::vector<Dumped> tables;
  for (const std::string& name : c->tableNames()) {
    Dumped t{name, 0, {}, c->columnNames(name)};
    detail::Statement& s = c->prepare("SELECT version, signature FROM _layouts WHERE name = ?");
    detail::Statement::Scope scope(s);
    s.bind(1, name);
    if (s.step()) {
      t.version = s.columnInt(0);
      t.signature = s.columnText(1);
    } else if (!s.ok()) {
      return c->lastError();
    }
    tables.push_back(std::move(t));
  }
  if (c->findTable(detail::kServerSettingsTable))
    tables.push_back({detail::kServerSettingsTable, 0, "-", splitAt(kSettingsColumns, ',')});
  for (const Dumped& t : tables) {
    if (!plainName(t.name) || t.signature.find_first_of("\t\n") != std::string::npos ||
        !std::all_of(t.columns.begin(), t.columns.end(), plainName))
      return {DbStatus::Error, "the table " + t.name + " is not one this program made", 0};
    if (eachTable)
      eachTable(t.name);
    std::string columns;
    for (const std::string& column : t.columns)
      columns += (columns.empty() ? "" : ",") + column;
    out << "table\t" << t.name << '\t' << t.version << '\t' << t.signature << '\t' << columns
        << '\n';
    std::int64_t rows = 0;
    const DbResult copied = c->copyOut(
        "COPY " + detail::quoteName(t.name) + "(" + columnList(t.columns) + ") TO STDOUT",
        [&](const char* line, int size) {
          out.write(line, size);
          ++rows;
          return static_cast<bool>(out);
        });
    if (!copied) {
      out.close();
      fs::remove(file, ec);
      return out ? copied : DbResult{DbStatus::Error, file + ": " + std::strerror(errno), 0};
    }
    out << kEndOfRecords << "\nrows\t" << rows << '\n';
  }
  out << "end\t" << tables.size() << '\n';
  out.close();
  if (!out) {
    fs::remove(file, ec);
    return {DbStatus::Error, file + ": " + std::strerror(errno), 0};
  }
  return DbResult::ok();
}

DbResult serverStoreFree(const std::string& folder) {
  std::shared_ptr<Database> db;
  detail::PgConnection* c = nullptr;
  if (DbResult r = openOnServer(folder, db, c); !r)
    return r;
  DbResult alone = c->takeAlone();
  if (alone)
    c->letGoAlone();
  return alone;
}

DbResult restoreServerStore(const std::string& folder, const std::string& file,
                            const std::string& identity, const TableDescOf& descOf,
                            const std::function<std::optional<std::string>(Database&)>& accept,
                            const StagedSettings& settings,
                            const std::function<void(int step)>& afterStep, DumpRefusal* refusal) {
  if (refusal)
    *refusal = {};
  const Refusing refuse(refusal);
  const std::optional<ServerStore> store = serverStoreOf(folder);
  if (!store)
    return notOnServer(folder);
  // The whole backup is read through before anything on the server is touched.
  DumpHead head;
  {
    std::ifstream in(file, std::ios::binary);
    if (!in)
      return {DbStatus::Error, file + ": " + std::strerror(errno), 0};
    DumpLines lines(in);
    if (DbResult r = readDump(lines, head, refuse); !r)
      return r;
  }
  if (!identity.empty() && head.identity != identity)
    return refuse("DumpTwoSets", "its parts name two different data sets");
  for (const DumpTable& t : head.tables) {
    if (t.name == detail::kServerSettingsTable) {
      if (t.columns != splitAt(kSettingsColumns, ','))
        return refuse("DumpNotOurs", "the set's settings are written wrongly");
      continue;
    }
    const FileDesc* desc = descOf ? descOf(t.name) : nullptr;
    if (!desc)
      return refuse("DumpUnknownFile",
                    "it holds the table " + t.name + ", which this program does not know",
                    {t.name});
    if (t.signature != desc->signature() || t.version != desc->layoutVersion) {
      refuse.note("DumpOtherLayout", {t.name});
      return {DbStatus::Error,
              "it holds the file " + t.name +
                  " in a record layout other than this program's: it was made by another version",
              0};
    }
  }
  if (afterStep)
    afterStep(1);

  std::shared_ptr<Database> db;
  detail::PgConnection* c = nullptr;
  if (DbResult r = openOnServer(folder, db, c); !r)
    return r;
  // Alone: no other program may have the set open while its schema is replaced.
  DbResult alone = c->takeAlone();
  if (!alone)
    return alone;
  struct LetGo {
    detail::PgConnection* c;
    ~LetGo() { c->letGoAlone(); }
  } letGo{c};
  // What an earlier restore cut off left, put right now that the set is ours alone.
  bool undone = false;
  if (DbResult r = c->settleCutOffRestore(undone); !r)
    return r;
  // A restore works under names of its own: what stands under one that it cannot prove it made
  // (a data set given that name) is left as it is, and nothing is restored.
  bool loadOwn = false;
  for (const std::string& name : {c->loadSchema(), c->asideSchema()}) {
    bool there = false, ours = false;
    if (DbResult r = c->restoreWork(name, there, ours); !r)
      return r;
    if (there && !ours)
      return {DbStatus::Error, restoreNameTaken(name, store->schema), 0};
    if (name == c->loadSchema())
      loadOwn = ours;
  }
  // The set keeps its own identity, whichever set the backup was made of.
  std::string own;
  if (DbResult r = serverSetIdentity(*db, own, true); !r)
    return r;

  std::ifstream opened(file, std::ios::binary);
  if (!opened)
    return {DbStatus::Error, file + ": " + std::strerror(errno), 0};
  DumpLines in(opened);
  // Marked first, so that a program that finds the schema after this restore was cut off can
  // tell so; the mark goes with the schema replaced, or is taken away when nothing is.
  if (DbResult r = c->markRestoring(true); !r)
    return r;
  if (afterStep)
    afterStep(2);
  const std::string live = detail::quoteName(store->schema);
  const std::string aside = detail::quoteName(c->asideSchema());
  const std::string load = detail::quoteName(c->loadSchema());
  auto searchIn = [&](const std::string& schema) {
    return c->execParams("SELECT set_config('search_path', ?, true)", {schema});
  };
  // One transaction on the server: should the restore be cut off anywhere in it, the server
  // rolls it back and the schema stays the one before, whole.
  DbResult r = db->begin();
  if (r && loadOwn)
    r = c->exec("DROP SCHEMA " + load + " CASCADE");
  if (r)
    r = c->exec("CREATE SCHEMA " + load);
  if (r)
    r = c->markRestoreWork(c->loadSchema());
  if (r)
    r = searchIn(load);
  if (r)
    r = c->exec("CREATE TABLE _layouts(name text COLLATE \"C\" PRIMARY KEY, "
                "version integer NOT NULL, signature text NOT NULL)");
  if (r)
    r = c->exec(std::string("CREATE TABLE ") + detail::kServerSettingsTable +
                detail::kServerSettingsShape);
  // The tables made as this program makes them, and the backup's records copied into them as
  // data: nothing in the backup is ever run.
  std::string line;
  in.next(line);
  in.next(line);
  for (const DumpTable& t : head.tables) {
    if (!r)
      break;
    in.next(line);
    const std::string quoted = detail::quoteName(t.name);
    const bool settingsTable = t.name == detail::kServerSettingsTable;
    if (!settingsTable) {
      Table made(db, *descOf(t.name), t.name);
      r = made.create();
      if (r && c->columnNames(t.name) != t.columns)
        r = refuse("DumpOtherLayout", "the columns of " + t.name + " are not those of its layout",
                   {t.name});
    }
    RecordReader records(in, refuse);
    if (r) {
      r = c->copyIn("COPY " + quoted + "(" + columnList(t.columns) + ") FROM STDIN",
                    [&](std::string& chunk, std::string& why) { return records.next(chunk, why); });
      // What the server says of records it will not take, in a clerk's words: a key held twice,
      // or a value that is no value of its field.
      if (!r && r.status != DbStatus::Unreachable)
        refuse.note(r.status == DbStatus::Duplicate ? "DumpKeyTwice" : "DumpRecordsWrong",
                    {t.name});
    }
    in.next(line); // its count, read through above
    std::int64_t loaded = -1;
    if (r)
      r = countRecords(*c, t.name, loaded);
    if (r && loaded != t.rows)
      r = refuse("DumpCountOfRecords",
                 "the records of " + t.name + " do not agree with their count", {t.name});
    if (r && !settingsTable)
      r = c->positionsCopied(t.name);
  }
  if (r)
    r = c->execParams(std::string("DELETE FROM ") + detail::kServerSettingsTable +
                          " WHERE name = ?",
                      {detail::kSetIdentitySetting});
  if (r)
    r = c->execParams(std::string("INSERT INTO ") + detail::kServerSettingsTable +
                          "(name, value) VALUES(?, ?)",
                      {detail::kSetIdentitySetting, own});
  if (r)
    r = c->exec("ALTER SCHEMA " + live + " RENAME TO " + aside);
  if (r)
    r = c->markRestoreWork(c->asideSchema());
  if (r)
    r = c->exec("ALTER SCHEMA " + load + " RENAME TO " + live);
  if (r)
    r = searchIn(live);
  if (r && afterStep)
    afterStep(3);
  std::optional<std::string> refused;
  if (r && accept)
    refused = accept(*db);
  // The mark the settings files' marker names: found on the schema, the transaction landed.
  bool committed = false;
  const ReplaceLanding landing{newLandingMark(), [&] {
                                 const DbResult landed = db->commit();
                                 committed = static_cast<bool>(landed);
                                 return landed;
                               }};
  if (r && !refused)
    r = c->markLanded(landing.mark);
  if (r && !refused)
    r = c->exec("DROP SCHEMA " + aside + " CASCADE");
  if (!r || refused) {
    if (!refused && r.status != DbStatus::Unreachable && r.text.rfind("it is not", 0) != 0)
      refuse.note("ServerRefused", {r.text});
    const DbResult why = refused ? DbResult{DbStatus::Error, *refused, 0}
                         : r.status == DbStatus::Unreachable
                             ? r
                             : DbResult{r.status == DbStatus::Busy ? DbStatus::Error : r.status,
                                        r.text.rfind("it is not", 0) == 0
                                            ? r.text
                                            : "the server could not load it: " + r.text,
                                        0};
    db->rollback();
    c->markRestoring(false);
    return why;
  }
  // The settings files take their place while the transaction is open, and it commits once they
  // all have.
  const DbResult placed = replaceSetFiles(
      folder, settings.staging, settings.names,
      [&](int step) {
        if (afterStep)
          afterStep(3 + step);
      },
      &landing);
  if (!committed) {
    db->rollback();
    // Unless the connection was lost as it committed, the schema before is the set's again.
    if (placed.status != DbStatus::Unreachable)
      c->markRestoring(false);
    return placed;
  }
  // Landed: a marker that could not go is finished by the next program, which finds the mark.
  if (!placed)
    return placed;
  // Landed, the mark has done its work.
  c->markRestoring(false);
  return DbResult::ok();
}

} // namespace ptl

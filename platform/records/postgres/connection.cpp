#include "platform/records/postgres/connection.h"

#include "platform/base/message_texts.h"
#include "platform/base/plain_number.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string_view>

#include <poll.h>

namespace ptl::detail {

namespace {

constexpr int kBusyTimeoutMs = 2000;
// The first number of every data set's write lock: the program's own, so that another program's
// locks on the same server never meet ours.
constexpr std::int32_t kLockSpace = 0x50544C53; // "PTLS"
// The first number of the lock every program holds shared while it has the data set open, and a
// restore alone.
constexpr std::int32_t kUseSpace = 0x50544C55; // "PTLU"
// The comment a restore puts on the data set's schema while it loads its backup.
constexpr const char* kRestoringMark = "pastrel: a restore is loading a backup in its place";
constexpr const char* kLandedMark = "pastrel: a restore landed with its settings files ";
// What a restore makes or steps aside for a data set carries this and the set's schema.
constexpr const char* kRestoreWorkMark = "pastrel: the work of a restore of the data set ";

// The server's codes (SQLSTATE) the store tells apart.
bool isClass(const char* state, const char* cls) {
  return state && std::strncmp(state, cls, 2) == 0;
}
bool isState(const char* state, const char* code) {
  return state && std::strcmp(state, code) == 0;
}

// A name's hash that every computer works out alike: the schema's write lock.
std::int32_t lockKeyOf(const std::string& schema) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : schema) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<std::int32_t>(h);
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The letters compareNoCase folds, and what they fold to, as two texts of equal length.
const std::pair<std::string, std::string>& foldTable() {
  static const std::pair<std::string, std::string> table = [] {
    std::pair<std::string, std::string> t;
    for (char32_t c = U'a'; c <= U'z'; ++c) {
      appendUtf8(t.first, c);
      appendUtf8(t.second, c - 32);
    }
    for (char32_t c = 0xE0; c <= 0xFE; ++c) {
      if (c == 0xF7)
        continue;
      appendUtf8(t.first, c);
      appendUtf8(t.second, c - 32);
    }
    appendUtf8(t.first, 0xFF);
    appendUtf8(t.second, 0x178);
    return t;
  }();
  return table;
}

std::string numberText(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

template <class T> T load(const void* record, std::size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}

std::int64_t wholeNumber(const char* text) {
  return std::strtoll(text, nullptr, 10);
}

struct ClearResult {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// libpq's reason on its first line, without the advice it adds below it.
std::string firstLine(std::string text) {
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  return text;
}

// Why a server cannot be reached, in words a clerk can act on, from libpq's reason (which names
// sockets, ports and system calls). A reason not known here is libpq's own first line, without the
// address it failed at.
std::string reasonInWords(const std::string& libpq) {
  std::string reason = firstLine(libpq);
  const auto has = [&libpq](const char* part) { return libpq.find(part) != std::string::npos; };
  if (has("No such file or directory") || has("Connection refused"))
    return userText("no server answers at its address: it is stopped, or has not been started");
  if (has("timeout expired") || has("Connection timed out"))
    return userText("it did not answer in time: its computer is off, or the network to it is down");
  if (has("could not translate host name") || has("Name or service not known"))
    return userText("the name of its computer is not known on this network");
  if (has("Network is unreachable") || has("No route to host"))
    return userText("the network does not reach its computer");
  if (has("password authentication failed"))
    return userText("it refused the password this computer keeps for the user (~/.pgpass)");
  if (has("no password supplied"))
    return userText("this computer keeps no password for the user (~/.pgpass)");
  if (has("definition of service"))
    return userText(
        "the service is not named in this computer's list of servers (~/.pg_service.conf)");
  if (has("the database system is starting up") || has("the database system is shutting down") ||
      has("the database system is in recovery mode"))
    return userText("it is starting up or shutting down");
  if (has("server closed the connection") || has("terminating connection") ||
      has("Connection reset") || has("no connection to the server") || has("EOF detected") ||
      has("could not receive data") || has("could not send data"))
    return userText(
        "the server ended the connection: it was stopped, or the network to it went down");
  // "connection to server on socket "..." failed: why" and "... at "host" (address), port n
  // failed: why": the address is in the settings already.
  if (const std::size_t failed = reason.find(" failed: ");
      reason.rfind("connection to server", 0) == 0 && failed != std::string::npos)
    reason = reason.substr(failed + 9);
  if (const std::size_t at = reason.find_first_not_of(' ', 6);
      reason.rfind("FATAL:", 0) == 0 && at != std::string::npos)
    reason = reason.substr(at);
  return reason;
}

// Every connection of the program that reached its server (serverConnectionsMade).
std::atomic<std::uint64_t> g_connectionsMade{0};

// The server processes of this program's connections: the others that use a data set are other
// programs' (othersUsing).
std::mutex g_ownMutex;
std::multiset<int> g_ownBackends;

void ownBackend(PGconn* pg, bool added) {
  // A connection lost since keeps the number its server process had.
  if (!pg || (added && PQstatus(pg) != CONNECTION_OK))
    return;
  const int pid = PQbackendPID(pg);
  std::lock_guard lock(g_ownMutex);
  if (added)
    g_ownBackends.insert(pid);
  else if (auto it = g_ownBackends.find(pid); it != g_ownBackends.end())
    g_ownBackends.erase(it);
}

std::string ownBackendsArray() {
  std::lock_guard lock(g_ownMutex);
  std::string out = "{";
  for (int pid : g_ownBackends)
    out += (out.size() > 1 ? "," : "") + std::to_string(pid);
  return out + "}";
}

} // namespace

// ---- PgStatement ----

PgStatement::PgStatement(PgConnection& connection, std::string name, int params, DbResult failure)
    : m_conn(connection), m_name(std::move(name)), m_failure(std::move(failure)),
      m_values(static_cast<std::size_t>(params)) {}

PgStatement::~PgStatement() {
  PQclear(m_result);
}

void PgStatement::finish() {
  PQclear(m_result);
  m_result = nullptr;
  m_row = -1;
  m_rows = 0;
  m_ran = false;
  m_ok = true;
}

void PgStatement::reset() {
  finish();
  for (auto& v : m_values)
    v.clear();
}

void PgStatement::bind(int i, std::int64_t v) {
  if (i >= 1 && i <= static_cast<int>(m_values.size()))
    m_values[i - 1] = std::to_string(v);
}

void PgStatement::bind(int i, double v) {
  if (i >= 1 && i <= static_cast<int>(m_values.size()))
    m_values[i - 1] = numberText(v);
}

void PgStatement::bind(int i, const std::string& v) {
  if (i >= 1 && i <= static_cast<int>(m_values.size()))
    m_values[i - 1] = v.substr(0, v.find('\0'));
}

void PgStatement::bindField(int i, const FieldDesc& f, const void* record) {
  const char* at = static_cast<const char*>(record) + f.offset;
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString: {
    std::string_view text = storedText(f, at);
    // The server keeps no NUL in a text: a text ends at one.
    text = text.substr(0, text.find('\0'));
    bind(i, std::string(text));
    return;
  }
  case FieldType::Decimal:
    return bind(i, load<std::int64_t>(record, f.offset));
  case FieldType::Byte:
    return bind(i, std::int64_t{load<BYTE>(record, f.offset)});
  case FieldType::Short:
    return bind(i, std::int64_t{load<SHORT>(record, f.offset)});
  case FieldType::UShort:
    return bind(i, std::int64_t{load<USHORT>(record, f.offset)});
  case FieldType::Long:
    return bind(i, std::int64_t{load<LONG>(record, f.offset)});
  case FieldType::ULong:
    return bind(i, std::int64_t{load<ULONG>(record, f.offset)});
  case FieldType::SReal:
    return bind(i, static_cast<double>(load<SREAL>(record, f.offset)));
  case FieldType::Real:
    return bind(i, load<REAL>(record, f.offset));
  }
}

void PgStatement::unprepared(int params, const DbResult& failure) {
  finish();
  m_name.clear();
  m_values.assign(static_cast<std::size_t>(params), std::string());
  m_failure = failure;
}

void PgStatement::fail(const DbResult& failure) {
  PQclear(m_result);
  m_result = nullptr;
  m_rows = 0;
  m_row = -1;
  m_ran = true;
  m_ok = false;
  m_failure = failure;
}

bool PgStatement::step() {
  return step(false);
}

bool PgStatement::step(bool guarded) {
  if (!m_ran) {
    m_ran = true;
    if (!valid()) {
      m_ok = false;
      m_conn.noteFailure(m_failure);
      return false;
    }
    m_ok = m_conn.run(*this, guarded);
    m_row = -1;
    m_rows = m_ok && m_result ? PQntuples(m_result) : 0;
  }
  if (!m_ok)
    return false;
  if (m_row < m_rows)
    ++m_row;
  return m_row < m_rows;
}

std::int64_t PgStatement::columnInt(int i) const {
  return m_result && m_row < m_rows ? wholeNumber(value(i)) : 0;
}

double PgStatement::columnReal(int i) const {
  return m_result && m_row < m_rows ? plainDouble(value(i)) : 0.0;
}

std::string PgStatement::columnText(int i) const {
  if (!m_result || m_row >= m_rows)
    return "";
  return std::string(value(i), static_cast<std::size_t>(PQgetlength(m_result, m_row, i)));
}

void PgStatement::readFields(const FileDesc& d, const std::vector<int>* fields, void* record,
                             int firstColumn) const {
  char* rec = static_cast<char*>(record);
  const int n = fields ? static_cast<int>(fields->size()) : static_cast<int>(d.fields.size());
  for (int i = 0; i < n; ++i) {
    const int field = fields ? (*fields)[i] : i;
    const int col = firstColumn + i;
    const char* text = value(col);
    putColumn(
        d, field, rec,
        [&] {
          return std::string_view(text,
                                  static_cast<std::size_t>(PQgetlength(m_result, m_row, col)));
        },
        // The server writes a float with '.' ("12.75"), whatever this process's locale.
        [&] { return plainDouble(text); }, [&] { return wholeNumber(text); });
  }
}

// ---- PgConnection ----

// Most texts are ASCII, and upper() under collation "C" changes a-z alone, many times faster than
// translate(); a text with other characters (more bytes than characters) goes through translate().
// An index over the expression works it out again for every record a scan returns.
std::string PgConnection::folded(const std::string& expr) {
  // In brackets, as an index's expression must be.
  return "(CASE WHEN octet_length(" + expr + ") = char_length(" + expr + ") THEN upper(" + expr +
         " COLLATE \"C\") ELSE " + foldedValue(expr) + " END)";
}

std::string PgConnection::foldedAsWritten(const std::string& expr) {
  // As the catalogue writes it back, but for its line breaks and indents (see sameExpression).
  return "(CASE WHEN (octet_length(" + expr + ") = char_length(" + expr + ")) THEN upper((" + expr +
         " COLLATE \"C\")) ELSE " + translatedAsWritten(expr) + " END)";
}

std::string PgConnection::foldedValue(const std::string& expr) {
  const auto& [from, to] = foldTable();
  return "translate(" + expr + ", '" + from + "', '" + to + "')";
}

std::string PgConnection::translatedAsWritten(const std::string& expr) {
  const auto& [from, to] = foldTable();
  return "translate(" + expr + ", '" + from + "'::text, '" + to + "'::text)";
}

bool PgConnection::sameExpression(const std::string& written, const std::string& expr) {
  // Both read outside their quoted names and literals with every space left out.
  const auto bare = [](const std::string& text) {
    std::string out;
    char quote = 0;
    for (char c : text) {
      if (quote) {
        if (c == quote)
          quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        continue;
      }
      out += c;
    }
    return out;
  };
  return bare(written) == bare(expr);
}

std::string PgConnection::numberParameters(const std::string& sql, int* count) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  char quote = 0; // the quote of the literal or name being read
  for (char c : sql) {
    if (quote) {
      // A doubled quote closes and opens again: the same text as before.
      if (c == quote)
        quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += "$" + std::to_string(++n);
    } else {
      out += c;
    }
  }
  if (count)
    *count = n;
  return out;
}

std::unique_ptr<PgConnection> PgConnection::open(const ServerStore& store, DbResult* result,
                                                 bool makeMissing) {
  std::unique_ptr<PgConnection> c(new PgConnection);
  DbResult r = c->connect(store, makeMissing);
  if (result)
    *result = r;
  if (!r)
    return nullptr;
  return c;
}

DbResult PgConnection::connect(const ServerStore& store, bool makeMissing) {
  m_store = store;
  const std::string where = describeServerStore(store);
  if (std::optional<std::string> why = unfitSchemaName(store.schema))
    return {DbStatus::Error, "the data set's server store cannot be used: " + *why, 0};
  if (!dial())
    return unreachable(m_pg ? PQerrorMessage(m_pg) : "out of memory", false);
  const char* encoding = PQparameterStatus(m_pg, "server_encoding");
  if (!encoding || std::strcmp(encoding, "UTF8") != 0)
    return {DbStatus::Error,
            "the database of the " + where + " keeps its texts as " +
                (encoding ? encoding : "unknown") + ", not UTF8: make it with ENCODING 'UTF8'",
            0};
  m_lockSpace = kLockSpace;
  m_lockKey = lockKeyOf(store.schema);
  m_busyTimeoutMs = kBusyTimeoutMs;
  if (DbResult r = setUpSession(); !r)
    return r;
  if (DbResult r = settleCutOffRestore(m_settledRestore); !r)
    return r;
  if (DbResult r = makeSchema(makeMissing); !r)
    return r;
  return schemaIdentity(m_schemaIdentity);
}

DbResult PgConnection::schemaIdentity(std::string& identity) {
  std::vector<std::vector<std::string>> rows;
  if (DbResult r = execParams("SELECT oid::text FROM pg_namespace WHERE nspname = ?",
                              {m_store.schema}, &rows);
      !r)
    return r;
  identity = rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  return DbResult::ok();
}

bool PgConnection::dial() {
  if (m_pg) {
    ownBackend(m_pg, false);
    PQfinish(m_pg);
  }
  const std::pair<const char*, std::string> settings[] = {
      {"service", m_store.service}, {"dbname", m_store.database}, {"application_name", "pastrel"},
      {"client_encoding", "UTF8"},  {"connect_timeout", "10"},
  };
  std::vector<const char*> keys, values;
  for (const auto& [key, value] : settings)
    if (!value.empty()) {
      keys.push_back(key);
      values.push_back(value.c_str());
    }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  m_pg = PQconnectdbParams(keys.data(), values.data(), 0);
  m_broken = false;
  if (!m_pg || PQstatus(m_pg) != CONNECTION_OK)
    return false;
  ++g_connectionsMade;
  ownBackend(m_pg, true);
  // The server's notices ("already exists, skipping") are no news to the user.
  PQsetNoticeProcessor(
      m_pg, [](void*, const char*) {}, nullptr);
  return true;
}

DbResult PgConnection::lose(const std::string& why) {
  m_broken = true;
  return m_lastError = unreachable(why, true);
}

DbResult PgConnection::setUpSession() {
  struct SettingUp {
    bool& flag;
    ~SettingUp() { flag = false; }
  } settingUp{m_settingUp = true};
  if (DbResult r =
          execParams("SELECT set_config('search_path', ?, false)", {quoteName(m_store.schema)});
      !r)
    return r;
  setBusyTimeout(m_busyTimeoutMs);
  if (DbResult r = exec("SET client_min_messages = warning"); !r)
    return r;
  // Used shared from now on, until the connection ends; refused while a restore replaces it.
  std::vector<std::vector<std::string>> rows;
  if (DbResult r = execParams("SELECT pg_try_advisory_lock_shared(?::integer, ?::integer)",
                              {std::to_string(kUseSpace), std::to_string(m_lockKey)}, &rows);
      !r)
    return r;
  if (rows.empty() || rows[0][0] != "t")
    // Held alone by a restore's session, which lasts until the server has ended it: also one
    // whose backup program was stopped, while the server undoes what it had begun.
    return {DbStatus::Busy,
            "a restore holds the data set alone on its server (the backup program is restoring "
            "it, or the server is still undoing a restore that was stopped)",
            0};
  return DbResult::ok();
}

DbResult PgConnection::unreachable(const std::string& why, bool wasConnected) {
  // Told to the user as it stands, in the user's language.
  std::string where = userText("schema %1", {m_store.schema});
  if (!m_store.database.empty())
    where = userText("%1 of database %2", {where, m_store.database});
  if (!m_store.service.empty())
    where = userText("%1 (service %2)", {where, m_store.service});
  return {DbStatus::Unreachable,
          wasConnected
              ? userText("the connection to the server of the %1 was lost: %2",
                         {where, reasonInWords(why)})
              : userText("the server of the %1 cannot be reached: %2", {where, reasonInWords(why)}),
          0};
}

bool PgConnection::lost() {
  if (m_broken || PQstatus(m_pg) != CONNECTION_OK)
    return true;
  // An idle connection has nothing to read: what there is, is the server's last word before it
  // closed the connection, or the closing itself.
  for (int i = 0; i < 4; ++i) {
    pollfd p{PQsocket(m_pg), POLLIN, 0};
    if (p.fd < 0)
      return true;
    if (::poll(&p, 1, 0) <= 0)
      return false;
    if (PQconsumeInput(m_pg) == 0)
      return true;
  }
  return PQstatus(m_pg) != CONNECTION_OK;
}

bool PgConnection::usable() {
  // Inside a transaction or a read the connection cannot be swapped: its failure is the
  // transaction's, and the caller rolls it back.
  if (m_settingUp || !m_pg)
    return true;
  if (depth() > 0 || readingAtOneMoment()) {
    // The transaction is gone with the connection: only its rollback is left.
    if (m_broken)
      return false;
    return true;
  }
  if (!lost())
    return true;
  // A new connection, whatever state the lost one was left in.
  if (!dial()) {
    m_lastError = unreachable(m_pg ? PQerrorMessage(m_pg) : "out of memory", false);
    m_broken = true;
    return false;
  }
  ++m_session;
  DbResult r = setUpSession();
  // While the connection was lost the data set was not held: it goes on only if it is still the
  // one this program opened, not one a restore put in its place meanwhile (what the program has
  // read and shows would be of the other). The user closes the set and opens it again.
  std::string identity;
  if (r)
    r = schemaIdentity(identity);
  if (r && identity != m_schemaIdentity)
    r = {DbStatus::Error,
         "the data set on the " + describeServerStore(m_store) +
             " was replaced (restored from a backup) while the connection to its server was "
             "lost: close the data set and open it again",
         0};
  if (!r) {
    // Not used without its hold: the next use connects again and asks once more.
    m_lastError = r;
    m_broken = true;
    return false;
  }
  return true;
}

DbResult PgConnection::takeAlone() {
  std::vector<std::vector<std::string>> rows;
  if (DbResult r = execParams("SELECT pg_try_advisory_lock(?::integer, ?::integer)",
                              {std::to_string(kUseSpace), std::to_string(m_lockKey)}, &rows);
      !r)
    return r;
  if (rows.empty() || rows[0][0] != "t")
    return {DbStatus::Busy, "the data set is in use: another program has it open", 0};
  return DbResult::ok();
}

DbResult PgConnection::othersUsing(bool& others) {
  others = false;
  std::vector<std::vector<std::string>> rows;
  // Each program's connections use the set shared (setUpSession); the server lists who holds it.
  if (DbResult r = execParams(
          "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND "
          "database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
          "classid = ?::oid AND objid = ?::oid AND objsubid = 2 AND NOT (pid = ANY(?::int[]))",
          {std::to_string(static_cast<std::uint32_t>(kUseSpace)),
           std::to_string(static_cast<std::uint32_t>(m_lockKey)), ownBackendsArray()},
          &rows);
      !r)
    return r;
  others = !rows.empty() && !rows[0].empty() && rows[0][0] != "0";
  return DbResult::ok();
}

void PgConnection::letGoAlone() {
  execParams("SELECT pg_advisory_unlock(?::integer, ?::integer)",
             {std::to_string(kUseSpace), std::to_string(m_lockKey)});
}

std::string newSetIdentity() {
  std::random_device random;
  std::string identity;
  constexpr const char* kDigits = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t bits = random();
    for (int n = 0; n < 8; ++n)
      identity += kDigits[(bits >> (4 * n)) & 0xF];
  }
  return identity;
}

std::string restoreAsideSchema(const std::string& schema) {
  return "ptl_aside_" + std::to_string(static_cast<std::uint32_t>(lockKeyOf(schema)));
}

std::string PgConnection::asideSchema() const {
  return restoreAsideSchema(m_store.schema);
}

std::string PgConnection::loadSchema() const {
  return "ptl_load_" + asideSchema().substr(std::strlen("ptl_aside_"));
}

DbResult PgConnection::restoreWork(const std::string& name, bool& there, bool& own) {
  there = own = false;
  std::vector<std::vector<std::string>> rows;
  if (DbResult r = execParams("SELECT coalesce(obj_description(oid, 'pg_namespace'), '') "
                              "FROM pg_namespace WHERE nspname = ?",
                              {name}, &rows);
      !r)
    return r;
  there = !rows.empty();
  own = there && rows[0][0] == kRestoreWorkMark + m_store.schema;
  return DbResult::ok();
}

DbResult PgConnection::markRestoreWork(const std::string& name) {
  // The set's schema name is of small letters, digits and underscores only (unfitSchemaName).
  return exec("COMMENT ON SCHEMA " + quoteName(name) + " IS '" + kRestoreWorkMark +
              m_store.schema + "'");
}

bool PgConnection::findSchema(const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  return execParams("SELECT 1 FROM pg_namespace WHERE nspname = ?", {name}, &rows) && !rows.empty();
}

DbResult PgConnection::markRestoring(bool on) {
  return exec("COMMENT ON SCHEMA " + quoteName(m_store.schema) + " IS " +
              (on ? "'" + std::string(kRestoringMark) + "'" : std::string("NULL")));
}

DbResult PgConnection::markLanded(const std::string& mark) {
  if (mark.empty() || !std::all_of(mark.begin(), mark.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c));
      }))
    return {DbStatus::Error, "the mark of a restore must be letters and digits", 0};
  return exec("COMMENT ON SCHEMA " + quoteName(m_store.schema) + " IS '" + kLandedMark + mark +
              "'");
}

DbResult PgConnection::landedWith(const std::string& mark, bool& landed) {
  landed = false;
  std::vector<std::vector<std::string>> rows;
  if (DbResult r = execParams("SELECT coalesce(obj_description(oid, 'pg_namespace'), '') "
                              "FROM pg_namespace WHERE nspname = ?",
                              {m_store.schema}, &rows);
      !r)
    return r;
  landed = !rows.empty() && rows[0][0] == kLandedMark + mark;
  return DbResult::ok();
}

DbResult PgConnection::settleCutOffRestore(bool& undone) {
  undone = false;
  const std::string live = m_store.schema, aside = asideSchema();
  std::vector<std::vector<std::string>> rows;
  if (DbResult r = execParams("SELECT nspname, coalesce(obj_description(oid, 'pg_namespace'), '') "
                              "FROM pg_namespace WHERE nspname = ? OR nspname = ?",
                              {live, aside}, &rows);
      !r)
    return r;
  bool liveThere = false, marked = false, asideThere = false;
  for (const auto& row : rows) {
    if (row[0] == live) {
      liveThere = true;
      marked = row[1] == kRestoringMark;
    } else {
      // Only what a restore of this set stepped aside, by its mark: a schema of another kind
      // under that name (another data set given it) is left as it is.
      asideThere = row[1] == kRestoreWorkMark + live;
    }
  }
  if (!marked && !asideThere)
    return DbResult::ok();
  // Only with the set alone: another program working on it now finds it as it is.
  if (!takeAlone())
    return DbResult::ok();
  struct LetGo {
    PgConnection* c;
    ~LetGo() { c->letGoAlone(); }
  } letGo{this};
  if (DbResult r = begin(); !r)
    return r;
  DbResult r = DbResult::ok();
  // What an older restore loaded in place of the schema stepped aside was never looked at: the
  // schema as it was before comes back.
  if (asideThere) {
    if (liveThere)
      r = exec("DROP SCHEMA " + quoteName(live) + " CASCADE");
    if (r)
      r = exec("ALTER SCHEMA " + quoteName(aside) + " RENAME TO " + quoteName(live));
  }
  if (r && marked)
    r = markRestoring(false);
  if (!r) {
    rollback();
    return r;
  }
  if (DbResult committed = commit(); !committed)
    return committed;
  undone = true;
  return DbResult::ok();
}

DbResult PgConnection::copyOut(const std::string& sql,
                               const std::function<bool(const char*, int)>& line) {
  if (!usable())
    return m_lastError;
  Result started(PQexec(m_pg, sql.c_str()));
  if (!started || PQresultStatus(started.get()) != PGRES_COPY_OUT)
    return failure(started.get());
  bool taken = true;
  for (;;) {
    char* row = nullptr;
    const int size = PQgetCopyData(m_pg, &row, 0);
    if (size < 0)
      break;
    if (taken)
      taken = line(row, size);
    PQfreemem(row);
  }
  // The copy's own end: its failure, or the server's going away.
  Result ended(PQgetResult(m_pg));
  const bool copied = ended && PQresultStatus(ended.get()) == PGRES_COMMAND_OK;
  DbResult why = copied ? DbResult::ok() : failure(ended.get());
  while (PGresult* left = PQgetResult(m_pg))
    PQclear(left);
  if (why && !taken)
    why = {DbStatus::Error, "the records could not be written", 0};
  if (!why)
    m_lastError = why;
  return why;
}

DbResult PgConnection::copyIn(const std::string& sql,
                              const std::function<bool(std::string&, std::string&)>& next) {
  if (!usable())
    return m_lastError;
  Result started(PQexec(m_pg, sql.c_str()));
  if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN)
    return failure(started.get());
  std::string chunk, why;
  bool sent = true;
  while (sent && next(chunk, why))
    sent = PQputCopyData(m_pg, chunk.data(), static_cast<int>(chunk.size())) == 1;
  // Data that could not be read ends the copy as failed: the server takes none of it.
  if (PQputCopyEnd(m_pg, why.empty() ? nullptr : why.c_str()) != 1)
    sent = false;
  Result ended(PQgetResult(m_pg));
  const bool copied = sent && ended && PQresultStatus(ended.get()) == PGRES_COMMAND_OK;
  DbResult result = copied ? DbResult::ok() : failure(ended.get());
  while (PGresult* left = PQgetResult(m_pg))
    PQclear(left);
  if (!why.empty())
    result = {DbStatus::Error, why, 0};
  if (!result)
    m_lastError = result;
  return result;
}

DbResult PgConnection::makeSchema(bool makeMissing) {
  std::vector<std::vector<std::string>> rows;
  if (DbResult r = execParams("SELECT to_regclass(?) IS NOT NULL", {"_layouts"}, &rows); !r)
    return r;
  if (!rows.empty() && rows[0][0] == "t")
    return DbResult::ok();
  // A data set that has had its schema is never opened on a new, empty one in its place.
  if (!makeMissing && !findSchema(m_store.schema))
    return {DbStatus::Missing,
            "the data set's " + describeServerStore(m_store) +
                " is not on the server: an empty one is not made in its place",
            0};
  // Two programs making the same new data set at once: the write lock lets one make it.
  if (DbResult r = begin(); !r)
    return r;
  DbResult r = exec("CREATE SCHEMA IF NOT EXISTS " + quoteName(m_store.schema));
  if (r)
    r = exec("CREATE TABLE IF NOT EXISTS _layouts(name text COLLATE \"C\" PRIMARY KEY, "
             "version integer NOT NULL, signature text NOT NULL)");
  // The set's identity, made with it: its backups name it, whatever its schema is called.
  if (r)
    r = exec(std::string("CREATE TABLE IF NOT EXISTS ") + kServerSettingsTable +
             kServerSettingsShape);
  if (r)
    r = execParams(std::string("INSERT INTO ") + kServerSettingsTable +
                       "(name, value) VALUES(?, ?) ON CONFLICT (name) DO NOTHING",
                   {kSetIdentitySetting, newSetIdentity()});
  if (!r) {
    rollback();
    return r;
  }
  return commit();
}

PgConnection::~PgConnection() {
  m_statements.clear();
  m_unprepared.reset();
  if (m_pg) {
    ownBackend(m_pg, false);
    PQfinish(m_pg);
  }
}

DbResult PgConnection::failure(const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string text = primary ? primary : result ? PQresultErrorMessage(result) : "";
  if (text.empty())
    text = PQerrorMessage(m_pg);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  // The connection ended (the server stopped, the network went down), or the server is going
  // down and has ended it: whatever was not committed is gone.
  if (PQstatus(m_pg) != CONNECTION_OK || isClass(state, "08") || isState(state, "57P01") ||
      isState(state, "57P02") || isState(state, "57P03"))
    return lose(text);
  DbResult r{DbStatus::Error, text, 0};
  // The five characters of the server's code, as a number where they are one.
  if (state && std::strlen(state) == 5 &&
      std::all_of(state, state + 5, [](char c) { return c >= '0' && c <= '9'; }))
    r.code = std::atoi(state);
  if (isClass(state, "23"))
    r.status = DbStatus::Duplicate;
  else if (isState(state, "55P03") || isState(state, "40P01") || isState(state, "40001"))
    r.status = DbStatus::Busy;
  else if (isState(state, "25006"))
    r.text = kReadingText;
  m_lastError = r;
  return r;
}

DbResult PgConnection::exec(const std::string& sql) {
  if (!usable())
    return m_lastError;
  Result result(PQexec(m_pg, sql.c_str()));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    const char* tuples = PQcmdTuples(result.get());
    m_changes = tuples && *tuples ? std::atoll(tuples) : 0;
    return DbResult::ok();
  }
  return failure(result.get());
}

DbResult PgConnection::execParams(const std::string& sql, const std::vector<std::string>& values,
                                  std::vector<std::vector<std::string>>* rows) {
  if (!usable())
    return m_lastError;
  int count = 0;
  const std::string text = numberParameters(sql, &count);
  std::vector<const char*> params;
  for (const auto& v : values)
    params.push_back(v.c_str());
  Result result(PQexecParams(m_pg, text.c_str(), static_cast<int>(params.size()), nullptr,
                             params.data(), nullptr, nullptr, 0));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    return failure(result.get());
  if (rows) {
    rows->clear();
    for (int r = 0; r < PQntuples(result.get()); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < PQnfields(result.get()); ++c)
        row.emplace_back(PQgetvalue(result.get(), r, c),
                         static_cast<std::size_t>(PQgetlength(result.get(), r, c)));
      rows->push_back(std::move(row));
    }
  }
  return DbResult::ok();
}

template <class Work> bool PgConnection::guarded(Work work) {
  // Outside a transaction a failure ends the statement alone.
  if (PQtransactionStatus(m_pg) != PQTRANS_INTRANS)
    return work();
  if (!exec("SAVEPOINT _ptl_statement"))
    return false;
  if (work()) {
    const DbResult kept = m_lastError;
    const std::int64_t changed = m_changes;
    exec("RELEASE SAVEPOINT _ptl_statement");
    m_lastError = kept;
    m_changes = changed;
    return true;
  }
  // Undone, the failed statement leaves the transaction usable; its reason stays the last error.
  const DbResult why = m_lastError;
  exec("ROLLBACK TO SAVEPOINT _ptl_statement");
  exec("RELEASE SAVEPOINT _ptl_statement");
  m_lastError = why;
  return false;
}

PgStatement& PgConnection::prepare(const std::string& sql) {
  auto it = m_statements.find(sql);
  if (it != m_statements.end()) {
    it->second->reset();
    return *it->second;
  }
  int count = 0;
  const std::string text = numberParameters(sql, &count);
  const std::string name = "p" + std::to_string(++m_nextName);
  if (!usable() || !prepareOnServer(name, text, count)) {
    // One statement serves every text that failed: a caller holding it never holds a dangling
    // one.
    if (!m_unprepared)
      m_unprepared = std::make_unique<PgStatement>(*this, "", count, m_lastError);
    else
      m_unprepared->unprepared(count, m_lastError);
    return *m_unprepared;
  }
  it = m_statements.emplace(sql, std::make_unique<PgStatement>(*this, name, count)).first;
  it->second->m_text = text;
  it->second->m_session = m_session;
  return *it->second;
}

bool PgConnection::prepareOnServer(const std::string& name, const std::string& text, int params) {
  // A text that does not prepare (a table not there yet) must not spoil an open transaction.
  return guarded([&] {
    Result result(PQprepare(m_pg, name.c_str(), text.c_str(), params, nullptr));
    if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK)
      return true;
    failure(result.get());
    return false;
  });
}

bool PgConnection::run(PgStatement& s, bool guarded) {
  std::vector<const char*> params;
  params.reserve(s.m_values.size());
  for (const auto& v : s.m_values)
    params.push_back(v.c_str());
  PQclear(s.m_result);
  s.m_result = nullptr;
  if (!usable())
    return false;
  // Prepared under a connection since lost: the server has forgotten it.
  if (s.m_session != m_session) {
    if (!prepareOnServer(s.m_name, s.m_text, static_cast<int>(params.size())))
      return false;
    s.m_session = m_session;
  }
  if (guarded && PQtransactionStatus(m_pg) == PQTRANS_INTRANS)
    return runGuarded(s, params);
  s.m_result = PQexecPrepared(m_pg, s.m_name.c_str(), static_cast<int>(params.size()),
                              params.data(), nullptr, nullptr, 0);
  const ExecStatusType status = s.m_result ? PQresultStatus(s.m_result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    const char* tuples = PQcmdTuples(s.m_result);
    m_changes = tuples && *tuples ? std::atoll(tuples) : 0;
    return true;
  }
  failure(s.m_result);
  PQclear(s.m_result);
  s.m_result = nullptr;
  return false;
}

bool PgConnection::runGuarded(PgStatement& s, const std::vector<const char*>& params) {
  // The savepoint, the write and the savepoint's release go to the server together, in one
  // round trip; a refused write aborts the rest of them, and is undone alone.
  constexpr const char* kSavepoint = "SAVEPOINT _ptl_statement";
  constexpr const char* kRelease = "RELEASE SAVEPOINT _ptl_statement";
  if (PQenterPipelineMode(m_pg) != 1) {
    failure(nullptr);
    return false;
  }
  const bool sent =
      PQsendQueryParams(m_pg, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      PQsendQueryPrepared(m_pg, s.m_name.c_str(), static_cast<int>(params.size()), params.data(),
                          nullptr, nullptr, 0) == 1 &&
      PQsendQueryParams(m_pg, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      PQpipelineSync(m_pg) == 1;
  // Each query's result ends with a null; the sync's result ends the pipeline.
  PGresult* results[3] = {nullptr, nullptr, nullptr};
  bool synced = false;
  // Two nulls in a row: nothing more comes (the connection was lost on the way).
  bool ended = false;
  for (int q = 0; sent && !synced;) {
    PGresult* r = PQgetResult(m_pg);
    if (!r) {
      if (ended || PQstatus(m_pg) != CONNECTION_OK)
        break;
      ended = true;
      continue;
    }
    ended = false;
    if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
      PQclear(r);
      synced = true;
    } else if (q < 3) {
      results[q++] = r;
    } else {
      PQclear(r);
    }
  }
  PQexitPipelineMode(m_pg);
  auto good = [](const PGresult* r) {
    return r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
  };
  const bool written = synced && good(results[0]) && good(results[1]) && good(results[2]);
  if (written) {
    const char* tuples = PQcmdTuples(results[1]);
    m_changes = tuples && *tuples ? std::atoll(tuples) : 0;
    s.m_result = results[1];
    results[1] = nullptr;
  } else {
    // The first result that failed says why.
    const PGresult* why = nullptr;
    for (PGresult* r : results)
      if (!why && r && !good(r) && PQresultStatus(r) != PGRES_PIPELINE_ABORTED)
        why = r;
    failure(why);
    // The pipeline never ended: the connection was lost on the way.
    if (sent && !synced && !m_broken)
      lose(m_lastError.text);
    const DbResult kept = m_lastError;
    if (synced && good(results[0]) && !m_broken)
      exec("ROLLBACK TO SAVEPOINT _ptl_statement; RELEASE SAVEPOINT _ptl_statement");
    m_lastError = kept;
  }
  for (PGresult* r : results)
    PQclear(r);
  return written;
}

void PgConnection::stepWrite(Statement& statement) {
  auto& s = static_cast<PgStatement&>(statement);
  if (depth() == 0 && readingAtOneMoment()) {
    m_lastError = {DbStatus::Error, kReadingText, 0};
    s.fail(m_lastError);
    return;
  }
  if (depth() > 0) {
    // A refused write leaves the transaction as it was before it, as the file store does.
    s.step(true);
    return;
  }
  // A write alone holds the data set for writing as a transaction does, so that it never lands
  // in the middle of another program's posting.
  if (DbResult r = begin(); !r) {
    s.fail(r);
    return;
  }
  s.step();
  if (!s.ok()) {
    const DbResult why = m_lastError;
    endTransaction("ROLLBACK");
    m_lastError = why;
    return;
  }
  const std::int64_t changed = m_changes;
  if (DbResult r = endTransaction("COMMIT"); !r)
    s.fail(r);
  m_changes = changed;
}

DbResult PgConnection::endTransaction(const char* sql) {
  DbResult r = exec(sql);
  transactionEnded(); // a write alone is told by its table once it is done
  return r;
}

void PgConnection::setBusyTimeout(int milliseconds) {
  m_busyTimeoutMs = milliseconds;
  // The server waits for ever at 0: the least wait stands for none.
  exec("SET lock_timeout = " + std::to_string(milliseconds > 0 ? milliseconds : 1));
}

DbResult PgConnection::lockForWriting() {
  return execParams("SELECT pg_advisory_xact_lock(?::integer, ?::integer)",
                    {std::to_string(m_lockSpace), std::to_string(m_lockKey)});
}

DbResult PgConnection::writeRefusal() const {
  // A write inside a read at one moment could only land when the read ends: it is refused.
  if (readingAtOneMoment())
    return {DbStatus::Error, kReadingText, 0};
  return DbResult::ok();
}

DbResult PgConnection::startWriting() {
  DbResult r = exec("BEGIN");
  if (r) {
    r = lockForWriting();
    if (!r) {
      const DbResult why = r;
      exec("ROLLBACK");
      m_lastError = r = why;
    }
  }
  return r;
}

DbResult PgConnection::commitRefusal() const {
  // A transaction in which a statement failed unguarded cannot land; the server would roll it
  // back and call that a commit.
  if (PQtransactionStatus(m_pg) == PQTRANS_INERROR)
    return m_lastError.status == DbStatus::Ok
               ? DbResult{DbStatus::Error, "a write of the transaction failed", 0}
               : m_lastError;
  return DbResult::ok();
}

void PgConnection::undoLevel() {
  const DbResult kept = m_lastError;
  Connection::undoLevel();
  m_lastError = kept;
}

DbResult PgConnection::startReading() {
  // The snapshot is taken by the first statement: one now makes the moment the one the read
  // began at.
  DbResult r = exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  if (r)
    r = exec("SELECT 1");
  return r ? r : readNotBegun(r);
}

std::vector<std::string> PgConnection::tableNames() {
  std::vector<std::string> names;
  Statement& s = prepare("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                         "AND tablename <> '_layouts' AND tablename NOT LIKE '\\_ptl\\_%' "
                         "ORDER BY tablename COLLATE \"C\"");
  Statement::Scope scope(s);
  while (s.step())
    names.push_back(s.columnText(0));
  return names;
}

DbResult PgConnection::findTable(const std::string& table) {
  Statement& s =
      prepare("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = ?");
  Statement::Scope scope(s);
  s.bind(1, table);
  if (s.step())
    return DbResult::ok();
  return s.ok() ? DbResult{DbStatus::Missing, "file not found", 0} : lastError();
}

std::vector<std::string> PgConnection::columnNames(const std::string& table) {
  std::vector<std::string> names;
  Statement& s = prepare("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                         "AND attnum > 0 AND NOT attisdropped ORDER BY attnum");
  Statement::Scope scope(s);
  s.bind(1, quoteName(table));
  while (s.step())
    names.push_back(s.columnText(0));
  return names;
}

std::vector<std::string> PgConnection::keyIndexNames(const std::string& table) {
  std::vector<std::string> names;
  Statement& s = prepare("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = "
                         "i.indexrelid WHERE i.indrelid = to_regclass(?) AND NOT i.indisprimary "
                         "ORDER BY c.relname");
  Statement::Scope scope(s);
  s.bind(1, quoteName(table));
  while (s.step())
    names.push_back(s.columnText(0));
  return names;
}

std::int64_t PgConnection::bytesUsed(const std::string& table) {
  Statement& s = prepare("SELECT pg_total_relation_size(to_regclass(?))");
  Statement::Scope scope(s);
  s.bind(1, quoteName(table));
  return s.step() ? s.columnInt(0) : -1;
}

DbResult PgConnection::positionsCopied(const std::string& table) {
  Statement& s = prepare("SELECT setval(pg_get_serial_sequence(?, '_pos'), coalesce(max(_pos), "
                         "0) + 1, false) FROM " +
                         quoteName(table));
  Statement::Scope scope(s);
  s.bind(1, quoteName(table));
  s.step();
  return s.ok() ? DbResult::ok() : lastError();
}

std::string PgConnection::typedParam(FieldType type) const {
  if (type == FieldType::String || type == FieldType::CString)
    return "?::text";
  if (type == FieldType::SReal || type == FieldType::Real)
    return "?::double precision";
  return "?::bigint";
}

std::string PgConnection::columnType(const FieldDesc& f, bool) const {
  if (f.type == FieldType::String || f.type == FieldType::CString)
    return "text COLLATE \"C\" NOT NULL DEFAULT ''";
  if (f.type == FieldType::SReal || f.type == FieldType::Real)
    return "double precision NOT NULL DEFAULT 0";
  return "bigint NOT NULL DEFAULT 0";
}

PgConnection* serverOf(Database& db) {
  return dynamic_cast<PgConnection*>(&connectionOf(db));
}

} // namespace ptl::detail

std::uint64_t ptl::serverConnectionsMade() {
  return detail::g_connectionsMade.load();
}

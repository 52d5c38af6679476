/*
 * Arms a refusal of writes on one table as a BEFORE trigger, and tears it down with the guard. On
 * the file store the trigger calls a registered function with a rule id from
 * detail::armWriteFault, and the counts live in memory. On a server the trigger's plpgsql body
 * reads the rule's value and reason from _ptl_faults and counts in two sequences of its own. Armed
 * holds the database through shared_ptr, so its destructor can drop everything it made even after
 * the caller lets go; failed() reads the failure count from whichever side holds it.
 */
#include "platform/records/testing/fail_writes.h"

#include "platform/records/postgres/connection.h"
#include "platform/records/sqlite/connection.h"
#include "platform/records/sqlite/write_faults.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace ptl::test {

namespace {

// Column names compare without case, so a field named in another case still counts as present.
bool hasColumn(Database& db, const std::string& table, const std::string& column) {
  const auto names = detail::connectionOf(db).columnNames(table);
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return compareNoCase(n, column) == 0; });
}

const char* writeWord(Write write) {
  return write == Write::Insert ? "INSERT" : write == Write::Update ? "UPDATE" : "DELETE";
}

// On a server the refusal is a trigger too, but it cannot call back into this process: the rule
// lives in the schema (its value and text in a table, bound as values; its counts in sequences,
// which a rolled-back write does not take back, as the file store's counts in memory are not).
std::atomic<int> g_serverRules{0};

// Names of one server rule's objects share its id: with `what` empty it is the trigger and its
// function, with "_seen" and "_failed" the two sequences; for example, id 3 gives
// _ptl_fault_3_seen, quoted.
std::string serverName(int id, const char* what) {
  return detail::quoteName("_ptl_fault_" + std::to_string(id) + what);
}

} // namespace

struct FailWrites::Armed {
  std::shared_ptr<Database> db;
  // On the file store the id comes from detail::armWriteFault; on a server it comes from
  // g_serverRules.
  int id = 0;
  bool server = false;
  // Already quoted; names both the trigger and, on a server, its function.
  std::string trigger;
  std::string table;

  ~Armed() {
    detail::Connection& c = detail::connectionOf(*db);
    if (!server) {
      c.exec("DROP TRIGGER IF EXISTS " + trigger);
      detail::disarmWriteFault(id);
      return;
    }
    // The trigger goes before the function it depends on; on a server, DROP TRIGGER needs the
    // table named.
    c.exec("DROP TRIGGER IF EXISTS " + trigger + " ON " + detail::quoteName(table));
    c.exec("DROP FUNCTION IF EXISTS " + trigger + "()");
    c.exec("DROP SEQUENCE IF EXISTS " + serverName(id, "_seen") + ", " +
           serverName(id, "_failed"));
    // The rule's row goes too, so the shared _ptl_faults table keeps no row for a disarmed rule.
    detail::Statement& s = c.prepare("DELETE FROM _ptl_faults WHERE id = ?");
    detail::Statement::Scope scope(s);
    s.bind(1, std::int64_t{id});
    s.step();
  }
};

namespace {

// Arms the rule on the server: true, or the reason in `why`.
DbResult armOnServer(Database& db, const std::string& table, const WriteFault& fault, int id,
                     const std::string& trigger) {
  detail::Connection& c = detail::connectionOf(db);
  // The rules table is shared by every rule and made once; the two sequences are this rule's own,
  // and CREATE SEQUENCE fails if the name is taken.
  for (const std::string& sql :
       {std::string("CREATE TABLE IF NOT EXISTS _ptl_faults(id integer PRIMARY KEY, "
                    "value text NOT NULL, reason text NOT NULL)"),
        "CREATE SEQUENCE " + serverName(id, "_seen"),
        "CREATE SEQUENCE " + serverName(id, "_failed")})
    if (DbResult r = c.exec(sql); !r)
      return r;
  {
    // Value and reason are bound, not spliced into the function's text, so any quotes in them need
    // no escaping.
    detail::Statement& s = c.prepare("INSERT INTO _ptl_faults(id, value, reason) VALUES(?, ?, ?)");
    detail::Statement::Scope scope(s);
    s.bind(1, std::int64_t{id});
    s.bind(2, fault.value);
    s.bind(3, fault.text);
    s.step();
    if (!s.ok())
      return c.lastError();
  }
  // A delete has only the OLD row; inserts and updates test and return the NEW one.
  const std::string row = fault.write == Write::Delete ? "OLD" : "NEW";
  // The field is cast to text with trailing spaces trimmed, so a padded value "ab  " matches a
  // rule value "ab"; with no field, every row matches.
  const std::string matches =
      fault.field.empty()
          ? std::string("TRUE")
          : "rtrim(" + row + "." + detail::quoteName(fault.field) + "::text, ' ') = rule.value";
  // With after = 2, nextval on _seen gives 1, 2 and 3 for the first three matching rows, so two
  // pass and the third raises the reason. Each raise also takes a value from _failed, which
  // failed() reads. Returning the row lets the write go on.
  const std::string body =
      "DECLARE rule record; BEGIN SELECT value, reason INTO rule FROM _ptl_faults WHERE id = " +
      std::to_string(id) + "; IF " + matches + " AND nextval('" + serverName(id, "_seen") +
      "') > " + std::to_string(fault.after) + " THEN PERFORM nextval('" +
      serverName(id, "_failed") + "'); RAISE EXCEPTION USING MESSAGE = rule.reason; END IF; " +
      "RETURN " + row + "; END";
  // The body is dollar-quoted under the tag $ptl$, so its single quotes need no doubling.
  if (DbResult r = c.exec("CREATE FUNCTION " + trigger +
                          "() RETURNS trigger LANGUAGE plpgsql AS $ptl$" + body + "$ptl$");
      !r)
    return r;
  // FOR EACH ROW makes the check run once per written row, before that row is written.
  return c.exec("CREATE TRIGGER " + trigger + " BEFORE " + writeWord(fault.write) + " ON " +
                detail::quoteName(table) + " FOR EACH ROW EXECUTE FUNCTION " + trigger + "()");
}

} // namespace

// The field is checked before anything is made, so a wrong field throws with no trigger or rule
// left behind.
FailWrites::FailWrites(Database& db, std::string table, WriteFault fault) {
  if (!fault.field.empty() && !hasColumn(db, table, fault.field))
    throw std::invalid_argument("FailWrites: " + table + " has no field " + fault.field);
  m_armed = std::make_unique<Armed>();
  m_armed->db = db.shared_from_this();
  m_armed->table = table;
  // Any store that is not SQLite takes the server path.
  if (!detail::sqliteOf(db)) {
    m_armed->server = true;
    m_armed->id = ++g_serverRules;
    m_armed->trigger = serverName(m_armed->id, "");
    // Resetting runs Armed's destructor before the throw; its IF EXISTS drops let the parts never
    // made pass.
    if (DbResult r = armOnServer(db, table, fault, m_armed->id, m_armed->trigger); !r) {
      m_armed.reset();
      throw std::runtime_error("FailWrites: " + r.text);
    }
    return;
  }
  // The file rule keeps `after`, whether a field is set, the value and the reason in memory under
  // the returned id.
  const int id = detail::armWriteFault(
      {fault.after, !fault.field.empty(), std::move(fault.value), std::move(fault.text)});
  m_armed->id = id;
  m_armed->trigger = detail::quoteName("_ptl_fail_" + std::to_string(id));

  // The trigger hands the function the rule id and the row's field, read from OLD for deletes and
  // NEW otherwise, or NULL when no field is set.
  const std::string value = fault.field.empty() ? std::string("NULL")
                                                : (fault.write == Write::Delete ? "OLD." : "NEW.") +
                                                      detail::quoteName(fault.field);
  DbResult r = detail::connectionOf(db).exec(
      "CREATE TRIGGER " + m_armed->trigger + " BEFORE " + writeWord(fault.write) + " ON " +
      detail::quoteName(table) + " BEGIN SELECT " + detail::kWriteFaultFunction + "(" +
      std::to_string(id) + ", " + value + "); END");
  // As on the server path, the reset drops the in-memory rule through the destructor before
  // throwing.
  if (!r) {
    m_armed.reset();
    throw std::runtime_error("FailWrites: " + r.text);
  }
}

FailWrites::FailWrites(Database& db, std::string table, Write write, int after)
    : FailWrites(db, std::move(table), WriteFault{.write = write, .after = after}) {}

FailWrites::FailWrites(const Table& table, Write write, int after)
    : FailWrites(table.db(), table.name(), WriteFault{.write = write, .after = after}) {}

FailWrites::FailWrites(const Table& table, WriteFault fault)
    : FailWrites(table.db(), table.name(), std::move(fault)) {}

FailWrites::~FailWrites() = default;
FailWrites::FailWrites(FailWrites&&) noexcept = default;
FailWrites& FailWrites::operator=(FailWrites&&) noexcept = default;

// A moved-from guard has no Armed and reports 0.
int FailWrites::failed() const {
  if (!m_armed)
    return 0;
  if (!m_armed->server)
    return detail::writeFaultsFailed(m_armed->id);
  // A sequence never called reports last_value 1 with is_called false, hence the CASE: no failures
  // reads as 0.
  detail::Statement& s = detail::connectionOf(*m_armed->db)
                             .prepare("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " +
                                      serverName(m_armed->id, "_failed"));
  detail::Statement::Scope scope(s);
  return s.step() ? static_cast<int>(s.columnInt(0)) : 0;
}

} // namespace ptl::test

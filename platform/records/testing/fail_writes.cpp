#include "platform/records/testing/fail_writes.h"

#include "platform/records/sqlite/connection.h"
#include "platform/records/sqlite/write_faults.h"

#include <stdexcept>

namespace ptl::test {

namespace {

bool hasColumn(Database& db, const std::string& table, const std::string& column) {
  detail::Statement& s = detail::connectionOf(db).prepare(
      "SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
  detail::Statement::Scope scope(s);
  s.bind(1, table);
  s.bind(2, column);
  return s.step();
}

} // namespace

struct FailWrites::Armed {
  std::shared_ptr<Database> db;
  int id = 0;
  std::string trigger;

  ~Armed() {
    detail::connectionOf(*db).exec("DROP TRIGGER IF EXISTS " + trigger);
    detail::disarmWriteFault(id);
  }
};

FailWrites::FailWrites(Database& db, std::string table, WriteFault fault) {
  if (!fault.field.empty() && !hasColumn(db, table, fault.field))
    throw std::invalid_argument("FailWrites: " + table + " has no field " + fault.field);
  const int id = detail::armWriteFault(
      {fault.after, !fault.field.empty(), std::move(fault.value), std::move(fault.text)});
  m_armed = std::make_unique<Armed>();
  m_armed->db = db.shared_from_this();
  m_armed->id = id;
  m_armed->trigger = detail::quoteName("_ptl_fail_" + std::to_string(id));

  const char* when = fault.write == Write::Insert   ? "INSERT"
                     : fault.write == Write::Update ? "UPDATE"
                                                    : "DELETE";
  const std::string value = fault.field.empty() ? std::string("NULL")
                                                : (fault.write == Write::Delete ? "OLD." : "NEW.") +
                                                      detail::quoteName(fault.field);
  DbResult r = detail::connectionOf(db).exec("CREATE TRIGGER " + m_armed->trigger + " BEFORE " +
                                             when + " ON " + detail::quoteName(table) +
                                             " BEGIN SELECT " + detail::kWriteFaultFunction + "(" +
                                             std::to_string(id) + ", " + value + "); END");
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

int FailWrites::failed() const {
  return m_armed ? detail::writeFaultsFailed(m_armed->id) : 0;
}

} // namespace ptl::test

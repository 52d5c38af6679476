// Writes a table's store works out itself: a field set from the records of another table that
// go with each record, or set wherever other fields allow, whatever the number of records.

#include "platform/records/driver.h"
#include "platform/records/table.h"

#include <cassert>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

using detail::quoteName;
using detail::Statement;

namespace {

[[maybe_unused]] bool isWhole(const FieldDesc& f) {
  return f.type != FieldType::String && f.type != FieldType::CString &&
         f.type != FieldType::SReal && f.type != FieldType::Real;
}

// " AND <alias>.<field> <> ?" for each value a record must not hold.
std::string otherThanSql(const FileDesc& d, const std::string& alias,
                         const std::vector<Table::OtherThan>& otherThan) {
  std::string sql;
  for (const Table::OtherThan& o : otherThan) {
    assert(isWhole(d.fields[static_cast<std::size_t>(o.field)]));
    sql +=
        " AND " + alias + "." + quoteName(d.fields[static_cast<std::size_t>(o.field)].name) + "<>?";
  }
  return sql;
}

int bindOtherThan(Statement& s, int first, const std::vector<Table::OtherThan>& otherThan) {
  for (const Table::OtherThan& o : otherThan)
    s.bind(first++, o.value);
  return first;
}

} // namespace

std::string Table::comparedExactly(const std::string& alias, int field) const {
  const FieldDesc& f = m_desc->fields[field];
  const std::string column = alias + "." + quoteName(f.name);
  return f.type == FieldType::String || f.type == FieldType::CString
             ? connection().exactText(column)
             : column;
}

DbResult Table::setToCount(int field, const Related& related) {
  const Table& other = *related.other;
  assert(&other.connection() == &connection());
  assert(isWhole(m_desc->fields[field]));
  detail::Connection& c = connection();
  const std::string target = m_quoted + "." + quoteName(m_desc->fields[field].name);
  const std::string mine = comparedExactly(m_quoted, related.field);
  const std::string theirs = other.comparedExactly("o", related.otherField);
  // Each statement compares the texts exactly, and also as the store can seek on them: in the
  // join the columns as stored, in the look-up into `other` as its keys order its column (where
  // they order texts without regard to case, a seek on the bare column would find no key).
  const std::string mineAsStored = m_quoted + "." + quoteName(m_desc->fields[related.field].name);
  const bool otherFolds = other.m_noCaseColumn[static_cast<std::size_t>(related.otherField)];
  const std::string mineAsKeyed = c.orderExpr(
      mineAsStored, otherFolds, m_noCaseColumn[static_cast<std::size_t>(related.field)]);
  const std::string theirsAsKeyed = c.orderExpr(
      "o." + quoteName(other.m_desc->fields[related.otherField].name), otherFolds, otherFolds);
  // A condition written twice would count twice in the server's estimate of the rows that meet
  // it, and lead it to a plan for a handful where there are thousands.
  const auto both = [](const std::string& seek, const std::string& exact) {
    return seek == exact ? seek : seek + " AND " + exact;
  };
  const std::string only = otherThanSql(*other.m_desc, "o", related.otherThan);
  const std::string counted =
      related.distinct < 0 ? std::string("COUNT(*)")
                           : "COUNT(DISTINCT " + other.comparedExactly("o", related.distinct) + ")";

  // Two statements: the records some related record goes with, then those none goes with. Each
  // writes any number of records, and one could land without the other.
  std::optional<Transaction> whole;
  if (detail::ownTransaction(c, 2, 1, false)) {
    whole.emplace(*m_db);
    if (!whole->began())
      return whole->began();
  }
  if (DbResult r = c.planForWholeTables(true); !r)
    return r;
  // Each statement's values are the ones the related records must not hold.
  std::int64_t changed = 0;
  const auto run = [&](const std::string& sql) {
    Statement& s = c.prepare(sql);
    Statement::Scope scope(s);
    bindOtherThan(s, 1, related.otherThan);
    c.stepWrite(s);
    if (!s.ok())
      return fail();
    changed += c.changes();
    return DbResult::ok();
  };
  const std::string set = "UPDATE " + m_quoted + " SET " + quoteName(m_desc->fields[field].name);
  DbResult r = run(set + "=g.n FROM (SELECT " + theirs + " AS m," + counted + " AS n FROM " +
                   other.m_quoted + " o WHERE 1=1" + only + " GROUP BY " + theirs + ") g WHERE " +
                   both(mineAsStored + "=g.m", mine + "=g.m") + " AND " + target + "<>g.n");
  if (r)
    r = run(set + "=0 WHERE " + target + "<>0 AND NOT EXISTS (SELECT 1 FROM " + other.m_quoted +
            " o WHERE " + both(theirsAsKeyed + "=" + mineAsKeyed, theirs + "=" + mine) + only +
            ")");
  if (r)
    r = c.planForWholeTables(false);
  if (!r)
    return r;
  // Which records changed is not known one by one: the table as a whole is told.
  if (changed > 0)
    c.noteChange({m_name, RecordChange::Kind::Written, 0});
  return whole ? whole->commit() : DbResult::ok();
}

DbResult Table::setWhere(int field, std::int64_t value, const std::vector<OtherThan>& otherThan) {
  assert(isWhole(m_desc->fields[field]));
  detail::Connection& c = connection();
  const std::string target = m_quoted + "." + quoteName(m_desc->fields[field].name);
  Statement& s =
      c.prepare("UPDATE " + m_quoted + " SET " + quoteName(m_desc->fields[field].name) +
                "=? WHERE " + target + "<>?" + otherThanSql(*m_desc, m_quoted, otherThan));
  Statement::Scope scope(s);
  s.bind(1, value);
  s.bind(2, value);
  bindOtherThan(s, 3, otherThan);
  c.stepWrite(s);
  if (!s.ok())
    return fail();
  if (c.changes() > 0)
    c.noteChange({m_name, RecordChange::Kind::Written, 0});
  return DbResult::ok();
}

} // namespace ptl

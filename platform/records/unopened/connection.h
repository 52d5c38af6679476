#pragma once
// Inside platform/records only: the connection of a store that could not be opened (its server
// out of reach, its folder gone). Every statement, transaction and read fails with the reason the
// opening failed for, and the catalogue is empty: whoever was handed such a store reads and
// writes nothing, and is told why, rather than the program ending.

#ifndef PTL_RECORDS_INSIDE
#error "the drivers of the stores are private to platform/records"
#endif

#include "platform/records/driver.h"

#include <memory>

namespace ptl::detail {

class UnopenedStatement final : public Statement {
public:
  bool valid() const override { return false; }
  void finish() override {}
  void reset() override {}
  void bind(int, std::int64_t) override {}
  void bind(int, double) override {}
  void bind(int, const std::string&) override {}
  void bindField(int, const FieldDesc&, const void*) override {}
  bool step() override { return false; }
  bool ok() const override { return false; }
  std::int64_t columnInt(int) const override { return 0; }
  double columnReal(int) const override { return 0; }
  std::string columnText(int) const override { return {}; }
  void readFields(const FileDesc&, const std::vector<int>*, void*, int) const override {}
};

class UnopenedConnection final : public Connection {
public:
  explicit UnopenedConnection(DbResult why) : m_why(std::move(why)) {
    if (m_why)
      m_why = {DbStatus::Error, "the data set's store could not be opened", 0};
  }

  Statement& prepare(const std::string&) override { return m_statement; }
  DbResult exec(const std::string&) override { return m_why; }
  DbResult lastError() const override { return m_why; }
  std::int64_t changes() const override { return 0; }
  void stepWrite(Statement&) override {}
  std::int64_t insertedPosition(Statement&) const override { return 0; }
  void insertedPositions(Statement&, std::size_t,
                         const std::function<void(std::int64_t)>&) const override {}
  void setBusyTimeout(int) override {}
  void setProgressHandler(int, std::function<bool()>) override {}

  std::vector<std::string> tableNames() override { return {}; }
  DbResult findTable(const std::string&) override { return m_why; }
  std::vector<std::string> columnNames(const std::string&) override { return {}; }
  std::vector<std::string> keyIndexNames(const std::string&) override { return {}; }
  std::int64_t bytesUsed(const std::string&) override { return 0; }
  DbResult checkTable(const std::string&, std::vector<std::string>&) override { return m_why; }
  DbResult positionsCopied(const std::string&) override { return m_why; }

  // The file store's SQL: nothing is ever run, but tables and cursors write their statements.
  std::string positionColumn() const override { return "rowid"; }
  std::string columnType(const FieldDesc&, bool) const override { return "TEXT"; }
  std::string orderExpr(const std::string& column, bool, bool) const override { return column; }
  std::string orderParam(bool, bool) const override { return "?"; }
  std::string rowValueColumn(const std::string& column, bool) const override { return column; }
  std::string exactText(const std::string& column) const override { return column; }
  std::string realParam() const override { return "?"; }
  bool positionEndsIndexes() const override { return false; }
  int recordsPerStatement(int) const override { return 1; }
  std::string typedParam(FieldType) const override { return "?"; }
  std::string insertSuffix() const override { return {}; }
  std::string rebuildIndexSql(const std::string&) const override { return {}; }

private:
  DbResult writeRefusal() const override { return m_why; }
  DbResult startWriting() override { return m_why; }
  DbResult startReading() override { return m_why; }

  DbResult m_why;
  UnopenedStatement m_statement;
};

} // namespace ptl::detail

#pragma once
// Inside platform/records only: one prepared SQLite statement.

#ifndef PTL_RECORDS_INSIDE
#error "the SQLite side of the stores is private to platform/records"
#endif

#include "platform/records/driver.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ptl::detail {

class SqliteStatement final : public Statement {
public:
  SqliteStatement(sqlite3* db, const std::string& sql);
  ~SqliteStatement() override;

  bool valid() const override { return m_stmt != nullptr; }
  // A statement that failed to prepare takes no bindings and steps to the error `rc` (the driver's
  // code of the failed prepare).
  void unprepared(int rc);
  void finish() override;
  void reset() override;
  void bind(int i, std::int64_t v) override;
  void bind(int i, double v) override;
  void bind(int i, const std::string& v) override;
  // The text is read where it is, without a copy.
  void bindField(int i, const FieldDesc& f, const void* record) override;
  bool step() override;
  bool ok() const override {
    return m_rc == SQLITE_OK || m_rc == SQLITE_ROW || m_rc == SQLITE_DONE;
  }
  int rc() const { return m_rc; }
  std::int64_t columnInt(int i) const override;
  double columnReal(int i) const override;
  std::string columnText(int i) const override;
  void readFields(const FileDesc& d, const std::vector<int>* fields, void* record,
                  int firstColumn) const override;
  sqlite3_stmt* raw() const { return m_stmt; }

private:
  sqlite3_stmt* m_stmt = nullptr;
  int m_rc = SQLITE_OK;
  int m_prepareRc = SQLITE_OK; // the failed prepare's code, for a statement without a handle
};

} // namespace ptl::detail

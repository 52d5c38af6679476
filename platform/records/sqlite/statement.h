#pragma once
// Inside platform/records only: one prepared SQLite statement, reset when its user is done.

#ifndef PTL_RECORDS_INSIDE
#error "the SQLite side of the stores is private to platform/records"
#endif

#include "platform/records/descriptor.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ptl::detail {

class Statement {
public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return m_stmt != nullptr; }
  // A statement that failed to prepare takes no bindings and steps to the error `rc` (the driver's
  // code of the failed prepare).
  void unprepared(int rc);
  // Resets the statement when the scope ends: a statement left stepping would hold its read
  // snapshot open, and the connection would not see other connections' writes.
  class Scope {
  public:
    explicit Scope(Statement& s) : m_s(s) {}
    ~Scope() { m_s.finish(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Statement& m_s;
  };
  void finish();
  void reset();
  void bind(int i, std::int64_t v);
  void bind(int i, double v);
  void bind(int i, const std::string& v);
  // One field of a record, its text read where it is, without a copy: the record must stay as it
  // is until the statement's last step.
  void bindField(int i, const FieldDesc& f, const void* record);
  // true while a row is available; false at the end (check ok()).
  bool step();
  bool ok() const { return m_rc == SQLITE_OK || m_rc == SQLITE_ROW || m_rc == SQLITE_DONE; }
  int rc() const { return m_rc; }
  std::int64_t columnInt(int i) const;
  double columnReal(int i) const;
  std::string columnText(int i) const;
  sqlite3_stmt* raw() const { return m_stmt; }

private:
  sqlite3_stmt* m_stmt = nullptr;
  int m_rc = SQLITE_OK;
  int m_prepareRc = SQLITE_OK; // the failed prepare's code, for a statement without a handle
};

} // namespace ptl::detail

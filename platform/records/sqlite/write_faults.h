#pragma once
// Inside platform/records only: the store's side of test::FailWrites. A refused write is a trigger
// on the table that calls back into this process, so that every connection to the store refuses
// it, at the same point of the statement a real failure would stop.

#ifndef PTL_RECORDS_INSIDE
#error "the SQLite side of the stores is private to platform/records"
#endif

#include <sqlite3.h>

#include <string>

namespace ptl::detail {

inline constexpr const char* kWriteFaultFunction = "_ptl_fail_write";

struct WriteFaultRule {
  int after = 0;
  bool matchValue = false;
  std::string value;
  std::string text;
};

// Every connection knows the callback; without an armed rule it is never called.
void registerWriteFaults(sqlite3* db);
// The rule's number, for the trigger to name.
int armWriteFault(WriteFaultRule rule);
void disarmWriteFault(int id);
int writeFaultsFailed(int id);

} // namespace ptl::detail

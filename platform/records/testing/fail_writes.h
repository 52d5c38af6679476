#pragma once
// For tests: makes the store refuse some writes to one table, as a full disk would, so a test can
// prove that a posting lands whole or not at all. The refusal is the store's own: it reaches every
// connection to the store, fails the statement that writes, and leaves the transaction open for
// the caller to roll back.

#include "platform/records/store.h"

#include <memory>
#include <string>

namespace ptl::test {

enum class Write { Insert, Update, Delete };

struct WriteFault {
  Write write = Write::Update;
  // How many of the writes that match succeed before they start failing.
  int after = 0;
  // When set, only writes of records whose `field` holds `value` match (texts without trailing
  // spaces, numbers as plain text); the others are made as usual.
  std::string field{};
  std::string value{};
  // The store's reason for refusing, as the caller sees it.
  std::string text = "disk full";
};

// Writes of one kind to `table` fail from the (after + 1)th on, until the guard ends.
class FailWrites {
public:
  FailWrites(Database& db, std::string table, Write write, int after = 0);
  FailWrites(const Table& table, Write write, int after = 0);
  FailWrites(Database& db, std::string table, WriteFault fault);
  FailWrites(const Table& table, WriteFault fault);
  ~FailWrites();
  FailWrites(FailWrites&&) noexcept;
  FailWrites& operator=(FailWrites&&) noexcept;
  FailWrites(const FailWrites&) = delete;
  FailWrites& operator=(const FailWrites&) = delete;

  // How many writes failed so far.
  int failed() const;

private:
  struct Armed;
  std::unique_ptr<Armed> m_armed;
};

} // namespace ptl::test

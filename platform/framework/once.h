#pragma once
// A flag a library's INIT or KILL entry claims on entry, so only the first call does the work.
// It is never released in the program's life.

#include <atomic>

namespace ptl {

namespace test {
struct LibraryReset;
}

class OnceFlag {
public:
  // True for the first caller only, also when several threads call at once.
  bool claim() { return !m_claimed.exchange(true, std::memory_order_acq_rel); }
  bool claimed() const { return m_claimed.load(std::memory_order_acquire); }

private:
  friend struct test::LibraryReset;

  std::atomic<bool> m_claimed{false};
};

} // namespace ptl

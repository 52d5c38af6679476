#include "tablebrowser/browse/browse_paging.h"

#include "platform/base/picture.h"

#include <algorithm>

namespace ptl {

PagingTest::Step PagingTest::press(const std::function<LONG()>& countRecords, int visibleRows,
                                   std::int64_t now) {
  if (m_pages == 0) {
    m_records = countRecords ? std::max<LONG>(0, countRecords()) : 0;
    // A list not shown yet has no rows; dividing by it would end the test before it starts.
    const LONG rows = std::max(1, visibleRows);
    m_pages = m_records / rows + 1;
    m_done = 0;
    m_start = now;
  }
  ++m_done;
  if (m_done <= m_pages)
    return {true, {}};

  // The elapsed time shown as a time of day (hundredths since midnight + 1); a steady clock
  // never runs backwards, so midnight does not make it negative.
  const std::int64_t elapsed = std::clamp<std::int64_t>(now - m_start, 0, 8639999);
  Step done;
  done.report = "Time taken: " + formatTime("@T04", static_cast<std::int32_t>(elapsed + 1)) +
                "|Records: " + std::to_string(m_records) + "|Pages: " + std::to_string(m_pages);
  *this = PagingTest();
  return done;
}

} // namespace ptl

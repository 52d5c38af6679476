#pragma once
// The browse window's paging test: a maintainer's measure of how long the list takes to page
// through the whole file. The first press counts the file's records and reads how many rows the
// list shows; every press pages once, and the press after the last page reports the time taken,
// the records and the pages, and starts the test afresh.

#include "platform/base/types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ptl {

class PagingTest {
public:
  // What a press asks of the window: page the list down once and press again, or show the report.
  struct Step {
    bool pageDown = false;
    std::string report;
  };

  // `countRecords` is asked on the first press only; `visibleRows` is the list's page (a list
  // that shows no row yet counts as one row a page). `now` is a steady clock in hundredths of a
  // second.
  Step press(const std::function<LONG()>& countRecords, int visibleRows, std::int64_t now);

  bool running() const { return m_pages > 0; }
  LONG records() const { return m_records; }
  LONG pages() const { return m_pages; }

private:
  LONG m_records = 0;
  LONG m_pages = 0;
  LONG m_done = 0;
  std::int64_t m_start = 0;
};

} // namespace ptl

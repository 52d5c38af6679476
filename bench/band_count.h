#pragma once
// A report's band model as the report pipeline makes it: each band handed on as it prints and
// counted, none kept (the preview and the writers lay each out at once; a model held whole is for
// tests).

#include "platform/reporting/report_run.h"

#include <cstddef>

namespace bench {

struct BandCount {
  ptl::reporting::Outcome outcome = ptl::reporting::Outcome::Completed;
  std::size_t bands = 0;
  std::size_t cells = 0;
};

inline BandCount runBands(const ptl::reporting::Report& report, ptl::Session& session) {
  struct Counting final : ptl::reporting::BandSink {
    BandCount count;
    void pageBands(const ptl::reporting::PrintedBand&,
                   const ptl::reporting::PrintedBand&) override {}
    void band(ptl::reporting::PrintedBand&& band) override {
      ++count.bands;
      count.cells += band.cells.size();
    }
  } sink;
  ptl::reporting::NoProgress progress;
  sink.count.outcome = ptl::reporting::runReport(report, session, progress, sink);
  return sink.count;
}

} // namespace bench

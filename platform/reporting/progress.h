#pragma once
// What a report run tells while it reads, and how it learns that the user cancelled. The progress
// window gives one to the run; tests give their own.

#include <cstddef>

namespace ptl::reporting {

class RunProgress {
public:
  virtual ~RunProgress() = default;
  // The share of the view read so far, 0 to 100 (only rising).
  virtual void percent(int done) = 0;
  // True once the user has cancelled: the run stops before its next record and makes no pages.
  virtual bool cancelled() const = 0;
  // The pages laid out so far, told as each is added to the document: the first pages can be
  // shown while the run goes on.
  virtual void pagesMade(std::size_t pages) { (void)pages; }
};

// How a run ended: with its pages made, or with none because the view held no record, the user
// cancelled or a file could not be read.
enum class Outcome {
  Completed, // the model holds the report
  Cancelled, // the user cancelled (RunProgress::cancelled): no model
  NoRecords, // no record of the view passed the filter: no model
  FileError, // a file of the view could not be opened or read (reported): no model
};

// A run nobody watches.
class NoProgress final : public RunProgress {
public:
  void percent(int) override {}
  bool cancelled() const override { return false; }
};

} // namespace ptl::reporting

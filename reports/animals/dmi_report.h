#pragma once
// The dry matter intake report, "List of feeding and weighing": per animal the feeding lines of a
// period with the kilograms fed and the dry matter in them, optionally with the weighings between
// them, totalled per run of lines and per animal. In its summary form each feeding run prints as
// its first date ("Start date :") and, when it has more than one line, its last (" End date :"),
// with the run's sums.
//
// A run is a sequence of consecutive lines of one transaction code of one animal among the lines
// the report prints. Each run is gathered whole before it prints, so whether a line ends its run
// is decided by the lines of the period, never by feeding that goes on after it.

#include "platform/base/types.h"
#include "platform/reporting/report.h"

#include <memory>

namespace ptl {

class ReportCalls;

class Session;

namespace dmi {

struct DmiOptions {
  LONG startDate = 0; // the period, day numbers
  LONG endDate = 0;
  bool outAnimals = false;  // the lines of animals that have left the herd, instead of the tagged
  bool summarise = false;   // "Summarise each animal"
  bool withWeights = false; // "Print with weights": the weighing lines too
};

std::unique_ptr<reporting::Report> dryMatterReport(const DmiOptions& options);

} // namespace dmi

// The report as its launcher calls it; returns the frame's response (1 completed, 2 cancelled).
int PRINTDMI(Session& session, LONG start, LONG end, bool outAnimals, bool summarise,
             bool withWeights);

// Makes PRINTDMI known to the launchers by name.
void registerDryMatterReport(ReportCalls& calls);

} // namespace ptl

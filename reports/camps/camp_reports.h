#pragma once
// The reports of one camp: the weigh list (the camp's animals in the herd with their last mass and
// a place to write the new one, two across), the camp's average daily gains (each animal's
// weighings, three across, with the camp's averages) and the camp list (the animals in the herd
// with their purchase and last mass, three across, with the camp's count and mass totals).
//
// Each prints the camp its picker left in the session's camp buffer (FLC10).

#include "platform/reporting/report.h"

#include <memory>
#include <string>

namespace ptl {

class Session;

namespace camps {

// The camp a report prints: its code limits the animals, both head the camp's group.
struct Camp {
  std::string code;
  std::string description;
};

std::unique_ptr<reporting::Report> campWeighList(const Camp& camp);
std::unique_ptr<reporting::Report> campAdg(const Camp& camp);
std::unique_ptr<reporting::Report> campList(const Camp& camp);

// The camp in the session's camp buffer.
Camp chosenCamp(Session& session);

} // namespace camps

// The reports as the pickers call them, on the picker's session: each prints the camp in the
// session's camp buffer and leaves the frame's response (1 completed, 2 cancelled).
int PRINTCAMPWEIGHLIST(Session& session);
int PRINTCAMPADG(Session& session);
int PRINTCAMPLIST(Session& session);

} // namespace ptl

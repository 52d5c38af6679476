#pragma once
// The ADG report, "Average Daily Gains": the weighing lines of the animals, animal by animal in
// code order, three weighings across a row with the average daily gain (since purchase) and the
// period daily gain (since the weighing before) that the weighing stored, each animal followed by
// the running averages of everything printed so far.

#include "platform/base/types.h"
#include "platform/reporting/report.h"

#include <memory>

namespace ptl {

class Session;

namespace animals {

// The weighing lines still in the herd of the tagged animals, or (outAnimals) those of the
// animals that have left the herd whatever their tags; `sexCode` as the launcher worked it out.
std::unique_ptr<reporting::Report> adgReport(bool outAnimals, BYTE sexCode);

} // namespace animals

// The report procedure: runs the ADG report the frame's way and returns its response.
int PRINTADG(Session& session, bool outAnimals, BYTE sexCode);

} // namespace ptl

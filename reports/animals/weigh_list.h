#pragma once
// The weigh list, "Weigh List": the form taken to the scale. The tagged animals in the herd in
// code order, three across a row, each with its last mass and a line to write the new one on.

#include "platform/base/types.h"
#include "platform/reporting/report.h"

#include <memory>

namespace ptl {

class Session;

namespace animals {

std::unique_ptr<reporting::Report> weighList(BYTE sexCode);

} // namespace animals

// The report procedure: runs the weigh list the frame's way and returns its response.
int PRINTWEIGHLIST(Session& session, BYTE sexCode);

} // namespace ptl

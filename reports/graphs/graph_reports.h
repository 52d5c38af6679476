#pragma once
// The graph reports: the graphs of the graph windows on paper, each drawn into a band beside or
// under its record's figures. "Feed graphs" prints every feed, one block a feed with its energy
// and costs and the bars of its five percentages; "Rations graph" the same for every ration; the
// weight:feed report one animal's purchase, feeding and weighing lines by transaction code,
// three across a row, closed by the graph of its masses and relative kilograms fed. They are
// shown in the preview, from which they are printed or saved as PDF; Word and Excel are not
// offered.

#include "platform/reporting/report.h"

#include <memory>
#include <string>

namespace ptl {

class ProcedureRegistry;
class ReportCalls;
class Session;

namespace graphs {

// The reports as declared, for the procedures below and for tests.
std::unique_ptr<reporting::Report> feedGraphReport();
std::unique_ptr<reporting::Report> rationGraphReport();
// The lines of the animal `animalCode`, cut to the 8 characters of an animal code.
std::unique_ptr<reporting::Report> weightFeedReport(const std::string& animalCode);

// Where the graph of each report stands in its band, and how large it is.
inline constexpr reporting::Rect kFeedGraphBox{1938, 188, 4000, 1656};
inline constexpr reporting::Rect kRationGraphBox{1885, 52, 4000, 1656};
inline constexpr reporting::Rect kWeightGraphBox{21, 21, 5917, 3010};

} // namespace graphs

// The report procedures: each runs its report the frame's way and returns its response, also left
// in the session's GLOBALRESPONSE.
int PRINTFEEDGRAPH(Session& session);
int PRINTRATIONGRAPH(Session& session);
int PRINTWEIGHTFEED(Session& session, const std::string& animalCode);

// Makes the three known by name: in the procedure registry (PRINTWEIGHTFEED there prints the
// animal in the session's animal record) and as report calls (PRINTWEIGHTFEED takes the
// arguments' animal code).
void registerGraphReports(ProcedureRegistry& registry, ReportCalls& calls);

} // namespace ptl

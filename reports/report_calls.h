#pragma once
// The report procedures that launchers call with arguments, known by name. A launcher works out
// its choices (tag flags, sex code, period) and calls its report through callReport(); each
// report adds itself to the program's ReportCalls when the library loads. A name nobody registered
// is reported as "Procedure not defined", as the menu does for a procedure it does not know.

#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/framework/named_calls.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class ErrorHandler;
class Services;
class Session;

// The sex code a launcher works out from its two sex boxes: 0 both sexes, 1 females only,
// 2 males only.
inline constexpr BYTE kBothSexes = 0;
inline constexpr BYTE kFemalesOnly = 1;
inline constexpr BYTE kMalesOnly = 2;
BYTE sexCodeOf(bool male, bool female);

// Everything a launcher can hand its report; each report reads the members it takes.
struct ReportArguments {
  bool outAnimals = false; // report on animals that have left the herd instead
  BYTE sexCode = kBothSexes;
  LONG startDate = 0; // the period, day numbers
  LONG endDate = 0;
  bool summarise = false;         // dry matter intake: "Summarise each animal"
  bool withWeights = false;       // dry matter intake: "Print with weights"
  bool includeOutAnimals = false; // camp transactions: "Include out animals' transactions"
  // Selected animals: each criterion is on when it holds a value, whatever the value.
  std::optional<Number> leastMass;
  std::optional<USHORT> leastDays;
  std::optional<Number> highestAdg;
  std::optional<Number> leastGain;
  // Animal view: the group or camp that chooses the heading (0 / blank: none).
  ULONG purchaseGroup = 0;
  LONG salesGroup = 0;
  std::string campCode;
  // Animal weight:feed graph: the animal it is printed for.
  std::string animalCode;
};

// Runs the report and returns its response (1 completed, 2 cancelled), as GLOBALRESPONSE holds it.
using ReportCall = std::function<int(Session&, const ReportArguments&)>;

// The reports known by name (matched without regard to case): add, remove, has, names (in upper
// case, sorted) and find (empty when none was added).
class ReportCalls : public NamedCalls<ReportCall> {};

// The program's reports by name, kept among its services.
ReportCalls& reportCalls(Services& services);

// Runs the report `name` of the session's services and returns its response. An unknown name (or
// a session without services) reports "Procedure not defined" through `errors` (when given) and
// returns 2 (cancelled).
int callReport(const std::string& name, Session& session, const ReportArguments& args,
               ErrorHandler* errors);

} // namespace ptl

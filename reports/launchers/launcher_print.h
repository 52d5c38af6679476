#pragma once
// What a report launcher does on Print, without its window: the nine launchers, the tag flags
// their "all" boxes stand for, the period "All dates" takes from the transaction lines, and the
// arguments each hands its report. The windows are launcher_windows.h.

#include "data/posting_runner.h"
#include "platform/base/attempt.h"
#include "platform/base/decimal.h"
#include "platform/base/message_texts.h"
#include "platform/base/types.h"
#include "reports/report_calls.h"

#include <optional>
#include <string>
#include <vector>

namespace ptl {

class Session;

enum class LauncherKind {
  Adg,
  WeighList,
  AnimalCost,
  DryMatterIntake,
  CampTransactions,
  AnimalTransactions,
  Slaughter,
  SelectedAnimals,
  AnimalView,
};

struct LauncherSpec {
  LauncherKind kind;
  const char* procedure;     // the menu's name: "PRNADG"
  const char* procedureName; // mixed case: INI section, translation, help: "PrnADG"
  const char* caption;
  const char* report; // the report it calls by name: "PRINTADG"
};

const LauncherSpec& launcherSpec(LauncherKind kind);
const std::vector<LauncherSpec>& launcherSpecs();

// The tag flags a launcher's "all" boxes set to 1 on Print. Flags are never cleared here: those
// an earlier tag list or run left stay in force.
struct LauncherFlags {
  bool animals = false;          // A01:Checked of every animal in the herd
  bool transactionTypes = false; // T90:Checked of every transaction type
  bool camps = false;            // C10:Checked of every camp
  bool salesGroups = false;      // S10:Checked of every sales group
  bool any() const { return animals || transactionTypes || camps || salesGroups; }
};

// Writes the flags in one posting: all land or, on a failure, none, and the result carries the
// driver's text. The transaction types lie in the program directory's store, the rest in the data
// set's: the types are written inside the data set's transaction and committed just before it.
PostingResult writeLauncherFlags(Session& session, const LauncherFlags& flags);

// The selected-animals marking from the camps: every animal in the herd gets A01:Checked 1 when
// its camp's C10:Checked is not 0 and 0 otherwise (also when its camp is not on file); animals out
// of the herd keep theirs. One transaction.
PostingResult tagAnimalsOfTaggedCamps(Session& session);

// Which lines "All dates" takes its period from.
enum class PeriodLines {
  InHerd,     // lines of animals in the herd (T10:Removable 0)
  OutAnimals, // from the earliest line of an out animal to the latest line of all
  All,        // every line (camp transactions with out animals' lines included)
};

struct Period {
  LONG start = 0;
  LONG end = 0;
};

// The period from the earliest to the latest date of the lines chosen; 0 to 0 without such
// lines. The latest date is the greatest date, wherever its line lies in the file.
struct PeriodResult {
  Period period;
  // Failed when the lines could not be read: with the driver's text, quietly when the file's
  // manager has reported it.
  Attempt read;
};
PeriodResult allDatesPeriod(Session& session, PeriodLines lines);

// Everything a launcher window holds when Print is pressed.
struct LauncherChoices {
  bool allAnimals = true;
  bool outAnimals = false;
  bool male = false, female = false;
  bool allDates = true;
  LONG startDate = 0, endDate = 0; // typed, when "All dates" is off
  bool summarise = false, withWeights = false;
  bool allTransactionTypes = true;
  bool allCamps = true;
  bool includeOutAnimals = false;
  bool allSalesGroups = true;
  // Selected animals: a criterion is on when it holds a value.
  std::optional<Number> leastMass;
  std::optional<USHORT> leastDays;
  std::optional<Number> highestAdg;
  std::optional<Number> leastGain;
  // Animal view: one choice at a time.
  enum class View { None, Active, PurchaseGroup, SalesGroup, Camp };
  View view = View::None;
  ULONG purchaseGroup = 0;
  LONG salesGroup = 0;
  std::string campCode;
};

// The flags the choices stand for (the selected animals' marking is its own, above).
LauncherFlags launcherFlags(LauncherKind kind, const LauncherChoices& choices);
// Which lines "All dates" reads for the launcher and choices; none where it has no "All dates".
std::optional<PeriodLines> periodLines(LauncherKind kind, const LauncherChoices& choices);
// The arguments the launcher hands its report, with the period already worked out.
ReportArguments reportArguments(LauncherKind kind, const LauncherChoices& choices,
                                const Period& period);

// The most a criterion of the selected animals takes: masses and gains up to 9,999.99 kg.
inline constexpr const char* kMostMass = "9999.99";
// Why the criteria cannot be asked (nothing when they can).
std::optional<std::string> criteriaRefusal(const LauncherChoices& choices);

// What Print prepared: the arguments of the report to run or, without them, what the window tells
// (showPostingResult) instead: a refusal or failure (nothing was written then; quiet when a file's
// handler reported it), or the animal view's "No records to print" as news.
struct PreparedPrint {
  std::optional<ReportArguments> arguments;
  PostingResult outcome;
};
// Print before the report: refuses what cannot be asked, writes the flags (or the marking from the
// camps), works out the period and the arguments. Tells nothing itself.
PreparedPrint preparePrint(Session& session, LauncherKind kind, const LauncherChoices& choices);

// The animal view's answer when no selection was made.
inline constexpr const char* kNoRecordsToPrint = messageEnglish("No records to print");

} // namespace ptl

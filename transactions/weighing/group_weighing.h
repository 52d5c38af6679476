#pragma once
// Weighing many animals on one date, the steps without their window: every animal in the herd (or
// the tagged ones) gets a weighing of mass 0 on the date, the user types each mass in the list or
// splits a group total over the animals by their last masses, and when the window closes the gain
// walk runs over the whole herd (weighings left at mass 0 go, every animal gets its last mass and
// gains again). The window is in transactions/weighing/group_weighing_windows.h.
//
// Each step is one transaction: a write error rolls the step back whole. The date check's questions
// are asked before a step's transaction begins, so the data set is never held while the user is
// asked. A step tells nothing itself: the window shows its result (and the "could not zero"
// notices) once the step has ended.

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"

#include <optional>
#include <string>
#include <vector>

namespace ptl {

class AnimalSelection;

class Session;

// Each step's result: how it ended (a failure rolled back: nothing of the step was written, its
// figures 0), and its figures beside it.
struct GroupFillResult {
  PostingResult posting;
  int added = 0;       // new weighings of mass 0
  int kept = 0;        // animals already weighed on the date: their line stays as it is
  int refused = 0;     // the date check refused the date: tagged, but no line
  // The animals of the list filled: those chosen that have a weighing on the date now (added or
  // kept), in code order. The window lists these, whatever is tagged later.
  std::vector<std::string> listed;
  // The animals the date check passed over, or posted to their current camp for want of a camp
  // change after the date: told in one message with the result.
  PassedOver passedOver = {};
};
// "Fill list": for each chosen animal in the herd (all, or the tagged ones) a weighing of mass 0 on
// `date` unless it has one, booked to the camp the date check chose (the animal stays in its own
// camp); every chosen animal is tagged, also one whose date was refused. `askCamp` asks the one
// question about the animals whose date lies before their last camp change (without it they get
// no line).
// Given the animals the window listed (`listed`, without all animals), those are chosen instead
// of the tagged ones, each while it is in the herd.
GroupFillResult fillGroupWeighing(Session& session, bool allAnimals, LONG date,
                                  const CampAsker& askCamp = {},
                                  const ListedCodes& listed = std::nullopt);

// A row of a window's own list: the animal and the weight its weighing of the date had as the
// window last read it. A step given the list writes only the rows whose weighing is still stored
// so; one another user changed or deleted (a split of theirs, their Finished) refuses the step in
// words and nothing of it is written.
struct GroupListRow {
  std::string code;
  Number weight;
};
using GroupList = std::vector<GroupListRow>;

// The sum of the last masses of the animals the list shows: weighings of `date` that are not
// removable, of tagged animals. A file that cannot be read gives its error and a total of 0.
DbResult groupListTotalMass(Session& session, LONG date, Number& total);

struct GroupSplitResult {
  PostingResult posting;
  int written = 0; // weighings given their share
};
// "Split": each weighing of `date` of a chosen animal without a sales group (all, or the tagged
// ones) gets `total` x its last mass / the list's total last mass, to 2 places, each within a
// hundredth of that and the masses adding up to the total (the listed animals' part of it, when
// some are not split). When the listed animals have no last mass at all the total is shared
// equally. A total below 0 is refused (naming
// the total) and nothing is written.
// Given the window's list, the split goes over its rows alone (the list's total last mass that of
// its animals), each row checked as above.
GroupSplitResult splitGroupTotal(Session& session, bool allAnimals, LONG date, const Number& total,
                                 const GroupList* list = nullptr);

// Why "Zero list" passed an animal over, a reason of its one message, in the user's language.
std::string couldntZeroReason();

struct GroupZeroResult {
  PostingResult posting;
  int zeroed = 0;
  std::vector<std::string> missing; // chosen animals without a weighing on the date
};
// "Zero list": the chosen animals' weighings of `date` get mass 0; an animal without one is
// `missing`, which the window names in one message (couldntZeroReason) with the result.
// Given the window's list, its rows alone are zeroed, each checked as above.
GroupZeroResult zeroGroupWeighing(Session& session, bool allAnimals, LONG date,
                                  const GroupList* list = nullptr);

struct GroupCloseResult {
  PostingResult posting;
  int animals = 0;          // animals in the herd walked
  int weighingsDeleted = 0; // weighings of mass 0 removed
};
// The closing walk: every animal in the herd, in code order, through walkWeighingGains with the
// group weighing's options, in one transaction. Given the animals of the window's own list, an
// animal outside it with a weighing of mass 0 is left to the list it belongs to (another user's
// group weighing still open): its walk would delete that weighing from under that list.
GroupCloseResult closeGroupWeighing(Session& session,
                                    const std::vector<std::string>* listed = nullptr);
// Whether a line belongs to the list of `date`: a weighing of that date, not removable, of a
// tagged animal (tagged in the clerk's selection, when there is one: else its stored tag).
bool groupListed(Table& animals, const AnimalSelection* selection, const FLT10& line, LONG date);
// The last mass of the animal `code`; nothing when it cannot be read.
std::optional<Number> animalLastMass(Table& animals, const std::string& code);

} // namespace ptl

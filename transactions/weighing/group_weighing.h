#pragma once
// Weighing many animals on one date: every animal in the herd (or the tagged ones) gets a weighing
// of mass 0 on the date, the user types each mass in the list or splits a group total over the
// animals by their last masses, and when the window closes the gain walk runs over the whole herd
// (weighings left at mass 0 go, every animal gets its last mass and gains again).
//
// Each step is one transaction: a write error rolls the step back whole and is reported once. The
// date check's questions are asked before a step's transaction begins, and the "could not zero"
// notices are shown after it ends, so the data set is never held while the user is asked.

#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/framework/open_files.h"
#include "platform/windows/browse_window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ptl {

class ProcedureRegistry;
class Session;

// ---- the steps, without windows ----

struct GroupFillResult {
  bool failed = false; // rolled back and reported; nothing of the fill was written
  int added = 0;       // new weighings of mass 0
  int kept = 0;        // animals already weighed on the date: their line stays as it is
  int refused = 0;     // the date check refused the date: tagged, but no line
};
// "Fill list": for each chosen animal in the herd (all, or the tagged ones) a weighing of mass 0 on
// `date` unless it has one, booked to the camp the date check chose (the animal stays in its own
// camp); every chosen animal is tagged, also one whose date was refused.
GroupFillResult fillGroupWeighing(Session& session, bool allAnimals, LONG date);

// The sum of the last masses of the animals the list shows: weighings of `date` that are not
// removable, of tagged animals. A file that cannot be read gives its error and a total of 0.
DbResult groupListTotalMass(Session& session, LONG date, Number& total);

struct GroupSplitResult {
  bool failed = false;
  int written = 0; // weighings given their share
};
// "Split": each weighing of `date` of a chosen animal without a sales group (all, or the tagged
// ones) gets `total` x its last mass / the list's total last mass, to 2 places. When the listed
// animals have no last mass at all the total is shared equally.
GroupSplitResult splitGroupTotal(Session& session, bool allAnimals, LONG date, const Number& total);

struct GroupZeroResult {
  bool failed = false;
  int zeroed = 0;
  std::vector<std::string> missing; // chosen animals without a weighing on the date
};
// "Zero list": the chosen animals' weighings of `date` get mass 0; for an animal without one
// "Couldnt zero for animal " and its code is shown (after the transaction).
GroupZeroResult zeroGroupWeighing(Session& session, bool allAnimals, LONG date);

struct GroupCloseResult {
  bool failed = false;
  int animals = 0;          // animals in the herd walked
  int weighingsDeleted = 0; // weighings of mass 0 removed
};
// The closing walk: every animal in the herd, in code order, through walkWeighingGains with the
// group weighing's options, in one transaction.
GroupCloseResult closeGroupWeighing(Session& session);

// ---- the window ----

inline constexpr const char* kSplitQuestion = "This will alter all previous mass entries. |Are "
                                              "you sure ?";
inline constexpr const char* kZeroQuestion = "This will zero all mass entries. |Are you sure ?";
inline constexpr const char* kCouldntZero = "Couldnt zero for animal ";

// "Group weighing": the weighings of the date, of tagged animals, with each animal's last mass;
// the weight is edited in the list. Closing the window, in any way, runs the closing walk.
class GroupWeighingWindow : public BrowseWindow {
  Q_OBJECT

public:
  // A `weighDate` other than 0 weighs the tagged animals on that date at once, with the date and
  // the choice of animals fixed.
  GroupWeighingWindow(Session& session, LONG weighDate = 0);

  LONG date() const { return m_date; }
  // The list shows the weighings of the date (after "Fill list", until "Clear list").
  bool filled() const { return m_filled; }
  bool allAnimals() const;
  Number totalMass() const { return m_totalMass; }

  // The controls' actions (public for tests).
  void fillList();
  void split();
  void zeroList();
  void clearList();
  void pickDate();
  void selectAnimals();

protected:
  bool init() override;
  void kill() override;
  void listReset() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Takes the typed date into m_date; false when the text is no date.
  bool takeDate();
  void showDate();
  void setFilled(bool filled);
  void splitChanged();
  void reloadList();

  LONG m_fixedDate;
  LONG m_date = 0;
  bool m_filled = false;
  bool m_closed = false;
  Number m_totalMass;

  QCheckBox* m_all = nullptr;
  QPushButton* m_select = nullptr;
  QLineEdit* m_dateEntry = nullptr;
  QPushButton* m_calendar = nullptr;
  QPushButton* m_fill = nullptr;
  QCheckBox* m_split = nullptr;
  QLineEdit* m_splitTotal = nullptr;
  QPushButton* m_splitButton = nullptr;
  QWidget* m_splitLabel = nullptr;
  QPushButton* m_clear = nullptr;
  QPushButton* m_zero = nullptr;
  QLineEdit* m_total = nullptr;
};

// The window, ready to run; `weighDate` as for the window.
std::unique_ptr<GroupWeighingWindow> makeGroupWeighingWindow(Session& session, LONG weighDate = 0);
// Runs the group weighing on the caller's thread (modal to it).
void GROUPWEIGHING(Session& session, LONG weighDate = 0);

// Adds GROUPWEIGHING (without a date), and the scale import's IMPORTRUDDSCALE,
// VIEWIMPORTEDMASSES and EDITIMPORTEDMASSES.
void registerGroupWeighingScaleProcedures(ProcedureRegistry& registry);

} // namespace ptl

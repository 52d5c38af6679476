#pragma once
// The group weighing's window: the weighings of one date of the tagged animals, their masses typed
// in the list or split from a group total, and the closing walk when it closes, through the steps
// of transactions/weighing/group_weighing.h.

#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/windows/browse_window.h"
#include "transactions/weighing/group_weighing.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ptl {

class ProcedureRegistry;

inline constexpr const char* kSplitQuestion = "This will alter all previous mass entries. |Are "
                                              "you sure ?";
inline constexpr const char* kZeroQuestion = "This will zero all mass entries. |Are you sure ?";

// "Group weighing": the weighings of the date of the animals its fill listed (the window's own
// list, whatever is tagged later), with each animal's last mass; the weight is edited in the list.
// Closing the window, in any way, runs the closing walk.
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
  // Whether the line is a row of the window's own list: a weighing of its date of an animal its
  // fill listed, not removable. Another window's or computer's tags never add to it.
  bool lists(const FLT10& line) const;
  Number totalMass() const { return m_totalMass; }
  // The sum of the weights in the list: after a split, the total split.
  Number totalWeight() const { return m_totalWeight; }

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
  // A weight below 0 is refused, naming the column, and the row keeps what it holds.
  bool writeRow(const void* row, std::int64_t position, bool isNew) override;

private:
  // Takes the typed date into m_date; false when the text is no date.
  bool takeDate();
  void showDate();
  void setFilled(bool filled);
  void splitChanged();
  // The list's date or its choice of animals changed: it is read from its first row. What the
  // window writes to the weighings shows through the list's follower.
  void choiceChanged();
  // The list's rows as the window read them, for a step that writes over them.
  GroupList rowsAsRead();
  std::vector<std::string> listedCodes() const;

  LONG m_fixedDate;
  // The tagged animals as the window took them (on opening, and as the user leaves the tag list):
  // the fill chooses these, whatever another window or computer tags meanwhile.
  ListedCodes m_picked;
  // The animals of the list since its fill; read by the list's own thread too.
  mutable std::mutex m_listedMutex;
  std::set<std::string> m_listed;
  LONG m_date = 0;
  bool m_filled = false;
  bool m_closed = false;
  Number m_totalMass;
  Number m_totalWeight;
  std::string m_splitQuestion;
  std::string m_zeroQuestion;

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
  QLineEdit* m_totalWeighed = nullptr;
};

// The window, ready to run; `weighDate` as for the window.
std::unique_ptr<GroupWeighingWindow> makeGroupWeighingWindow(Session& session, LONG weighDate = 0);
// Runs the group weighing on the caller's thread (modal to it).
void GROUPWEIGHING(Session& session, LONG weighDate = 0);

// Adds GROUPWEIGHING (without a date), and the scale import's IMPORTRUDDSCALE,
// VIEWIMPORTEDMASSES and EDITIMPORTEDMASSES.
void registerGroupWeighingScaleProcedures(ProcedureRegistry& registry);

} // namespace ptl

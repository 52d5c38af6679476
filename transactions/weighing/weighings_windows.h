#pragma once
// The window in which an animal's weighings are entered, changed and deleted in the list itself,
// and the window shape that the single-animal treatments share: animals in the herd above, the
// highlighted animal's lines below, edited in place and posted whole through the postings of
// transactions/weighing/weighings.h.

#include "platform/framework/procedure_registry.h"
#include "platform/windows/cell_edit_browse.h"
#include "transactions/weighing/weighings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTabBar;
class QTableView;

namespace ptl {

class OrderedList;
class RecordListModel;

// ---- the window shape of the single-animal postings ----

// Animals in the herd above (tabs: all, one camp, one purchase group, each picked through a
// registered picker), the highlighted animal's lines of one code below, edited in place. A row
// completed in the list (Enter, Tab past the last cell, Up, Down, a click elsewhere) is posted
// through postRow() instead of the list's own write, so a posting lands whole; Delete goes
// through deleteRow(). No signals of its own.
class AnimalLinesBrowse : public CellEditBrowse {
public:
  struct AnimalTab {
    std::string tab;
    int key = -1;
    int rangeField = -1;   // the animal's field kept equal to the picked value; -1 for none
    int locatorField = -1; // the step locator's field
    std::string pickButton, pickName, picker; // the button, its control name, the procedure
    // The picked value, from the picker's file buffer after a completed choice.
    std::function<std::string(Session&)> picked;
  };

  AnimalLinesBrowse(Session& session, WindowIdentity identity, BYTE trCode,
                    std::vector<ListColumn> lineColumns, std::vector<ListColumn> animalColumns,
                    std::vector<AnimalTab> animalTabs);

  // The animal whose lines are shown ("" for none).
  const std::string& animalCode() const { return m_animal; }
  QTableView* animalList() const;
  RecordListModel* animalModel() const;
  QTabBar* animalTabs() const;
  // Highlights an animal of the upper list and shows its lines.
  void selectAnimal(int row);
  void setAnimalTab(int tab);
  void locateAnimal(const std::string& text);
  // Runs the tab's picker and limits the upper list to what it chose.
  void pickForTab(int tab);
  // Deletes the highlighted line through deleteRow(): a posting of its own, not the list's plain
  // delete.
  void deleteLine();
  void deleteRecord() override { deleteLine(); }

protected:
  bool init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void listReset() override;

  // Posts the completed row (a copy of the edited FLT10 record; `position` 0 for a new line);
  // returns the outcome and the written line, which writeRow() shows.
  virtual RowResult postRow(const FLT10& row, std::int64_t position) = 0;
  // Deletes the stored line; the result is shown by deleteLine().
  virtual PostingResult deleteRow(std::int64_t position) = 0;
  // For postRow(): the stored line being changed as the list read it; none for a new line.
  std::optional<FLT10> lineAsRead(std::int64_t position) const {
    if (position == 0)
      return std::nullopt;
    return *static_cast<const FLT10*>(rowAsRead());
  }
  // The column to put right in a row that was not posted (-1: the cell the user left it from).
  virtual int refusedColumn(const FLT10& /*row*/) const { return -1; }
  // After the lines were read again (a new animal, a posting, a delete).
  virtual void linesReset() {}
  // After the upper list was read again.
  virtual void animalsReset() {}
  // Column groups over the lists' columns.
  void setColumnGroups(std::vector<ColumnGroups::Group> animals,
                       std::vector<ColumnGroups::Group> lines);
  // Fields under the columns of the upper and the lower list (hidden until one is added).
  ColumnFields* animalTotals() const { return m_animalTotals; }
  ColumnFields* lineTotals() const { return m_lineTotals; }
  // Calls `row` for every animal of the upper list's view (its tab's range and the herd filter).
  void forEachAnimal(const std::function<void(const FLA01&)>& row);
  // Reads the lower list afresh around a line (another animal's lines). What the window posts,
  // both lists follow.
  void readLines(std::int64_t around);

  // The completed row goes to postRow(); the lists follow what it posts.
  bool writeRow(const void* row, std::int64_t position, bool isNew) override;

private:
  void showAnimal(int row);

  // The view of the animals whose figures animalsReset() took last.
  struct SummedView {
    int tab = -1;
    int sortColumn = -1;
    std::string range;
    bool operator==(const SummedView&) const = default;
  };

  BYTE m_trCode;
  std::vector<ListColumn> m_animalColumns;
  std::vector<AnimalTab> m_animalTabs;
  std::vector<ColumnGroups::Group> m_animalGroups, m_lineGroups;
  std::vector<std::string> m_rangeValues; // per tab
  std::string m_animal;
  SummedView m_summed;
  bool m_inLinesReset = false;
  bool m_keepLines = false;

  OrderedList* m_animals = nullptr;
  std::vector<QPushButton*> m_pickButtons;
  ColumnFields* m_animalTotals = nullptr;
  ColumnFields* m_lineTotals = nullptr;
};

// ---- the weighing window ----

// ANIMALWEIGHING's window, ready to run or to open in the workspace.
std::unique_ptr<AnimalLinesBrowse> makeAnimalWeighingWindow(Session& session);
void ANIMALWEIGHING(Session& session);

// Adds ANIMALWEIGHING and the single-animal treatments' ANIMTREATTRANSACTIONS.
void registerAnimalWeighingProcedures(ProcedureRegistry& registry);

} // namespace ptl

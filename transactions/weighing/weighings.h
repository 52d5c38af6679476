#pragma once
// Weighing single animals: the weighing gain walk (the average daily gain since purchase and the
// period daily gain since the previous mass of every weighing of one animal, and the animal's last
// mass), the posting of one weighing row and its delete, and the window in which an animal's
// weighings are entered, changed and deleted in the list itself.
//
// Also the window shape that the single-animal treatments share: animals in the herd above, the
// highlighted animal's lines below, edited in place and posted whole.

#include "data/dictionary.h"
#include "platform/base/decimal.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/cell_edit_browse.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace ptl {

class RecordListModel;

// ---- the weighing gain walk ----

// A gain in kilograms over `days` days as kilograms a day, to 2 places (half away from zero). A
// gain over zero days (a weighing on the purchase date, or on the date of the mass before it) is
// 0: no time has passed to gain in.
Number dailyGain(const Number& gain, LONG days);

// How a caller of the walk differs from the single weighing.
struct GainWalkOptions {
  // A weighing of mass 0 is a mass line (single weighing, scale import). Off (the group weighing's
  // close), such a weighing does not count and is deleted.
  bool zeroMassCounts = true;
  // The animal's A01:LastADG and A01:LastPDG follow its last mass line; the scale import leaves
  // them as they are.
  bool setAnimalGains = true;
};

struct GainWalkResult {
  // Benign: done. Notify: no such animal, nothing written. Anything else: a read or write failed,
  // was reported once through the file's error handler, and everything the walk wrote is undone.
  Level level = Level::Benign;
  int massLines = 0;        // the purchase line and the weighings that counted
  int weighingsDeleted = 0; // weighings of mass 0 deleted (zeroMassCounts off)
};

// Walks the lines of one animal (`animalCode`, read afresh from FLA01) from its purchase date on
// in T10:AnimDateKey order; lines dated before the purchase date are not visited. Mass lines are
// the purchase line (code 1; never rewritten) and the weighings (code 9). Each weighing gets
//   T10:PDG = dailyGain(mass - previous mass, date - previous date), the purchase mass and date
//             standing before the first mass line;
//   T10:ADG = dailyGain(mass - A01:PurchaseMass, date - A01:PurchaseDate).
// The animal's A01:LastMass, A01:LastMassDate (and, by the options, A01:LastADG, A01:LastPDG)
// become those of its last mass line; an animal without one gets its purchase mass and date and
// gains of 0. Only lines and an animal whose values change are written. Runs in one transaction
// of its own, nested in the caller's when the caller holds one. Leaves the FLA01 buffer holding
// the animal as written and the FLT10 buffer undefined.
GainWalkResult walkWeighingGains(Session& session, std::string_view animalCode,
                                 const GainWalkOptions& options = {});

// ---- posting a weighing row ----

struct WeighingRow {
  std::string animalCode;
  std::int64_t position = 0; // the stored line being changed; 0 for a new weighing
  LONG date = 0;
  Number mass;
};

enum class RowOutcome {
  Posted,     // written whole
  Incomplete, // refused with the window's message; nothing written
  Refused,    // the posting date was refused (CHECKDATE); nothing written
  Failed,     // a file error, reported once; nothing written
};

struct RowResult {
  RowOutcome outcome = RowOutcome::Failed;
  std::int64_t position = 0; // the line written
};

inline constexpr const char* kNoDateOrWeight = "No date or weight inserted";

// A weighing row completed in the list: without a date or a mass the message kNoDateOrWeight
// (under the product's title); else CHECKDATE with the animal and date, the line written with code
// 9 and the camp CHECKDATE chose (the animal stays in its camp), and the walk run over the animal -
// all in one transaction, so a file error leaves every file as it was.
RowResult postWeighingRow(Session& session, const WeighingRow& row);
// Deletes the weighing line at `position` and walks its animal, in one transaction.
Level deleteWeighingLine(Session& session, std::int64_t position);
// The date check of one animal's row, asked before the row's own transaction: the camp its line
// carries (the earlier camp when the user chose it; the animal itself stays where it is), or
// nothing when the row is refused (the result says so) or the animal cannot be read.
std::optional<std::string> checkRowDate(Session& session, std::string_view animalCode, LONG date,
                                        RowResult& result);
// Deletes the line at `position` and brings its animal up to date with `refresh` (given the
// animal's code), in one transaction: a failure reported on the way leaves both as they were.
Level deleteAnimalLine(Session& session, std::int64_t position,
                       const std::function<Level(const std::string& animal)>& refresh);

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
  QTableView* animalList() const { return m_animals; }
  RecordListModel* animalModel() const { return m_animalModel; }
  QTabBar* animalTabs() const { return m_animalTabBar; }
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
  // returns the outcome and the written line.
  virtual RowResult postRow(const FLT10& row, std::int64_t position) = 0;
  virtual Level deleteRow(std::int64_t position) = 0;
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
  // Reads the lower list afresh around a line and the upper list around the animal.
  void reloadLines(std::int64_t around);
  void reloadAnimals();

  // The completed row goes to postRow(); the lists are read again after it.
  bool writeRow(const void* row, std::int64_t position, bool isNew) override;

private:
  void animalOrder(int tab, int sortColumn);
  void showAnimal(int row);

  BYTE m_trCode;
  std::vector<ListColumn> m_animalColumns;
  std::vector<AnimalTab> m_animalTabs;
  std::vector<ColumnGroups::Group> m_animalGroups, m_lineGroups;
  std::vector<std::string> m_rangeValues; // per tab
  std::string m_animal;
  int m_animalTab = 0;
  int m_animalSort = -1;
  bool m_inLinesReset = false;
  bool m_keepLines = false;

  QTabBar* m_animalTabBar = nullptr;
  QTableView* m_animals = nullptr;
  RecordListModel* m_animalModel = nullptr;
  std::vector<QPushButton*> m_pickButtons;
  ColumnFields* m_animalTotals = nullptr;
  ColumnFields* m_lineTotals = nullptr;
};

// ---- the weighing window ----

// ANIMALWEIGHING's window, ready to run or to open in the workspace.
std::unique_ptr<AnimalLinesBrowse> makeAnimalWeighingWindow(Session& session);
void ANIMALWEIGHING(Session& session);

// Adds ANIMALWEIGHING and the single-animal treatments' ANIMTREATTRANSACTIONS.
void registerWeighingTreatmentProcedures(ProcedureRegistry& registry);

} // namespace ptl

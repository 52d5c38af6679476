#pragma once
// What both grading windows (GRADING and GRADEGROUPEDIT, transactions/out/grading_windows.h)
// share: an animal list whose completed row is graded whole, and the small pieces both build
// their windows from.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/message_texts.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/list_follower.h"
#include "transactions/out/grading.h"

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace ptl::gradingwindows {

// An amount through `picture`, without blanks around it.
std::string amountText(const char* picture, const Number& n);
// A date as the lists show it; blank for no date.
std::string dateText(LONG date);
// Runs the grades list as a selection window; the chosen grade, or nothing when none was chosen
// (the FLG01 buffer is then cleared).
std::optional<FLG01> pickGrade(Session& session, const Procedure& picker);
// A field that shows a figure, `characters` wide.
QLineEdit* readOnlyField(QWidget* parent, const char* name, int characters);
// Hides and disables a button of the window's that it does not offer.
void hideButton(QWidget* window, const char* name);

// A row completed in the list (Enter, Tab past the last cell, Up, Down, a click elsewhere) is
// written through gradeAnimal() instead of the list's own write, so the animal and its slaughter
// line land together. Esc ends the edit without writing anything: the line and the animal's
// slaughter income stay in agreement. No signals of its own.
class GradingEditBrowse : public CellEditBrowse {
public:
  GradingEditBrowse(Session& session, WindowIdentity identity, std::vector<ListColumn> columns,
                    std::vector<BrowseOrder> orders, Procedure picker)
      : CellEditBrowse(session, std::move(identity), session.access<FLA01>(), std::move(columns),
                       std::move(orders)),
        m_picker(std::move(picker)) {
    setEditEndsWithRow(true);
  }

  LONG outDate() const { return m_outDate; }
  const std::string& account() const { return m_account; }

protected:
  // The sales group being graded.
  virtual LONG gradedGroup() const = 0;
  // The row may be written; a row that may not is told and not written.
  virtual bool rowValid(const FLA01& row) const = 0;
  // The column to put right in a row rowValid() refuses.
  virtual int wantingColumn(const FLA01& row) const = 0;

  // Editing in the list: a row rowValid() refuses is told as every list tells its incomplete row,
  // naming the cell to put right, and stays in editing there.
  void setGradingCells(EditInPlace eip) {
    eip.complete = [this](const void* row) { return rowValid(*static_cast<const FLA01*>(row)); };
    eip.wanting = [this](const void* row) {
      const auto& animal = *static_cast<const FLA01*>(row);
      return rowValid(animal) ? -1 : wantingColumn(animal);
    };
    eip.incompleteMessage = kNoValidGradingText;
    setCells(std::move(eip), {});
  }

  std::optional<FLG01> lookUpGrade() { return pickGrade(session(), m_picker); }

  // The animal of the highlighted row, or nothing.
  const FLA01* highlightedAnimal() {
    const int row = currentRow();
    return row >= 0 ? static_cast<const FLA01*>(model()->record(row)) : nullptr;
  }

  // Clears the highlighted animal's grading once the user confirms; `keepGrade` keeps its grade,
  // grading date and price. Nothing while a row is edited or when the animal has no income.
  void clearHighlighted(bool keepGrade) {
    const FLA01* a = highlightedAnimal();
    if (editing() || !a || a->SlaughterIncome.value().isZero())
      return;
    const std::string code = a->AnimalCode.str();
    if (!confirm(session(), userText(kClearGradingQuestion), // the texts: messageEnglish
                 m_clearCaption))
      return;
    // The animal as the list shows it: one another user regraded meanwhile is not cleared.
    const FLA01 asRead = *a;
    showPostingResult(session().userPort(), clearGrading(session(), code, keepGrade, &asRead));
    ListFollower::catchUp(model());
  }

  // A graded row shows through the list's follower once the row is complete.
  bool writeRow(const void* edited, std::int64_t position, bool isNew) override {
    const FLA01 row = *static_cast<const FLA01*>(edited);
    // An incomplete row is refused by the list itself: told, nothing written, the row kept.
    if (!rowValid(row))
      return CellEditBrowse::writeRow(edited, position, isNew);
    GradingInput in;
    in.animalCode = row.AnimalCode.str();
    in.gradeDate = row.GradeDate;
    in.gradeCode = row.GradeCode.str();
    in.pricePerKg = row.SalesUnitPrice.value();
    in.slaughterMass = row.SlaughterMass.value();
    in.accountCode = m_account;
    // Graded only over the animal and the group as this window read them: another user's grading
    // or change of them since is refused, not undone.
    in.asRead = *static_cast<const FLA01*>(rowAsRead());
    in.salesGroup = gradedGroup();
    in.outDate = m_outDate;
    const GradingResult result = gradeAnimal(session(), in);
    const PostingResult& posting = result.posting;
    showPostingResult(session().userPort(), posting);
    if (posting.changedMeanwhile) {
      // Another user graded or changed the animal since the list read it: the row shows that.
      showStoredRow();
      return false;
    }
    const bool graded = posting.isPosted();
    // Not graded: the row stays as typed, in the cell the refusal names, to be put right or
    // taken back with Esc.
    if (!graded && !keepRow(editableColumnOf(result.refusedField)))
      putBackRow(isNew);
    return graded;
  }

  bool init() override {
    if (!CellEditBrowse::init())
      return false;
    m_clearCaption = translatedText("Confirm delete", "ClearCaption");
    return true;
  }

  LONG m_outDate = 0;
  std::string m_account;
  std::string m_clearCaption;
  Procedure m_picker;
};

} // namespace ptl::gradingwindows

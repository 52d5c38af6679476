/*
 * Lists sales groups in a browse with two orders, by group number and by out date, and shows under
 * the list the total SalesIncome of the rows in view. Insert and Edit go through runForm, which
 * sets the add-or-change flag and runs EDITANIMALSOUT. The framework's Delete is replaced by the
 * window's own button, which deletes the whole group after a question, and Move back for grading
 * returns a group from history. enableButtons runs on every highlight change and list reset, and
 * it gates Edit, Delete and Move back by the highlighted group and the user's write right.
 * eventFilter catches the Delete and Enter keys so they cannot get past those gates.
 */
#include "transactions/out/animals_out_browse_window.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/shown_text.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/out/animals_out.h"
#include "transactions/out/animals_out_form_window.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace ptl {

namespace {

// ---- ANIMALSOUTTRANS ----

class AnimalsOutBrowse : public BrowseWindow {
public:
  explicit AnimalsOutBrowse(Session& session)
      : BrowseWindow(session,
                     {"AnimalsOutTrans", "Animals Out", "Window", "PTL08", "AnimalsOutTrans"},
                     session.access<FLS10>(), columns(session), orders()) {
    // Edit and Help get their own accelerators.
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    // The framework's delete gives way to the group's own.
    buttons.hidden = {BrowseButton::Delete};
    setButtons(buttons);
    // Insert and Edit both reach runForm, which is registered under the EDITANIMALSOUT name.
    setUpdateForm([this](Session& s) { return runForm(s); }, "EDITANIMALSOUT");
  }

protected:
  bool init() override {
    // The account description column looks up FLA10, so that file is opened before the base init,
    // and a failure of either stops the window opening.
    if (!openFiles({&session().access<FLA10>()}) || !BrowseWindow::init())
      return false;
    // Disabled as well as hidden, so the framework's own delete cannot run on a group.
    button(BrowseButton::Delete)->setEnabled(false);
    // Each button's handler checks again that the button is enabled, because the Delete key
    // reaches removeGroup without the button.
    m_delete = addButton("&Delete", "?DELBUTTON", [this] { removeGroup(); });
    m_moveBack = addButton("Move back for grading", "?MOVEBACK", [this] { moveBack(); });
    m_deleteQuestion = translatedText("Are you sure you want to delete the record?|All additional "
                                      "transactions will be deleted, but not the weights.",
                                      "DeleteQuestion");
    m_deleteCaption = translatedText("Confirm delete", "DeleteCaption");
    m_moveQuestion = translatedText("Are you sure you want to move the animals back from historic?",
                                    "MoveQuestion");
    m_moveCaption = translatedText("Confirm move", "MoveCaption");
    auto* box = static_cast<QVBoxLayout*>(layout());
    // Columns 7 and 8 (Code and the account description) share one Account heading.
    addColumnGroups({{7, 8, "Account"}});
    auto* totalRow = new QHBoxLayout;
    m_total = new QLineEdit(this);
    m_total->setObjectName("?LOC:TOTAL");
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setFixedWidth(110);
    auto* label = new QLabel("R", this);
    label->setObjectName("?LOC:TOTAL:Prompt");
    label->setBuddy(m_total);
    totalRow->addStretch(1);
    totalRow->addWidget(label);
    totalRow->addWidget(m_total);
    // The total row goes directly under the list, whatever the layout holds after it.
    box->insertLayout(box->indexOf(list()) + 1, totalRow);
    // Column 1 is Out Date, and it is widened to fit the longest date text.
    fitColumn(this, list(), 1, longestDate());
    followHighlight([this] { enableButtons(); });
    // listReset returns early while m_total is null, so the first total is worked out here, once
    // the field exists.
    listReset();
    return true;
  }

  void listReset() override {
    // The base class may reset the list before init has built the total field.
    if (!m_total)
      return;
    Number total;
    // Adds up SalesIncome over the rows in the current view, naming that field for forEachInView.
    // For example, groups with 100.00, 250.50 and 0.00 show 350.50.
    forEachInView([&total](const void* r) { total += static_cast<const FLS10*>(r)->SalesIncome; },
                  {FLS10::desc().fieldIndex("SalesIncome")});
    m_total->setText(q(numberText("@n-15.2", total, 2)));
    // The highlighted row may have changed with the reset, so the buttons follow it.
    enableButtons();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only key presses in the list count here, and only while no cell is being edited.
    if (watched == list() && event->type() == QEvent::KeyPress && !editing()) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Delete is always swallowed. It acts only while the group's Delete button is enabled, so
      // the framework's delete never sees the key.
      if (key->key() == Qt::Key_Delete) {
        if (m_delete && m_delete->isEnabled())
          removeGroup();
        return true;
      }
      // Enter is swallowed while Edit is disabled, so it cannot open the form when Edit would
      // refuse.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          !buttonEnabled("?Change"))
        return true;
    }
    return BrowseWindow::eventFilter(watched, event);
  }

private:
  // Edit and Delete only while none of the group's animals is graded; Move back only for a
  // slaughtered group that grading moved to history.
  void enableButtons() {
    const FLS10* g = highlighted<FLS10>();
    const bool may = writes();
    // A group number of 0 counts as no group. Any AnimOutCount above zero keeps Edit and Delete
    // off.
    const bool open = g && g->SalesGroup != 0 && g->AnimOutCount <= 0;
    button(BrowseButton::Change)->setEnabled(open && may);
    if (m_delete)
      m_delete->setEnabled(open && may);
    if (m_moveBack)
      m_moveBack->setEnabled(g && g->OutType == kOutSlaughtered && g->PricePer == 3 && may);
  }

  // For Change, the highlighted row is read again into the FLS10 buffer, and the form takes that
  // buffer as the group to edit.
  BYTE runForm(Session& s) {
    const BYTE request = s.GLOBALREQUEST;
    auto& s10 = s.access<FLS10>();
    const int row = currentRow();
    if (request == ChangeRecord) {
      // A disabled Edit, no current row or a failed read all cancel without opening the form.
      if (!buttonEnabled("?Change") || row < 0 ||
          s10.reget(model()->position(row)) != Level::Benign)
        return RequestCancelled;
      setAddOrChange(PostingMode::Change);
    } else {
      // Any other request, Insert included, opens the form to add a group.
      setAddOrChange(PostingMode::Add);
    }
    // The form reads its mode from the add-or-change flag set just above.
    EDITANIMALSOUT(s);
    return s.GLOBALRESPONSE;
  }

  void removeGroup() {
    const FLS10* g = highlighted<FLS10>();
    // Checked again here because the Delete key also calls this.
    if (!g || !m_delete->isEnabled() || !mayChangeRecords())
      return;
    const LONG number = g->SalesGroup;
    if (!confirm(session(), m_deleteQuestion, m_deleteCaption))
      return;
    const DocumentDeleteResult deleted =
        whileBusy([&] { return deleteSalesGroup(session(), number); });
    showPostingResult(session().userPort(), deleted.warnings, deleted.posting);
  }

  void moveBack() {
    const FLS10* g = highlighted<FLS10>();
    if (!g || !m_moveBack->isEnabled())
      return;
    const LONG number = g->SalesGroup;
    if (!confirm(session(), m_moveQuestion, m_moveCaption))
      return;
    // The move's own result is shown, whether it succeeded or failed.
    showPostingResult(session().userPort(), moveBackForGrading(session(), number));
  }

  // Static because the constructor passes its result to the base class before the object exists.
  static std::vector<ListColumn> columns(Session& session) {
    const FileDesc& d = FLS10::desc();
    auto f = [&d](const char* name) { return d.fieldIndex(name); };
    return {{"Group", "@n6", f("SalesGroup"), 30, Qt::AlignRight, {}},
            {"Out Date", "@d17", f("OutDate"), 48, Qt::AlignRight, {}},
            {"Client", "@s6", f("ClientsCode"), 30, Qt::AlignLeft, {}},
            {"# Animals", "@n6", f("NumberAnimals"), 36, Qt::AlignRight, {}},
            {"Type", "@n3", f("OutType"), 20, Qt::AlignRight, {}},
            {"Sold Mass", "@n8", f("SoldMass"), 40, Qt::AlignRight, {}},
            {"Income", "@n-15.2", f("SalesIncome"), 60, Qt::AlignRight, {}},
            {"Code", "@s4", f("AccCode"), 24, Qt::AlignLeft, {}},
            accountDescriptionColumn(session.access<FLA10>(), 100, [](const void* r) {
              // The description is looked up from each row's own account code.
              return static_cast<const FLS10*>(r)->AccCode.str();
            })};
  }

  static std::vector<BrowseOrder> orders() {
    const FileDesc& d = FLS10::desc();
    // Both tabs step through their key on the field shown in the list: the group number, or the
    // out date.
    return {tabOrder("&All", FLS10::SalesGroupKey, LocatorKind::Step, d.fieldIndex("SalesGroup")),
            tabOrder("&Out date", FLS10::OutdateKey, LocatorKind::Step, d.fieldIndex("OutDate"))};
  }

  QPushButton* m_delete = nullptr;
  QPushButton* m_moveBack = nullptr;
  QLineEdit* m_total = nullptr;
  // Delete's and Move back's questions and their boxes' titles, in the user's language.
  std::string m_deleteQuestion, m_deleteCaption, m_moveQuestion, m_moveCaption;
};

} // namespace

// Returns the window as its base so callers can run it without knowing its type.
std::unique_ptr<BrowseWindow> makeAnimalsOutWindow(Session& session) {
  return std::make_unique<AnimalsOutBrowse>(session);
}

void ANIMALSOUTTRANS(Session& session) {
  makeAnimalsOutWindow(session)->run();
}

// Lets callByName start the list and its form by these names.
void registerAnimalsOutProcedures(ProcedureRegistry& registry) {
  registry.add("ANIMALSOUTTRANS", ANIMALSOUTTRANS);
  registry.add("EDITANIMALSOUT", EDITANIMALSOUT);
}

} // namespace ptl

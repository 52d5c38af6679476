/*
 * Runs an in-place editing browse of one animal's treatment lines (FLT10 records) beside a list of
 * animals, and posts or deletes each line through postTreatmentRow and deleteTreatmentLine. The
 * constructor sets the columns, edit rules, prompts, buttons and column groups. init opens the
 * account and treatment files, adds the two totals fields, resets both lists, and disables Change
 * and Delete when the first line belongs to a mix. While a row is edited, leavingCell checks the
 * date, resolves codes through lookUp and recomputes the debit, and finishingRow recomputes it
 * once more before postRow. linesReset totals the lines and syncs the animal's veterinary costs,
 * animalsReset totals the animals, and the free functions build, run and register the window.
 */
#include "transactions/treatments/single_treatments_windows.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/record_list.h"
#include "platform/windows/shown_text.h"
#include "transactions/posting/camp_question_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace ptl {

// ---- the window ----

namespace {

// Indexes of the line columns, in the order lineColumns returns them; the eight edit rules and the
// eight prompts in the constructor follow the same order.
enum LineColumn { LDate, LAccCode, LAccDesc, LVetCode, LVetDesc, LUnitCost, LDosage, LDebit };
// Indexes of the animal columns, in the order animalColumns returns them.
enum AnimalColumn { AnCode, AnCamp, AnDate, AnGroup, AnVetCosts };

class AnimalTreatmentWindow : public AnimalLinesBrowse {
public:
  explicit AnimalTreatmentWindow(Session& session)
      : AnimalLinesBrowse(session,
                          {"AnimTreatTransactions", "Animal treatment transactions", "Window",
                           "PTL08", "AnimTreatTransactions"},
                          kTrTreatment, lineColumns(session), animalColumns(), tabs()) {
    // One edit rule per line column: the date is typed in picture @d17, both codes are upper-cased
    // as typed, and the debit cannot be edited because computeDebit sets it. The prompts below go
    // with the columns in order, and are empty for the descriptions, the unit cost and the debit.
    EditInPlace eip;
    eip.columns.assign(8, ColumnEdit{});
    eip.columns[LDate].date = "@d17";
    eip.columns[LAccCode].upperCase = true;
    eip.columns[LVetCode].upperCase = true;
    eip.columns[LDebit].editable = false;
    eip.incompleteMessage = kNoDateAccountDosage;
    setCells(std::move(eip), {"Enter the treatment date", "Enter an account code", "",
                              "Enter a treatment code", "", "", "Enter the dosage", ""});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    setButtons(buttons);
    setStatusText("Browsing Records");
    // Headings over column spans: the animals' purchase date and group, the account code with its
    // description, and the treatment code through to the debit.
    setColumnGroups({{AnDate, AnGroup, "Purchase"}},
                    {{LAccCode, LAccDesc, "Account"}, {LVetCode, LDebit, "Veterinary"}});
  }

protected:
  bool init() override {
    auto& a10 = session().access<FLA10>();
    auto& v01 = session().access<FLV01>();
    // The account and treatment files must open before the base init runs; if any of the three
    // fails, init returns false.
    if (!openFiles({&a10, &v01}) || !AnimalLinesBrowse::init())
      return false;
    // The totals fields exist only from here on; linesReset and animalsReset return early while
    // they are null, so a reset before this point sets no total.
    m_totalVet = lineTotals()->add("?LOC:TOTALVET", LDebit);
    lineTotals()->show();
    m_totalCosts = animalTotals()->add("?LOC:TOTALCOSTS", AnVetCosts);
    animalTotals()->show();
    fitColumn(this, list(), LDate, longestDate());
    fitColumn(this, animalList(), AnDate, longestDate());
    m_animalTitle = translatedText("Veterinary treatments for", "AnimalTitle");
    showAnimalTitle();
    // Called once here so the totals, buttons and title match the lists as first read. linesReset
    // must come before the mix check below, because its updateButtons would enable Change and
    // Delete again.
    animalsReset();
    linesReset();
    // A treatment mix's line heads the list: it belongs to the mix's document.
    if (const auto* first = static_cast<const FLT10*>(model()->record(0));
        first && !first->ProcessCode.blank())
      for (const char* name : {"?Change", "?Delete"})
        if (auto* b = findChild<QPushButton*>(name))
          b->setEnabled(false);
    return true;
  }

  // Returning false keeps the user in the cell. A date left forward is stored first so the check
  // reads what was typed, and a zero date asks for it again; leaving backward skips that check.
  // The code columns go through lookUp, which may replace text with the code chosen; a dosage is
  // stored and the debit recomputed at once.
  bool leavingCell(int column, Leave& how, std::string& text) override {
    if (column == LDate && how != Leave::Backward) {
      storeText(column, text);
      if (const auto* row = static_cast<const FLT10*>(editRecord()); row && row->Date == 0) {
        tellDateWanted(column);
        return false;
      }
    }
    if (column == LAccCode)
      return lookUp<FLA10>(
          text, FLA10::AccCodeKey, "ACCOUNTS",
          [](FLA10& r, const std::string& c) { r.AccCode = c; },
          [](const FLA10& r) { return r.AccCode.str(); });
    if (column == LVetCode)
      return lookUp<FLV01>(
          text, FLV01::TreatmentCodeKey, "TREATMENTS",
          [](FLV01& r, const std::string& c) { r.TreatmentCode = c; },
          [](const FLV01& r) { return r.TreatmentCode.str(); });
    if (column == LDosage) {
      storeText(column, text);
      computeDebit();
    }
    return true;
  }

  // Leaving the treatment code cell only looks the code up, so the debit is recomputed here to
  // match the final treatment and dosage before the row is posted.
  bool finishingRow(void*, bool) override {
    computeDebit();
    return true;
  }

  // Cell the user is sent back to when a row is refused: with a date but no account, the account
  // code; with a date and a dosage of zero or less, the dosage; otherwise, including any row
  // without a date, the date.
  int refusedColumn(const FLT10& row) const override {
    if (row.Date != 0 && row.AccountCode.blank())
      return LAccCode;
    return row.Date != 0 && row.Dosage.value() <= Number(0) ? LDosage : LDate;
  }

  // Passes the current animal, the row's position, its typed fields, a camp question asked in a
  // window, and the line as first read at that position.
  RowResult postRow(const FLT10& row, std::int64_t position) override {
    return postTreatmentRow(session(),
                            {animalCode(), position, row.Date, row.AccountCode.str(),
                             row.VetTreatCode.str(), row.Dosage, campQuestionInWindow(session()),
                             lineAsRead(position)});
  }
  PostingResult deleteRow(std::int64_t position) override {
    return deleteTreatmentLine(session(), position);
  }

  // The lines were read afresh: their debits are the animal's veterinary costs.
  void linesReset() override {
    updateButtons();
    showAnimalTitle();
    // Before init has added the totals field, only the buttons and the title are refreshed.
    if (!m_totalVet)
      return;
    Number total = 0;
    // Sums the Debit of every row in view; with debits of 12.30 and 25.15 the field shows 37.45 in
    // picture @N13.2B.
    forEachInView([&total](const void* r) { total += static_cast<const FLT10*>(r)->Debit; });
    m_totalVet->setText(QString::fromStdString(numberText("@N13.2B", total, 2)));
    // The animals show the costs written at once (their total with them).
    if (animalCode().empty())
      return;
    // syncVetCosts writes the costs to the animal record and its posting result is shown; the
    // animal list is told to catch up only when a value changed.
    const VetCostSync sync = syncVetCosts(session(), animalCode());
    showPostingResult(session().userPort(), sync.posting);
    if (sync.changed)
      ListFollower::catchUp(animalModel());
  }

  // Totals AnimalVetCosts over the animal list once init has created the field.
  void animalsReset() override {
    if (!m_totalCosts)
      return;
    Number total = 0;
    forEachAnimal([&total](const FLA01& a) { total += a.AnimalVetCosts; });
    m_totalCosts->setText(QString::fromStdString(numberText("@N13.2B", total, 2)));
  }

private:
  // Insert needs write access and a chosen animal; Change and Delete also need at least one line.
  // Before the buttons exist, the method does nothing.
  void updateButtons() {
    if (!button(BrowseButton::Insert))
      return; // not built yet
    bool may = writes();
    bool animal = !animalCode().empty();
    bool lines = model() && model()->rowCount() > 0;
    button(BrowseButton::Insert)->setEnabled(may && animal);
    for (BrowseButton b : {BrowseButton::Change, BrowseButton::Delete})
      button(b)->setEnabled(may && animal && lines);
  }

  // The debit is treatmentDebit of the dosage and the unit cost found by the clipped treatment
  // code. A result the Debit field cannot hold is stored as zero, and the edited row is then
  // redrawn; with no record in edit, nothing happens.
  void computeDebit() {
    auto* row = static_cast<FLT10*>(editRecord());
    if (!row)
      return;
    Number debit =
        treatmentDebit(row->Dosage, treatmentUnitCost(session(), row->VetTreatCode.clip()));
    if (!row->Debit.tryAssign(debit))
      row->Debit = Number(0);
    model()->rowChanged(editRow());
  }

  // The record of the code typed, or the one chosen from its list when none has that code; false
  // (the user stays in the cell) when the list was closed without a choice.
  template <class R>
  bool lookUp(std::string& code, int key, const char* picker,
              const std::function<void(R&, const std::string&)>& setCode,
              const std::function<std::string(const R&)>& codeOf) {
    // The record is cleared, given the typed code and fetched by key. An empty code, or any fetch
    // level other than Benign, clears it again and opens the named picker; codeOf then reads
    // file.record, so the code returned is the picker's choice.
    auto& file = session().access<R>();
    file.record.clear();
    setCode(file.record, code);
    if (code.empty() || file.tryFetch(key) != Level::Benign) {
      file.record.clear();
      if (!callByName(session(), picker, SelectRecord))
        return false;
    }
    code = codeOf(file.record);
    return true;
  }

  // Built in LineColumn order. The description columns find the account and the treatment by the
  // line's codes. The unit cost column is blank without a treatment code, calls treatmentUnitCost
  // on each use and holds the session by reference, so the session must outlive the columns.
  static std::vector<ListColumn> lineColumns(Session& session) {
    const FileDesc& d = FLT10::desc();
    ListColumn accDesc = accountDescriptionColumn(session.access<FLA10>(), 100, [](const void* r) {
      return static_cast<const FLT10*>(r)->AccountCode.str();
    });
    ListColumn vetDesc = descriptionColumn<FLV01>(
        session.access<FLV01>(), FLV01::TreatmentCodeKey, "TreatDesc", 100,
        [](const void* r) { return static_cast<const FLT10*>(r)->VetTreatCode.str(); },
        [](FLV01& v, const std::string& code) { v.TreatmentCode = code; });
    ListColumn unitCost{"Unit Cost", "@N13.2B", -1, 44, Qt::AlignRight, {}};
    unitCost.number = [&session](const void* r) -> std::optional<Number> {
      std::string code = static_cast<const FLT10*>(r)->VetTreatCode.str();
      if (code.empty())
        return std::nullopt;
      return treatmentUnitCost(session, code);
    };
    return {fieldColumn(d, "Date", "Date", "@d17", 44),
            fieldColumn(d, "Code", "AccountCode", "@s6", 26),
            accDesc,
            fieldColumn(d, "Code", "VetTreatCode", "@s4", 22),
            vetDesc,
            unitCost,
            fieldColumn(d, "Dosage", "Dosage", "@N8.2B", 32, Qt::AlignRight),
            fieldColumn(d, "Debit", "Debit", "@N15.2B", 44, Qt::AlignRight)};
  }
  static std::vector<ListColumn> animalColumns() {
    const FileDesc& d = FLA01::desc();
    return {fieldColumn(d, "Animal Code", "AnimalCode", "@s8", 40),
            fieldColumn(d, "Cmp", "CampCode", "@s3", 18),
            fieldColumn(d, "PurcDate", "PurchaseDate", "@d17", 44),
            fieldColumn(d, "Grp", "PurchaseGroup", "@n6", 28, Qt::AlignRight),
            fieldColumn(d, "Vet Costs", "AnimalVetCosts", "@N13.2B", 48, Qt::AlignRight)};
  }
  // Three tabs over the animals: by code, with -1 and empty strings; by camp; and by purchase
  // group. Each of the last two names a key, field indexes, a prompt, a control, a picker and a
  // function that reads the chosen value from the session buffer of FLC10 or FLB10; the group
  // number becomes text through std::to_string.
  static std::vector<AnimalTab> tabs() {
    const FileDesc& d = FLA01::desc();
    AnimalTab all{"&AnimCode", FLA01::AnimalCodeKey, -1, d.fieldIndex("AnimalCode"), "", "", "",
                  {}};
    AnimalTab camp{"&Camp",
                   FLA01::CampCodeKey,
                   d.fieldIndex("CampCode"),
                   d.fieldIndex("AnimalCode"),
                   "Select a Camp",
                   "?SelectCamp",
                   "CAMPS",
                   [](Session& s) { return s.buffer<FLC10>().CampCode.str(); }};
    AnimalTab group{"&Purchase group",
                    FLA01::PurchaseGroupKey,
                    d.fieldIndex("PurchaseGroup"),
                    d.fieldIndex("PurchaseGroup"),
                    "Select a Purch group",
                    "?SelectPurchGroup",
                    "SELECTPURCHGROUP",
                    [](Session& s) { return std::to_string(s.buffer<FLB10>().PurchaseGroup); }};
    return {all, camp, group};
  }

  // The window is named after the animal whose treatments it shows.
  void showAnimalTitle() {
    // Before init has read the title text, or while no animal is chosen, the title is left as it
    // is.
    if (m_animalTitle.empty() || animalCode().empty())
      return;
    setModeTitle(m_animalTitle);
    setTitleValue(animalCode());
  }

  QLineEdit* m_totalVet = nullptr;
  QLineEdit* m_totalCosts = nullptr;
  std::string m_animalTitle;
};

} // namespace

// Returned as the base type so callers can run the window or open it in the workspace.
std::unique_ptr<AnimalLinesBrowse> makeAnimalTreatmentWindow(Session& session) {
  return std::make_unique<AnimalTreatmentWindow>(session);
}

// The window is built, run, and destroyed when run returns.
void ANIMTREATTRANSACTIONS(Session& session) {
  makeAnimalTreatmentWindow(session)->run();
}

// Makes the procedure callable by the name ANIMTREATTRANSACTIONS.
void registerSingleTreatmentProcedures(ProcedureRegistry& registry) {
  registry.add("ANIMTREATTRANSACTIONS", ANIMTREATTRANSACTIONS);
}

} // namespace ptl

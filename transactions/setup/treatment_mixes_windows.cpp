/*
 * Holds the three windows for treatment mixes. VetMixBrowse edits FLP01 mixes in place. Its
 * Composition button reloads the highlighted mix into the session's FLP01 buffer and starts
 * VETMIXCOMPOSITION. VetMixCompositionBrowse takes the mix's code and description from that buffer
 * when it is built, so the buffer must already hold the mix. It lists the mix's FLP02 lines,
 * totals them again on every list reset, and writes the total as the mix's cost when the window is
 * killed. Each line is edited in VetMixCompForm, which checks the treatment and dosage and prices
 * the line from the treatment's unit cost.
 */
#include "transactions/setup/treatment_mixes_windows.h"
#include "platform/base/user_language.h"

#include "data/posting_runner.h"
#include "masters/tables/account_column_window.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/update_form.h"
#include "transactions/setup/treatment_mixes.h"
#include "transactions/treatments/single_treatments.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace ptl {

namespace {

// ---- the treatment line form ----

class VetMixCompForm : public UpdateForm {
public:
  // The form edits the FLP02 buffer. m_pick is the given treatments procedure, or the registered
  // TREATMENTS when none is given.
  VetMixCompForm(Session& session, Procedure pickTreatment)
      : UpdateForm(session, {"VetMixCompForm", "Treatment", "Window", "PTL08", ""},
                   session.access<FLP02>()),
        m_pick(givenOrRegistered(std::move(pickTreatment), "TREATMENTS")) {
    const FileDesc& d = FLP02::desc();
    auto& treatments = session.access<FLV01>();
    m_code = bindEntry("?P02:TreatCode", d.fieldIndex("TreatCode"));
    // The description and unit cost are read from the FLV01 buffer, so they show whichever
    // treatment was fetched last.
    addRow("Treatment :", m_code,
           bindDisplay("?V01:TreatDesc", treatments, FLV01::desc().fieldIndex("TreatDesc")));
    addRow("Unit cost :", bindDisplay("?V01:UnitCost", treatments,
                                      FLV01::desc().fieldIndex("UnitCost"), "@n13.2"));
    m_dosage = addEntry("Dosage :", "?P02:Quantity", d.fieldIndex("Quantity"), "@N-7B");
    addRow("Cost per animal :", bindDisplay("?P02:Cost", file(), d.fieldIndex("Cost"), "@N-13.2B"));
    // The lookup keys FLV01 on the line's treatment code before it fetches.
    addLookup(treatments, FLV01::TreatmentCodeKey, d.fieldIndex("TreatCode"), [this, &treatments] {
      treatments.record.clear();
      treatments.record.TreatmentCode = line().TreatCode;
    });
    cancelButton()->setText("Cancel");
  }

protected:
  bool formReady() override {
    // OK takes the treatment code like any other acceptance: a code not on file is chosen from
    // the treatments list, or the form stays open on it.
    const int codeField = FLP02::desc().fieldIndex("TreatCode") + 1;
    const int dosageField = FLP02::desc().fieldIndex("Quantity") + 1;
    checkFieldsFirst([this, codeField, dosageField](FileManager&, int field, bool) {
      // A line without a treatment or a dosage would cost the mix nothing.
      if (field == codeField && line().TreatCode.blank())
        return refused(blankMessage(nameOfField(m_code), userReadsAfrikaans()));
      if (field == codeField && !treatmentFound()) {
        m_code->setFocus();
        // No message is shown here: treatmentFound has already offered the list. User keeps the
        // form open on the code.
        return Level::User;
      }
      // A dosage of 0 or below is refused, so only a positive dosage passes.
      if (field == dosageField && line().Quantity.value() <= Number(0))
        return refused(aboveZeroMessage(nameOfField(m_dosage), userReadsAfrikaans()));
      // The line is priced once the code is accepted, so its cost follows a treatment chosen from
      // the list.
      if (field == codeField)
        priceLine();
      return Level::Benign;
    });
    // A new line with no code opens the treatments list. The call is queued to the event loop, so
    // it runs after formReady has returned.
    if (request() == InsertRecord && line().TreatCode.blank())
      QMetaObject::invokeMethod(
          this, [this] { chooseAtOpen(); }, Qt::QueuedConnection);
    return true;
  }
  // A new line takes the process code of the mix in the FLP01 buffer, which ties the line to that
  // mix.
  void primed() override { line().ProcessCode = session().buffer<FLP01>().ProcessCode; }

  // Every accepted field prices the line again, so the cost follows changes to both the dosage and
  // the treatment.
  void fieldAccepted(int field) override {
    if (field == FLP02::desc().fieldIndex("TreatCode") && !treatmentFound())
      m_code->setFocus();
    priceLine();
  }

private:
  FLP02& line() { return session().buffer<FLP02>(); }

  // A field's refusal, told once; the form keeps the focus on the field.
  Level refused(const std::string& text) {
    // With no user port, nothing is shown, yet the field is still refused with Notify.
    if (UserPort* port = session().userPort())
      port->message(text, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    return Level::Notify;
  }

  // A new line starts from the treatments list; left without a choice its code stays blank.
  void chooseAtOpen() {
    auto& treatments = session().access<FLV01>();
    treatments.record.clear();
    // A choice leaves the chosen treatment in the FLV01 buffer, and its code is copied into the
    // line.
    if (pickRecord(session(), m_pick))
      line().TreatCode = treatments.record.TreatmentCode;
    // reset shows the fields again from the buffers, and focus then moves past the code.
    reset();
    focusNextChild();
  }

  // The line's treatment, from the list when the code is not on file; false when the list was
  // closed without a choice. The treatment is left in its buffer.
  bool treatmentFound() {
    auto& treatments = session().access<FLV01>();
    treatments.record.clear();
    treatments.record.TreatmentCode = line().TreatCode;
    // A blank code is never fetched. It returns false without offering the list.
    if (!line().TreatCode.blank() && treatments.tryFetch(FLV01::TreatmentCodeKey) == Level::Benign)
      return true;
    if (line().TreatCode.blank())
      return false;
    treatments.record.clear();
    if (!pickRecord(session(), m_pick)) {
      // Closing the list without a choice clears FLV01, so the display fields show no treatment
      // left over from before.
      treatments.record.clear();
      return false;
    }
    line().TreatCode = treatments.record.TreatmentCode;
    m_code->setModified(false);
    reset();
    return true;
  }

  void priceLine() {
    const Number unitCost = treatmentUnitCost(session(), line().TreatCode.clip());
    // Example: dosage 2 at unit cost 12.50 gives 25.00. While the unit cost is 0, the line keeps
    // the cost it already has.
    Number cost = mixLineCost(line().Quantity, unitCost, line().Cost);
    // A cost too large for the Cost field clears it, instead of leaving the line's older cost in
    // place.
    if (!line().Cost.tryAssign(cost))
      line().Cost.clear();
  }

  Procedure m_pick;
  QLineEdit* m_code = nullptr;
  QLineEdit* m_dosage = nullptr;
};

// ---- the composition of one mix ----

enum CompositionColumn { CCode, CDescription, CUnitCost, CDosage, CCost };

class VetMixCompositionBrowse : public BrowseWindow {
public:
  // The mix's code and description are copied when the window is built. Later changes to the FLP01
  // buffer do not change which mix it shows or writes.
  VetMixCompositionBrowse(Session& session, Procedure pickTreatment)
      : BrowseWindow(session, {"VetMixComposition", "Composition of", "Window", "PTL08", ""},
                     session.access<FLP02>(), columns(session), orders(session)),
        m_code(session.buffer<FLP01>().ProcessCode.str()),
        m_description(session.buffer<FLP01>().Description.str()) {
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    setButtons(buttons);
    setUpdateForm([pick = std::move(pickTreatment)](
                      Session& s) { return makeVetMixCompForm(s, pick)->run(); },
                  "VETMIXCOMPFORM");
  }

  // Gives the last total read, or 0 after a failed read.
  Number totalCost() const { return m_total; }

protected:
  bool init() override {
    // The mix is written when the window ends: its file stays open until then.
    if (!openFiles({&session().access<FLP01>()}))
      return false;
    // The treatments file feeds the description and unit cost columns and the form's lookup.
    openLookUps({&session().access<FLV01>()});
    if (!BrowseWindow::init())
      return false;
    setTitleValue(m_description);
    // The list edits the mix's lines; it chooses nothing.
    button(BrowseButton::Select)->setVisible(false);
    auto* fields = addColumnFields();
    // The total field is placed with the Cost column.
    m_totalField = fields->add("?LOC:TOTALCOST", CCost);
    // The first reset reads the total before the window is shown.
    listReset();
    return true;
  }

  // Close warns about a mix without cost; the window's close box does not.
  void closeWindow() override {
    // The warning needs a total that was actually read, so a failed read does not also warn about
    // a missing cost.
    if (m_totalRead && m_total.isZero() && session().userPort())
      session().userPort()->message(kMixNoCostText, productTitle(), Icon::Exclamation, ButtonOk,
                                    ButtonOk);
    BrowseWindow::closeWindow();
  }

  // The total is written after the base kill, and only while the files are still open.
  void kill() override {
    BrowseWindow::kill();
    // A total that could not be read is no cost: the mix keeps the one it has.
    if (filesOpen() && m_totalRead)
      storeMixCost(session(), m_code, m_total);
  }

  void listReset() override {
    // The total is read afresh from the file on every reset.
    DbResult r = mixTotalCost(session(), m_code, m_total);
    m_totalRead = static_cast<bool>(r);
    if (!r) {
      // Told once: the list is added up again after every change of a line.
      if (!m_toldFailure)
        showPostingResult(session().userPort(), PostingResult::failed(r));
      m_toldFailure = true;
      // The total is zeroed, so totalCost gives 0 after a failed read.
      m_total = Number();
    }
    if (m_totalField) {
      decltype(FLP02::Cost) shown;
      // A failed read blanks the field. A total the Cost field cannot hold leaves the field's text
      // as it was.
      if (!m_totalRead)
        m_totalField->clear();
      else if (shown.tryAssign(m_total))
        m_totalField->setText(
            QString::fromStdString(formatNumber("@N-13.2B", shown.raw(), 2)).trimmed());
    }
  }

private:
  static std::vector<ListColumn> columns(Session& session) {
    const FileDesc& d = FLP02::desc();
    // Builds a column getter that looks up the row's treatment in FLV01 and returns the text of
    // the given field.
    auto treatment = [&session](int field) {
      return [&session, field](const void* r) {
        return lookedUp<FLV01>(
            session.access<FLV01>(), FLV01::TreatmentCodeKey,
            [r](FLV01& v) { v.TreatmentCode = static_cast<const FLP02*>(r)->TreatCode; }, field);
      };
    };
    ListColumn description{"Treatment description",
                           "@s25",
                           -1,
                           100,
                           Qt::AlignLeft,
                           treatment(FLV01::desc().fieldIndex("TreatDesc"))};
    ListColumn unitCost{"Unit Cost", "@n13.2", -1, 52, Qt::AlignRight, {}};
    // The unit cost column is numeric, parsed from the looked-up text.
    unitCost.number = [&session](const void* r) {
      return Number::parse(lookedUp<FLV01>(
          session.access<FLV01>(), FLV01::TreatmentCodeKey,
          [r](FLV01& v) { v.TreatmentCode = static_cast<const FLP02*>(r)->TreatCode; },
          FLV01::desc().fieldIndex("UnitCost")));
    };
    return {fieldColumn(d, "Code", "TreatCode", "@s4", 24), description, unitCost,
            fieldColumn(d, "Dosage", "Quantity", "@n-7", 32, Qt::AlignRight),
            fieldColumn(d, "Cost", "Cost", "@N-13.2B", 52, Qt::AlignRight)};
  }
  static std::vector<BrowseOrder> orders(Session& session) {
    std::string code = session.buffer<FLP01>().ProcessCode.str();
    // The code is captured when the window is built, so the key range holds only this mix's lines.
    return {keyRange<FLP02>(tabOrder("", FLP02::KeyProcess, LocatorKind::None, -1),
                            [code](FLP02& l) { l.ProcessCode = code; })};
  }

  std::string m_code;
  std::string m_description;
  Number m_total;
  bool m_totalRead = false;   // m_total is the sum of the lines as last read
  bool m_toldFailure = false; // a failed read of the lines has been shown
  QLineEdit* m_totalField = nullptr;
};

// ---- the mixes ----

enum MixColumn { MCode, MDescription, MAccCode, MAccDescription, MCost };

class VetMixBrowse : public CellEditBrowse {
public:
  // m_pickAccount is the given accounts procedure, or the registered ACCOUNTS when none is given.
  VetMixBrowse(Session& session, Procedure pickAccount)
      : CellEditBrowse(session, {"VetMix", "Vetenary treatment-mix", "QuickWindow", "PTL08", ""},
                       session.access<FLP01>(), columns(session), orders()),
        m_pickAccount(givenOrRegistered(std::move(pickAccount), "ACCOUNTS")) {
    EditInPlace eip;
    // There is one ColumnEdit for each of the five MixColumn values, indexed by them.
    eip.columns.assign(5, ColumnEdit{});
    eip.columns[MAccDescription].editable = false;
    // The cost per animal comes from the composition, never from the keyboard.
    eip.columns[MCost].editable = false;
    for (int c : {MCode, MDescription, MAccCode})
      eip.columns[c].required = true;
    eip.columns[MAccCode].name = "Account code";
    // A row missing its code, description or account is not written, and kMixIncompleteText is
    // shown instead.
    eip.complete = [](const void* row) { return mixRowComplete(*static_cast<const FLP01*>(row)); };
    eip.incompleteMessage = kMixIncompleteText;
    setCells(std::move(eip), {});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    setButtons(buttons);
  }

protected:
  bool init() override {
    // The accounts file is opened for the account description column and for the account code
    // lookup.
    if (!openFiles({&session().access<FLA10>()}) || !CellEditBrowse::init())
      return false;
    addColumnGroups({{MAccCode, MAccDescription, "Account"}});
    m_composition = addButton("&Composition", "?BUTTON7", [this] { compose(); });
    // The Composition button follows the current row as it moves.
    connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { enableComposition(); });
    enableComposition();
    return true;
  }
  void listReset() override { enableComposition(); }

  bool leavingCell(int column, Leave&, std::string& text) override {
    // A mix needs its code before anything else.
    if (column == MCode)
      return !clipped(text).empty();
    // lookUpAccount may replace the typed code with the one chosen from the accounts list. It
    // returns false to keep the cell.
    if (column == MAccCode)
      return lookUpAccount(text);
    return true;
  }

private:
  void enableComposition() {
    if (!m_composition)
      return;
    const auto* mix =
        static_cast<const FLP01*>(currentRow() >= 0 ? model()->record(currentRow()) : nullptr);
    // Composition is offered only for a row with a code and only while no cell is being edited.
    m_composition->setEnabled(mix && !mix->ProcessCode.blank() && !editing());
  }

  void compose() {
    int row = currentRow();
    // reget loads the highlighted mix into the FLP01 buffer, which is where the composition window
    // reads it. When the reget fails, nothing starts.
    if (editing() || row < 0 || model()->file().reget(model()->position(row)) != Level::Benign)
      return;
    // The composition runs under the select request.
    session().GLOBALREQUEST = SelectRecord;
    // Chosen from only, the mix's composition is chosen from only too.
    session().chooseOnly = !writes();
    startProcedure("VETMIXCOMPOSITION", session(), [this] { VETMIXCOMPOSITION(session()); });
  }

  bool lookUpAccount(std::string& code) {
    return ptl::lookUpAccount(session(), m_pickAccount, code);
  }

  static std::vector<ListColumn> columns(Session& session) {
    const FileDesc& d = FLP01::desc();
    ListColumn account = accountDescriptionColumn(session.access<FLA10>(), 100, [](const void* r) {
      return static_cast<const FLP01*>(r)->AccCode.str();
    });
    return {fieldColumn(d, "Code", "ProcessCode", "@s6", 32),
            fieldColumn(d, "Description", "Description", "@s25", 100),
            fieldColumn(d, "Code", "AccCode", "@s4", 24), account,
            fieldColumn(d, "Cost per animal", "Cost", "@n15.2", 60, Qt::AlignRight)};
  }
  static std::vector<BrowseOrder> orders() {
    // Typing in the list jumps through the mixes by process code.
    return {tabOrder("", FLP01::ProcessCodeKey, LocatorKind::Incremental,
                     FLP01::desc().fieldIndex("ProcessCode"))};
  }

  Procedure m_pickAccount;
  QPushButton* m_composition = nullptr;
};

} // namespace

// The factories pass the pickers through. The procedures below use the default pickers, which fall
// back to the registered lists.
std::unique_ptr<BrowseWindow> makeVetMixWindow(Session& session, Procedure pickAccount) {
  return std::make_unique<VetMixBrowse>(session, std::move(pickAccount));
}

std::unique_ptr<BrowseWindow> makeVetMixCompositionWindow(Session& session,
                                                          Procedure pickTreatment) {
  return std::make_unique<VetMixCompositionBrowse>(session, std::move(pickTreatment));
}

std::unique_ptr<UpdateForm> makeVetMixCompForm(Session& session, Procedure pickTreatment) {
  return std::make_unique<VetMixCompForm>(session, std::move(pickTreatment));
}

void VETMIX(Session& session) {
  makeVetMixWindow(session)->run();
}

void VETMIXCOMPOSITION(Session& session) {
  makeVetMixCompositionWindow(session)->run();
}

void VETMIXCOMPFORM(Session& session) {
  makeVetMixCompForm(session)->run();
}

// Registers the three names for these entry points.
void registerTreatmentMixProcedures(ProcedureRegistry& registry) {
  registry.add("VETMIX", VETMIX);
  registry.add("VETMIXCOMPOSITION", VETMIXCOMPOSITION);
  registry.add("VETMIXCOMPFORM", VETMIXCOMPFORM);
}

} // namespace ptl

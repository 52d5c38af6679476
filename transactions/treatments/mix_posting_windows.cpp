/*
 * Lists treatment-mix transactions and posts a mix to a group of animals. MixTransactionsBrowse
 * lists the FLT01 documents with the mix transaction code, totals their debits, and deletes a
 * posting whole. Insert runs MixPostingForm, and mixFormDocument then tells the list which
 * document to highlight. The form collects a date, a mix from FLP01, and either every animal in
 * the herd or the tagged animals taken when it opened or after Select animals. It hands these to
 * postTreatmentMix with a progress callback, and it then closes, offers the mixes or the tag list,
 * or stays open, depending on the outcome.
 */
#include "transactions/treatments/mix_posting_windows.h"

#include "data/dictionary.h"
#include "data/numbering.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/shown_text.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/posting/document_delete.h"
#include "transactions/treatments/mix_postings.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>

namespace ptl {

namespace {

// The same picture is used to show the date, to fill it from the calendar and to read it back.
constexpr const char* kDatePicture = "@d6";

// ---- the posting form ----

class MixPostingForm : public ProcedureWindow {
public:
  // The pickers fall back to the registered VETMIX and SELECTANIMALS.
  MixPostingForm(Session& session, MixPostingPickers pickers)
      : ProcedureWindow(session,
                        {"VetMixTransForm", "Transaction number :", "Window", "PTL08", ""}),
        m_pickMix(givenOrRegistered(std::move(pickers.pickMix), "VETMIX")),
        m_selectAnimals(givenOrRegistered(std::move(pickers.selectAnimals), "SELECTANIMALS")) {}

  // Stays 0 unless a posting reached at least one animal.
  ULONG documentNumber() const { return m_posted; }

protected:
  bool init() override {
    Session& s = session();
    auto& p01 = s.access<FLP01>();
    // FLP01 is opened for the mix lookups behind the process field.
    if (!openFiles({&p01}))
      return false;
    s.buffer<FLT10>().clear();
    p01.record.clear();
    // The number shown is the one the posting is expected to take; the posting takes it afresh
    // when it writes, so that two users never share one.
    const ULONG number = GETT01DOCNO(s);
    build();
    m_date->setText(q(trimmed(formatDate(kDatePicture, clock().today()))));
    setTitleValue(std::to_string(number));
    // The box starts checked, so the bar shows and Select animals is disabled.
    showAll(m_all->isChecked());
    m_all->setFocus();
    // The tag list is taken as the form opens, and OK posts these animals unless Select animals is
    // used again.
    m_listed = taggedNow(s);
    return true;
  }

private:
  QPushButton* button(const char* text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // No button but OK becomes the default, so Enter always means OK.
    b->setAutoDefault(false);
    return b;
  }
  QLabel* prompt(const char* text, QWidget* control) {
    auto* l = new QLabel(text, this);
    l->setObjectName(control->objectName() + ":Prompt");
    // The buddy lets the prompt's mnemonic move focus to its control.
    l->setBuddy(control);
    return l;
  }

  void build() {
    auto* grid = new QGridLayout;
    m_all = new QCheckBox("All animals", this);
    m_all->setObjectName("?LOC:CHECK");
    m_all->setChecked(true);
    m_select = button("Select animals", "?SELECTANIMALS");
    grid->addWidget(m_all, 0, 0, 1, 2);
    grid->addWidget(m_select, 0, 2, 1, 2, Qt::AlignLeft);

    m_date = new QLineEdit(this);
    m_date->setObjectName("?LOC:DATE");
    // The field is sized to fourteen digits of the current font.
    m_date->setMaximumWidth(m_date->fontMetrics().horizontalAdvance(QString(14, '0')));
    markDateEntry(m_date, kDatePicture);
    m_calendar = button("...", "?CALENDAR");
    m_calendar->setMaximumWidth(32);
    grid->addWidget(prompt("Date :", m_date), 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(m_calendar, 1, 2, Qt::AlignLeft);

    m_process = new QLineEdit(this);
    m_process->setObjectName("?T10:PROCESSCODE");
    m_process->setMaxLength(6);
    m_process->setToolTip("From FLP01");
    m_process->setMaximumWidth(m_process->fontMetrics().horizontalAdvance(QString(9, 'W')));
    // A process code not on file opens the list of mixes as the user moves into the field or
    // leaves it with Tab.
    attachLookup(m_process,
                 {[this] { return !m_picking && !mixInField(); }, [this] { return pickMix(); }});
    m_description = new QLabel(this);
    m_description->setObjectName("?P01:DESCRIPTION");
    m_description->setMinimumWidth(
        m_description->fontMetrics().horizontalAdvance(QString(25, 'x')));
    grid->addWidget(prompt("Process :", m_process), 2, 0);
    grid->addWidget(m_process, 2, 1);
    grid->addWidget(m_description, 2, 2, 1, 2);

    m_cost = new QLineEdit(this);
    m_cost->setObjectName("?P01:COST");
    m_cost->setReadOnly(true);
    // The cost is only shown. It cannot take focus or be typed into.
    m_cost->setFocusPolicy(Qt::NoFocus);
    m_cost->setAlignment(Qt::AlignRight);
    m_cost->setMaximumWidth(m_cost->fontMetrics().horizontalAdvance(QString(16, '0')));
    grid->addWidget(prompt("Cost per animal :", m_cost), 3, 0);
    grid->addWidget(m_cost, 3, 1);
    grid->setColumnStretch(3, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName("?PROGRESS");
    // A placeholder range, until the first progress call sets the real total.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto* ok = button("OK", "?OK");
    ok->setDefault(true);
    auto* close = button("Close", "?CLOSE");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(m_progress);
    box->addStretch(1);
    box->addLayout(buttons);

    connect(m_all, &QCheckBox::toggled, this, [this](bool all) { showAll(all); });
    connect(m_select, &QPushButton::clicked, this, [this] { selectAnimals(); });
    connect(m_calendar, &QPushButton::clicked, this, [this] { pickDate(); });
    // Description and cost follow every keystroke in the process field.
    connect(m_process, &QLineEdit::textChanged, this, [this] { showMix(); });
    connect(m_process, &QLineEdit::editingFinished, this, [this] {
      // editingFinished also fires on loss of focus. The modified flag is cleared before the
      // lookup, so one edit looks up the mix only once.
      if (m_picking || !m_process->isModified())
        return;
      m_process->setModified(false);
      lookUpMix();
    });
    connect(ok, &QPushButton::clicked, this, [this] { post(); });
    connect(close, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  }

  // With every animal the bar shows how far the posting is; choosing animals is for the others.
  void showAll(bool all) {
    m_progress->setVisible(all);
    m_select->setEnabled(!all);
  }

  void pickDate() {
    pickDateInto(session(), *m_date, kDatePicture, this);
  }

  // The mix named in the field, read without touching the FLP01 buffer.
  std::optional<FLP01> mixInField() {
    FLP01 mix;
    mix.clear();
    // The mix is fetched into a local record, so a code typed but not confirmed never disturbs the
    // FLP01 buffer.
    mix.ProcessCode = m_process->text().trimmed().toStdString();
    if (mix.ProcessCode.blank() ||
        !session().access<FLP01>().table().fetch(FLP01::ProcessCodeKey, &mix))
      return std::nullopt;
    return mix;
  }

  void showMix() {
    std::optional<FLP01> mix = mixInField();
    m_description->setText(mix ? q(mix->Description.str()) : QString());
    m_cost->setText(mix ? q(trimmed(formatNumber("@n15.2", mix->Cost.raw(), 2))) : QString());
  }

  // The list of mixes to choose from; a chosen mix's code goes into the field.
  bool pickMix() {
    // While the list runs, m_picking stops the field's lookup and its editingFinished handler from
    // opening it again.
    m_picking = true;
    const bool chosen = runProcedure(session(), m_pickMix, SelectRecord);
    if (chosen)
      m_process->setText(q(session().buffer<FLP01>().ProcessCode.str()));
    // Text set here does not count as typed, so editingFinished does not look it up again.
    m_process->setModified(false);
    m_process->setFocus(Qt::OtherFocusReason);
    m_picking = false;
    return chosen;
  }

  // A code typed: one not on file opens the list; an empty one changes nothing.
  void lookUpMix() {
    if (m_process->text().trimmed().isEmpty())
      return;
    if (std::optional<FLP01> mix = mixInField()) {
      m_process->setText(q(mix->ProcessCode.str())); // as the mix spells it
      return;
    }
    pickMix();
  }

  void post() {
    // A missing or invalid date stops the posting before anything is read.
    std::optional<int32_t> date = takeRequiredDate(session(), m_date, kDatePicture);
    if (!date)
      return;
    MixPostingInput in;
    in.allAnimals = m_all->isChecked();
    // The posting takes the animals the form has listed, not the tags as they stand now.
    in.animals = m_listed;
    in.date = *date;
    in.processCode = m_process->text().trimmed().toStdString();
    in.askCamp = campQuestionInWindow(session());

    m_progress->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback reports done of total. The bar follows it only when every animal is posted.
    MixPostingResult r =
        postTreatmentMix(session(), in, [this, all = in.allAnimals](int done, int total) {
          if (!all)
            return;
          m_progress->setRange(0, total);
          m_progress->setValue(done);
          // The posting runs inside this click handler, so the bar is repainted at once.
          m_progress->repaint();
        });
    QApplication::restoreOverrideCursor();
    // Animals passed over are told together with the posting's outcome.
    showPostingResult(session().userPort(), r.passedOver, r.posting);
    switch (r.posting.outcome) {
    case PostingResult::Outcome::Refused:
      // Nothing to post without a mix: the user chooses one.
      pickMix();
      return;
    case PostingResult::Outcome::Failed:
    case PostingResult::Outcome::Stopped:
      return; // told; the form stays open with its values
    case PostingResult::Outcome::Posted:
      break;
    }
    // The document number is kept for mixFormDocument, and the form closes as completed.
    if (r.anyAnimalPosted()) {
      m_posted = r.documentNumber;
      finish(RequestCompleted);
      return;
    }
    // No animal was posted: the user chooses animals, and the form stays open.
    selectAnimals();
  }

  // The tagged animals as the user leaves the tag list are the form's list: OK posts those,
  // whatever another window or computer tags meanwhile.
  void selectAnimals() {
    // The tag list runs with no request. Whatever is tagged when it closes becomes the form's
    // list.
    runProcedure(session(), m_selectAnimals, NoRequest);
    m_listed = taggedNow(session());
  }

  Procedure m_pickMix;
  Procedure m_selectAnimals;
  ListedCodes m_listed; // the tagged animals as the form took them
  // True while the mixes list is open from the form.
  bool m_picking = false;
  ULONG m_posted = 0;

  QCheckBox* m_all = nullptr;
  QPushButton *m_select = nullptr, *m_calendar = nullptr;
  QLineEdit *m_date = nullptr, *m_process = nullptr, *m_cost = nullptr;
  QLabel* m_description = nullptr;
  QProgressBar* m_progress = nullptr;
};

// ---- the list of documents ----

enum Column { CTrNumber, CDate, CDescription, CTotal, CPerAnimal, CAccount, CAccountName };

class MixTransactionsBrowse : public BrowseWindow {
public:
  // The list's insert runs runForm, which opens the posting form.
  MixTransactionsBrowse(Session& session, MixPostingPickers pickers)
      : BrowseWindow(session,
                     {"VetMixTransactions", "Veterinary mix-treatment transactions", "Window",
                      "PTL08", "VetMixTransactions"},
                     session.access<FLT01>(), columns(session), orders()),
        m_pickers(std::move(pickers)) {
    BrowseButtons buttons;
    buttons.help = "He&lp";
    setButtons(buttons);
    setUpdateForm([this](Session& s) { return runForm(s); }, "VETMIXTRANSFORM");
  }

protected:
  bool init() override {
    Session& s = session();
    // Accounts, animals and FLT10 are opened for the list, for the account column, and for the
    // postings started from it.
    if (!openFiles({&s.access<FLA10>(), &s.access<FLA01>(), &s.access<FLT10>()}) ||
        !BrowseWindow::init())
      return false;
    // A posting is never changed: it is deleted and posted again.
    m_change = button(BrowseButton::Change);
    m_delete = button(BrowseButton::Delete);
    addColumnGroups({{CAccount, CAccountName, "Account"}});
    auto* fields = addColumnFields();
    m_total = fields->add("?LOC:TOTALCOST", CTotal);
    // The date column is widened to fit the longest date.
    fitColumn(this, list(), CDate, longestDate());
    // The buttons follow the highlighted row.
    followHighlight([this] { enableButtons(); });
    listReset();
    return true;
  }

  // The total of every document of the list, summed afresh whenever the list is read.
  void listReset() override {
    if (m_total) {
      Number sum;
      const FileDesc& d = FLT01::desc();
      // Sums TrDebit over the rows in view, reading TrCode and TrDebit. Example: debits of 120.00
      // and 35.50 show 155.50.
      forEachInView([&sum](const void* r) { sum += static_cast<const FLT01*>(r)->TrDebit.value(); },
                    {d.fieldIndex("TrCode"), d.fieldIndex("TrDebit")});
      decltype(FLT01::TrDebit) shown;
      // A sum too large for the TrDebit field shows hashes.
      m_total->setText(shown.tryAssign(sum) ? q(amountText(shown)) : QString("#########"));
    }
    enableButtons();
  }

  // A posting is deleted whole, its document with its lines.
  void deleteRecord() override { deleteHighlighted(); }

private:
  void enableButtons() {
    if (m_change)
      m_change->setEnabled(false);
    if (m_delete) {
      const FLT01* d = highlighted<FLT01>();
      // Delete needs a highlighted document that mixDocumentDeletable allows, and the window must
      // be writing.
      m_delete->setEnabled(d && mixDocumentDeletable(*d) && writes());
    }
  }

  // Insert (the button or the key) posts a new mix; the list then shows the new document.
  BYTE runForm(Session& s) {
    // The request is taken and cleared at once, so it is not seen again by a later window.
    const BYTE request = s.GLOBALREQUEST;
    s.GLOBALREQUEST = NoRequest;
    // Only an insert opens the form. Any other request returns cancelled.
    if (request != InsertRecord)
      return RequestCancelled;
    auto form = makeMixPostingForm(s, m_pickers);
    const BYTE response = form->run();
    // Gives 0 when the form closed without posting to any animal.
    const ULONG posted = mixFormDocument(*form);
    auto& t01 = s.access<FLT01>();
    t01.record.clear();
    if (posted != 0) {
      t01.record.DocumentNumber = posted;
      t01.tryFetch(FLT01::DocumentNoKey); // the list highlights it
    }
    return response;
  }

  void deleteHighlighted() {
    const FLT01* d = highlighted<FLT01>();
    // Nothing happens without a deletable highlighted document and leave to change records.
    if (!d || !mixDocumentDeletable(*d) || !mayChangeRecords())
      return;
    // The document number is taken before the question and the reversal.
    const ULONG number = d->DocumentNumber;
    // The question under the arrow; the reversal under the wait cursor.
    if (session().access<FLT01>().errors().throwMessage(Msg::ConfirmDelete) != Level::Benign)
      return;
    const DocumentDeleteResult deleted =
        whileBusy([&] { return deleteTreatmentMix(session(), number, false); });
    showPostingResult(session().userPort(), deleted.warnings, deleted.posting);
  }

  static std::vector<ListColumn> columns(Session& session) {
    const FileDesc& d = FLT01::desc();
    auto f = [&d](const char* name) { return d.fieldIndex(name); };
    return {{"Tr#", "@N10B", f("TrNumber"), 40, Qt::AlignRight, {}},
            {"Date", "@d17", f("TrDate"), 48, Qt::AlignRight, {}},
            {"Description", "@s25", f("Description"), 100, Qt::AlignLeft, {}},
            {"Total cost", "@n15.2", f("TrDebit"), 60, Qt::AlignRight, {}},
            {"Cost per animal", "@N15.2B", f("CostPerAnimal"), 60, Qt::AlignRight, {}},
            {"Code", "@s4", f("AccCode"), 24, Qt::AlignLeft, {}},
            accountDescriptionColumn(session.access<FLA10>(), 100, [](const void* r) {
              return static_cast<const FLT01*>(r)->AccCode.str();
            })};
  }

  static std::vector<BrowseOrder> orders() {
    const FileDesc& d = FLT01::desc();
    auto order = [&d](const char* tab, int key, const char* locator) {
      // The filter keeps only treatment-mix documents in both orders. The step locator works on
      // the order's own field.
      return tabOrder(tab, key, LocatorKind::Step, d.fieldIndex(locator), [](const void* r) {
        return static_cast<const FLT01*>(r)->TrCode == kTrTreatmentMix;
      });
    };
    return {order("D&ate", FLT01::DateKey, "TrDate"),
            order("Doc&Number", FLT01::DocumentNoKey, "DocumentNumber")};
  }

  MixPostingPickers m_pickers;
  QPushButton* m_change = nullptr;
  QPushButton* m_delete = nullptr;
  QLineEdit* m_total = nullptr;
};

} // namespace

std::unique_ptr<BrowseWindow> makeMixTransactionsWindow(Session& session,
                                                        MixPostingPickers pickers) {
  return std::make_unique<MixTransactionsBrowse>(session, std::move(pickers));
}

std::unique_ptr<ProcedureWindow> makeMixPostingForm(Session& session, MixPostingPickers pickers) {
  return std::make_unique<MixPostingForm>(session, std::move(pickers));
}

ULONG mixFormDocument(const ProcedureWindow& form) {
  auto* f = dynamic_cast<const MixPostingForm*>(&form);
  // Any form other than MixPostingForm gives 0.
  return f ? f->documentNumber() : 0;
}

void VETMIXTRANSACTIONS(Session& session) {
  makeMixTransactionsWindow(session)->run();
}

// Both procedures run with the default pickers.
void VETMIXTRANSFORM(Session& session) {
  makeMixPostingForm(session)->run();
}

void registerMixPostingProcedures(ProcedureRegistry& registry) {
  registry.add("VETMIXTRANSACTIONS", VETMIXTRANSACTIONS);
  registry.add("VETMIXTRANSFORM", VETMIXTRANSFORM);
}

} // namespace ptl

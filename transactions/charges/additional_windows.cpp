/*
 * Gathers an additional debit or credit on a form, hands it to postAdditional and shows how it
 * ended. Opening the form takes a new document number (Add), or reads the document and keeps a
 * copy of it as opened (Change). In Add, the tagged animals are also taken as the form's list;
 * Select animals or an empty run takes that list again. OK checks the split, reads the entries
 * into an AdditionalInput and posts under a wait cursor, with ASKAMOUNT asking each animal's
 * amount when the split is per animal. A refusal moves the focus to the field it names; a run that
 * wrote lines closes the form. The free functions around the form open it, ask one amount, delete
 * a document and register the procedures.
 */
#include "transactions/charges/additional_windows.h"

#include "data/dictionary.h"
#include "data/numbering.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/form_rows.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/shown_text.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/cost_prompt_window.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/posting/posting_texts.h"
#include "transactions/posting/retagging.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdint>
#include <optional>
#include <string>

namespace ptl {

namespace {

// The amount typed in the entry; nothing when it is no number, after telling the user.
std::optional<Number> amountOf(Session& session, QLineEdit* e) {
  // The entry is read against the same picture the amount entries are marked with, and the whole
  // number it gives is taken as an amount at two decimals.
  std::optional<int64_t> v = takeNumber(session, e, "@n15.2");
  if (!v)
    return std::nullopt;
  return Number::scaled(*v, 2);
}

QPushButton* makeButton(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Without auto-default, a focused button does not take the Enter key; only OK, made the default
  // below, answers it.
  b->setAutoDefault(false);
  return b;
}

// ---- "Additional transactions" ----

class AdditionalForm : public ProcedureWindow {
public:
  // The date is kept only for a sales group. Without one, a new document opens with a blank date
  // for the user to type.
  AdditionalForm(Session& session, PostingMode mode, LONG salesGroup, LONG date,
                 ULONG documentNumber)
      : ProcedureWindow(session,
                        {"AdditTrans", "Additional transactions", "Window", "PTL08", "", true}),
        m_mode(mode), m_salesGroup(salesGroup), m_date(salesGroup != 0 ? date : 0),
        m_documentNumber(documentNumber) {}

protected:
  bool init() override {
    auto& t01 = session().access<FLT01>();
    auto& t90 = session().access<FLT90>();
    auto& a10 = session().access<FLA10>();
    auto& a01 = session().access<FLA01>();
    // A file that cannot be opened makes init fail before any control is built.
    if (!openFiles({&a01, &t01, &t90, &a10}))
      return false;
    t90.record.clear();
    FLT01 d;
    d.clear();
    if (m_mode == PostingMode::Add) {
      // The number is taken as the form opens, so it can be shown in the read-only Transaction #
      // field before anything is posted.
      m_documentNumber = GETT01DOCNO(session()); // leaves the document buffer blank
      d.DocumentNumber = m_documentNumber;
      d.TrDate = m_date;
    } else {
      d.DocumentNumber = m_documentNumber;
      // A document no longer on file stops the form with a message, and the form does not open.
      if (!t01.table().fetch(FLT01::DocumentNoKey, &d)) {
        if (UserPort* port = session().userPort())
          port->stop(userText("%1 %2 is not on file.",
                              {userText("Transaction"), std::to_string(m_documentNumber)}));
        return false;
      }
      // The posting compares this copy with the stored document and refuses a change when someone
      // else altered it meanwhile.
      m_asOpened = d;
      // The warnings and outcome are shown before the form is built. The form opens whatever they
      // say.
      const RetagResult retagged = REMARKPREVANIMALS(session(), m_documentNumber);
      showPostingResult(session().userPort(), retagged.warnings, retagged.posting);
    }
    build();
    show(d);
    // Only Add takes a list; a change posts the document's own animals whatever is listed.
    if (m_mode == PostingMode::Add)
      takeListed();
    if (m_salesGroup != 0 || m_mode == PostingMode::Change) {
      // Unchecking fires toggled, which enables Select animals. That is why the button is disabled
      // after the check box, and not before it.
      m_all->setChecked(false);
      m_all->setEnabled(false);
      m_select->setEnabled(false);
    }
    if (m_salesGroup != 0) {
      // With a sales group the date is the group's, and gather never reads this entry.
      m_dateEntry->setEnabled(false);
      m_calendar->setEnabled(false);
    }
    return true;
  }

private:
  void build() {
    auto* box = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_all = new QCheckBox("All Animals", this);
    m_all->setObjectName("?LOC:CHECK");
    m_all->setChecked(true);
    m_select = makeButton(this, "Select animals", "?SELECTANIMALS");
    m_select->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_select->setEnabled(false);
    top->addWidget(m_all);
    top->addWidget(m_select);
    top->addStretch(1);
    box->addLayout(top);

    // applyType, gather and post compare the group's ids with kSplitByNumber and kSplitPerAnimal,
    // so the two radios must carry ids 1 and 2 in this order.
    RadioRow split =
        radioRow(this, "Split between", "?LOC:SPLITOPTION",
                 {"Number of Animals", "Enter per animal"}, "?SPLITOPTION:RADIO", true);
    m_split = split.group;
    box->addWidget(split.box);

    auto* grid = new QGridLayout;
    auto entry = [this](const char* name, int width, int length) {
      auto* e = new QLineEdit(this);
      e->setObjectName(name);
      e->setFixedWidth(width);
      if (length > 0)
        e->setMaxLength(length);
      return e;
    };
    m_number = entry("?T01:DOCUMENTNUMBER", 90, 0);
    // The number comes from GETT01DOCNO or from the changed document and is never typed.
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::NoFocus);
    m_number->setAlignment(Qt::AlignRight);
    m_dateEntry = entry("?T01:TRDATE", 110, 0);
    markDateEntry(m_dateEntry, "@d17");
    m_calendar = makeButton(this, "", "?BUTTON3");
    m_calendar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_calendar->setToolTip("Calendar");
    m_calendar->setFixedWidth(32);
    m_type = new QComboBox(this);
    m_type->setObjectName("?T90:DESCRIPTION");
    // Shown while no type is chosen; the translator does not reach a list's own texts.
    m_type->setPlaceholderText(
        QString::fromStdString(translatedText("Which transaction type?", "TypeQuestion")));
    m_type->setMinimumWidth(200);
    m_description = entry("?T01:DESCRIPTION", 200, 25);
    m_account = entry("?T01:ACCCODE", 60, 4);
    m_accountName = new QLabel(this);
    m_accountName->setObjectName("?A10:DESCRIPTION");
    m_debit = entry("?T01:TRDEBIT", 110, 0);
    m_credit = entry("?T01:TRCREDIT", 110, 0);
    markNumberEntry(session(), m_debit, "@n15.2");
    markNumberEntry(session(), m_credit, "@n15.2");
    addFormRows(
        grid,
        {{"Transaction # :", m_number},
         {.prompt = "Date :", .control = m_dateEntry, .beside = {m_calendar}, .besideTight = true},
         {"Transaction type :", m_type},
         {"Description :", m_description},
         {.prompt = "Account :",
          .control = m_account,
          .beside = {m_accountName},
          .besideAlign = Qt::AlignLeft},
         {.prompt = "Debit Amount :", .control = m_debit, .promptMade = &m_debitPrompt},
         {.prompt = "Credit Amount :", .control = m_credit, .promptMade = &m_creditPrompt}});
    grid->setColumnStretch(3, 1);
    box->addLayout(grid);
    // Both amounts wait for a split and a type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_debit, m_debitPrompt, m_credit, m_creditPrompt})
      w->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = makeButton(this, "OK", "?OK");
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ok->setDefault(true);
    QPushButton* cancel = makeButton(this, "Cancel", "?CANCEL");
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    box->addLayout(buttons);

    wire(ok, cancel);
  }

  // The lists and signals of the controls built.
  void wire(QPushButton* ok, QPushButton* cancel) {
    // The additional types only, in code order.
    FLT90 t;
    // The TrCode key gives the list in code order. Each item keeps its code as data, which
    // chosenType and findData read back.
    Cursor c(session().access<FLT90>().table(), FLT90::TrCodeKey);
    while (c.next(&t))
      if (isAdditional(t.TrCode))
        m_type->addItem(q(t.Description.str()), int(t.TrCode));
    // No type starts chosen: chosenType gives 0 until the user picks one, and the posting refuses
    // that.
    m_type->setCurrentIndex(-1);

    connect(m_all, &QCheckBox::toggled, this, [this](bool all) { m_select->setEnabled(!all); });
    connect(m_select, &QPushButton::clicked, this, [this] {
      // The selection window changes the tags; takeListed then reads them again into the form's
      // list.
      callByName(session(), "SELECTANIMALS", NoRequest);
      takeListed();
    });
    connect(m_calendar, &QPushButton::clicked, this, [this] { pickDate(); });
    // activated fires only on the user's choice. show sets the stored type itself and calls
    // applyType after it.
    connect(m_type, &QComboBox::activated, this, [this](int) { applyType(); });
    connect(m_split, &QButtonGroup::idClicked, this, [this](int) { applyType(); });
    connect(m_account, &QLineEdit::textChanged, this, [this] { showAccount(); });
    // An account not on file opens the accounts as the user moves into its field or leaves it
    // with Tab.
    attachLookup(m_account,
                 {[this] { return isVisible() && accountOnFile() == CodeFound::NotOnFile; },
                  [this] { return lookUpAccount(); }});
    connect(ok, &QPushButton::clicked, this, [this] { post(); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  }

  void show(const FLT01& d) {
    m_number->setText(q(std::to_string(d.DocumentNumber)));
    m_dateEntry->setText(q(trimmed(formatDate("@d17", d.TrDate))));
    m_description->setText(q(d.Description.str()));
    m_account->setText(q(d.AccCode.str()));
    m_debit->setText(q(numberText("@n15.2", d.TrDebit.value(), 2)));
    m_credit->setText(q(numberText("@n15.2", d.TrCredit.value(), 2)));
    // kSplitNone has no button, so a document without a split shows none checked and OK asks for
    // one.
    if (QAbstractButton* r = m_split->button(d.SplitOption))
      r->setChecked(true);
    // A changed document shows its own type, as if it had been chosen.
    if (m_mode == PostingMode::Change) {
      // A type not in the list gives -1. The stop message is shown only for an additional code,
      // and either way the form is left with no type chosen.
      int at = m_type->findData(int(d.TrCode));
      if (at < 0 && isAdditional(d.TrCode))
        if (UserPort* port = session().userPort())
          port->stop(
              userText("The transaction type %1 is not on file.", {std::to_string(d.TrCode)}));
      m_type->setCurrentIndex(at);
      // This also resets the unused amount to 0.00 (both amounts when the split is per animal),
      // over what show just put there.
      applyType();
    }
    showAccount();
  }

  BYTE chosenType() const {
    // With no choice the index is -1 and the result is 0; otherwise it is the code stored with the
    // item, 10 or 11.
    return m_type->currentIndex() < 0 ? 0 : static_cast<BYTE>(m_type->currentData().toInt());
  }

  void applyType() {
    const int split = m_split->checkedId();
    const BYTE code = chosenType();
    // Example: split by number with code 11 enables only the credit and sets the debit to 0.00.
    // With no type yet, nothing here changes and both amounts stay as they were.
    if (split == kSplitByNumber && code != 0) {
      const bool debit = code == kTrAdditionalDebit;
      m_debit->setEnabled(debit);
      m_debitPrompt->setEnabled(debit);
      m_credit->setEnabled(!debit);
      m_creditPrompt->setEnabled(!debit);
      (debit ? m_credit : m_debit)->setText("0.00");
    } else if (split == kSplitPerAnimal) {
      for (QLineEdit* e : {m_debit, m_credit}) {
        e->setText("0.00");
        e->setEnabled(false);
      }
      m_debitPrompt->setEnabled(false);
      m_creditPrompt->setEnabled(false);
    }
  }

  void showAccount() {
    FLA10 a;
    a.clear();
    // Only the name label depends on this fetch; an account not on file leaves it blank.
    a.AccCode = m_account->text().trimmed().toStdString();
    m_accountName->setText(session().access<FLA10>().table().fetch(FLA10::AccCodeKey, &a)
                               ? q(a.Description.str())
                               : QString());
  }

  CodeFound accountOnFile() {
    return findCode(session().access<FLA10>(), FLA10::AccCodeKey,
                    m_account->text().trimmed().toStdString());
  }

  // The accounts to choose from; true when one was chosen.
  bool lookUpAccount() {
    // The chosen account is read from the FLA10 buffer that the accounts browse leaves filled.
    const bool chosen = callByName(session(), "ACCOUNTS", SelectRecord);
    if (chosen)
      m_account->setText(q(session().buffer<FLA10>().AccCode.str()));
    showAccount();
    return chosen;
  }

  void pickDate() { pickDateInto(session(), *m_dateEntry, "@d17", this); }

  // What the form holds, or nothing when an entry is not a value (its field gets the focus).
  std::optional<AdditionalInput> gather() {
    AdditionalInput in;
    in.mode = m_mode;
    in.documentNumber = m_documentNumber;
    in.asOpened = m_asOpened;
    in.salesGroup = m_salesGroup;
    in.allAnimals = m_all->isChecked();
    in.animals = m_listed;
    // checkedId is -1 with no split checked, which is stored as kSplitNone (0).
    in.splitOption = static_cast<BYTE>(m_split->checkedId() < 0 ? 0 : m_split->checkedId());
    in.trCode = chosenType();
    if (m_salesGroup != 0) {
      in.date = m_date;
    } else {
      // An entry that is not a date gives nothing, and gather stops there.
      std::optional<int32_t> date = takeDate(session(), m_dateEntry, "@d17");
      if (!date)
        return std::nullopt;
      in.date = *date;
    }
    in.description = m_description->text().toStdString();
    // An account typed and not on file is told; a blank one is the posting's to refuse.
    if (!codesOnFile(session(), {m_account}, [this](QLineEdit*) { return accountOnFile(); }))
      return std::nullopt;
    // The code is upper-cased for the posting; the lookups above use the text as typed.
    in.accountCode = m_account->text().trimmed().toUpper().toStdString();
    // Both amounts are always read, the disabled one too. It holds 0.00 after applyType, or the
    // shown document's amount.
    std::optional<Number> debit = amountOf(session(), m_debit);
    if (!debit)
      return std::nullopt;
    std::optional<Number> credit = amountOf(session(), m_credit);
    if (!credit)
      return std::nullopt;
    in.debit = *debit;
    in.credit = *credit;
    return in;
  }

  void post() {
    // The split is the first thing OK asks for, before any entry is read.
    if (m_split->checkedId() < 0) {
      // The refusal is shown straight away, without reading any entry, and the focus goes to the
      // first split radio.
      showPostingResult(session().userPort(), additionalRefusal(AdditionalField::SplitOption));
      if (QAbstractButton* b = m_split->button(kSplitByNumber))
        b->setFocus();
      return;
    }
    std::optional<AdditionalInput> in = gather();
    if (!in)
      return;
    // The camp question needs the window; it is set after gather, which only reads the controls.
    in->askCamp = campQuestionInWindow(session());
    AdditionalResult r;
    {
      // Override cursors stack: each question pops the wait cursor and pushes it back, so the
      // final restore leaves the stack as it was.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      r = postAdditional(session(), *in, [this](const std::string& code, const Number& preset) {
        // The amount is the user's: the normal cursor while it is asked.
        QApplication::restoreOverrideCursor();
        // 0 means cancelled; a negative answer keeps the preset, as the posting reads it.
        Number amount = ASKAMOUNT(session(), code, preset);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return amount;
      });
      QApplication::restoreOverrideCursor();
    }
    // A refusal, a failure or the nothing-posted warning is told here with the passed-over
    // animals; a run that wrote lines is told below.
    if (!r.anyLineWritten())
      showPostingResult(session().userPort(), r.passedOver, r.posting);
    // A refused or failed posting keeps the form open. A failure names no field (None), so the
    // focus stays where it was.
    if (!r.posting) {
      switch (r.field) {
      case AdditionalField::SplitOption:
        if (QAbstractButton* b = m_split->button(kSplitByNumber))
          b->setFocus();
        break;
      case AdditionalField::Date:
        m_dateEntry->setFocus();
        break;
      case AdditionalField::TransactionType:
        m_type->setFocus();
        break;
      case AdditionalField::Debit:
        m_debit->setFocus();
        break;
      case AdditionalField::Credit:
        m_credit->setFocus();
        break;
      case AdditionalField::Account:
        m_account->setFocus();
        break;
      case AdditionalField::None:
        break;
      }
      return;
    }
    if (r.anyLineWritten()) {
      // Credit is shown only when the debit total is zero and the credit is not: code 11 with a
      // total of 150.00 reports 150.00 as credit, anything else reports the debit.
      const bool credit = r.totalDebit.isZero() && !r.totalCredit.isZero();
      showPostingResult(session().userPort(), r.passedOver,
                        PostingResult::posted(postedForAnimalsText(
                            r.linesWritten, credit ? r.totalCredit : r.totalDebit, credit)));
    }
    // A sales-group form cannot choose other animals, so it closes even when nothing was posted,
    // as cancelled.
    if (r.anyLineWritten() || m_salesGroup != 0) {
      finish(r.anyLineWritten() ? RequestCompleted : RequestCancelled);
      return;
    }
    // Nothing posted: the user chooses animals, and the form stays open for another OK.
    callByName(session(), "SELECTANIMALS", NoRequest);
    takeListed();
  }

  // The tagged animals as they stand now are the form's list: OK posts those, whatever another
  // window or computer tags meanwhile. Unread, the posting reads the tags itself.
  void takeListed() {
    std::vector<std::string> codes;
    // A failed read leaves the previous list in place, and so does a form that never took one.
    const DbResult r = m_salesGroup != 0 ? taggedAnimals(session(), codes)
                                         : chosenAnimals(session(), false, codes);
    if (r)
      m_listed = std::move(codes);
  }

  PostingMode m_mode;
  LONG m_salesGroup;
  // Non-zero only with a sales group; see the constructor.
  LONG m_date;
  // In Add, init replaces the number passed in with the one taken from GETT01DOCNO.
  ULONG m_documentNumber;
  std::optional<FLT01> m_asOpened; // a change: the document as the form opened it
  ListedCodes m_listed;            // the tagged animals as the form took them

  QCheckBox* m_all = nullptr;
  QPushButton *m_select = nullptr, *m_calendar = nullptr;
  QButtonGroup* m_split = nullptr;
  QLineEdit *m_number = nullptr, *m_dateEntry = nullptr, *m_description = nullptr,
            *m_account = nullptr, *m_debit = nullptr, *m_credit = nullptr;
  QComboBox* m_type = nullptr;
  QLabel *m_accountName = nullptr, *m_debitPrompt = nullptr, *m_creditPrompt = nullptr;
};

} // namespace

std::unique_ptr<ProcedureWindow> makeAdditionalForm(Session& session, PostingMode mode,
                                                    LONG salesGroup, LONG date,
                                                    ULONG documentNumber) {
  return std::make_unique<AdditionalForm>(session, mode, salesGroup, date, documentNumber);
}

void ADDITTRANS(Session& session, LONG salesGroup, LONG date, ULONG documentNumber) {
  // The mode is taken once, now: a browse elsewhere may set the flag while the form is open.
  makeAdditionalForm(session, addOrChange(), salesGroup, date, documentNumber)->run();
}

Number ASKAMOUNT(Session& session, const std::string& animalCode, const Number& preset) {
  // The amount question uses the cost prompt with the AskAmount look, so the rule that 0 means
  // cancelled is askCost's.
  return askCost(session, {"AskAmount", CostPromptLook::CodeLabel}, animalCode, preset);
}

void DELANIMADDITTRANS(Session& session, ULONG documentNumber) {
  const AdditionalDeleteResult deleted = deleteAdditional(session, documentNumber);
  // The warnings and the outcome are shown whatever the delete returned, failure included.
  showPostingResult(session.userPort(), deleted.warnings, deleted.posting);
}

void registerAdditionalProcedures(ProcedureRegistry& registry) {
  // Registered with the defaults: no sales group, no date and document number 0.
  registry.add("ADDITTRANS", [](Session& s) { ADDITTRANS(s); });
  // The document deleted is whichever the caller left in the FLT01 buffer.
  registry.add("DELANIMADDITTRANS",
               [](Session& s) { DELANIMADDITTRANS(s, s.buffer<FLT01>().DocumentNumber); });
}

} // namespace ptl

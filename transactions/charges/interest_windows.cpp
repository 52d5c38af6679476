/*
 * Lists interest documents and posts new ones. InterestWindow browses FLT01 rows whose TrCode is
 * kTrInterest, shows each account's description from FLA10, and deletes the highlighted document
 * through deleteInterestDocument. Insert starts the INTERESTFORM procedure. InterestForm collects
 * a date, rate and account, looking the rate up in FLS90 and the account in FLA10 and opening the
 * INTERESTRATES or ACCOUNTS pick list through the session's GLOBALREQUEST and GLOBALRESPONSE, then
 * hands an InterestPosting to postInterest. m_picking is set while a pick list is open so that
 * focus and edit events during that time do not start a second look-up.
 */
#include "transactions/charges/interest_windows.h"

#include "data/account_lookup.h"
#include "data/dictionary.h"
#include "data/numbering.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/ok_cancel_row.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/posting_texts.h"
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
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace ptl {

namespace {

// The Description column has no field (index -1); its getter looks up each row's account code in
// FLA10. The getter keeps a pointer into the session, so the column is only usable while the
// session lives.
std::vector<ListColumn> interestColumns(Session& session) {
  const FileDesc& d = FLT01::desc();
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  auto* accounts = &session.access<FLA10>();
  auto description = [accounts](const void* r) {
    return accountDescription(*accounts, static_cast<const FLT01*>(r)->AccCode.str());
  };
  return {{"#", "@N10B", f("TrNumber"), 40, Qt::AlignRight, {}},
          {"Date", "@d17", f("TrDate"), 48, Qt::AlignRight, {}},
          {"%", "@N5.2", f("Percentage"), 24, Qt::AlignRight, {}},
          {"# Animals", "@n6", f("NumberAnimals"), 36, Qt::AlignRight, {}},
          {"Code", "@s4", f("AccCode"), 24, Qt::AlignLeft, {}},
          {"Description", "@s25", -1, 100, Qt::AlignLeft, description},
          {"Debit", "@n15.2", f("TrDebit"), 60, Qt::AlignRight, {}}};
}

// Both orders filter rows to interest lines (TrCode kTrInterest), so other transaction codes in
// FLT01 never show. The Trans# order steps on the document number, and the Date order steps on the
// date.
std::vector<BrowseOrder> interestOrders() {
  const FileDesc& d = FLT01::desc();
  auto interest = [](const void* r) { return static_cast<const FLT01*>(r)->TrCode == kTrInterest; };
  return {tabOrder("Tra&ns#", FLT01::TrNumberDocNo, LocatorKind::Step,
                   d.fieldIndex("DocumentNumber"), interest),
          tabOrder("D&ate", FLT01::DateKey, LocatorKind::Step, d.fieldIndex("TrDate"), interest)};
}

} // namespace

// ---- INTEREST ----

InterestWindow::InterestWindow(Session& session)
    : BrowseWindow(session, {"Interest", "Interest transactions", "Window", "PTL08", "Interest"},
                   session.access<FLT01>(), interestColumns(session), interestOrders()) {
  BrowseButtons b;
  b.change = "&Edit";
  b.help = "He&lp";
  // An interest document is never changed.
  b.hidden = {BrowseButton::Change};
  setButtons(b);
}

bool InterestWindow::init() {
  if (!openFiles({&session().access<FLA10>()}) || !BrowseWindow::init())
    return false;
  // Change is also disabled, in addition to being hidden.
  button(BrowseButton::Change)->setEnabled(false);
  // listReset does nothing until this is set.
  m_delete = button(BrowseButton::Delete);
  m_deleteQuestion =
      translatedText("Are you sure you want to delete the highlighted record?", "DeleteQuestion");
  m_deleteCaption = translatedText("Confirm delete", "DeleteCaption");
  // Zero-based columns 4 and 5 (Code and Description) share one "Account" heading.
  addColumnGroups({{4, 5, "Account"}});
  fitColumn(this, list(), 1, longestDate());
  // Each move of the highlight recomputes whether Delete is enabled.
  followHighlight([this] { listReset(); });
  listReset();
  return true;
}

void InterestWindow::listReset() {
  if (!m_delete)
    return;
  // Delete is enabled only when a row is highlighted, none of its animals are out (AnimOutCount <=
  // 0) and it has a date.
  const auto* doc = static_cast<const FLT01*>(model()->record(currentRow()));
  // A document some of whose animals have left the herd stays as it is.
  m_delete->setEnabled(doc && doc->AnimOutCount <= 0 && doc->TrDate != 0);
}

void InterestWindow::insertPosting() {
  startProcedure("INTERESTFORM", session(), [this] { INTERESTFORM(session()); });
}

void InterestWindow::deleteHighlighted() {
  const auto* row = static_cast<const FLT01*>(model()->record(currentRow()));
  // This repeats listReset's test, so a delete request that arrives while the button is disabled
  // does nothing.
  if (!row || row->AnimOutCount > 0 || row->TrDate == 0)
    return;
  const ULONG number = row->DocumentNumber;
  if (!confirm(session(), m_deleteQuestion, m_deleteCaption))
    return;
  // A refusal because a later interest document stands, or a failed write, comes back in
  // deleted.posting and is shown together with the warnings.
  const DocumentDeleteResult deleted =
      whileBusy([&] { return deleteInterestDocument(session(), number); });
  showPostingResult(session().userPort(), deleted.warnings, deleted.posting);
  listReset();
}

// ---- INTERESTFORM ----

InterestForm::InterestForm(Session& session, LONG salesGroup, LONG date)
    : ProcedureWindow(session,
                      {"InterestForm", "Transaction number :", "Window", "PTL08", "InterestForm"}),
      m_salesGroup(salesGroup), m_outDate(date) {
  auto* grid = new QGridLayout;
  m_all = new QCheckBox("All animals", this);
  m_all->setObjectName("?LOC:CHECK");
  m_all->setChecked(true);
  m_select = new QPushButton("Select animals", this);
  m_select->setObjectName("?BUTTON2");
  m_select->setAutoDefault(false);
  grid->addWidget(m_all, 0, 0, 1, 2);
  grid->addWidget(m_select, 0, 2, 1, 2, Qt::AlignLeft);

  // Each label is named after its entry's object name plus ":Prompt", which ties the two together.
  auto prompt = [this](const char* text, const char* control) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString(control) + ":Prompt");
    return l;
  };
  m_date = new QLineEdit(this);
  m_date->setObjectName("?LOC:DATE");
  m_date->setMaximumWidth(m_date->fontMetrics().horizontalAdvance(QString(14, '0')));
  markDateEntry(m_date, "@d17");
  m_calendar = new QPushButton("...", this);
  m_calendar->setObjectName("?BUTTON3");
  m_calendar->setAutoDefault(false);
  m_calendar->setMaximumWidth(32);
  grid->addWidget(prompt("Date :", "?LOC:DATE"), 1, 0);
  grid->addWidget(m_date, 1, 1);
  grid->addWidget(m_calendar, 1, 2, Qt::AlignLeft);

  m_rate = new QLineEdit(this);
  m_rate->setObjectName("?T01:PERCENTAGE");
  markNumberEntry(session, m_rate, "@N5.2B");
  m_rate->setMaximumWidth(m_rate->fontMetrics().horizontalAdvance(QString(9, '0')));
  m_rate->installEventFilter(this);
  // Leaving the rate with Tab opens the rates list only when no pick is under way and the typed
  // rate is not in FLS90.
  attachLookup(m_rate, {[this] { return !m_picking && !rateOnFile(); },
                        [this] { return lookUpRate(); }, false});
  grid->addWidget(prompt("Percentage :", "?T01:PERCENTAGE"), 2, 0);
  grid->addWidget(m_rate, 2, 1);

  m_account = new QLineEdit(this);
  m_account->setObjectName("?S90:ACCCODE");
  m_account->setMaxLength(4);
  m_account->setMaximumWidth(m_account->fontMetrics().horizontalAdvance(QString(7, 'W')));
  m_description = new QLabel(this);
  m_description->setObjectName("?A10:DESCRIPTION");
  m_description->setMinimumWidth(m_description->fontMetrics().horizontalAdvance(QString(25, 'x')));
  grid->addWidget(prompt("Account :", "?S90:ACCCODE"), 3, 0);
  grid->addWidget(m_account, 3, 1);
  grid->addWidget(m_description, 3, 2, 1, 2);
  grid->setColumnStretch(3, 1);

  auto [ok, cancel, buttons] = okCancelRow(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Animals can be selected only when All animals is unchecked.
  connect(m_all, &QCheckBox::toggled, this, [this](bool all) { m_select->setEnabled(!all); });
  connect(m_select, &QPushButton::clicked, this, [this] { selectAnimals(); });
  connect(m_calendar, &QPushButton::clicked, this, [this] { pickDate(); });
  connect(ok, &QPushButton::clicked, this, [this] { post(); });
  connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  connect(m_account, &QLineEdit::editingFinished, this, [this] {
    if (m_picking || !m_account->isModified())
      return;
    // Clearing the modified flag before the look-up means one edit is looked up only once.
    m_account->setModified(false);
    lookUpAccount();
  });
  // Left with Tab while not on file, the rate and the account open their lists at once.
  attachLookup(m_account, {[this] { return !m_picking && accountOnFile() == CodeFound::NotOnFile; },
                           [this] {
                             m_account->setModified(false);
                             return lookUpAccount();
                           },
                           false});
}

bool InterestForm::init() {
  Session& s = session();
  if (!openFiles({&s.access<FLS90>(), &s.access<FLA10>()}))
    return false;
  // The next document number is taken for the title. The posting's own number comes back in the
  // result.
  s.buffer<FLT01>().clear();
  m_documentNumber = GETT01DOCNO(s);
  setTitleValue(std::to_string(m_documentNumber));
  // Asked for in both modes, so the translator knows it whichever mode opens.
  const std::string groupTitle = translatedText("Interest on Outgroup", "OutGroupTitle");
  m_select->setEnabled(!m_all->isChecked());
  // This is sales-group mode. The date is fixed to the out date and the choice of animals is
  // locked, so m_listed stays empty. The title shows the group number instead of the document
  // number.
  if (m_outDate != 0) {
    m_date->setText(QString::fromStdString(formatDate("@d17", m_outDate)).trimmed());
    m_all->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_all, m_select, m_date, m_calendar})
      w->setEnabled(false);
    setModeTitle(groupTitle);
    setTitleValue(std::to_string(m_salesGroup));
    m_rate->setFocus();
  } else {
    m_all->setFocus();
    // The form's list: OK charges these, whatever another window or computer tags meanwhile.
    m_listed = taggedNow(s);
  }
  return true;
}

void InterestForm::reject() {
  finish(RequestCancelled);
}

std::optional<Number> InterestForm::rate() {
  // The picture gives two decimals, so "12.5" is read as 1250 and becomes 12.50. Text that does
  // not parse gives nullopt.
  std::optional<int64_t> scaled =
      parseNumber(Picture::parse("@N5.2B"), m_rate->text().toStdString(), 2);
  if (!scaled)
    return std::nullopt;
  return Number::scaled(*scaled, 2);
}

void InterestForm::showAccount() {
  auto& a10 = session().access<FLA10>();
  a10.record.clear();
  a10.record.AccCode = m_account->text().toStdString();
  bool found = !a10.record.AccCode.blank() && a10.tryFetch(FLA10::AccCodeKey) == Level::Benign;
  m_description->setText(found ? QString::fromStdString(a10.record.Description.str()) : QString());
}

bool InterestForm::rateOnFile() {
  auto& s90 = session().access<FLS90>();
  // Saving and restoring FLS90's state keeps this check from disturbing the record buffer that
  // lookUpRate and the pick list use.
  FileManager::State kept = s90.saveState();
  std::optional<Number> typed = rate();
  s90.record.clear();
  // The key field is an SREAL, so the typed rate goes through double. A rate that does not parse
  // is searched as 0, but it is never reported as on file.
  s90.record.InterestRate = static_cast<SREAL>(typed ? typed->toDouble() : 0.0);
  const bool found = typed && s90.tryFetch(FLS90::RateKey) == Level::Benign;
  s90.restoreState(kept);
  return found;
}

CodeFound InterestForm::accountOnFile() {
  const QString code = m_account->text();
  // A blank account counts as not on file, so leaving a blank account with Tab opens the accounts
  // list.
  if (code.trimmed().isEmpty())
    return CodeFound::NotOnFile;
  return findCode(session().access<FLA10>(), FLA10::AccCodeKey, code.toStdString());
}

// Unlike rateOnFile, this leaves the found or picked FLS90 record in the buffer, because its
// AccCode then fills the account field.
bool InterestForm::lookUpRate() {
  auto& s90 = session().access<FLS90>();
  std::optional<Number> typed = rate();
  s90.record.clear();
  s90.record.InterestRate = static_cast<SREAL>(typed ? typed->toDouble() : 0.0);
  bool found = s90.tryFetch(FLS90::RateKey) == Level::Benign;
  if (!found) {
    m_picking = true;
    session().GLOBALREQUEST = SelectRecord;
    // On a completed pick, the chosen rate is in s90.record. It is written back into the field in
    // the rate's picture.
    callProcedure("INTERESTRATES", session(), session().errors);
    m_picking = false;
    found = session().GLOBALRESPONSE == RequestCompleted;
    if (found)
      m_rate->setText(QString::fromStdString(
                          formatNumber("@N5.2B", static_cast<double>(s90.record.InterestRate)))
                          .trimmed());
  }
  // A rate found or chosen brings its account.
  if (found)
    m_account->setText(QString::fromStdString(s90.record.AccCode.str()));
  showAccount();
  return found;
}

bool InterestForm::lookUpAccount() {
  auto& a10 = session().access<FLA10>();
  a10.record.clear();
  a10.record.AccCode = m_account->text().toStdString();
  if (!a10.record.AccCode.blank() && a10.tryFetch(FLA10::AccCodeKey) == Level::Benign) {
    showAccount();
    return true;
  }
  // On a miss, the accounts list opens for picking. If the pick is cancelled, focus goes back to
  // the account field.
  m_picking = true;
  session().GLOBALREQUEST = SelectRecord;
  callProcedure("ACCOUNTS", session(), session().errors);
  m_picking = false;
  const bool chosen = session().GLOBALRESPONSE == RequestCompleted;
  if (chosen)
    m_account->setText(QString::fromStdString(a10.record.AccCode.str()));
  else
    m_account->setFocus();
  // showAccount runs in every case, so the description is blanked when the code is still not on
  // file.
  showAccount();
  return chosen;
}

bool InterestForm::eventFilter(QObject* watched, QEvent* event) {
  // The look-up is queued with a zero-delay timer so it runs after the focus change has finished,
  // not inside the focus event.
  if (watched == m_rate && event->type() == QEvent::FocusIn && !m_picking) {
    // The user's own move into the rate looks it up; focus coming back from the rates list does
    // not open it again.
    Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason ||
        why == Qt::ShortcutFocusReason)
      QTimer::singleShot(0, this, [this] { lookUpRate(); });
  }
  return ProcedureWindow::eventFilter(watched, event);
}

void InterestForm::selectAnimals() {
  // After the tagging procedure returns, the form's list is taken again from what is tagged now.
  session().GLOBALREQUEST = NoRequest;
  callProcedure("SELECTANIMALS", session(), session().errors);
  m_listed = taggedNow(session());
}

void InterestForm::pickDate() {
  pickDateInto(session(), *m_date, "@d17", this);
}

void InterestForm::post() {
  InterestPosting p;
  // The checks run in order: date, then rate, then account. A nullopt or false from any of them
  // stops the post before anything is built.
  std::optional<int32_t> date =
      m_outDate != 0 ? std::optional<int32_t>(m_outDate) : takeDate(session(), m_date, "@d17");
  if (!date)
    return;
  std::optional<int64_t> r = takeNumber(session(), m_rate, "@N5.2B");
  if (!r)
    return;
  // An account typed and not on file is told; a blank one is the posting's to refuse.
  if (!codesOnFile(session(), {m_account}, [this](QLineEdit*) { return accountOnFile(); }))
    return;
  p.date = *date;
  // The rate was taken with two decimals, so 1250 becomes 12.50 percent.
  p.rate = Number::scaled(*r, 2);
  p.allAnimals = m_all->isChecked();
  p.animals = m_listed;
  p.account = m_account->text().toStdString();
  p.forSalesGroup = m_outDate != 0;
  // In herd mode m_salesGroup is 0, and forSalesGroup is false.
  p.salesGroup = static_cast<ULONG>(m_salesGroup);

  InterestResult outcome = whileBusy([&] { return postInterest(session(), p); });
  // A refusal or failed write leaves the form open and moves focus to the field the result names,
  // if it names one.
  if (!outcome.posting) {
    showPostingResult(session().userPort(), outcome.posting);
    if (outcome.field == InterestField::Date)
      m_date->setFocus();
    else if (outcome.field == InterestField::Percentage)
      m_rate->setFocus();
    else if (outcome.field == InterestField::Account)
      m_account->setFocus();
    return;
  }
  // What was charged and what was passed over, in one message.
  if (outcome.charged < 1) {
    const std::string none = userText(kNoAnimalsChargedText); // the texts: messageEnglish
    showPostingResult(session().userPort(), outcome.passedOver, PostingResult::refused(none));
    return; // stays open; nothing was written
  }
  // The posted document's number is kept so documentNumber() can report it.
  m_documentNumber = outcome.documentNumber;
  showPostingResult(session().userPort(), outcome.passedOver,
                    PostingResult::posted(postedForAnimalsText(outcome.charged, outcome.total)));
  finish(RequestCompleted);
}

// ---- procedures ----

std::unique_ptr<ProcedureWindow> makeInterestWindow(Session& session) {
  return std::make_unique<InterestWindow>(session);
}

void INTEREST(Session& session) {
  InterestWindow w(session);
  w.run();
}

void INTERESTFORM(Session& session, LONG salesGroup, LONG date) {
  InterestForm f(session, salesGroup, date);
  f.run();
}

void RECALCULATEINTEREST(Session& session) {
  showPostingResult(session.userPort(), recalculateInterest(session));
}

void registerInterestProcedures(ProcedureRegistry& registry) {
  registry.add("INTEREST", INTEREST);
  // The registry calls the form with the session alone, so it opens in herd mode with group 0 and
  // date 0.
  registry.add("INTERESTFORM", [](Session& s) { INTERESTFORM(s); });
  registry.add("RECALCULATEINTEREST", RECALCULATEINTEREST);
}

} // namespace ptl

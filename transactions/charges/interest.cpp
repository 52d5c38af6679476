#include "transactions/charges/interest.h"

#include "data/account_lookup.h"
#include "data/numbering.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "transactions/posting/posting_model.h"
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

using Money = PTL_DEC(7, 2);

// Calls `line` for every line of the animal (T10:AnimKey: in the order they were written).
template <class Each> DbResult forEachLine(Table& t10, std::string_view animal, Each&& line) {
  FLT10 probe;
  probe.clear();
  probe.AnimalCode = animal;
  Cursor c(t10, FLT10::AnimKey);
  c.setRange(1, &probe, &probe);
  DbResult r;
  FLT10 l;
  while (readNext(c, &l, r))
    line(l, c.position());
  return r;
}

std::string lastDateText(const FLA01& animal) {
  // The code keeps its full width here, trailing blanks and all.
  const std::string code(animal.AnimalCode.view());
  if (afrikaans())
    return "Transaksie datum voor dier " + code +
           "se laaste rente datum. |Geen transaksie vir dier gepos!";
  return "Transaction date before animal " + code +
         "'s last interest date. |No transaction posted for animal!";
}

std::string tooLargeText(const FLA01& animal) {
  const std::string code = animal.AnimalCode.str();
  if (afrikaans())
    return "Die rente op dier " + code + " is te groot om te pos. |Geen transaksie vir dier gepos!";
  return "The interest on animal " + code +
         " is too large to post. |No transaction posted for "
         "animal!";
}

DbResult recalculate(Table& a01, Table& t10) {
  std::vector<std::pair<std::int64_t, FLA01>> animals;
  {
    Cursor c(a01, -1);
    DbResult r;
    FLA01 a;
    while (readNext(c, &a, r))
      animals.emplace_back(c.position(), a);
    if (!r)
      return r;
  }
  for (auto& [position, animal] : animals) {
    bool any = false, anyInterest = false, opening = false;
    Number sum, openingDebit, otherDebits;
    LONG lastInterest = 0, purchase = 0, openingDate = 0;
    DbResult r = forEachLine(t10, animal.AnimalCode.view(), [&](const FLT10& l, std::int64_t) {
      any = true;
      switch (l.TrCode) {
      case kTrInterest:
        sum += l.Debit.value();
        // Interest lines carry increasing dates; the latest holds whatever order they are read.
        if (!anyInterest || l.Date > lastInterest)
          lastInterest = l.Date;
        anyInterest = true;
        break;
      case kTrPurchase:
        purchase = l.Date;
        break;
      case kTrOpening:
        opening = true;
        openingDebit += l.Debit.value();
        openingDate = std::max(openingDate, l.Date);
        break;
      case kTrFeeding:
      case kTrTreatment:
      case kTrAdditionalDebit:
      case kTrAdditionalCredit:
        otherDebits += l.Debit.value();
        break;
      default:
        break;
      }
    });
    if (!r)
      return r;
    if (!any)
      continue; // an animal without lines is left as it is
    LONG date = anyInterest ? lastInterest : purchase;
    if (opening) {
      // Brought over from an old data set: its opening line states its old interest within the
      // sum of its old costs. Its interest is what that sum leaves besides the opening parts of
      // its feed, other and veterinary costs (each total less its own lines), plus its interest
      // lines; without an interest line it was last charged when the upgrade says, or, after an
      // interest posting since wrote over that date, on the opening line's date at the latest.
      sum += openingDebit + otherDebits - animal.AnimalFeedCosts.value() -
             animal.AnimalOtherCosts.value() - animal.AnimalVetCosts.value();
      if (!anyInterest)
        date = animal.LastInterestDate <= openingDate ? animal.LastInterestDate : openingDate;
    }
    Money total;
    if (!total.tryAssign(sum))
      return {DbStatus::Error,
              "The interest of animal " + animal.AnimalCode.str() + " does not fit its total"};
    if (animal.AnimalInterest.raw() == total.raw() && animal.LastInterestDate == date)
      continue;
    animal.AnimalInterest = total;
    animal.LastInterestDate = date;
    if (DbResult put = a01.update(position, &animal); !put)
      return put;
  }
  return {};
}

} // namespace

Number dailyFactor(const Number& ratePercent) {
  return (Number(1) + ratePercent / Number(100) / Number(365)).rounded(8);
}

Number interestOn(const Number& debits, const Number& ratePercent, LONG days) {
  if (days <= 0)
    return Number::scaled(0, 2);
  return (dailyFactor(ratePercent).pow(days) * debits - debits).rounded(2);
}

InterestOutcome postInterest(Session& session, const InterestPosting& posting) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  InterestOutcome out;
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok()) {
    out.error = "The files could not be opened";
    return out;
  }
  Number total;
  bool nothingCharged = false;
  const PostingResult result = runPosting(a01.database(), [&]() {
    DbResult r;
    // Numbers taken inside the transaction: no other user can take the same ones before the
    // document is written.
    {
      out.documentNumber = GETT01DOCNO(session);
      out.trNumber = GETT01TRNUMBER(session, kTrInterest);
      if (out.documentNumber == 0 || out.trNumber == 0)
        r = {DbStatus::Error, "No document number is left", 0};
    }
    std::vector<std::pair<std::int64_t, FLA01>> chosen;
    if (r) {
      Cursor c(a01.table(), FLA01::AnimalCodeKey);
      FLA01 a;
      while (readNext(c, &a, r)) {
        bool inHerd = a.Status == kInHerd;
        bool take = posting.allAnimals ? inHerd : (inHerd && a.Checked == 1);
        if (!posting.allAnimals && posting.forSalesGroup && a.SalesGroup == posting.salesGroup)
          take = true;
        if (take)
          chosen.emplace_back(c.position(), a);
      }
    }
    for (auto it = chosen.begin(); r && it != chosen.end(); ++it) {
      auto& [position, animal] = *it;
      if (animal.LastInterestDate >= posting.date) {
        out.refusals.push_back(lastDateText(animal));
        continue;
      }
      Number sum;
      r = forEachLine(t10.table(), animal.AnimalCode.view(), [&](const FLT10& l, std::int64_t) {
        if (l.Date <= posting.date)
          sum += l.Debit.value(); // every debit counts, earlier interest included
      });
      if (!r)
        break;
      // The interest must fit the line, the animal's total and the document's total.
      Money interest, animalTotal, documentTotal;
      bool fits = false;
      try {
        Number charged = interestOn(sum, posting.rate, posting.date - animal.LastInterestDate);
        fits = interest.tryAssign(charged) &&
               animalTotal.tryAssign(animal.AnimalInterest.value() + charged) &&
               documentTotal.tryAssign(total + charged);
      } catch (const DecimalOverflow&) {
        fits = false;
      }
      if (!fits) {
        out.refusals.push_back(tooLargeText(animal));
        continue;
      }
      animal.AnimalInterest = animalTotal;
      animal.LastInterestDate = posting.date;
      if (r = a01.table().update(position, &animal); !r)
        break;
      FLT10 line;
      line.clear();
      line.AnimalCode = animal.AnimalCode;
      line.Date = posting.date;
      line.DocumentNumber = out.documentNumber;
      line.CampCode = " ";
      line.Debit = interest;
      line.TrCode = kTrInterest;
      line.AccountCode = posting.account;
      line.SalesGroup = posting.forSalesGroup ? static_cast<LONG>(posting.salesGroup) : 0;
      if (r = t10.table().insert(&line); !r)
        break;
      total = documentTotal;
      ++out.charged;
    }
    if (r && out.charged > 0) {
      FLT01 doc;
      doc.clear();
      doc.DocumentNumber = out.documentNumber;
      doc.TrCode = kTrInterest;
      doc.TrNumber = out.trNumber;
      doc.TrDate = posting.date;
      doc.Description = "Interest";
      doc.TrDebit = total;
      doc.AccCode = posting.account;
      doc.MonthDesc = GETMONTHDESC(session, posting.date);
      doc.NumberAnimals = out.charged;
      doc.LookUpdate = lookUpdateText(posting.date);
      if (!doc.Percentage.tryAssign(posting.rate))
        r = {DbStatus::Error, "The rate " + posting.rate.toString() + " does not fit the document",
             0};
      doc.SalesGroup = posting.forSalesGroup ? posting.salesGroup : 0;
      if (r)
        r = t01.table().insert(&doc);
    }
    // No animal charged: nothing is written, not even the numbers taken.
    if (r && out.charged == 0) {
      nothingCharged = true;
      return failedWrite("");
    }
    return r;
  });
  if (!result && !nothingCharged) {
    InterestOutcome failed;
    failed.error = result.messageOr("The interest could not be posted");
    return failed;
  }
  out.total = total;
  return out;
}

std::string deleteInterestDocument(Session& session, ULONG documentNumber) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok())
    return "The files could not be opened";
  const PostingResult result = runPosting(a01.database(), [&]() {
    FLT01 doc;
    doc.clear();
    doc.DocumentNumber = documentNumber;
    std::int64_t docPosition = 0;
    DbResult r = t01.table().fetch(FLT01::DocumentNoKey, &doc, &docPosition);
    std::vector<std::int64_t> lines;
    if (r)
      r = forEachDocumentLine(t10.table(), documentNumber,
                              [&lines](std::int64_t at, const FLT10&) { lines.push_back(at); });
    for (std::size_t i = 0; r && i < lines.size(); ++i)
      r = t10.table().remove(lines[i]);
    if (r)
      r = t01.table().remove(docPosition);
    // The lines went without touching the animals: their interest is rebuilt from what is left.
    if (r)
      r = recalculate(a01.table(), t10.table());
    return r;
  });
  return result ? std::string() : result.messageOr("The interest document could not be deleted");
}

std::string recalculateInterest(Session& session) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return "The files could not be opened";
  const PostingResult r =
      runPosting(a01.database(), [&]() { return recalculate(a01.table(), t10.table()); });
  return r ? std::string() : r.messageOr("The interest could not be recalculated");
}

// ---- windows ----

namespace {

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

std::vector<BrowseOrder> interestOrders() {
  const FileDesc& d = FLT01::desc();
  auto interest = [](const void* r) { return static_cast<const FLT01*>(r)->TrCode == kTrInterest; };
  return {tabOrder("&Trans#", FLT01::TrNumberDocNo, LocatorKind::Step,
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
  b.help = "&Help";
  setButtons(b);
}

bool InterestWindow::init() {
  if (!openFiles({&session().access<FLA10>()}) || !BrowseWindow::init())
    return false;
  // An interest document is never changed.
  if (auto* edit = findChild<QPushButton*>("?Change")) {
    edit->hide();
    edit->setEnabled(false);
  }
  m_delete = findChild<QPushButton*>("?Delete");
  addColumnGroups({{4, 5, "Account"}});
  fitColumn(this, list(), 1, longestDate());
  connect(list()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { listReset(); });
  listReset();
  return true;
}

void InterestWindow::listReset() {
  if (!m_delete)
    return;
  const auto* doc = static_cast<const FLT01*>(model()->record(currentRow()));
  // A document some of whose animals have left the herd stays as it is.
  m_delete->setEnabled(doc && doc->AnimOutCount <= 0 && doc->TrDate != 0);
}

void InterestWindow::insertPosting() {
  INTERESTFORM(session());
  refresh();
}

void InterestWindow::deleteHighlighted() {
  const auto* row = static_cast<const FLT01*>(model()->record(currentRow()));
  if (!row || row->AnimOutCount > 0 || row->TrDate == 0)
    return;
  const ULONG number = row->DocumentNumber;
  UserPort* port = session().userPort();
  if (!port ||
      port->message("Are you sure you want to delete the highlighted record?", "Confirm delete",
                    Icon::Question, ButtonYes | ButtonNo, ButtonYes) != ButtonYes)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string error = deleteInterestDocument(session(), number);
  QApplication::restoreOverrideCursor();
  showPostingResult(session().userPort(), PostingResult::fromError(error));
  int at = currentRow();
  refresh();
  if (model()->record(currentRow()) == nullptr)
    selectRow(std::min(at, model()->rowCount() - 1));
  listReset();
}

// ---- INTERESTFORM ----

InterestForm::InterestForm(Session& session, LONG salesGroup, LONG date)
    : ProcedureWindow(
          session,
          [] {
            WindowIdentity id{"InterestForm", "Interest form", "Window", "PTL08", "InterestForm"};
            id.translated = false;
            return id;
          }()),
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
  m_rate->setAlignment(Qt::AlignRight);
  m_rate->setMaximumWidth(m_rate->fontMetrics().horizontalAdvance(QString(9, '0')));
  m_rate->installEventFilter(this);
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

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("?OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("?CANCEL");
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(m_all, &QCheckBox::toggled, this, [this](bool all) { m_select->setEnabled(!all); });
  connect(m_select, &QPushButton::clicked, this, [this] { selectAnimals(); });
  connect(m_calendar, &QPushButton::clicked, this, [this] { pickDate(); });
  connect(ok, &QPushButton::clicked, this, [this] { post(); });
  connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  connect(m_account, &QLineEdit::editingFinished, this, [this] {
    if (m_picking || !m_account->isModified())
      return;
    m_account->setModified(false);
    lookUpAccount();
  });
}

bool InterestForm::init() {
  Session& s = session();
  if (!openFiles({&s.access<FLS90>(), &s.access<FLA10>()}))
    return false;
  s.buffer<FLT01>().clear();
  m_documentNumber = GETT01DOCNO(s);
  const bool af = afrikaans();
  std::string caption =
      (af ? "Transaksie nommer : " : "Transaction number : ") + std::to_string(m_documentNumber);
  m_select->setEnabled(!m_all->isChecked());
  if (m_outDate != 0) {
    m_date->setText(QString::fromStdString(formatDate("@d17", m_outDate)).trimmed());
    m_all->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_all, m_select, m_date, m_calendar})
      w->setEnabled(false);
    caption = (af ? "Rente op Uit groep " : "Interest on Outgroup ") + std::to_string(m_salesGroup);
    m_rate->setFocus();
  } else {
    m_all->setFocus();
  }
  setWindowTitle(QString::fromStdString(caption));
  return true;
}

void InterestForm::reject() {
  finish(RequestCancelled);
}

std::optional<Number> InterestForm::rate() {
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

void InterestForm::lookUpRate() {
  auto& s90 = session().access<FLS90>();
  std::optional<Number> typed = rate();
  s90.record.clear();
  s90.record.InterestRate = static_cast<SREAL>(typed ? typed->toDouble() : 0.0);
  bool found = s90.tryFetch(FLS90::RateKey) == Level::Benign;
  if (!found) {
    m_picking = true;
    session().GLOBALREQUEST = SelectRecord;
    ProcedureRegistry::instance().call("INTERESTRATES", session(), session().errors);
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
}

void InterestForm::lookUpAccount() {
  auto& a10 = session().access<FLA10>();
  a10.record.clear();
  a10.record.AccCode = m_account->text().toStdString();
  if (a10.record.AccCode.blank() || a10.tryFetch(FLA10::AccCodeKey) != Level::Benign) {
    m_picking = true;
    session().GLOBALREQUEST = SelectRecord;
    ProcedureRegistry::instance().call("ACCOUNTS", session(), session().errors);
    m_picking = false;
    if (session().GLOBALRESPONSE == RequestCompleted)
      m_account->setText(QString::fromStdString(a10.record.AccCode.str()));
    else
      m_account->setFocus();
  }
  showAccount();
}

bool InterestForm::eventFilter(QObject* watched, QEvent* event) {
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
  session().GLOBALREQUEST = NoRequest;
  ProcedureRegistry::instance().call("SELECTANIMALS", session(), session().errors);
}

void InterestForm::pickDate() {
  std::optional<int32_t> typed = parseDate(Picture::parse("@d17"), m_date->text().toStdString());
  LONG chosen = CALENDAR(session(), typed.value_or(0), this);
  m_date->setText(QString::fromStdString(formatDate("@d17", chosen)).trimmed());
}

void InterestForm::post() {
  InterestPosting p;
  std::optional<int32_t> date =
      m_outDate != 0 ? std::optional<int32_t>(m_outDate) : takeDate(session(), m_date, "@d17");
  if (!date)
    return;
  std::optional<Number> r = rate();
  if (!r) {
    m_rate->setFocus();
    return;
  }
  p.date = *date;
  p.rate = *r;
  p.allAnimals = m_all->isChecked();
  p.account = m_account->text().toStdString();
  p.forSalesGroup = m_outDate != 0;
  p.salesGroup = static_cast<ULONG>(m_salesGroup);

  QApplication::setOverrideCursor(Qt::WaitCursor);
  InterestOutcome outcome = postInterest(session(), p);
  QApplication::restoreOverrideCursor();
  UserPort* port = session().userPort();
  if (port)
    for (const std::string& text : outcome.refusals)
      port->message(text, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
  if (outcome.failed()) {
    showPostingResult(session().userPort(), PostingResult::fromError(outcome.error));
    return;
  }
  if (outcome.charged < 1) {
    if (port)
      port->message(afrikaans() ? kNoAnimalsChargedTextAf : kNoAnimalsChargedText, productTitle(),
                    Icon::Exclamation, ButtonOk, ButtonOk);
    return; // stays open; nothing was written
  }
  m_documentNumber = outcome.documentNumber;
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
  showPostingResult(session.userPort(), PostingResult::fromError(recalculateInterest(session)));
}

void registerInterestProcedures(ProcedureRegistry& registry) {
  registry.add("INTEREST", INTEREST);
  registry.add("INTERESTFORM", [](Session& s) { INTERESTFORM(s); });
  registry.add("RECALCULATEINTEREST", RECALCULATEINTEREST);
}

} // namespace ptl

#include "transactions/charges/additional.h"

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/numbering.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/user_port.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/shown_text.h"
#include "transactions/posting/posting_model.h"
#include "transactions/posting/retagging.h"
#include "transactions/lists/transaction_browses.h"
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
#include <vector>

namespace ptl {

namespace {

void warn(Session& session, const std::string& text) {
  showPostingResult(session.userPort(), PostingResult::refused(text));
}

bool isAdditional(BYTE code) {
  return code == kTrAdditionalDebit || code == kTrAdditionalCredit;
}

// The animals a run takes, in code order.
DbResult takenAnimals(Session& session, const AdditionalInput& in,
                      std::vector<std::string>& codes) {
  if (in.salesGroup == 0)
    return chosenAnimals(session, in.allAnimals, codes);
  // For a sales group the animals may already be out: the tag alone decides.
  Cursor c(session.access<FLA01>().table(), FLA01::AnimalCodeKey);
  c.readOnly({FLA01::desc().fieldIndex("Checked")});
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r))
    if (a.Checked == 1)
      codes.push_back(a.AnimalCode.str());
  return r;
}

// The animal's line of the document; false when it has none (or on a read error, which the write
// that follows meets again).
bool lineOf(Table& lines, const std::string& code, ULONG document, FLT10& line,
            std::int64_t* position = nullptr) {
  line.clear();
  line.AnimalCode = code;
  line.DocumentNumber = document;
  return static_cast<bool>(lines.fetch(FLT10::AnimDocKey, &line, position));
}

// One animal as the questions left it.
struct Plan {
  std::string code;
  std::string lineCamp; // the camp its line carries
  bool asked = false;   // split per animal: an amount was asked
  Number answer;        // the answer to it
};

// What one run writes, inside its transaction.
class AdditionalWriter {
public:
  // `shares`: split by number, each posted animal's part of the total, in the order posted.
  AdditionalWriter(Session& session, const AdditionalInput& in, std::vector<Number> shares)
      : m_session(session), m_in(in), m_shares(std::move(shares)),
        m_animals(session.access<FLA01>().table()), m_lines(session.access<FLT10>().table()),
        m_documents(session.access<FLT01>().table()) {}

  DbResult number() {
    m_document.clear();
    if (m_in.mode == PostingMode::Add) {
      // Taken inside the transaction, so that no other user can take the same number.
      m_documentNumber = GETT01DOCNO(m_session);
      if (m_documentNumber == 0)
        return failedWrite("No document number is left for a new transaction.");
      return {};
    }
    m_document.DocumentNumber = m_in.documentNumber;
    if (DbResult r = m_documents.fetch(FLT01::DocumentNoKey, &m_document, &m_position); !r)
      return r.status == DbStatus::NotFound
                 ? failedWrite("Transaction " + std::to_string(m_in.documentNumber) +
                               " is not on file.")
                 : r;
    m_documentNumber = m_document.DocumentNumber;
    return {};
  }

  DbResult postAnimal(const Plan& plan, std::size_t index) {
    FLA01 a;
    a.clear();
    a.AnimalCode = plan.code;
    std::int64_t animalPosition = 0;
    if (DbResult r = m_animals.fetch(FLA01::AnimalCodeKey, &a, &animalPosition); !r)
      return r;

    FLT10 line;
    std::int64_t linePosition = 0;
    const bool stored = m_in.mode == PostingMode::Change &&
                        lineOf(m_lines, plan.code, m_documentNumber, line, &linePosition);
    if (stored) {
      a.AnimalOtherCosts -= line.Debit.value();
      a.AnimalIncome -= line.Credit.value();
    } else {
      line.clear();
      line.AnimalCode = plan.code;
      line.DocumentNumber = m_documentNumber;
    }
    line.Date = m_in.date;
    line.CampCode = plan.lineCamp;
    line.TrCode = m_in.trCode;
    line.AccountCode = m_in.accountCode;
    line.SalesGroup = m_in.salesGroup;

    bool keep = true;
    if (m_in.splitOption == kSplitByNumber) {
      const bool debit = m_in.trCode == kTrAdditionalDebit;
      line.Debit = debit ? m_shares.at(index) : Number(0);
      line.Credit = debit ? Number(0) : m_shares.at(index);
    } else {
      const bool debit = m_in.trCode == kTrAdditionalDebit;
      // A negative answer keeps the amount the line had; it still counts in the document.
      if (!plan.answer.isNegative()) {
        if (debit)
          line.Debit = plan.answer;
        else
          line.Credit = plan.answer;
      }
      keep = !line.Debit.isZero() || !line.Credit.isZero();
    }

    if (keep) {
      if (DbResult r = stored ? m_lines.update(linePosition, &line) : m_lines.insert(&line); !r)
        return r;
      a.AnimalOtherCosts += line.Debit.value();
      a.AnimalIncome += line.Credit.value();
      ++m_written;
    } else if (stored) {
      // A cancelled amount takes the animal out of the posting: its old line goes too.
      if (DbResult r = m_lines.remove(linePosition); !r)
        return r;
    }
    return m_animals.update(animalPosition, &a);
  }

  DbResult writeDocument() {
    FLT01& d = m_document;
    if (m_in.mode == PostingMode::Add) {
      d.clear();
      d.DocumentNumber = m_documentNumber;
    }
    d.TrCode = m_in.trCode;
    d.TrDate = m_in.date;
    d.Description = m_in.description;
    d.AccCode = m_in.accountCode;
    // The document holds what its lines hold: in a change, also the lines of animals this run
    // did not take.
    Number debit, credit;
    LONG lines = 0;
    if (DbResult r = forEachDocumentLine(m_lines, m_documentNumber,
                                         [&](std::int64_t, const FLT10& l) {
                                           debit += l.Debit.value();
                                           credit += l.Credit.value();
                                           ++lines;
                                         });
        !r)
      return r;
    d.TrDebit = debit;
    d.TrCredit = credit;
    d.MonthDesc = GETMONTHDESC(m_session, m_in.date);
    d.LookUpdate = lookUpdateText(m_in.date);
    d.NumberAnimals = lines;
    d.SalesGroup = static_cast<ULONG>(m_in.salesGroup < 0 ? 0 : m_in.salesGroup);
    d.SplitOption = m_in.splitOption;
    return m_in.mode == PostingMode::Add ? m_documents.insert(&d)
                                         : m_documents.update(m_position, &d);
  }

  int written() const { return m_written; }
  ULONG documentNumber() const { return m_documentNumber; }
  const FLT01& document() const { return m_document; }

private:
  Session& m_session;
  const AdditionalInput& m_in;
  std::vector<Number> m_shares;
  Table& m_animals;
  Table& m_lines;
  Table& m_documents;
  FLT01 m_document;
  std::int64_t m_position = 0;
  ULONG m_documentNumber = 0;
  int m_written = 0;
};

} // namespace

AdditionalResult postAdditional(Session& session, const AdditionalInput& input,
                                const AmountQuestion& ask) {
  AdditionalResult out;
  AdditionalInput in = input;
  if (in.splitOption != kSplitByNumber && in.splitOption != kSplitPerAnimal) {
    out.stop = AdditionalStop::SplitOption;
    return out;
  }
  // A posting without a valid code would book lines no report knows: the type is asked for.
  if (!isAdditional(in.trCode)) {
    out.stop = AdditionalStop::TransactionType;
    return out;
  }
  if (in.splitOption == kSplitByNumber) {
    if (in.trCode == kTrAdditionalDebit && in.debit.isZero()) {
      out.stop = AdditionalStop::Debit;
      return out;
    }
    if (in.trCode == kTrAdditionalCredit && in.credit.isZero()) {
      out.stop = AdditionalStop::Credit;
      return out;
    }
    // Only the type's own side is posted.
    (in.trCode == kTrAdditionalDebit ? in.credit : in.debit) = Number(0);
  }
  if (in.salesGroup != 0)
    in.allAnimals = false;

  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok()) {
    out.stop = AdditionalStop::Failed;
    return out;
  }

  std::vector<std::string> chosen;
  if (DbResult r = takenAnimals(session, in, chosen); !r) {
    showPostingResult(session.userPort(), PostingResult::failed(r));
    out.stop = AdditionalStop::Failed;
    return out;
  }
  out.chosen = static_cast<int>(chosen.size());

  // The questions, before anything is held: the date check and, per animal, its amount.
  std::vector<Plan> plans;
  for (const std::string& code : chosen) {
    a01.record.clear();
    a01.record.AnimalCode = code;
    if (a01.tryFetch(FLA01::AnimalCodeKey) != Level::Benign)
      continue;
    const std::string current = a01.record.CampCode.str();
    if (CHECKDATE(session, code, in.date) != 1)
      continue;
    Plan plan{code, a01.record.CampCode.str(), false, Number()};
    if (plan.lineCamp != current)
      if (DbResult r = restoreAnimalCamp(a01.table(), code, current); !r) {
        showPostingResult(session.userPort(), PostingResult::failed(r));
        out.stop = AdditionalStop::Failed;
        return out;
      }
    if (in.splitOption == kSplitPerAnimal) {
      Number preset;
      FLT10 line;
      if (in.mode == PostingMode::Change && lineOf(t10.table(), code, in.documentNumber, line))
        preset = in.trCode == kTrAdditionalDebit ? line.Debit.value() : line.Credit.value();
      plan.asked = true;
      plan.answer = ask ? ask(code, preset) : Number();
    }
    plans.push_back(std::move(plan));
  }
  a01.record.clear();

  // Split by number, the total goes over the animals actually posted, the last taking the
  // rounding remainder, so that the lines add up to the document.
  std::vector<Number> shares;
  if (in.splitOption == kSplitByNumber)
    shares = splitAmount(in.trCode == kTrAdditionalDebit ? in.debit : in.credit,
                         std::vector<Number>(plans.size(), Number(1)));
  AdditionalWriter writer(session, in, std::move(shares));
  bool nothingWritten = false;
  const PostingResult written = runPosting(
      a01.database(),
      [&]() {
        DbResult r = writer.number();
        for (std::size_t i = 0; r && i < plans.size(); ++i)
          r = writer.postAnimal(plans[i], i);
        if (r && writer.written() > 0)
          r = writer.writeDocument();
        // Nothing written (every animal skipped or cancelled) is no posting: roll the run back.
        if (r && writer.written() == 0) {
          nothingWritten = true;
          return failedWrite("");
        }
        return r;
      },
      "An amount of the transaction does not fit its field: ");
  // The number procedure leaves the document buffer blank; so does a posting.
  t01.record.clear();
  if (!written && !nothingWritten) {
    showPostingResult(session.userPort(), written);
    out.stop = AdditionalStop::Failed;
    return out;
  }
  out.linesWritten = writer.written();
  if (out.linesWritten == 0) {
    warn(session, kNoAdditionalPostedText);
    return out;
  }
  out.documentNumber = writer.documentNumber();
  out.totalDebit = writer.document().TrDebit.value();
  out.totalCredit = writer.document().TrCredit.value();
  return out;
}

bool deleteAdditional(Session& session, ULONG documentNumber) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok())
    return false;
  std::vector<std::string> missing;
  PostingResult r = runPosting(
      a01.database(),
      [&]() {
        FLT01 d;
        d.clear();
        d.DocumentNumber = documentNumber;
        std::int64_t documentPosition = 0;
        DbResult w = t01.table().fetch(FLT01::DocumentNoKey, &d, &documentPosition);
        if (w.status == DbStatus::NotFound)
          return failedWrite("Transaction " + std::to_string(documentNumber) + " is not on file.");
        std::vector<std::int64_t> lines;
        if (w)
          w = forEachDocumentLine(t10.table(), documentNumber,
                                  [&lines](std::int64_t at, const FLT10&) { lines.push_back(at); });
        for (std::size_t i = 0; w && i < lines.size(); ++i) {
          FLT10 line;
          w = t10.table().read(lines[i], &line);
          if (!w)
            break;
          FLA01 a;
          a.clear();
          a.AnimalCode = line.AnimalCode.str();
          std::int64_t animalPosition = 0;
          DbResult found = a01.table().fetch(FLA01::AnimalCodeKey, &a, &animalPosition);
          if (found) {
            a.AnimalOtherCosts -= line.Debit.value();
            a.AnimalIncome -= line.Credit.value();
            w = a01.table().update(animalPosition, &a);
          } else if (found.status == DbStatus::NotFound) {
            missing.push_back(line.AnimalCode.str());
          } else {
            w = found;
          }
          if (w)
            w = t10.table().remove(lines[i]);
        }
        if (w)
          w = t01.table().remove(documentPosition);
        return w;
      },
      "An animal's total does not fit its field: ");
  t01.forgetPosition();
  if (!r) {
    showPostingResult(session.userPort(), r);
    return false;
  }
  for (const std::string& code : missing)
    warn(session, "Animal " + code + " is not on file: its line of transaction " +
                      std::to_string(documentNumber) + " was deleted without it.");
  return true;
}

void DELANIMADDITTRANS(Session& session, ULONG documentNumber) {
  deleteAdditional(session, documentNumber);
}

// ---- windows ----

namespace {

std::optional<Number> amountOf(const QLineEdit* e) {
  std::optional<int64_t> v = parseNumber(Picture::parse("@n15.2"), e->text().toStdString(), 2);
  if (!v)
    return std::nullopt;
  return Number::scaled(*v, 2);
}

QPushButton* makeButton(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

QLabel* makePrompt(const char* text, QWidget* control) {
  auto* l = new QLabel(text, control->parentWidget());
  l->setObjectName(control->objectName() + ":Prompt");
  l->setBuddy(control);
  return l;
}

// ---- "Enter cost" ----

class AmountDialog : public ProcedureWindow {
public:
  AmountDialog(Session& session, std::string animalCode, const Number& preset)
      : ProcedureWindow(session, {"AskAmount", "Enter cost", "Window", "PTL08", "", true}),
        m_animal(std::move(animalCode)), m_preset(preset) {}

  Number amount() const { return m_amount; }

protected:
  bool init() override {
    auto* grid = new QGridLayout(this);
    auto* code = new QLabel(q(m_animal.substr(0, 6)), this);
    code->setObjectName("?LOC:ANIMALCODE");
    m_cost = new QLineEdit(this);
    m_cost->setObjectName("?LOC:AMOUNT");
    m_cost->setAlignment(Qt::AlignRight);
    m_cost->setText(q(numberText("@N15.2B", m_preset, 2)));
    grid->addWidget(makePrompt("Animal Code :", code), 0, 0);
    grid->addWidget(code, 0, 1);
    grid->addWidget(makePrompt("Cost :", m_cost), 1, 0);
    grid->addWidget(m_cost, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = makeButton(this, "OK", "?OK");
    ok->setDefault(true); // Enter in the cost field presses OK
    QPushButton* cancel = makeButton(this, "Cancel", "?CANCEL");
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    m_cost->setFocus();
    m_cost->selectAll();
    return true;
  }

  void accept() override {
    std::optional<Number> a = amountOf(m_cost);
    if (!a || a->isZero()) {
      m_cost->setFocus();
      m_cost->selectAll();
      return;
    }
    m_amount = *a;
    finish(RequestCompleted);
  }
  void reject() override {
    m_amount = Number();
    finish(RequestCancelled);
  }

private:
  std::string m_animal;
  Number m_preset;
  Number m_amount;
  QLineEdit* m_cost = nullptr;
};

// ---- "Additional transactions" ----

class AdditionalForm : public ProcedureWindow {
public:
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
    if (!openFiles({&a01, &t01, &t90, &a10}))
      return false;
    t90.record.clear();
    FLT01 d;
    d.clear();
    if (m_mode == PostingMode::Add) {
      m_documentNumber = GETT01DOCNO(session()); // leaves the document buffer blank
      d.DocumentNumber = m_documentNumber;
      d.TrDate = m_date;
    } else {
      d.DocumentNumber = m_documentNumber;
      if (!t01.table().fetch(FLT01::DocumentNoKey, &d)) {
        if (UserPort* port = session().userPort())
          port->stop("Transaction " + std::to_string(m_documentNumber) + " is not on file.");
        return false;
      }
      REMARKPREVANIMALS(session(), m_documentNumber);
    }
    build();
    show(d);
    if (m_salesGroup != 0 || m_mode == PostingMode::Change) {
      m_all->setChecked(false);
      m_all->setEnabled(false);
      m_select->setEnabled(false);
    }
    if (m_salesGroup != 0) {
      m_dateEntry->setEnabled(false);
      m_calendar->setEnabled(false);
    }
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // An account not on file opens the accounts to choose one when its field gets the focus.
    if (watched == m_account && event->type() == QEvent::FocusIn && isVisible() && !m_lookingUp)
      lookUpAccount();
    return ProcedureWindow::eventFilter(watched, event);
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

    auto* split = new QGroupBox("Split between", this);
    split->setObjectName("?LOC:SPLITOPTION");
    auto* radios = new QHBoxLayout(split);
    m_split = new QButtonGroup(this);
    const char* texts[] = {"Number of Animals", "Enter per animal"};
    for (int i = 0; i < 2; ++i) {
      auto* r = new QRadioButton(texts[i], split);
      r->setObjectName(q("?SPLITOPTION:RADIO" + std::to_string(i + 1)));
      m_split->addButton(r, i + 1);
      radios->addWidget(r);
    }
    radios->addStretch(1);
    box->addWidget(split);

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
    m_type->setPlaceholderText("Which transaction type?");
    m_type->setMinimumWidth(200);
    m_description = entry("?T01:DESCRIPTION", 200, 25);
    m_account = entry("?T01:ACCCODE", 60, 4);
    m_accountName = new QLabel(this);
    m_accountName->setObjectName("?A10:DESCRIPTION");
    m_debit = entry("?T01:TRDEBIT", 110, 0);
    m_credit = entry("?T01:TRCREDIT", 110, 0);
    m_debit->setAlignment(Qt::AlignRight);
    m_credit->setAlignment(Qt::AlignRight);
    int row = 0;
    auto line = [&](const char* text, QWidget* control, QWidget* beside) {
      QLabel* p = makePrompt(text, control);
      grid->addWidget(p, row, 0);
      if (beside == m_calendar) {
        // The calendar button sits right beside its date.
        auto* pair = new QHBoxLayout;
        pair->addWidget(control);
        pair->addWidget(beside);
        pair->addStretch(1);
        grid->addLayout(pair, row, 1);
      } else {
        grid->addWidget(control, row, 1);
        if (beside)
          grid->addWidget(beside, row, 2, Qt::AlignLeft);
      }
      ++row;
      return p;
    };
    line("Transaction # :", m_number, nullptr);
    line("Date :", m_dateEntry, m_calendar);
    line("Transaction type :", m_type, nullptr);
    line("Description :", m_description, nullptr);
    line("Account :", m_account, m_accountName);
    m_debitPrompt = line("Debit Amount :", m_debit, nullptr);
    m_creditPrompt = line("Credit Amount :", m_credit, nullptr);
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

    // The additional types only, in code order.
    FLT90 t;
    Cursor c(session().access<FLT90>().table(), FLT90::TrCodeKey);
    while (c.next(&t))
      if (isAdditional(t.TrCode))
        m_type->addItem(q(t.Description.str()), int(t.TrCode));
    m_type->setCurrentIndex(-1);

    connect(m_all, &QCheckBox::toggled, this, [this](bool all) { m_select->setEnabled(!all); });
    connect(m_select, &QPushButton::clicked, this,
            [this] { callByName(session(), "SELECTANIMALS", NoRequest); });
    connect(m_calendar, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(m_type, &QComboBox::activated, this, [this](int) { applyType(); });
    connect(m_split, &QButtonGroup::idClicked, this, [this](int) { applyType(); });
    connect(m_account, &QLineEdit::textChanged, this, [this] { showAccount(); });
    m_account->installEventFilter(this);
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
    if (QAbstractButton* r = m_split->button(d.SplitOption))
      r->setChecked(true);
    // A changed document shows its own type, as if it had been chosen.
    if (m_mode == PostingMode::Change) {
      int at = m_type->findData(int(d.TrCode));
      if (at < 0 && isAdditional(d.TrCode))
        if (UserPort* port = session().userPort())
          port->stop("The transaction type " + std::to_string(d.TrCode) + " is not on file.");
      m_type->setCurrentIndex(at);
      applyType();
    }
    showAccount();
  }

  BYTE chosenType() const {
    return m_type->currentIndex() < 0 ? 0 : static_cast<BYTE>(m_type->currentData().toInt());
  }

  void applyType() {
    const int split = m_split->checkedId();
    const BYTE code = chosenType();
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
    a.AccCode = m_account->text().trimmed().toStdString();
    m_accountName->setText(session().access<FLA10>().table().fetch(FLA10::AccCodeKey, &a)
                               ? q(a.Description.str())
                               : QString());
  }

  void lookUpAccount() {
    FLA10 a;
    a.clear();
    a.AccCode = m_account->text().trimmed().toStdString();
    if (session().access<FLA10>().table().fetch(FLA10::AccCodeKey, &a))
      return;
    m_lookingUp = true;
    if (callByName(session(), "ACCOUNTS", SelectRecord))
      m_account->setText(q(session().buffer<FLA10>().AccCode.str()));
    m_lookingUp = false;
    showAccount();
  }

  void pickDate() {
    std::optional<int32_t> date =
        parseDate(Picture::parse("@d17"), m_dateEntry->text().toStdString());
    LONG chosen = CALENDAR(session(), date ? *date : 0, this);
    m_dateEntry->setText(q(trimmed(formatDate("@d17", chosen))));
  }

  // What the form holds, or nothing when an entry is not a value (its field gets the focus).
  std::optional<AdditionalInput> gather() {
    AdditionalInput in;
    in.mode = m_mode;
    in.documentNumber = m_documentNumber;
    in.salesGroup = m_salesGroup;
    in.allAnimals = m_all->isChecked();
    in.splitOption = static_cast<BYTE>(m_split->checkedId() < 0 ? 0 : m_split->checkedId());
    in.trCode = chosenType();
    if (m_salesGroup != 0) {
      in.date = m_date;
    } else {
      std::optional<int32_t> date = takeDate(session(), m_dateEntry, "@d17");
      if (!date)
        return std::nullopt;
      in.date = *date;
    }
    in.description = m_description->text().toStdString();
    in.accountCode = m_account->text().trimmed().toUpper().toStdString();
    std::optional<Number> debit = amountOf(m_debit), credit = amountOf(m_credit);
    if (!debit) {
      m_debit->setFocus();
      return std::nullopt;
    }
    if (!credit) {
      m_credit->setFocus();
      return std::nullopt;
    }
    in.debit = *debit;
    in.credit = *credit;
    return in;
  }

  void post() {
    // The split is the first thing OK asks for, before any entry is read.
    if (m_split->checkedId() < 0) {
      if (QAbstractButton* b = m_split->button(kSplitByNumber))
        b->setFocus();
      return;
    }
    std::optional<AdditionalInput> in = gather();
    if (!in)
      return;
    AdditionalResult r;
    {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      r = postAdditional(session(), *in, [this](const std::string& code, const Number& preset) {
        // The amount is the user's: the normal cursor while it is asked.
        QApplication::restoreOverrideCursor();
        Number amount = ASKAMOUNT(session(), code, preset);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return amount;
      });
      QApplication::restoreOverrideCursor();
    }
    switch (r.stop) {
    case AdditionalStop::SplitOption:
      if (QAbstractButton* b = m_split->button(kSplitByNumber))
        b->setFocus();
      return;
    case AdditionalStop::TransactionType:
      m_type->setFocus();
      return;
    case AdditionalStop::Debit:
      m_debit->setFocus();
      return;
    case AdditionalStop::Credit:
      m_credit->setFocus();
      return;
    case AdditionalStop::Failed:
      return;
    case AdditionalStop::None:
      break;
    }
    if (r.posted() || m_salesGroup != 0) {
      finish(r.posted() ? RequestCompleted : RequestCancelled);
      return;
    }
    // Nothing posted: the user chooses animals, and the form stays open for another OK.
    callByName(session(), "SELECTANIMALS", NoRequest);
  }

  PostingMode m_mode;
  LONG m_salesGroup;
  LONG m_date;
  ULONG m_documentNumber;
  bool m_lookingUp = false;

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
  AmountDialog dialog(session, animalCode, preset);
  dialog.run();
  return dialog.amount();
}

void registerAdditionalProcedures(ProcedureRegistry& registry) {
  registry.add("ADDITTRANS", [](Session& s) { ADDITTRANS(s); });
  registry.add("DELANIMADDITTRANS",
               [](Session& s) { DELANIMADDITTRANS(s, s.buffer<FLT01>().DocumentNumber); });
  registerTransactionBrowseProcedures(registry);
}

} // namespace ptl

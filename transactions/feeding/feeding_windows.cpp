#include "transactions/feeding/feeding_windows.h"

#include "data/dictionary.h"
#include "data/numbering.h"
#include "data/transaction_codes.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/progress_window.h"
#include "platform/windows/shown_text.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/feeding/feeding.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/posting/retagging.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <vector>

namespace ptl {

namespace {

// ---- the form ----

class FeedingForm : public ProcedureWindow {
public:
  FeedingForm(Session& session, PostingMode mode, ULONG documentNumber)
      : ProcedureWindow(session, {"FeedTrans", "Feeding number :", "Window", "PTL08", ""}),
        m_mode(mode), m_documentNumber(documentNumber) {}

protected:
  bool init() override {
    auto& t01 = session().access<FLT01>();
    auto& f02 = session().access<FLF02>();
    auto& a10 = session().access<FLA10>();
    if (!openFiles({&t01, &f02, &a10}))
      return false;
    ULONG running = 0;
    if (m_mode == PostingMode::Add) {
      // The number procedure clears the buffer that holds the starting values.
      FileManager::State kept = t01.saveState();
      // It counts on from the newest document: documents that cannot be read (the data set's
      // server out of reach) give no number, and no form that could not be saved; the manager
      // has said why.
      t01.set(FLT01::DocumentNoKey);
      if (Level newest = t01.previous(); newest != Level::Benign && newest != Level::Notify) {
        t01.restoreState(kept);
        return false;
      }
      running = GETT01TRNUMBER(session(), kTrFeeding);
      t01.restoreState(kept);
    } else {
      t01.record.clear();
      t01.record.DocumentNumber = m_documentNumber;
      if (t01.fetch(FLT01::DocumentNoKey) != Level::Benign)
        return false;
      running = t01.record.TrNumber;
      m_asOpened = t01.record;
      const RetagResult retagged = REMARKPREVANIMALS(session(), m_documentNumber);
      showPostingResult(session().userPort(), retagged.warnings, retagged.posting);
    }
    build();
    setTitleValue(std::to_string(running));
    show(t01.record);
    if (m_mode == PostingMode::Change) {
      m_all->setChecked(false);
      for (QWidget* w : {static_cast<QWidget*>(m_all), static_cast<QWidget*>(m_start),
                         static_cast<QWidget*>(m_end), static_cast<QWidget*>(m_startCalendar),
                         static_cast<QWidget*>(m_endCalendar)})
        w->setEnabled(false);
    } else {
      m_all->setFocus();
    }
    enableBySpec();
    showCount();
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && (watched == m_ration || watched == m_account))
      showDescriptions();
    return ProcedureWindow::eventFilter(watched, event);
  }

private:
  QLineEdit* entry(const char* name, int width = 110) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setFixedWidth(width);
    return e;
  }
  QLineEdit* shown(const char* name) {
    QLineEdit* e = entry(name, 90);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
  }
  QPushButton* button(const char* text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  }
  static QLabel* prompt(const char* text, QWidget* control) {
    auto* l = new QLabel(text);
    l->setObjectName(control->objectName() + ":Prompt");
    l->setBuddy(control);
    return l;
  }

  void build() {
    auto* box = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_all = new QCheckBox("All animals", this);
    m_all->setObjectName("?LOC:CHECK");
    m_all->setChecked(true);
    m_selectAnimals = button("Select animals", "?SELECTANIMALS");
    top->addWidget(m_all);
    top->addWidget(m_selectAnimals);
    top->addStretch(1);
    box->addLayout(top);

    auto* grid = new QGridLayout;
    m_start = entry("?T01:TRDATE");
    m_startCalendar = button("...", "?STDLOOKUP");
    m_end = entry("?T01:TRENDDATE");
    markDateEntry(m_start, "@d17");
    markDateEntry(m_end, "@d17");
    m_endCalendar = button("...", "?ENDLOOKUP");
    m_ration = entry("?T01:RATIONCODE", 60);
    m_rationName = new QLabel(this);
    m_rationName->setObjectName("?F02:Description");
    m_account = entry("?T01:ACCCODE", 60);
    m_accountName = new QLabel(this);
    m_accountName->setObjectName("?A10:Description");
    for (QPushButton* b : {m_startCalendar, m_endCalendar})
      b->setMaximumWidth(28);
    int row = 0;
    auto line = [&](const char* text, QWidget* control, QWidget* beside) {
      grid->addWidget(prompt(text, control), row, 0);
      grid->addWidget(control, row, 1);
      if (beside)
        grid->addWidget(beside, row, 2);
      ++row;
    };
    line("Start date :", m_start, m_startCalendar);
    line("End date :", m_end, m_endCalendar);
    line("Ration :", m_ration, m_rationName);
    line("Account :", m_account, m_accountName);
    grid->setColumnStretch(3, 1);
    box->addLayout(grid);

    m_spec = new QGroupBox("Feed spesification", this);
    m_spec->setObjectName("?T01:FEEDSPEC");
    auto* radios = new QVBoxLayout(m_spec);
    m_specs = new QButtonGroup(this);
    const char* texts[] = {"1 - Kgs' feed per day", "2 - % of livemass",
                           "3 - Kgs' feed for period"};
    for (int i = 0; i < 3; ++i) {
      auto* r = new QRadioButton(texts[i], m_spec);
      r->setObjectName(q("?T01:FEEDSPEC:Radio" + std::to_string(i + 1)));
      m_specs->addButton(r, i + 1);
      radios->addWidget(r);
    }
    auto* quantities = new QGridLayout;
    m_kg = entry("?T01:KGFEED", 90);
    m_percentage = entry("?T01:PERCENTAGE", 90);
    markNumberEntry(session(), m_kg, "@N10.2");
    markNumberEntry(session(), m_percentage, "@N5.2");
    m_percCalc = button("Calculate %", "?PERCCALC");
    m_kgsCalc = button("Calculate kgs'", "?KGSCALC");
    m_locPercentage = shown("?LOC:PERCENTAGE");
    m_dayKgs = shown("?LOC:DAYSKGS");
    m_periodKgs = shown("?LOC:PERIODKGS");
    m_count = shown("?T01:NUMBERANIMALS");
    quantities->addWidget(prompt("Kgs' feed :", m_kg), 0, 0);
    quantities->addWidget(m_kg, 0, 1);
    quantities->addWidget(m_percCalc, 0, 2);
    quantities->addWidget(prompt("+- % :", m_locPercentage), 0, 3);
    quantities->addWidget(m_locPercentage, 0, 4);
    quantities->addWidget(prompt("Percentage :", m_percentage), 1, 0);
    quantities->addWidget(m_percentage, 1, 1);
    quantities->addWidget(m_kgsCalc, 1, 2);
    quantities->addWidget(prompt("+- kgs / day :", m_dayKgs), 1, 3);
    quantities->addWidget(m_dayKgs, 1, 4);
    quantities->addWidget(prompt("+- kgs / period :", m_periodKgs), 2, 3);
    quantities->addWidget(m_periodKgs, 2, 4);
    quantities->addWidget(prompt("Number of animals :", m_count), 3, 3);
    quantities->addWidget(m_count, 3, 4);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_spec);
    middle->addLayout(quantities, 1);
    box->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = button("OK", "?OK");
    m_ok->setDefault(true);
    m_close = button("Close", "?CLOSE");
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    box->addLayout(buttons);

    connect(m_ration, &QLineEdit::textChanged, this, [this] { showDescriptions(); });
    connect(m_account, &QLineEdit::textChanged, this, [this] { showDescriptions(); });
    m_ration->installEventFilter(this);
    m_account->installEventFilter(this);
    // A ration or account not on file opens its list as the user moves into its field or leaves
    // it with Tab.
    for (auto [e, procedure] : {std::pair{m_ration, "RATIONS"}, std::pair{m_account, "ACCOUNTS"}})
      attachLookup(e, {[this, e = e] {
                         return isVisible() && !m_lookingUp && onFile(e) == CodeFound::NotOnFile;
                       },
                       [this, e = e, procedure = procedure] { return lookUp(e, procedure); }});
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
      m_selectAnimals->setEnabled(!all);
      showCount();
    });
    m_selectAnimals->setEnabled(!m_all->isChecked());
    connect(m_selectAnimals, &QPushButton::clicked, this, [this] {
      callByName(session(), "SELECTANIMALS", NoRequest);
      showDescriptions();
      showCount();
    });
    connect(m_startCalendar, &QPushButton::clicked, this, [this] { calendar(m_start); });
    connect(m_endCalendar, &QPushButton::clicked, this, [this] {
      calendar(m_end);
      if (std::optional<FeedingInput> in = gather();
          in && feedingDayCount(in->startDate, in->endDate) < 1)
        postFeedingDaysMessage();
    });
    connect(m_specs, &QButtonGroup::idClicked, this, [this](int) { enableBySpec(); });
    connect(m_percCalc, &QPushButton::clicked, this, [this] { calculate(); });
    connect(m_kgsCalc, &QPushButton::clicked, this, [this] { calculate(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { post(); });
    connect(m_close, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  }

  void show(const FLT01& d) {
    m_start->setText(q(trimmed(formatDate("@d17", d.TrDate))));
    m_end->setText(q(trimmed(formatDate("@d17", d.TrEndDate))));
    m_ration->setText(q(d.RationCode.str()));
    m_account->setText(q(d.AccCode.str()));
    if (QAbstractButton* r = m_specs->button(d.FeedSpec))
      r->setChecked(true);
    Number kg = d.KgFeed.value();
    // The document stores the total posted; a kilograms-a-day feeding, changed or the start of a
    // new one, shows the group's day, as its option names.
    if (d.FeedSpec == kFeedKgPerDay)
      kg = groupKgPerDay(kg, d.TrDate, d.TrEndDate);
    m_kg->setText(q(numberText("@N10.2", kg, 2)));
    m_percentage->setText(q(numberText("@N5.2", d.Percentage.value(), 2)));
    m_count->setText(q(std::to_string(d.NumberAnimals)));
    showDescriptions();
  }

  void showDescriptions() {
    auto& f02 = session().access<FLF02>();
    auto& a10 = session().access<FLA10>();
    FLF02 r;
    r.clear();
    r.RationCode = m_ration->text().toStdString();
    m_rationName->setText(f02.table().fetch(FLF02::RationCodeKey, &r) ? q(r.Description.str())
                                                                      : QString());
    FLA10 a;
    a.clear();
    a.AccCode = m_account->text().toStdString();
    m_accountName->setText(a10.table().fetch(FLA10::AccCodeKey, &a) ? q(a.Description.str())
                                                                    : QString());
  }

  // The number of animals the posting will feed as the form stands: every animal in the herd, or
  // the tagged ones, which the form keeps as its list: OK feeds those, whatever another window or
  // computer tags meanwhile. The document a new feeding starts from may have fed another number.
  void showCount() {
    if (!m_count || !m_all)
      return;
    std::vector<std::string> codes;
    DbResult read;
    if (m_mode == PostingMode::Change && !m_listed) {
      // A change starts from the document's own animals in the herd.
      std::vector<std::string> own;
      read = documentAnimals(session(), m_documentNumber, own);
      if (read)
        read = chosenAnimals(session(), false, std::move(own), codes);
    } else {
      read = chosenAnimals(session(), m_all->isChecked(), codes);
    }
    if (!read)
      return; // the count stays as it was: the posting reads the animals again and tells
    if (!m_all->isChecked())
      m_listed = codes;
    m_count->setText(q(std::to_string(codes.size())));
  }

  // Whether the code in the ration or account field is on file.
  CodeFound onFile(QLineEdit* field) {
    const std::string code = field->text().trimmed().toStdString();
    if (field == m_ration)
      return findCode(session().access<FLF02>(), FLF02::RationCodeKey, code);
    return findCode(session().access<FLA10>(), FLA10::AccCodeKey, code);
  }

  // The field's list to choose from; true when a code was chosen.
  bool lookUp(QLineEdit* field, const char* procedure) {
    m_lookingUp = true;
    const bool chosen = callByName(session(), procedure, SelectRecord);
    if (chosen)
      field->setText(q(field == m_ration ? session().buffer<FLF02>().RationCode.str()
                                         : session().buffer<FLA10>().AccCode.str()));
    m_lookingUp = false;
    showDescriptions();
    return chosen;
  }

  void calendar(QLineEdit* field) {
    pickDateInto(session(), *field, "@d17", this);
  }

  void postFeedingDaysMessage() {
    warn(userText("End date before start date. Please change!") + " ");
    m_start->setFocus();
  }

  // A warning under the product's title that stops nothing.
  void warn(const std::string& text) {
    if (UserPort* port = session().userPort())
      port->message(text, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
  }

  void enableBySpec() {
    const int spec = m_specs->checkedId();
    const bool byKg = spec == kFeedKgPerDay || spec == kFeedKgForPeriod;
    const bool byPercentage = spec == kFeedPercentMass;
    for (QWidget* w : {static_cast<QWidget*>(m_kg), static_cast<QWidget*>(m_percCalc),
                       static_cast<QWidget*>(m_locPercentage)})
      w->setEnabled(byKg);
    for (QWidget* w : {static_cast<QWidget*>(m_percentage), static_cast<QWidget*>(m_kgsCalc),
                       static_cast<QWidget*>(m_dayKgs), static_cast<QWidget*>(m_periodKgs)})
      w->setEnabled(byPercentage);
  }

  // What the form holds, or nothing when an entry is not a value (its field gets the focus).
  std::optional<FeedingInput> gather() {
    FeedingInput in;
    in.mode = m_mode;
    in.documentNumber = m_documentNumber;
    in.asOpened = m_asOpened;
    in.allAnimals = m_all->isChecked();
    in.animals = m_listed;
    std::optional<int32_t> start = takeDate(session(), m_start, "@d17");
    if (!start)
      return std::nullopt;
    std::optional<int32_t> end = takeDate(session(), m_end, "@d17");
    if (!end)
      return std::nullopt;
    in.startDate = *start;
    in.endDate = *end;
    // A code typed and not on file is told here; a blank ration is the posting's to refuse.
    if (!codesOnFile(session(), {m_ration, m_account}, [this](QLineEdit* e) { return onFile(e); }))
      return std::nullopt;
    in.rationCode = m_ration->text().trimmed().toUpper().toStdString();
    in.accountCode = m_account->text().trimmed().toUpper().toStdString();
    in.feedSpec = static_cast<BYTE>(m_specs->checkedId() < 0 ? 0 : m_specs->checkedId());
    // Only the quantity the option takes is read: the other entry is off.
    std::optional<int64_t> kg = number(m_kg, "@N10.2");
    if (!kg)
      return std::nullopt;
    std::optional<int64_t> pct = number(m_percentage, "@N5.2");
    if (!pct)
      return std::nullopt;
    in.kgFeed = Number::scaled(*kg, 2);
    in.percentage = Number::scaled(*pct, 2);
    return in;
  }

  // The number in a quantity entry; an entry that is off counts as 0 when it holds no number.
  std::optional<int64_t> number(QLineEdit* entry, const char* picture) {
    if (!entry->isEnabled()) {
      const Picture p = Picture::parse(picture);
      return parseNumber(p, entry->text().toStdString(), p.places).value_or(0);
    }
    return takeNumber(session(), entry, picture);
  }

  void focusOn(FeedingField field) {
    // The focus alone must not open the code's list.
    auto codeFocus = [this](QLineEdit* code) {
      m_lookingUp = true;
      code->setFocus();
      m_lookingUp = false;
    };
    switch (field) {
    case FeedingField::NoEndDate:
      m_end->setFocus();
      break;
    case FeedingField::StartDate:
    case FeedingField::EndDate:
      m_start->setFocus();
      break;
    case FeedingField::Account:
      codeFocus(m_account);
      break;
    case FeedingField::Ration:
    case FeedingField::RationCost:
      codeFocus(m_ration);
      break;
    case FeedingField::FeedSpec:
      if (QAbstractButton* r = m_specs->button(kFeedKgPerDay))
        r->setFocus();
      break;
    case FeedingField::KgFeed:
      m_kg->setFocus();
      break;
    case FeedingField::Percentage:
      m_percentage->setFocus();
      break;
    default:
      break;
    }
  }

  void calculate() {
    std::optional<FeedingInput> in = gather();
    if (!in)
      return;
    FeedingCalculation k = whileBusy([&] { return calculateFeeding(session(), *in); });
    if (!k.warning.empty())
      warn(k.warning);
    showPostingResult(session().userPort(), k.posting);
    if (!k.posting) {
      focusOn(k.field);
      return;
    }
    if (in->feedSpec == kFeedPercentMass) {
      m_dayKgs->setText(q(numberText("@N10.2", k.dayKgs, 2)));
      m_periodKgs->setText(q(numberText("@N10.2", k.periodKgs, 2)));
    } else {
      m_locPercentage->setText(q(numberText("@N6.2", k.percentage, 2)));
    }
    m_count->setText(q(std::to_string(k.count)));
  }

  void post() {
    std::optional<FeedingInput> in = gather();
    if (!in)
      return;
    in->askCamp = campQuestionInWindow(session());
    FeedingResult r = postShowingProgress(*in);
    showPostingResult(session().userPort(), r.passedOver, r.posting);
    if (!r.posting) {
      focusOn(r.field);
      return;
    }
    if (r.anyAnimalPosted()) {
      // The posting wrote the document past the file's manager: the manager is put on it, so
      // that the list highlights it and the next new feeding starts from it.
      auto& t01 = session().access<FLT01>();
      t01.record.clear();
      t01.record.DocumentNumber = r.documentNumber;
      t01.tryFetch(FLT01::DocumentNoKey);
      t01.record.clear();
      finish(RequestCompleted);
      return;
    }
    // No animal was posted: the user chooses animals, and the form stays open with its values.
    callByName(session(), "SELECTANIMALS", NoRequest);
    showCount();
  }

  // Posts with a window that shows how far the posting has come and offers Cancel, once it has
  // taken long enough to be worth showing: a feeding of many animals over many days takes
  // seconds, a small one ends before anything shows.
  FeedingResult postShowingProgress(FeedingInput in) {
    FeedingResult r;
    postWithFeedingProgress(
        session(),
        [&](const std::function<bool(int, int)>& progress) {
          in.progress = progress;
          r = postFeeding(session(), in);
        },
        this);
    return r;
  }

  PostingMode m_mode;
  ULONG m_documentNumber;
  std::optional<FLT01> m_asOpened; // a change: the document as the form opened it
  ListedCodes m_listed;            // the tagged animals as the form last counted them
  bool m_lookingUp = false;

  QCheckBox* m_all = nullptr;
  QPushButton *m_selectAnimals = nullptr, *m_startCalendar = nullptr, *m_endCalendar = nullptr;
  QLineEdit *m_start = nullptr, *m_end = nullptr, *m_ration = nullptr, *m_account = nullptr;
  QLabel *m_rationName = nullptr, *m_accountName = nullptr;
  QGroupBox* m_spec = nullptr;
  QButtonGroup* m_specs = nullptr;
  QLineEdit *m_kg = nullptr, *m_percentage = nullptr, *m_locPercentage = nullptr,
            *m_dayKgs = nullptr, *m_periodKgs = nullptr, *m_count = nullptr;
  QPushButton *m_percCalc = nullptr, *m_kgsCalc = nullptr, *m_ok = nullptr, *m_close = nullptr;
};

// ---- the browse ----

ListColumn column(const char* header, const char* field, const char* picture, int width,
                  Qt::Alignment align = Qt::AlignLeft) {
  return {header, picture, FLT01::desc().fieldIndex(field), width, align, {}};
}

class FeedingBrowse : public BrowseWindow {
public:
  explicit FeedingBrowse(Session& session)
      : BrowseWindow(session, {"Feeding", "Feeding transactions", "Window", "PTL08", "Feeding"},
                     session.access<FLT01>(), columns(session), orders()) {
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    setButtons(buttons);
    setUpdateForm([this](Session& s) { return runForm(s); }, "FEEDTRANS");
  }

protected:
  bool init() override {
    auto& f02 = session().access<FLF02>();
    auto& a10 = session().access<FLA10>();
    auto& a01 = session().access<FLA01>();
    auto& t10 = session().access<FLT10>();
    if (!openFiles({&f02, &a10, &a01, &t10}) || !BrowseWindow::init())
      return false;
    // "Ration" and "Account" stand over their code and description columns.
    addColumnGroups({{5, 6, "Ration"}, {7, 8, "Account"}});
    for (int c : {1, 2})
      fitColumn(this, list(), c, longestDate());
    followHighlight([this] { enableButtons(); });
    enableButtons();
    return true;
  }

  void listReset() override { enableButtons(); }

  // Delete runs the feeding's own delete: the document, its lines and the rebuild in one go.
  void deleteRecord() override { removeFeeding(); }

private:
  // The highlighted document in the FLT01 buffer; a blank buffer when the list is empty or the
  // document went meanwhile. Failed: it could not be read, and the manager has said why.
  enum class Loaded { Read, Blank, Failed };
  Loaded loadHighlighted() {
    auto& t01 = session().access<FLT01>();
    int row = currentRow();
    Level read = row >= 0 ? t01.reget(model()->position(row)) : Level::Notify;
    if (read == Level::Benign)
      return Loaded::Read;
    t01.record.clear();
    return read == Level::Notify ? Loaded::Blank : Loaded::Failed;
  }

  // Edit and Delete only for a document whose animals are all still in the herd.
  void enableButtons() {
    const auto* d =
        currentRow() >= 0 ? static_cast<const FLT01*>(model()->record(currentRow())) : nullptr;
    const bool may = d && d->DocumentNumber != 0 && d->AnimOutCount < 1;
    for (const char* name : {"?Change", "?Delete"})
      if (auto* b = findChild<QPushButton*>(name))
        b->setEnabled(may && writes());
  }

  BYTE runForm(Session& s) {
    const BYTE request = s.GLOBALREQUEST;
    s.GLOBALREQUEST = NoRequest;
    // A data set that cannot be read (its server out of reach) opens no form, which could not be
    // saved either: the user has been told why.
    if (loadHighlighted() == Loaded::Failed)
      return RequestCancelled;
    if (request == ChangeRecord) {
      if (!buttonEnabled("?Change"))
        return RequestCancelled;
      setAddOrChange(PostingMode::Change);
      FEEDTRANS(s, s.buffer<FLT01>().DocumentNumber);
    } else {
      setAddOrChange(PostingMode::Add);
      FEEDTRANS(s);
    }
    return s.GLOBALRESPONSE;
  }

  void removeFeeding() {
    if (loadHighlighted() != Loaded::Read || !buttonEnabled("?Delete"))
      return;
    session().GLOBALREQUEST = DeleteRecord;
    startProcedure("FEEDTRANS", session(), [this] { FEEDTRANS(session()); });
    session().access<FLT01>().record.clear();
  }

  static std::vector<ListColumn> columns(Session& session) {
    ListColumn ration = column("Code", "RationCode", "@s4", 30);
    ListColumn account = column("Code", "AccCode", "@s4", 30);
    ListColumn rationName = descriptionColumn<FLF02>(
        session.access<FLF02>(), FLF02::RationCodeKey, "Description", 100,
        [](const void* r) { return static_cast<const FLT01*>(r)->RationCode.str(); },
        [](FLF02& f, const std::string& code) { f.RationCode = code; });
    ListColumn accountName =
        accountDescriptionColumn(session.access<FLA10>(), 100, [](const void* r) {
          return static_cast<const FLT01*>(r)->AccCode.str();
        });
    return {column("Doc#", "DocumentNumber", "@n13", 40, Qt::AlignRight),
            column("Start date", "TrDate", "@d17", 46, Qt::AlignRight),
            column("End date", "TrEndDate", "@d17", 46, Qt::AlignRight),
            column("#", "NumberAnimals", "@n6", 22, Qt::AlignRight),
            column("Cost", "TrDebit", "@n15.2", 56, Qt::AlignRight),
            ration,
            rationName,
            account,
            accountName,
            column("Spec", "FeedSpec", "@n3", 20, Qt::AlignRight),
            // The document's kilograms over all its animals and days: a yard's months pass millions.
            column("Kg Feed", "KgFeed", "@N15.2", 44, Qt::AlignRight),
            column("Perc", "Percentage", "@N5.2", 26, Qt::AlignRight)};
  }

  static std::vector<BrowseOrder> orders() {
    auto order = [](const char* tab, int key, const char* locator) {
      return tabOrder(
          tab, key, LocatorKind::Step, FLT01::desc().fieldIndex(locator),
          [](const void* r) { return static_cast<const FLT01*>(r)->TrCode == kTrFeeding; });
    };
    return {order("Doc&No", FLT01::DocumentNoKey, "DocumentNumber"),
            order("D&ate", FLT01::DateKey, "TrDate"),
            order("Rati&on", FLT01::RationKey, "RationCode")};
  }
};

} // namespace

std::unique_ptr<BrowseWindow> makeFeedingWindow(Session& session) {
  return std::make_unique<FeedingBrowse>(session);
}

void postWithFeedingProgress(Session& session,
                             const std::function<void(const std::function<bool(int, int)>&)>& post,
                             QWidget* parent, std::chrono::milliseconds showAfter) {
  ProgressWindow progress(
      session, {"FeedTransPosting", "Posting the feeding ...", "ProgressWindow", "PTL08", ""},
      [&](const ProgressWindow::Progress& tell) {
        post([&tell](int done, int total) { return tell(done, total); });
        return true;
      },
      [](bool) {}, parent);
  progress.offerCancel();
  progress.showAfter(showAfter);
  progress.run();
}

std::unique_ptr<ProcedureWindow> makeFeedingForm(Session& session, PostingMode mode,
                                                 ULONG documentNumber) {
  return std::make_unique<FeedingForm>(session, mode, documentNumber);
}

void FEEDING(Session& session) {
  makeFeedingWindow(session)->run();
}

void FEEDTRANS(Session& session, ULONG documentNumber) {
  if (session.GLOBALREQUEST == DeleteRecord) {
    session.GLOBALREQUEST = NoRequest;
    const DocumentDeleteResult deleted =
        deleteFeeding(session, session.buffer<FLT01>().DocumentNumber, true);
    showPostingResult(session.userPort(), deleted.warnings, deleted.posting);
    session.GLOBALRESPONSE = deleted.posting.isPosted() ? RequestCompleted : RequestCancelled;
    return;
  }
  // The mode is taken once, now: a browse elsewhere may set the flag while the form is open.
  makeFeedingForm(session, addOrChange(), documentNumber)->run();
}

void registerFeedingProcedures(ProcedureRegistry& registry) {
  registry.add("FEEDING", FEEDING);
  registry.add("FEEDTRANS", [](Session& s) { FEEDTRANS(s); });
}

} // namespace ptl

/*
 * Builds and drives the group weighing window: a browse list over one date's weighings, with
 * controls above it for the date, the choice of animals and the split total, and the column totals
 * below it. fillList runs fillGroupWeighing, keeps the animals it lists in m_listed and reloads
 * the list. Split and zero hand the rows as read to their steps, so rows changed meanwhile refuse
 * the step. clearList reopens the choice. kill runs closeGroupWeighing once. m_listed is read by
 * the list's filter on the list's own thread, so every access takes m_listedMutex.
 */
#include "transactions/weighing/group_weighing_windows.h"
#include "platform/base/user_language.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/weighing/scale_import_windows.h"
#include "transactions/weighing/weighings.h"
#include "ui/calendar_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

namespace {

// Used both to format the column totals and to parse the split total, each at 2 decimal places.
constexpr const char* kMassPicture = "@N9.2B";
// Index of Weight in groupColumns (Animal Cd 0, LastMass 1, Weight 2). It places the total under
// the column, names the column in refusals and is passed to keepRow.
constexpr int kWeightColumn = 2;

// Index of a named FLT10 field, for the columns read straight from the record.
int fieldOf(const char* name) {
  return FLT10::desc().fieldIndex(name);
}

WindowIdentity groupIdentity() {
  return {"GroupWeighing", "Group weighing", "Window", "PTL08", "GroupWeighing"};
}

// LastMass has no field (-1). Its value comes per row from the callback, which reads the animal's
// last mass from FLA01 and gives nothing while FLA01 is closed. The callback holds the session by
// reference.
std::vector<ListColumn> groupColumns(Session& session) {
  ListColumn lastMass{"LastMass", "@N7.2B", -1, 40, Qt::AlignRight, {}};
  lastMass.number = [&session](const void* r) -> std::optional<Number> {
    auto& a01 = session.access<FLA01>();
    if (!a01.opened())
      return std::nullopt;
    return animalLastMass(a01.table(), static_cast<const FLT10*>(r)->AnimalCode.str());
  };
  return {{"Animal Cd", "@s12", fieldOf("AnimalCode"), 48, Qt::AlignLeft, {}},
          lastMass,
          {"Weight", "@N7.2B", fieldOf("Weight"), 40, Qt::AlignRight, {}}};
}

// The weighings of the window's date, by animal code; none until the list is filled.
std::vector<BrowseOrder> groupOrders(const GroupWeighingWindow* window) {
  // Until the list is filled no row passes, so the list is empty. After that only the rows lists()
  // accepts are shown.
  auto listedHere = [window](const void* r) {
    return window->filled() && window->lists(*static_cast<const FLT10*>(r));
  };
  // The key range sets Date to the window's date, so the key's next part, the animal code, orders
  // the rows.
  return {
      keyRange<FLT10>(tabOrder("", FLT10::DateAnimalTrcodeKey, LocatorKind::None, -1, listedHere),
                      [window](FLT10& l) { l.Date = window->date(); })};
}

} // namespace

GroupWeighingWindow::GroupWeighingWindow(Session& session, LONG weighDate)
    : BrowseWindow(session, groupIdentity(), session.access<FLT10>(), groupColumns(session),
                   groupOrders(this)),
      m_fixedDate(weighDate) {
  BrowseButtons buttons;
  buttons.change = "&Change";
  buttons.close = "Finished";
  buttons.help = "He&lp";
  setButtons(buttons);
  EditInPlace eip;
  // Only the third column, Weight, has its first flag set: the other two columns are not edited in
  // place.
  eip.columns = {{false, false}, {false, false}, {true, false}};
  setEditInPlace(eip);
}

// False before init creates the checkbox, so a step run then chooses only the tagged animals.
bool GroupWeighingWindow::allAnimals() const {
  return m_all && m_all->isChecked();
}

// The field checks come first, so the lock is taken only for the date's weighings that are not
// removable. A weighing for an animal tagged after the fill is not in m_listed and is not shown.
bool GroupWeighingWindow::lists(const FLT10& line) const {
  if (line.TrCode != kTrWeighing || line.Date != m_date || line.Removable != 0)
    return false;
  std::lock_guard lock(m_listedMutex);
  return m_listed.count(line.AnimalCode.str()) > 0;
}

// Copied under the lock. std::set keeps the codes sorted, so they come out in code order.
std::vector<std::string> GroupWeighingWindow::listedCodes() const {
  std::lock_guard lock(m_listedMutex);
  return {m_listed.begin(), m_listed.end()};
}

// Each row's weight as the view holds it. The split and zero steps compare this with the stored
// weight and refuse when another user changed the row.
GroupList GroupWeighingWindow::rowsAsRead() {
  GroupList rows;
  forEachInView([&rows](const void* r) {
    const auto* line = static_cast<const FLT10*>(r);
    rows.push_back({line->AnimalCode.str(), line->Weight.value()});
  });
  return rows;
}

// FLA01 is opened for the last masses before the base init; if either fails, the window does not
// open. The base layout is taken as a QVBoxLayout, and the control grid goes above the list.
bool GroupWeighingWindow::init() {
  if (!openFiles({&session().access<FLA01>()}) || !BrowseWindow::init())
    return false;
  auto* box = qobject_cast<QVBoxLayout*>(layout());

  auto* top = new QWidget(this);
  auto* grid = new QGridLayout(top);
  grid->setContentsMargins(0, 0, 0, 0);
  m_all = new QCheckBox("All animals", top);
  m_all->setObjectName("?LOC:CHECK");
  m_all->setChecked(true);
  m_select = new QPushButton("Select animals", top);
  m_select->setObjectName("?SELANIMALS");
  m_select->setAutoDefault(false);
  grid->addWidget(m_all, 0, 0, 1, 2);
  grid->addWidget(m_select, 0, 2, 1, 2, Qt::AlignLeft);

  auto* dateLabel = new QLabel("Date :", top);
  dateLabel->setObjectName("?STRING1");
  m_dateEntry = new QLineEdit(top);
  m_dateEntry->setObjectName("?LOC:DATE");
  m_dateEntry->setMaximumWidth(m_dateEntry->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  dateLabel->setBuddy(m_dateEntry);
  markDateEntry(m_dateEntry, "@d17");
  m_calendar = new QPushButton("...", top);
  m_calendar->setObjectName("?BUTTON8");
  m_calendar->setToolTip("Calendar");
  m_calendar->setAutoDefault(false);
  m_calendar->setMaximumWidth(32);
  m_fill = new QPushButton("Fill list", top);
  m_fill->setObjectName("?FILL");
  m_fill->setAutoDefault(false);
  grid->addWidget(dateLabel, 1, 0);
  grid->addWidget(m_dateEntry, 1, 1);
  grid->addWidget(m_calendar, 1, 2);
  grid->addWidget(m_fill, 1, 3, Qt::AlignLeft);

  m_split = new QCheckBox("Split total according to  last mass", top);
  m_split->setObjectName("?LOC:SPLIT");
  auto* splitLabel = new QLabel("Total :", top);
  splitLabel->setObjectName("?STRING2");
  m_splitLabel = splitLabel;
  m_splitTotal = new QLineEdit(top);
  m_splitTotal->setObjectName("?LOC:SPLITTOTAL");
  m_splitTotal->setAlignment(Qt::AlignRight);
  m_splitTotal->setMaximumWidth(m_splitTotal->fontMetrics().horizontalAdvance("0000000.00") + 12);
  splitLabel->setBuddy(m_splitTotal);
  m_splitButton = new QPushButton("Split", top);
  m_splitButton->setObjectName("?SPLITBUTTON");
  m_splitButton->setAutoDefault(false);
  grid->addWidget(m_split, 2, 0, 1, 4);
  grid->addWidget(splitLabel, 3, 0);
  grid->addWidget(m_splitTotal, 3, 1);
  grid->addWidget(m_splitButton, 3, 2, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(4, 1);
  box->insertWidget(0, top);

  // The total last mass and the total weighed stand under their columns: after a split the
  // weighed total is the total split.
  auto* under = addColumnFields();
  m_total = under->add("?LOC:TOTALMASS", 1);
  m_totalWeighed = under->add("?LOC:TOTALWEIGHT", kWeightColumn);
  // The questions, in the user's language, asked for now so that the translator knows them.
  m_splitQuestion = translatedText(kSplitQuestion, "SplitQuestion");
  m_zeroQuestion = translatedText(kZeroQuestion, "ZeroQuestion");

  // Rows are neither inserted nor deleted here: the list holds the date's weighings only.
  for (const char* name : {"?Insert", "?Delete"})
    if (auto* b = findChild<QPushButton*>(name))
      b->hide();
  // Both buttons act only on a filled list; clearList does nothing when the date is fixed.
  m_clear = addButton("Clear list", "?CLLIST", [this] { clearList(); });
  m_zero = addButton("Zero list", "?ZEROBUTTON", [this] { zeroList(); });

  // Select animals is enabled only while the choice is open and not all animals are checked, the
  // same rule setFilled applies.
  connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
    if (!m_filled && m_fixedDate == 0)
      m_select->setEnabled(!all);
  });
  connect(m_select, &QPushButton::clicked, this, [this] { selectAnimals(); });
  connect(m_calendar, &QPushButton::clicked, this, [this] { pickDate(); });
  connect(m_fill, &QPushButton::clicked, this, [this] { fillList(); });
  // editingFinished also fires when focus leaves. The modified check keeps an unchanged entry from
  // filling, and resetting the flag first makes one edit fill at most once.
  connect(m_dateEntry, &QLineEdit::editingFinished, this, [this] {
    if (!m_dateEntry->isModified() || m_filled)
      return;
    m_dateEntry->setModified(false);
    fillList();
  });
  connect(m_split, &QCheckBox::toggled, this, [this] { splitChanged(); });
  connect(m_splitButton, &QPushButton::clicked, this, [this] { split(); });

  // Sets the controls' first enabled states; a fixed date then disables the choice controls.
  setFilled(false);
  resize(std::max(width(), top->sizeHint().width() + 40), std::max(height(), 420));
  // Unchecking All animals makes the fill choose the tagged animals. The zero-delay timer runs the
  // fill once the event loop turns; m_picked is read below, before the fill runs.
  if (m_fixedDate != 0) {
    // The caller's date and its tagged animals: nothing of the choice may change.
    m_date = m_fixedDate;
    showDate();
    m_all->setChecked(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_all, m_select, m_dateEntry, m_calendar, m_fill, m_clear})
      w->setEnabled(false);
    QTimer::singleShot(0, this, [this] { fillList(); });
  }
  // The tags as they stand at opening. The fill uses these, not tags set later by others.
  m_picked = taggedNow(session());
  return true;
}

// m_closed makes the closing walk run once, however often kill is called. Before a fill the walk
// is given an empty list of codes, not a null pointer. The result is shown after the wait cursor
// goes.
void GroupWeighingWindow::kill() {
  if (!m_closed) {
    m_closed = true;
    GroupCloseResult closed;
    {
      WaitCursor wait;
      const std::vector<std::string> listed = m_filled ? listedCodes() : std::vector<std::string>{};
      closed = closeGroupWeighing(session(), &listed);
    }
    showPostingResult(session().userPort(), closed.posting);
  }
  BrowseWindow::kill();
}

// m_total is null until init adds the column fields, so a reset before then does nothing. Every
// row's weight is summed. A last mass that cannot be read adds nothing. For example, weights of
// 250.00 and 310.50 give a weighed total of 560.50.
void GroupWeighingWindow::listReset() {
  if (!m_total)
    return;
  Number total, weighed;
  auto& a01 = session().access<FLA01>();
  {
    WaitCursor wait;
    forEachInView([&](const void* r) {
      const auto* line = static_cast<const FLT10*>(r);
      weighed += line->Weight.value();
      if (!a01.opened())
        return;
      if (auto mass = animalLastMass(a01.table(), line->AnimalCode.str()))
        total += *mass;
    });
  }
  m_totalMass = total;
  m_totalWeight = weighed;
  // The sum is put into a value of LastMass's type; if it does not fit, 0 is shown.
  auto show = [](QLineEdit* field, const Number& sum) {
    decltype(FLA01::LastMass) shown;
    if (!shown.tryAssign(sum))
      shown = Number(0);
    field->setText(QString::fromStdString(formatNumber(kMassPicture, shown.raw(), 2)).trimmed());
  };
  show(m_total, total);
  show(m_totalWeighed, weighed);
}

bool GroupWeighingWindow::eventFilter(QObject* watched, QEvent* event) {
  // Insert and Delete are swallowed on the list, matching the hidden buttons, except while a cell
  // is being edited.
  if (watched == list() && event->type() == QEvent::KeyPress && !editing()) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Insert || key == Qt::Key_Delete)
      return true;
  }
  return BrowseWindow::eventFilter(watched, event);
}

bool GroupWeighingWindow::writeRow(const void* row, std::int64_t position, bool isNew) {
  const auto* line = static_cast<const FLT10*>(row);
  // The header as the model shows it names the column in the refusal.
  const std::string column =
      list()->model()->headerData(kWeightColumn, Qt::Horizontal).toString().toStdString();
  if (std::optional<std::string> refusal = massBelowZeroRefusal(line->Weight, column)) {
    showPostingResult(session().userPort(), PostingResult::refused(std::move(*refusal)));
    // Nothing written: the weight stays as typed, to be put right (or taken back with Esc).
    if (!keepRow(kWeightColumn)) {
      putBackRow(isNew);
      list()->setFocus();
    }
    return false;
  }
  return BrowseWindow::writeRow(row, position, isNew);
}

// m_date is left as it was when the text is no date. The free function is named with ptl:: so the
// member does not call itself.
bool GroupWeighingWindow::takeDate() {
  std::optional<int32_t> typed = ptl::takeDate(session(), m_dateEntry, "@d17");
  if (!typed)
    return false;
  m_date = *typed;
  return true;
}

void GroupWeighingWindow::showDate() {
  m_dateEntry->setText(QString::fromStdString(formatDate("@d17", m_date)).trimmed());
  m_dateEntry->setModified(false);
}

// The choice (date, animals, fill) is open only before a fill and without a fixed date. Unfilling
// unchecks Split, so a new list never starts with a split armed.
void GroupWeighingWindow::setFilled(bool filled) {
  m_filled = filled;
  const bool free = !filled && m_fixedDate == 0;
  m_dateEntry->setEnabled(free);
  m_all->setEnabled(free);
  m_calendar->setEnabled(free);
  m_fill->setEnabled(free);
  m_select->setEnabled(free && !m_all->isChecked());
  m_split->setEnabled(filled);
  m_zero->setEnabled(filled);
  if (!filled)
    m_split->setChecked(false);
  splitChanged();
}

void GroupWeighingWindow::splitChanged() {
  const bool on = m_filled && m_split->isChecked();
  m_splitTotal->setEnabled(on);
  m_splitLabel->setEnabled(on);
  m_splitButton->setEnabled(on);
}

void GroupWeighingWindow::choiceChanged() {
  model()->reload();
  selectRow(0);
  listReset();
}

void GroupWeighingWindow::fillList() {
  if (m_filled)
    return;
  if (!takeDate())
    return;
  // A date that parses to 0 is refused at the entry before anything is written.
  if (m_date == 0) {
    refuseDate(session(), m_dateEntry, Picture::parse("@d17"));
    return;
  }
  showDate();
  GroupFillResult r;
  {
    WaitCursor wait;
    r = fillGroupWeighing(session(), allAnimals(), m_date, campQuestionInWindow(session()),
                          m_picked);
  }
  // The passed-over animals and the result go in one message, after the wait cursor.
  showPostingResult(session().userPort(), r.passedOver, r.posting);
  if (!r.posting)
    return; // the date stays open for another try
  {
    std::lock_guard lock(m_listedMutex);
    // Replaced under the lock, since the list's thread reads m_listed through lists().
    m_listed = std::set<std::string>(r.listed.begin(), r.listed.end());
  }
  // Set filled before the reload, so the filter admits the rows when choiceChanged reloads the
  // model.
  setFilled(true);
  choiceChanged();
  list()->setFocus();
}

void GroupWeighingWindow::split() {
  if (!m_filled)
    return;
  const std::string text = m_splitTotal->text().trimmed().toStdString();
  const std::string name = fieldName(m_splitTotal);
  std::optional<int64_t> typed = parseNumber(Picture::parse(kMassPicture), text, 2);
  std::optional<std::string> refusal;
  // Checked in order: text that does not parse, then exactly 0, then below 0. For example, "-5"
  // parses to -500 at 2 places and is refused as a mass below 0.
  if (!typed) {
    // The total is no field of a record: any number is taken.
    FieldDesc any;
    any.type = FieldType::Real;
    refusal =
        unfitNumberMessage(text, any, Picture::parse(kMassPicture), userReadsAfrikaans(), name);
  } else if (*typed == 0) {
    refusal = aboveZeroMessage(name, userReadsAfrikaans());
  } else {
    refusal = massBelowZeroRefusal(Number::scaled(*typed, 2), name);
  }
  if (refusal) {
    showPostingResult(session().userPort(), PostingResult::refused(*refusal));
    m_splitTotal->setFocus();
    m_splitTotal->selectAll();
    return;
  }
  // The parsed value at 2 places: 123456 becomes 1234.56.
  const Number total = Number::scaled(*typed, 2);
  // Declining the question clears the list; with a fixed date clearList does nothing, and the list
  // stays.
  if (!confirm(session(), m_splitQuestion, {}, ButtonYes, true)) {
    clearList();
    return;
  }
  GroupSplitResult r;
  {
    WaitCursor wait;
    const GroupList rows = rowsAsRead();
    // Passing the rows limits the split to this window's list.
    r = splitGroupTotal(session(), allAnimals(), m_date, total, &rows);
  }
  showPostingResult(session().userPort(), r.posting);
}

void GroupWeighingWindow::zeroList() {
  if (!m_filled)
    return;
  if (!confirm(session(), m_zeroQuestion, {}, ButtonYes, true))
    return;
  const GroupList rows = rowsAsRead();
  // Runs without a wait cursor. Each missing animal goes under the same reason, so they are named
  // in one message.
  const GroupZeroResult r = zeroGroupWeighing(session(), allAnimals(), m_date, &rows);
  PassedOver notZeroed;
  for (const std::string& code : r.missing)
    notZeroed.add(couldntZeroReason(), code);
  showPostingResult(session().userPort(), notZeroed, r.posting);
}

// m_listed is kept, but with filled false the filter rejects every row, so the reload shows an
// empty list.
void GroupWeighingWindow::clearList() {
  if (m_fixedDate != 0)
    return; // the caller's date cannot be cleared
  m_date = 0;
  showDate();
  m_splitTotal->clear();
  setFilled(false);
  choiceChanged();
  m_dateEntry->setFocus();
}

void GroupWeighingWindow::pickDate() {
  if (m_filled)
    return;
  // The calendar starts from the typed date, or from the one before when it is no date.
  LONG from = m_date;
  if (auto typed = parseDate(Picture::parse("@d17"), m_dateEntry->text().toStdString()))
    from = *typed;
  // Cancelled, the date stays as it was typed and nothing is filled, written or tagged: the fill
  // comes only from a date the user gave.
  const bool typedNow = m_dateEntry->isModified();
  // The window is the calendar's parent.
  const std::optional<LONG> chosen = chooseDate(session(), from, this);
  if (!chosen) {
    // Nor is the entry left counting as changed, which would fill the list as it is left.
    m_dateEntry->setModified(typedNow);
    return;
  }
  m_date = *chosen;
  showDate();
  fillList();
}

void GroupWeighingWindow::selectAnimals() {
  // The tag list hands its choice over in the animals' tags only.
  session().GLOBALREQUEST = NoRequest;
  // After the tag list returns, the tags are read again for the next fill. Once the list is
  // filled, it still shows only m_listed.
  callProcedure("SELECTANIMALS", session(), session().errors);
  m_picked = taggedNow(session());
  choiceChanged();
}

std::unique_ptr<GroupWeighingWindow> makeGroupWeighingWindow(Session& session, LONG weighDate) {
  return std::make_unique<GroupWeighingWindow>(session, weighDate);
}

void GROUPWEIGHING(Session& session, LONG weighDate) {
  makeGroupWeighingWindow(session, weighDate)->run();
}

void registerGroupWeighingScaleProcedures(ProcedureRegistry& registry) {
  // Registered without a date, so the window opens with its choice free.
  registry.add("GROUPWEIGHING", [](Session& s) { GROUPWEIGHING(s); });
  registerScaleImportProcedures(registry);
}

} // namespace ptl

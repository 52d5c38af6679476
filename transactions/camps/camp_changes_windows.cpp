/*
 * Builds the camp-change windows on the browse and procedure frameworks, hands each OK or Delete
 * to the postings of camp_changes.h, and shows what they return. ChangeCampsWindow lists the
 * in-herd animals with a count: Edit opens CAMPCHANGEFORM on the animal the browse left in the
 * session's FLA01 buffer, Delete takes back that animal's last move, and Group change opens
 * GROUPCMPCHGTRANS. That window lists the camp-change lines, and its Insert opens GROUPCAMPCHANGE.
 * Both forms build their date, camp and buttons in CampFormBase and differ only in when the camp
 * picker opens and in what OK posts. Windows and procedures hand requests and answers to each
 * other through session.GLOBALREQUEST and GLOBALRESPONSE, which are set before a procedure is
 * called and read after it returns.
 */
#include "transactions/camps/camp_changes_windows.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/lookup_entry.h"
#include "transactions/charges/interest_windows.h"
#include "transactions/posting/field_codes.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>

namespace ptl {

namespace {

// Take-backs carry no passed-over animals, so the posting's result is the one thing shown, on the
// session's port.
void showTakeBack(Session& session, const PostingResult& outcome) {
  showPostingResult(session.userPort(), outcome);
}

// Both browses start from these labels; each one then hides one button of its own (Insert for the
// herd, Change for the lines).
BrowseButtons browseButtons() {
  BrowseButtons b;
  b.change = "&Edit";
  b.help = "He&lp";
  return b;
}

// Columns 2 and 3 are dates, widened in init to the longest date, and columns 3 to 5 are grouped
// there under "Purchase Data"; moving a column here means changing those indexes too.
std::vector<ListColumn> herdColumns() {
  const FileDesc& d = FLA01::desc();
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  return {{"Animal Code", "@s8", f("AnimalCode"), 40, Qt::AlignLeft, {}},
          {"Camp", "@s3", f("CampCode"), 24, Qt::AlignLeft, {}},
          {"Last change", "@D17B", f("LastCampChangeDate"), 48, Qt::AlignRight, {}},
          {"Date", "@d17", f("PurchaseDate"), 48, Qt::AlignRight, {}},
          {"Group", "@n6", f("PurchaseGroup"), 30, Qt::AlignRight, {}},
          {"Mass", "@N7.2B", f("PurchaseMass"), 34, Qt::AlignRight, {}}};
}

// Both tabs keep only records whose Status is kInHerd, so no animal out of the herd is listed or
// counted; tab 0 searches by code as it is typed, while tab 1 steps through the camp key.
std::vector<BrowseOrder> herdOrders() {
  const FileDesc& d = FLA01::desc();
  auto inHerd = [](const void* r) { return static_cast<const FLA01*>(r)->Status == kInHerd; };
  return {
      tabOrder("&All In Herd Animals", FLA01::AnimalCodeKey, LocatorKind::Incremental,
               d.fieldIndex("AnimalCode"), inHerd),
      tabOrder("&Camp", FLA01::CampCodeKey, LocatorKind::Step, d.fieldIndex("CampCode"), inHerd)};
}

// CampCode is the camp the line moved the animal to and CampChangedFrom the camp it left; column
// 0, the date, is widened in init.
std::vector<ListColumn> lineColumns() {
  const FileDesc& d = FLT10::desc();
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  return {{"Date", "@d17", f("Date"), 48, Qt::AlignRight, {}},
          {"Animal Code", "@s12", f("AnimalCode"), 48, Qt::AlignLeft, {}},
          {"Current camp", "@s3", f("CampCode"), 30, Qt::AlignLeft, {}},
          {"Changed from", "@s3", f("CampChangedFrom"), 30, Qt::AlignLeft, {}}};
}

// Only lines with transaction code kTrCampChange and Removable 0 are listed, in date, animal, code
// key order, under a single unnamed tab.
std::vector<BrowseOrder> lineOrders() {
  auto campChange = [](const void* r) {
    auto* l = static_cast<const FLT10*>(r);
    return l->TrCode == kTrCampChange && l->Removable == 0;
  };
  return {tabOrder("", FLT10::DateAnimalTrcodeKey, LocatorKind::Incremental,
                   FLT10::desc().fieldIndex("Date"), campChange)};
}

} // namespace

// Without a port nothing is shown. Each refusal of the single form comes first as its own refused
// message, then the posting itself, only when it did not succeed. A failed write, for example, has
// no refusals, so its failure is the one message shown. A group's passedOver is not shown here;
// the group form shows it itself.
void showCampOutcome(Session& session, const CampChangeResult& outcome) {
  UserPort* port = session.userPort();
  if (!port)
    return;
  for (const std::string& text : outcome.refusals)
    showPostingResult(port, PostingResult::refused(text));
  if (!outcome.posting)
    showPostingResult(port, outcome.posting);
}

// ---- CHANGECAMPS ----

ChangeCampsWindow::ChangeCampsWindow(Session& session)
    : BrowseWindow(session,
                   {"ChangeCamps", "Change Animal Camps", "QuickWindow", "PTL08", "ChangeCamps"},
                   session.access<FLA01>(), herdColumns(), herdOrders()) {
  // Insert is hidden: animals are not added here, only moved.
  BrowseButtons buttons = browseButtons();
  buttons.hidden = {BrowseButton::Insert};
  setButtons(buttons);
  // Edit is the single form on the highlighted animal, which the browse leaves in the buffer.
  setUpdateForm(
      [](Session& s) -> BYTE {
        // The form opens only for a Change request; any other request is cleared and answered as
        // cancelled, so Insert or Delete requests never reach CAMPCHANGEFORM.
        if (s.GLOBALREQUEST != ChangeRecord) {
          s.GLOBALREQUEST = NoRequest;
          return RequestCancelled;
        }
        CAMPCHANGEFORM(s);
        // The form's own answer, left in GLOBALRESPONSE, goes back to the browse.
        return s.GLOBALRESPONSE;
      },
      "CAMPCHANGEFORM");
}

bool ChangeCampsWindow::init() {
  // The lines file is opened alongside the herd; if it or the base's own init fails, the window
  // does not open.
  if (!openFiles({&session().access<FLT10>()}) || !BrowseWindow::init())
    return false;
  // The base creates the standard buttons in its init, so they can only be fetched after it.
  m_edit = button(BrowseButton::Change);
  m_delete = button(BrowseButton::Delete);
  m_group = addButton("&Group change", "?GroupChange", [this] { groupChange(); });
  m_deleteQuestion =
      translatedText("Are you sure you want to delete the last camp change ?", "DeleteQuestion");
  if (auto* tabs = findChild<QTabBar*>("?CurrentTab"))
    tabs->setTabToolTip(0, "List ALL Animals that are in the herd");

  // The count row goes straight below the list, whatever the base's layout put after it.
  auto* box = static_cast<QVBoxLayout*>(layout());
  addColumnGroups({{3, 5, "Purchase Data"}});
  auto* countRow = new QHBoxLayout;
  auto* prompt = new QLabel("Count :", this);
  prompt->setObjectName("?Count:Prompt");
  m_countText = new QLabel(this);
  m_countText->setObjectName("?Count");
  countRow->addWidget(prompt);
  countRow->addWidget(m_countText);
  countRow->addStretch(1);
  box->insertLayout(box->indexOf(list()) + 1, countRow);
  for (int column : {2, 3})
    fitColumn(this, list(), column, longestDate());

  followHighlight([this] { enableButtons(); });
  // The base's first listReset ran before m_countText existed and returned early, so the count is
  // taken here for the first time.
  listReset();
  return true;
}

void ChangeCampsWindow::listReset() {
  if (!m_countText)
    return; // the base lists before the window's own controls are there
  m_count = 0;
  // Counts every record the view shows, so the count follows the in-herd filter of the tab in use.
  forEachInView([this](const void*) { ++m_count; }, {FLA01::desc().fieldIndex("Status")});
  m_countText->setText(QString::number(m_count));
  enableButtons();
}

void ChangeCampsWindow::enableButtons() {
  // Returns until init has fetched the buttons, since the base may call listReset first.
  if (!m_delete)
    return;
  const auto* animal = static_cast<const FLA01*>(model()->record(currentRow()));
  // Delete needs an animal that has moved at least once; Edit and Group change need a herd list
  // that is not empty.
  m_delete->setEnabled(animal && animal->LastCampChangeDate != 0);
  m_edit->setEnabled(m_count != 0);
  m_group->setEnabled(m_count != 0);
}

void ChangeCampsWindow::takeBackLastChange() {
  // No highlighted animal, nothing to take back.
  const auto* row = static_cast<const FLA01*>(model()->record(currentRow()));
  if (!row)
    return;
  // The record is copied, so the code and date taken back are those of the animal highlighted when
  // Delete was pressed, whatever the list does while questions are open.
  const FLA01 animal = *row;
  if (!mayChangeRecords())
    return;
  // An animal that never moved is refused before the question is asked, with the text the user is
  // always shown with its trailing space.
  if (animal.LastCampChangeDate == 0) {
    showRefusal(session(), noCampChangeText());
    return;
  }
  if (!confirm(session(), m_deleteQuestion))
    return;
  // Only the latest move, dated LastCampChangeDate, is taken back; the posting refuses it if
  // another line of the animal follows.
  showTakeBack(session(),
               takeBackCampChange(session(), animal.AnimalCode.str(), animal.LastCampChangeDate));
}

// Group change opens the list of camp-change lines, from which Insert runs the group form.
void ChangeCampsWindow::groupChange() {
  startProcedure("GROUPCMPCHGTRANS", session(), [this] { GROUPCMPCHGTRANS(session()); });
}

// ---- GROUPCMPCHGTRANS ----

CampChangeLinesWindow::CampChangeLinesWindow(Session& session)
    : BrowseWindow(
          session,
          {"GroupCmpChgTrans", "Camp change transactions", "Window", "PTL08", "GroupCmpChgTrans"},
          session.access<FLT10>(), lineColumns(), lineOrders()) {
  BrowseButtons buttons = browseButtons();
  // Change is hidden: a line is only added by a group change or taken back, never edited.
  buttons.hidden = {BrowseButton::Change};
  setButtons(buttons);
}

bool CampChangeLinesWindow::init() {
  // The herd file is opened alongside the lines, and the window does not open when either open or
  // the base's init fails.
  if (!openFiles({&session().access<FLA01>()}) || !BrowseWindow::init())
    return false;
  m_delete = button(BrowseButton::Delete);
  m_deleteQuestion = translatedText("Are you sure you want to delete the record?", "DeleteQuestion");
  fitColumn(this, list(), 0, longestDate());
  // Each move of the highlight sets Delete's enabling again.
  followHighlight([this] { listReset(); });
  listReset();
  return true;
}

void CampChangeLinesWindow::listReset() {
  // Delete is enabled only while a line is highlighted.
  if (m_delete)
    m_delete->setEnabled(model()->record(currentRow()) != nullptr);
}

void CampChangeLinesWindow::takeBackHighlighted() {
  const auto* row = static_cast<const FLT10*>(model()->record(currentRow()));
  if (!row)
    return;
  // The line is copied before the question, for the same reason as in takeBackLastChange.
  const FLT10 line = *row;
  if (!confirm(session(), m_deleteQuestion))
    return;
  // The posting takes back the move of that animal on that date and refuses it when any other line
  // of the animal follows.
  showTakeBack(session(), takeBackCampChange(session(), line.AnimalCode.str(), line.Date));
}

void CampChangeLinesWindow::groupCampChange() {
  // The form posts only through its own OK: it is called without a request.
  session().GLOBALREQUEST = NoRequest;
  startProcedure("GROUPCAMPCHANGE", session(), [this] { GROUPCAMPCHANGE(session()); });
}

// ---- the two forms ----

CampFormBase::CampFormBase(Session& session, WindowIdentity identity,
                           const std::string& datePicture, const std::string& closeText)
    : ProcedureWindow(session, std::move(identity)), m_datePicture(datePicture) {
  m_top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_date = new QLineEdit(this);
  m_date->setObjectName("?LOC:DATE");
  // Wide enough for about fourteen digits, whichever date picture the form uses.
  m_date->setMaximumWidth(m_date->fontMetrics().horizontalAdvance(QString(14, '0')));
  auto* calendar = new QPushButton("...", this);
  calendar->setObjectName("?Calendar");
  // Not auto-default, so Enter in the form goes to OK, the default button, rather than opening the
  // calendar.
  calendar->setAutoDefault(false);
  calendar->setMaximumWidth(32);
  auto* datePrompt = new QLabel("Date :", this);
  datePrompt->setObjectName("?LOC:DATE:Prompt");
  grid->addWidget(datePrompt, 0, 0);
  grid->addWidget(m_date, 0, 1);
  grid->addWidget(calendar, 0, 2, Qt::AlignLeft);
  // This form reads its date in an order of its own, whatever the other forms read.
  markDateEntry(m_date, datePicture);
  auto* dateOrder = new QLabel(QString::fromStdString(dateHint(datePicture)), this);
  dateOrder->setObjectName("?LOC:DATE:Order");
  grid->addWidget(dateOrder, 0, 3);

  m_camp = new QLineEdit(this);
  m_camp->setObjectName("?LOC:CAMPCODE");
  // Camp codes are at most three characters.
  m_camp->setMaxLength(3);
  m_camp->setMaximumWidth(m_camp->fontMetrics().horizontalAdvance(QString(6, 'W')));
  attachLookup(m_camp,
               {[this] { return !m_picking && campWanted(); }, [this] { return pickCamp(); }});
  m_description = new QLabel(this);
  m_description->setObjectName("?C10:CAMPDESC");
  m_description->setToolTip("The camp description");
  m_description->setMinimumWidth(m_description->fontMetrics().horizontalAdvance(QString(25, 'x')));
  auto* campPrompt = new QLabel("Camp :", this);
  campPrompt->setObjectName("?LOC:CAMPCODE:Prompt");
  grid->addWidget(campPrompt, 1, 0);
  grid->addWidget(m_camp, 1, 1);
  grid->addWidget(m_description, 1, 2, 1, 2);
  grid->setColumnStretch(3, 1);
  m_top->addLayout(grid);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("?OK");
  ok->setDefault(true);
  auto* close = new QPushButton(QString::fromStdString(closeText), this);
  close->setObjectName("?" + QString::fromStdString(closeText));
  // Not auto-default, for the same reason as the calendar button.
  close->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(close);
  m_top->addStretch(1);
  m_top->addLayout(buttons);

  connect(calendar, &QPushButton::clicked, this, [this] { pickDate(); });
  connect(ok, &QPushButton::clicked, this, [this] { post(); });
  connect(close, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  // A typed date is checked as the entry is left, not only on OK.
  connect(m_date, &QLineEdit::editingFinished, this, [this] { takeDate(); });
  // The description is the one of the code the entry holds, as it is typed: none for a code not
  // on file.
  connect(m_camp, &QLineEdit::textEdited, this, [this] { showDescription(); });
  connect(m_camp, &QLineEdit::editingFinished, this, [this] {
    // Skipped while the picker is open, so its focus changes do not accept the camp again, and
    // when the text has not changed since it was last accepted.
    if (m_picking || !m_camp->isModified())
      return;
    // Cleared first, so leaving the entry again without typing does not accept the same camp
    // twice.
    m_camp->setModified(false);
    campAccepted();
  });
}

bool CampFormBase::init() {
  // Camps must be open before any description is looked up; the description then shown is that of
  // whatever code the entry holds.
  if (!openFiles({&session().access<FLC10>()}))
    return false;
  showDescription();
  return true;
}

void CampFormBase::reject() {
  // Escape ends the form as cancelled, as Close does.
  finish(RequestCancelled);
}

std::string CampFormBase::camp() const {
  return std::string(clipped(m_camp->text().toStdString()));
}

void CampFormBase::setDate(LONG date) {
  // post reads the stored value, not the text, so the shown text is only what the picture makes of
  // the value.
  m_dateValue = date;
  m_date->setText(QString::fromStdString(formatDate(m_datePicture, date)).trimmed());
}

void CampFormBase::setCamp(const std::string& code) {
  m_camp->setText(QString::fromStdString(code));
  m_camp->setModified(false);
  showDescription();
}

void CampFormBase::pickDate() {
  // A typed date that is not a date opens no calendar; a valid one is where the calendar opens,
  // and what it returns becomes the date.
  if (!takeDate())
    return;
  setDate(CALENDAR(session(), m_dateValue, this));
}

bool CampFormBase::takeDate() {
  // Qualified to reach the free function that reads the entry through the picture, not this member
  // of the same name.
  std::optional<int32_t> typed = ptl::takeDate(session(), m_date, m_datePicture);
  if (!typed)
    return false;
  setDate(*typed);
  return true;
}

bool CampFormBase::focusLacking(const CampChangeResult& outcome) {
  // Only a refusal that names a field moves the focus; a success, a failure or an animal passed
  // over without a field leaves it where it is.
  if (outcome.field == CampChangeField::None)
    return false;
  (outcome.field == CampChangeField::Date ? m_date : m_camp)->setFocus();
  return true;
}

bool CampFormBase::campKnown() {
  auto& c10 = session().access<FLC10>();
  c10.record.clear();
  c10.record.CampCode = camp();
  // A blank code is never looked up. A blank code, or any fetch that is not Benign, clears the
  // buffer, so no earlier camp's description is left in it; a camp found stays in the buffer for
  // showDescription and setCamp to read.
  if (camp().empty() || c10.tryFetch(FLC10::CampCodeKey) != Level::Benign) {
    c10.record.clear();
    return false;
  }
  return true;
}

void CampFormBase::showDescription() {
  m_description->setText(
      campKnown() ? QString::fromStdString(session().buffer<FLC10>().CampDesc.str()) : QString());
}

bool CampFormBase::pickCamp() {
  // Set for the call, so the lookup and the entry's editingFinished handler stay quiet while CAMPS
  // has the focus.
  m_picking = true;
  session().GLOBALREQUEST = SelectRecord;
  callProcedure("CAMPS", session(), session().errors);
  m_picking = false;
  // Only a completed selection counts; on cancel the entry keeps its text and its description is
  // shown again.
  bool chosen = session().GLOBALRESPONSE == RequestCompleted;
  if (chosen)
    setCamp(session().buffer<FLC10>().CampCode.str());
  else
    showDescription();
  return chosen;
}

// ---- CAMPCHANGEFORM ----

CampChangeForm::CampChangeForm(Session& session)
    : CampFormBase(
          session,
          {"CampChangeForm", "Camp change for animal:", "Window", "PTL08", "CampChangeForm"}, "@d6",
          "Cancel") {}

bool CampChangeForm::init() {
  // The animal is the one the herd browse left in the FLA01 buffer before it called the form.
  const FLA01& animal = session().buffer<FLA01>();
  m_animal = animal.AnimalCode.str();
  setTitleValue(m_animal);
  // The date starts at today; the camp at the animal's current camp, which is read before the base
  // opens the camp file.
  setDate(clock().today());
  const std::string current = animal.CampCode.str();
  if (!CampFormBase::init())
    return false;
  // Set after the base's init, so the camps file is open when the description is looked up.
  setCamp(current);
  return true;
}

bool CampChangeForm::campWanted() {
  // A camp typed but not on file is looked for as it is accepted.
  return camp().empty();
}

void CampChangeForm::campAccepted() {
  // A cleared entry only clears the description.
  if (camp().empty())
    return showDescription();
  if (campKnown()) {
    // A camp on file is written back as the file holds it.
    setCamp(session().buffer<FLC10>().CampCode.str());
    return;
  }
  if (!pickCamp())
    campEntry()->setFocus();
}

void CampChangeForm::post() {
  if (!takeDate())
    return;
  // Refusals of this animal arrive in outcome.refusals with a field named, so the form stays open
  // on that field.
  CampChangeResult outcome = changeAnimalCamp(session(), m_animal, date(), camp());
  showCampOutcome(session(), outcome);
  if (focusLacking(outcome))
    return;
  // Any outcome that names no field closes the form as completed.
  finish(RequestCompleted);
}

// ---- GROUPCAMPCHANGE ----

GroupCampChangeForm::GroupCampChangeForm(Session& session)
    : CampFormBase(session,
                   {"GroupCampChange", "Camp change", "Window", "PTL08", "GroupCampChange"}, "@d17",
                   "Close") {
  auto* select = new QPushButton("Select animals", this);
  select->setObjectName("?SelectAnimals");
  select->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addWidget(select);
  row->addStretch(1);
  // The select button goes above the date and camp.
  m_top->insertLayout(0, row);
  connect(select, &QPushButton::clicked, this, [this] { selectAnimals(); });
}

void GroupCampChangeForm::selectAnimals() {
  // The tag list hands its choice over in the animals' tags only.
  session().GLOBALREQUEST = NoRequest;
  callProcedure("SELECTANIMALS", session(), session().errors);
  // Taken again as the tag list closes, so OK moves exactly the animals tagged then.
  m_listed = taggedNow(session());
}

bool GroupCampChangeForm::init() {
  if (!CampFormBase::init())
    return false;
  // The animals tagged when the form opens are what OK moves unless the user opens the tag list
  // again.
  m_listed = taggedNow(session());
  return true;
}

bool GroupCampChangeForm::campWanted() {
  // The picker opens whenever the entry does not hold a camp on file, blank included.
  return !campKnown();
}

void GroupCampChangeForm::campAccepted() {
  // Leaving the entry only shows the description; a camp not on file is refused by the posting,
  // naming the camp.
  showDescription();
}

void GroupCampChangeForm::post() {
  if (!takeDate())
    return;
  CampChangeResult outcome;
  {
    // The wait cursor is restored before any message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    outcome = changeTaggedAnimalsCamp(session(), date(), camp(), m_listed);
    QApplication::restoreOverrideCursor();
  }
  // What moved and what was passed over, in one message.
  showPostingResult(session().userPort(), outcome.passedOver, groupCampChangeResult(outcome));
  // A posting refused for its date or camp puts the focus there.
  focusLacking(outcome);
  if (!outcome.posting || outcome.moved == 0)
    return; // stays open, so the user can tag animals or change the date
  finish(RequestCompleted);
}

// ---- procedures ----

std::unique_ptr<ProcedureWindow> makeChangeCampsWindow(Session& session) {
  // Returns the herd window unrun, for its caller to show.
  return std::make_unique<ChangeCampsWindow>(session);
}

void CHANGECAMPS(Session& session) {
  ChangeCampsWindow w(session);
  w.run();
}

void CAMPCHANGEFORM(Session& session) {
  CampChangeForm f(session);
  f.run();
}

void GROUPCMPCHGTRANS(Session& session) {
  CampChangeLinesWindow w(session);
  w.run();
}

void GROUPCAMPCHANGE(Session& session) {
  GroupCampChangeForm f(session);
  f.run();
}

// Each name maps to the function that builds and runs its window; the interest procedures are
// registered in the same call.
void registerCampInterestProcedures(ProcedureRegistry& registry) {
  registry.add("CHANGECAMPS", CHANGECAMPS);
  registry.add("CAMPCHANGEFORM", CAMPCHANGEFORM);
  registry.add("GROUPCMPCHGTRANS", GROUPCMPCHGTRANS);
  registry.add("GROUPCAMPCHANGE", GROUPCAMPCHANGE);
  registerInterestProcedures(registry);
}

} // namespace ptl

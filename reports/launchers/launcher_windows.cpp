/*
 * Builds the report launchers, the small options windows that stand in front of the reports. The
 * constructor lays out check boxes, Select buttons, date rows and the Options group row by row in
 * one grid, using m_row as the shared cursor, and records enable/show rules that applyRules()
 * later evaluates. init() opens the files, adds Print and Cancel, and applies the rules once.
 * Print reads the controls through the virtual readChoices(), lets preparePrint write the flags,
 * runs the report and closes. Two subclasses add their own controls after build() and read them in
 * their own readChoices().
 */
#include "reports/launchers/launcher_windows.h"

#include "data/dictionary.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/tag_list.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/window_registry.h"
#include "reports/launchers/camp_tags_window.h"
#include "reports/library.h"
#include "ui/calendar_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace ptl {

namespace {

// The one date picture used by both date entries, the calendar picker and takeDate, so that what
// is shown, picked and read all agree.
constexpr const char* kDatePicture = "@d17";

// Every field of the identity comes from the kind's spec except the structure name; the procedure
// name fills two slots.
WindowIdentity identityOf(LauncherKind kind) {
  const LauncherSpec& spec = launcherSpec(kind);
  // The animal view's window structure has its own name.
  return WindowIdentity{spec.procedureName, spec.caption,
                        kind == LauncherKind::AnimalView ? "QuickWindow" : "Window", "PTL02",
                        spec.procedureName};
}

// The label takes the name of the control it prompts plus ":Prompt", e.g. "?LOC:STARTDATE:Prompt".
QLabel* prompt(QWidget* parent, const char* text, const char* control) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString(control) + ":Prompt");
  return l;
}

// A control this launcher lacks is null and reads as unticked, so readChoices can read every
// shared box whatever the kind.
bool tickedBox(const QCheckBox* box) {
  return box && box->isChecked();
}

} // namespace

// ---- the shape ----

ReportLauncherWindow::ReportLauncherWindow(Session& session, LauncherKind kind)
    : ProcedureWindow(session, identityOf(kind)), m_kind(kind) {
  // Column 2 takes the spare width; the Select buttons and entries moved beside their boxes stand
  // there. Subclass constructors keep adding rows after build() returns, continuing from m_row.
  m_layout = new QVBoxLayout(this);
  m_grid = new QGridLayout;
  m_grid->setColumnStretch(2, 1);
  m_layout->addLayout(m_grid);
  build();
}

// Once beginOptions() has run, the box goes into the Options group and m_row does not move. Before
// that, it takes a new grid row across columns 0 and 1.
QCheckBox* ReportLauncherWindow::addCheck(const char* text, const char* name, bool ticked) {
  auto* box = new QCheckBox(text, this);
  box->setObjectName(name);
  box->setChecked(ticked);
  if (m_optionsLayout)
    m_optionsLayout->addWidget(box);
  else
    m_grid->addWidget(box, m_row++, 0, 1, 2);
  // A box changed by the user or by a test runs the rules at once.
  connect(box, &QCheckBox::toggled, this, [this] { applyRules(); });
  return box;
}

// The button always takes a new grid row, even after beginOptions(). With autoDefault off, Enter
// keeps going to Print, the window's only default button.
QPushButton* ReportLauncherWindow::addSelect(const char* text, const char* name,
                                             std::function<void()> action, bool tick) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(name);
  button->setAutoDefault(false);
  if (tick)
    button->setIcon(tagIcon(true));
  m_grid->addWidget(button, m_row++, 0, 1, 2, Qt::AlignLeft);
  connect(button, &QPushButton::clicked, this, std::move(action));
  return button;
}

// This only works while the box lands in the grid, that is, before beginOptions(). Trace: the box
// takes row r and m_row becomes r+1; the button takes r+1 and m_row becomes r+2; the decrement
// leaves r+1, so the button lands at row r, column 2.
QCheckBox* ReportLauncherWindow::addCheckWithSelect(const char* text, const char* name, bool ticked,
                                                    const char* buttonText, const char* buttonName,
                                                    std::function<void()> action, bool tick,
                                                    bool allBox) {
  QCheckBox* box = addCheck(text, name, ticked);
  QPushButton* button = addSelect(buttonText, buttonName, std::move(action), tick);
  // Beside its box rather than under it.
  m_grid->removeWidget(button);
  // Gives back the row addSelect took, so the next control starts at r+1.
  --m_row;
  m_grid->addWidget(button, m_row - 1, 2, Qt::AlignLeft);
  // AnimalView passes false and sets up its own rules, so there a ticked box leaves its own button
  // usable.
  if (allBox)
    disableWhile(box, {button});
  return box;
}

// "All dates" starts ticked, so the two date rows start disabled until it is unticked. The entry
// names are fixed for every launcher; only the box and calendar names vary.
void ReportLauncherWindow::addDates(const char* checkName, const char* startCalendar,
                                    const char* endCalendar) {
  m_allDates = addCheck("All dates", checkName, true);
  std::vector<QWidget*> parts;
  // `parts` is captured by reference and collects each row's label, entry and calendar button, so
  // the rule built afterwards governs all six widgets.
  auto dateRow = [&](const char* text, const char* entryName, const char* calendarName) {
    QLabel* label = prompt(this, text, entryName);
    auto* entry = new QLineEdit(this);
    entry->setObjectName(entryName);
    // The width allows 14 zero digits in the entry's font.
    entry->setMaximumWidth(entry->fontMetrics().horizontalAdvance(QString(14, '0')));
    markDateEntry(entry, kDatePicture);
    auto* calendar = new QPushButton("...", this);
    calendar->setObjectName(calendarName);
    calendar->setAutoDefault(false);
    calendar->setMaximumWidth(32);
    // Each calendar button writes into its own entry only.
    connect(calendar, &QPushButton::clicked, this, [this, entry] { pickDate(entry); });
    m_grid->addWidget(label, m_row, 0);
    m_grid->addWidget(entry, m_row, 1);
    m_grid->addWidget(calendar, m_row++, 2, Qt::AlignLeft);
    parts.insert(parts.end(), {label, entry, calendar});
    return entry;
  };
  m_start = dateRow("Start date :", "?LOC:STARTDATE", startCalendar);
  m_end = dateRow("End date :", "?LOC:ENDDATE", endCalendar);
  disableWhile(m_allDates, parts);
}

// The group spans all three columns. Nothing ends it, so every later addCheck goes inside.
void ReportLauncherWindow::beginOptions() {
  m_options = new QGroupBox("Options", this);
  m_options->setObjectName("?GROUP1");
  m_optionsLayout = new QVBoxLayout(m_options);
  m_grid->addWidget(m_options, m_row++, 0, 1, 3);
}

// The entry joins the row taken last (m_row - 1), i.e. beside the check box just added, and takes
// no row of its own. It starts out holding zero as the picture formats it, trimmed of padding.
QLineEdit* ReportLauncherWindow::addEntry(const char* name, int width, const char* picture) {
  auto* entry = new QLineEdit(this);
  entry->setObjectName(name);
  entry->setAlignment(Qt::AlignRight);
  entry->setMaximumWidth(entry->fontMetrics().horizontalAdvance(QString(width + 2, '0')));
  entry->setText(QString::fromStdString(formatNumber(picture, std::int64_t{0}, 0)).trimmed());
  m_grid->addWidget(entry, m_row - 1, 2, Qt::AlignLeft);
  return entry;
}

// This only records the rule; the widgets change at the next applyRules(), which init() runs once
// after the whole layout is built.
void ReportLauncherWindow::disableWhile(QCheckBox* box, std::vector<QWidget*> widgets,
                                        bool whileTicked, bool hide) {
  m_rules.push_back({box, std::move(widgets), whileTicked, hide});
}

void ReportLauncherWindow::build() {
  // Each select action calls the tag list by its procedure name; the names passed are string
  // literals, so the captured pointer stays valid.
  auto select = [this](const char* procedure) {
    return [this, procedure] { callTagList(procedure); };
  };
  // "All Animals", "Select animals" and, where the launcher has it, "Out animals": the two boxes
  // exclude each other, and the tag list is open only while neither is ticked.
  auto animals = [&](bool withOut) {
    m_allAnimals = addCheck("All Animals", "?LOC:CHECKANIM", true);
    QPushButton* selectAnimals =
        addSelect("Select animals", "?SELECTANIM", select("SELECTANIMALS"));
    if (withOut) {
      m_out = addCheck("Out animals", "?LOC:OUTCHECK", false);
      disableWhile(m_allAnimals, {selectAnimals, m_out});
      disableWhile(m_out, {selectAnimals, m_allAnimals});
    } else {
      disableWhile(m_allAnimals, {selectAnimals});
    }
  };
  auto sexes = [&](const char* male, const char* female) {
    m_male = addCheck(male, "?LOC:MALE", false);
    m_female = addCheck(female, "?LOC:FEMALE", false);
  };
  // The order of the calls here is the tab order and the row order of each kind's window.
  switch (m_kind) {
  case LauncherKind::Adg:
    animals(true);
    sexes("Male", "Female");
    break;
  case LauncherKind::WeighList:
    animals(false);
    sexes("Males", "Females");
    break;
  case LauncherKind::AnimalCost:
    animals(true);
    break;
  case LauncherKind::DryMatterIntake:
    animals(true);
    addDates("?LOC:DATECHECK", "?STDTCAL", "?ENDTCAL");
    beginOptions();
    m_summarise = addCheck("Summarise each animal", "?LOC:SUMMARISE", false);
    m_withWeights = addCheck("Print with weights", "?LOC:ADGCHECK", false);
    break;
  // Here the Select button is added before its box, the reverse of addCheckWithSelect.
  case LauncherKind::CampTransactions: {
    m_allCamps = addCheckWithSelect("All camps", "?CAMPCHECK", true, "Select camps", "?SELCAMP",
                                    select("SELECTCAMPS"));
    QPushButton* selectTypes = addSelect("Select types", "?SELECTTRANS", select("TRTYPES"), true);
    m_allTypes = addCheck("All transactions", "?TRANSCHECK", true);
    // The button stands beside the box that rules it.
    m_grid->removeWidget(selectTypes);
    // m_row - 1 is the row of "All transactions", which was just added.
    m_grid->addWidget(selectTypes, m_row - 1, 2, Qt::AlignLeft);
    disableWhile(m_allTypes, {selectTypes});
    addDates("?DATECHECK", "?STDTCAL", "?ENDDTCAL");
    beginOptions();
    m_includeOut = addCheck("Include out animals' transactions", "?OUTCHECK", false);
    break;
  }
  case LauncherKind::AnimalTransactions:
    animals(true);
    m_allTypes = addCheckWithSelect("All transaction types", "?LOC:CHECKTRANS", true,
                                    "Select types", "?SELECTTYP", select("TRTYPES"), true);
    addDates("?LOC:CHECKDATES", "?STDATECAL", "?ENDATECAL");
    break;
  case LauncherKind::Slaughter:
    m_allGroups = addCheckWithSelect("All Sales groups", "?LOC:ALLCHECK", true, "Select groups",
                                     "?SELECTGROUP", select("SELECTFLS10"), true);
    break;
  case LauncherKind::SelectedAnimals:
  case LauncherKind::AnimalView:
    break; // their own classes build them
  }
}

// A file that fails to open returns false before any button is made or any rule is applied.
bool ReportLauncherWindow::init() {
  // The files the launcher's flags and look-ups use.
  Session& s = session();
  switch (m_kind) {
  case LauncherKind::CampTransactions:
    if (!openFiles({&s.access<FLC10>()}))
      return false;
    break;
  case LauncherKind::Slaughter:
    if (!openFiles({&s.access<FLS10>()}))
      return false;
    break;
  case LauncherKind::SelectedAnimals:
    if (!openFiles({&s.access<FLA01>(), &s.access<FLC10>()}))
      return false;
    break;
  default:
    if (!openFiles({&s.access<FLA01>()}))
      return false;
    break;
  }

  // Print and Cancel close the tab order.
  const bool animalView = m_kind == LauncherKind::AnimalView;
  // The buttons' object names depend on the kind.
  const bool slaughterOrCamps =
      m_kind == LauncherKind::Slaughter || m_kind == LauncherKind::CampTransactions;
  auto* print = new QPushButton("Print", this);
  print->setObjectName(slaughterOrCamps ? "?PRINT" : "?PRINTBUTTON");
  // Print is the default button, so Enter prints; every other button here turns autoDefault off.
  print->setDefault(true);
  auto* cancel = new QPushButton(animalView ? "&Cancel" : "Cancel", this);
  cancel->setObjectName(animalView ? "?CANCELBUTTON" : "?CANCEL");
  cancel->setAutoDefault(false);
  cancel->setIcon(tagIcon(false));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(print);
  buttons->addWidget(cancel);
  // The stretch pushes the button row to the bottom of the window.
  m_layout->addStretch(1);
  m_layout->addLayout(buttons);
  connect(print, &QPushButton::clicked, this, [this] { this->print(); });
  connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });

  // The window opens consistent with the values its boxes start with.
  applyRules();
  // Focus goes to the first control in the chain, unless the chain leads back to the window
  // itself.
  if (QWidget* first = nextInFocusChain(); first && first != this)
    first->setFocus();
  return true;
}

// Two passes. The first marks every widget named by any rule as enabled and shown. The second
// disables, and if the rule says so hides, the widgets of each rule whose box is in its triggering
// state. A widget named by several rules is therefore usable only when none of them fires.
// Example: in Adg, ticking "Out animals" disables "Select animals" and "All Animals", and
// unticking it re-enables both, unless "All Animals" is ticked. Widgets that no rule names are
// never touched.
void ReportLauncherWindow::applyRules() {
  std::map<QWidget*, std::pair<bool, bool>> state; // enabled, shown
  for (const Rule& r : m_rules)
    for (QWidget* w : r.widgets)
      state[w] = {true, true};
  for (const Rule& r : m_rules) {
    if (r.box->isChecked() != r.whileTicked)
      continue;
    for (QWidget* w : r.widgets) {
      state[w].first = false;
      if (r.hide)
        state[w].second = false;
    }
  }
  for (auto& [w, s] : state) {
    w->setEnabled(s.first);
    w->setVisible(s.second);
  }
}

void ReportLauncherWindow::callTagList(const char* procedure) {
  // The tag list writes its flags itself; the launcher keeps no list of its own.
  callByName(session(), procedure, NoRequest);
  // The rules are run again once the called list returns.
  applyRules();
}

void ReportLauncherWindow::pickDate(QLineEdit* entry) {
  pickDateInto(session(), *entry, kDatePicture, this);
}

// Dates are read only when the launcher has the "All dates" box and it is unticked. The start date
// is read first, and a refusal there stops before the end date is read.
PostingResult ReportLauncherWindow::readChoices(LauncherChoices& c) {
  c.allAnimals = tickedBox(m_allAnimals);
  c.outAnimals = tickedBox(m_out);
  c.male = tickedBox(m_male);
  c.female = tickedBox(m_female);
  c.summarise = tickedBox(m_summarise);
  c.withWeights = tickedBox(m_withWeights);
  c.allTransactionTypes = tickedBox(m_allTypes);
  c.allCamps = tickedBox(m_allCamps);
  c.includeOutAnimals = tickedBox(m_includeOut);
  c.allSalesGroups = tickedBox(m_allGroups);
  c.allDates = tickedBox(m_allDates);
  if (m_allDates && !c.allDates) {
    std::optional<int32_t> start = takeDate(session(), m_start, kDatePicture);
    if (!start)
      return PostingResult::refusedQuietly();
    std::optional<int32_t> end = takeDate(session(), m_end, kDatePicture);
    if (!end)
      return PostingResult::refusedQuietly();
    c.startDate = *start;
    c.endDate = *end;
  }
  return PostingResult::posted();
}

void ReportLauncherWindow::print() {
  // The choices start default-constructed; readChoices fills only what the launcher's controls
  // hold.
  std::optional<LauncherChoices> c{std::in_place};
  if (const PostingResult read = readChoices(*c); !read) {
    // The user corrects the choice and prints again.
    showPostingResult(session().userPort(), read);
    return;
  }
  const PreparedPrint prepared = preparePrint(session(), m_kind, *c);
  // No arguments means preparePrint refused or failed, and its outcome is what gets shown.
  if (!prepared.arguments) {
    showPostingResult(session().userPort(), prepared.outcome);
    // The animal view closes after telling that there is nothing to print; the others stay open
    // after a refusal or a failed write, and no report runs.
    if (m_kind == LauncherKind::AnimalView && c->view == LauncherChoices::View::None)
      closeWith(RequestCompleted);
    return;
  }
  // The report named in the kind's spec runs with the prepared arguments; the launcher closes only
  // after that call returns.
  callReport(launcherSpec(m_kind).report, session(), *prepared.arguments, reportsErrorHandler());
  closeWith(RequestCompleted);
}

void ReportLauncherWindow::cancel() {
  closeWith(RequestCancelled);
}

// Only RequestCompleted maps to Accepted; cancel and any other response give Rejected.
void ReportLauncherWindow::closeWith(BYTE response) {
  // done() ends the window alike whether it waits modal to its caller or stands in the workspace,
  // where it closes the frame around it too.
  setResponse(response);
  done(response == RequestCompleted ? Accepted : Rejected);
}

// ---- PRNSELECTEDANIMALS ----

SelectedAnimalsLauncher::SelectedAnimalsLauncher(Session& session)
    : ReportLauncherWindow(session, LauncherKind::SelectedAnimals) {
  // The base build() adds nothing for this kind, so these rows start at row 0. "All Camps"
  // disables its Select button while ticked.
  m_allCamps = addCheckWithSelect("All Camps", "?LOC:CHECKCAMP", true, "Select camps",
                                  "?SELECTCAMP", [this] { callTagList("SELECTCAMPS"); });
  // Each criterion puts its box on a new row and its entry in column 2 of that row.
  auto criterion = [this](const char* text, const char* boxName, const char* entryName, int width,
                          const char* picture) {
    Criterion c{addCheck(text, boxName, false), addEntry(entryName, width, picture), picture};
    // The value is asked for only while its box is ticked.
    disableWhile(c.box, {c.entry}, false, true);
    return c;
  };
  // Masses and gains up to 9,999.99 kg; the ADG may be negative.
  m_weight = criterion("Weight >=", "?LOC:WEIGHT", "?LOC:WEIGHTTOT", 8, "@n8.2");
  m_days = criterion("Days >=", "?LOC:DAYS", "?LOC:DAYSTOT", 6, "@n6");
  m_adg = criterion("ADG <=", "?LOC:ADG", "?LOC:ADGTOT", 8, "@n-8.2");
  m_gain = criterion("W Gain >=", "?LOC:GAIN", "?LOC:WGAIN", 9, "@n-9.2");
  m_male = addCheck("Males", "?LOC:MALE", false);
  m_female = addCheck("Females", "?LOC:FEMALE", false);
}

PostingResult SelectedAnimalsLauncher::read(const Criterion& criterion,
                                            std::optional<Number>& value) {
  // Resetting first keeps an earlier value from surviving when the box is unticked.
  value.reset();
  if (!criterion.box->isChecked())
    return PostingResult::posted(); // a value typed and then hidden has no effect
  const int places = Picture::parse(criterion.picture).places;
  // The entry's box names it, in the words the window shows.
  criterion.entry->setAccessibleName(criterion.box->text());
  // takeNumber returns the entry as an integer scaled by the picture's decimal places;
  // Number::scaled uses the same places count to turn it back into a value.
  std::optional<int64_t> scaled = takeNumber(session(), criterion.entry, criterion.picture);
  if (!scaled)
    return PostingResult::refusedQuietly();
  value = Number::scaled(*scaled, places);
  return PostingResult::posted();
}

PostingResult SelectedAnimalsLauncher::readChoices(LauncherChoices& c) {
  // The base choices come first; a refused date stops here, before any criterion is read.
  if (PostingResult r = ReportLauncherWindow::readChoices(c); !r)
    return r;
  std::optional<Number> days;
  // Criteria are read in the order weight, days, ADG, gain, and the first refusal stops the loop.
  // Days go into a local variable for the range check.
  for (auto [criterion, value] :
       {std::pair{&m_weight, &c.leastMass}, std::pair{&m_days, &days},
        std::pair{&m_adg, &c.highestAdg}, std::pair{&m_gain, &c.leastGain}})
    if (PostingResult r = read(*criterion, *value); !r)
      return r;
  if (days) {
    // The check keeps the cast below within USHORT. For example, 70000 is refused with the
    // message, and focus goes back to the days entry.
    if (*days < Number() || *days > Number(65535)) {
      m_days.entry->setFocus();
      return PostingResult::refused(userText("The days must lie between 0 and 65,535."));
    }
    c.leastDays = static_cast<USHORT>(days->toDouble());
  }
  return PostingResult::posted();
}

// ---- PRNANIMALVIEW ----

AnimalViewLauncher::AnimalViewLauncher(Session& session)
    : ReportLauncherWindow(session, LauncherKind::AnimalView) {
  // Each label shows the choice its picker made, in column 3 of the grid beside the group and camp
  // rows.
  auto shown = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    grid()->addWidget(l, grid()->rowCount() - 1, 3);
    return l;
  };
  m_active = addCheck("Active Animals", "?LOC:ACTIVE", false);
  // allBox is false, so ticking the box does not disable its own button; the four rules below
  // govern instead.
  m_purchase = addCheckWithSelect(
      "Purchase Group", "?LOC:PURCHASEGROUP", false, "Select Purchase Group",
      "?PURCHASEGROUPBUTTON", [this] { pickPurchaseGroup(); }, false, false);
  m_purchaseShown = shown("?PURCHASEGROUPCHOSEN");
  m_sales = addCheckWithSelect(
      "Sales Group", "?LOC:SALESGROUP", false, "Select Sales Group", "?SALESGROUPBUTTON",
      [this] { pickSalesGroup(); }, false, false);
  m_salesShown = shown("?SALESGROUPCHOSEN");
  m_camp = addCheckWithSelect(
      "Camps", "?LOC:CAMP", false, "Select Camp", "?CAMPBUTTON", [this] { pickCamp(); }, false,
      false);
  m_campShown = shown("?CAMPCHOSEN");
  // One choice at a time: a ticked box disables the other boxes and their Select buttons.
  auto* purchaseButton = findChild<QPushButton*>("?PURCHASEGROUPBUTTON");
  auto* salesButton = findChild<QPushButton*>("?SALESGROUPBUTTON");
  auto* campButton = findChild<QPushButton*>("?CAMPBUTTON");
  // "Active Animals" has no button, so ticking it disables all three Select buttons along with the
  // other boxes.
  disableWhile(m_active, {m_purchase, purchaseButton, m_sales, salesButton, m_camp, campButton});
  disableWhile(m_purchase, {m_active, m_sales, salesButton, m_camp, campButton});
  disableWhile(m_sales, {m_active, m_purchase, purchaseButton, m_camp, campButton});
  disableWhile(m_camp, {m_active, m_purchase, purchaseButton, m_sales, salesButton});
}

void AnimalViewLauncher::pickPurchaseGroup() {
  // The chosen record is read from the session's record buffer only when the picker reports a
  // choice; otherwise the earlier choice stays.
  if (pickRecord(session(), givenOrRegistered({}, "SELECTFLB10")))
    m_purchaseGroup = session().buffer<FLB10>().PurchaseGroup;
  showChosen();
}

void AnimalViewLauncher::pickSalesGroup() {
  if (pickRecord(session(), givenOrRegistered({}, "SELECTSALESGROUP")))
    m_salesGroup = session().buffer<FLS10>().SalesGroup;
  showChosen();
}

void AnimalViewLauncher::pickCamp() {
  if (pickRecord(session(), givenOrRegistered({}, "CAMPS")))
    m_campCode = session().buffer<FLC10>().CampCode.str();
  showChosen();
}

// A group of 0 and an empty camp code both mean "not chosen" and show as blank, matching the
// checks in readChoices.
void AnimalViewLauncher::showChosen() {
  m_purchaseShown->setText(m_purchaseGroup ? QString::number(m_purchaseGroup) : QString());
  m_salesShown->setText(m_salesGroup ? QString::number(m_salesGroup) : QString());
  m_campShown->setText(QString::fromStdString(m_campCode));
  applyRules();
}

// The checks run in a fixed order, so a ticked box whose group or camp is not yet chosen leaves
// the view at None. print() then shows its outcome and closes. All three chosen values are passed
// on whatever the view.
PostingResult AnimalViewLauncher::readChoices(LauncherChoices& c) {
  using View = LauncherChoices::View;
  c.view = View::None;
  // A group or camp box without its choice has nothing to print.
  if (m_active->isChecked())
    c.view = View::Active;
  else if (m_purchase->isChecked() && m_purchaseGroup != 0)
    c.view = View::PurchaseGroup;
  else if (m_sales->isChecked() && m_salesGroup != 0)
    c.view = View::SalesGroup;
  else if (m_camp->isChecked() && !m_campCode.empty())
    c.view = View::Camp;
  c.purchaseGroup = m_purchaseGroup;
  c.salesGroup = m_salesGroup;
  c.campCode = m_campCode;
  return PostingResult::posted();
}

// ---- procedures ----

std::unique_ptr<ReportLauncherWindow> makeLauncherWindow(Session& session, LauncherKind kind) {
  // Only these two kinds have their own classes; every other kind uses the base class with the
  // layout build() makes for it.
  switch (kind) {
  case LauncherKind::SelectedAnimals:
    return std::make_unique<SelectedAnimalsLauncher>(session);
  case LauncherKind::AnimalView:
    return std::make_unique<AnimalViewLauncher>(session);
  default:
    return std::make_unique<ReportLauncherWindow>(session, kind);
  }
}

namespace {

void runLauncher(Session& session, LauncherKind kind) {
  // The window is a temporary and is destroyed when run() returns.
  makeLauncherWindow(session, kind)->run();
}

} // namespace

// Each named procedure runs one fixed kind; registerLaunchers registers the same kinds under their
// spec names.
void PRNADG(Session& s) {
  runLauncher(s, LauncherKind::Adg);
}
void PRNWEIGHLIST(Session& s) {
  runLauncher(s, LauncherKind::WeighList);
}
void PRNANIMALCOST(Session& s) {
  runLauncher(s, LauncherKind::AnimalCost);
}
void PRNDMI(Session& s) {
  runLauncher(s, LauncherKind::DryMatterIntake);
}
void PRNCAMPTRANSACTIONS(Session& s) {
  runLauncher(s, LauncherKind::CampTransactions);
}
void PRNANIMTRANS(Session& s) {
  runLauncher(s, LauncherKind::AnimalTransactions);
}
void PRNSLAUGHTER(Session& s) {
  runLauncher(s, LauncherKind::Slaughter);
}
void PRNSELECTEDANIMALS(Session& s) {
  runLauncher(s, LauncherKind::SelectedAnimals);
}
void PRNANIMALVIEW(Session& s) {
  runLauncher(s, LauncherKind::AnimalView);
}

void registerLaunchers(ProcedureRegistry& registry, WindowRegistry& windows) {
  // Each spec is registered twice under its procedure name: once as a procedure that runs the
  // launcher, and once as a window factory for the workspace.
  for (const LauncherSpec& spec : launcherSpecs()) {
    const LauncherKind kind = spec.kind;
    registry.add(spec.procedure, [kind](Session& s) { runLauncher(s, kind); });
    windows.add(spec.procedure, [kind](Session& s) {
      // The derived launcher's pointer converts to the ProcedureWindow base that the window
      // registry stores.
      return std::unique_ptr<ProcedureWindow>(makeLauncherWindow(s, kind));
    });
  }
  // SELECTCAMPS is the tag list that the camp Select buttons call by name through callTagList.
  registry.add("SELECTCAMPS", SELECTCAMPS);
}

} // namespace ptl

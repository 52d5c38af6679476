/*
 * Builds list windows for postings on single animals, and the weighing window on top of them.
 * AnimalLinesBrowse puts an animal list with tabbed orders above the inherited line list.
 * Selecting an animal (showAnimal) sets m_animal and reloads the lines of that animal and
 * transaction code in AnimDateKey order. List followers keep both lists in step with what is
 * written, and m_keepLines stops a reread of the same animal from reloading its lines. A tab may
 * carry a pick button that runs a picker procedure and stores the answer in m_rangeValues, which
 * limits that tab to animals whose field equals the picked value. AnimalWeighingWindow supplies
 * columns, tabs and cell rules, and routes posting and deleting to the weighing functions, which
 * rerun the gain walk.
 */
#include "transactions/weighing/weighings_windows.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/picture.h"
#include "platform/records/store.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/ordered_list.h"
#include "platform/windows/record_list.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/posting/field_codes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

// ---- the window shape of the single-animal postings ----

namespace {

// One order on AnimDateKey, filtered to the given code. Its range fill reads the window's animal
// code each time it runs, so the same order serves whichever animal is shown.
std::vector<BrowseOrder> lineOrders(AnimalLinesBrowse* window, BYTE trCode) {
  auto ofCode = [trCode](const void* r) { return static_cast<const FLT10*>(r)->TrCode == trCode; };
  return {keyRange<FLT10>(
      tabOrder("", FLT10::AnimDateKey, LocatorKind::Step, FLT10::desc().fieldIndex("Date"), ofCode),
      [window](FLT10& l) { l.AnimalCode = window->animalCode(); })};
}

} // namespace

// m_rangeValues holds one picked value per tab, in tab order, starting empty.
AnimalLinesBrowse::AnimalLinesBrowse(Session& session, WindowIdentity identity, BYTE trCode,
                                     std::vector<ListColumn> lineColumns,
                                     std::vector<ListColumn> animalColumns,
                                     std::vector<AnimalTab> animalTabs)
    : CellEditBrowse(session, std::move(identity), session.access<FLT10>(), std::move(lineColumns),
                     lineOrders(this, trCode)),
      m_trCode(trCode), m_animalColumns(std::move(animalColumns)),
      m_animalTabs(std::move(animalTabs)), m_rangeValues(m_animalTabs.size()) {
  setEditEndsWithRow(true);
}

void AnimalLinesBrowse::setColumnGroups(std::vector<ColumnGroups::Group> animals,
                                        std::vector<ColumnGroups::Group> lines) {
  m_animalGroups = std::move(animals);
  m_lineGroups = std::move(lines);
}

bool AnimalLinesBrowse::init() {
  auto& a01 = session().access<FLA01>();
  // FLA01 is opened before the base init, which returns false on any failure.
  if (!openFiles({&a01}) || !CellEditBrowse::init())
    return false;
  list()->setObjectName("?LIST:2");
  auto* box = qobject_cast<QVBoxLayout*>(layout());

  // The animals above.
  auto* upper = new QWidget(this);
  auto* upperBox = new QVBoxLayout(upper);
  upperBox->setContentsMargins(0, 0, 0, 0);
  auto* tabRow = new QHBoxLayout;
  // Animals in the herd, in the order of the tab: a tab with a picker holds the animals whose
  // field equals what was picked last.
  const FileDesc& d = FLA01::desc();
  auto inHerd = [](const void* r) { return static_cast<const FLA01*>(r)->Status == kInHerd; };
  std::vector<BrowseOrder> orders;
  // A tab gets a key range only when rangeField is 0 or more. The fill reads m_rangeValues[i] each
  // time it runs, so a new pick applies on the next read.
  for (std::size_t i = 0; i < m_animalTabs.size(); ++i) {
    const AnimalTab& t = m_animalTabs[i];
    BrowseOrder o = tabOrder(t.tab, t.key, LocatorKind::Step, t.locatorField, inHerd);
    if (t.rangeField >= 0)
      o = keyRange<FLA01>(std::move(o), [this, &d, i, field = t.rangeField](FLA01& a) {
        setFieldText(d, &a, field, m_rangeValues[i]);
      });
    orders.push_back(std::move(o));
  }
  m_animals = new OrderedList(upper, a01, m_animalColumns, std::move(orders), "?SHEET1", "?LIST");
  tabRow->addWidget(m_animals->tabs());
  tabRow->addStretch(1);
  // m_pickButtons stays parallel to m_animalTabs, holding nullptr for a tab without a button, so
  // index i is tab i.
  for (std::size_t i = 0; i < m_animalTabs.size(); ++i) {
    const AnimalTab& t = m_animalTabs[i];
    if (t.pickButton.empty()) {
      m_pickButtons.push_back(nullptr);
      continue;
    }
    auto* b = new QPushButton(QString::fromStdString(t.pickButton), upper);
    b->setObjectName(QString::fromStdString(t.pickName));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, i] { pickForTab(static_cast<int>(i)); });
    tabRow->addWidget(b);
    m_pickButtons.push_back(b);
  }
  upperBox->addLayout(tabRow);
  // Only the first tab's button starts visible, matching setAnimalTab(0) at the end of init.
  for (std::size_t i = 1; i < m_pickButtons.size(); ++i)
    if (m_pickButtons[i])
      m_pickButtons[i]->setVisible(false);

  QTableView* animals = m_animals->view();
  // The pick buttons are controls before the list, beside the tabs: the translator numbers
  // controls in the order of their widgets.
  animals->raise();
  int unit = animals->fontMetrics().averageCharWidth();
  QFontMetrics header(animals->horizontalHeader()->font());
  // Width in pixels: for example, width 40 with an 8-pixel average character gives 40*8/4+8 = 88,
  // unless the header text plus 16 is wider.
  for (std::size_t c = 0; c < m_animalColumns.size(); ++c)
    animals->setColumnWidth(
        static_cast<int>(c),
        std::max(m_animalColumns[c].width * unit / 4 + 8,
                 header.horizontalAdvance(QString::fromStdString(m_animalColumns[c].header)) + 16));
  // Never narrower than the headings and values, in the user's words and font.
  keepColumnsWhole(animals);
  if (!m_animalGroups.empty())
    upperBox->addWidget(new ColumnGroups(animals, m_animalGroups, upper));
  upperBox->addWidget(animals, 1);
  m_animalTotals = new ColumnFields(animals, upper);
  m_animalTotals->setObjectName("?AnimalTotals");
  m_animalTotals->hide();
  upperBox->addWidget(m_animalTotals);
  box->insertWidget(0, upper, 1);

  if (!m_lineGroups.empty())
    addColumnGroups(m_lineGroups);
  m_lineTotals = addColumnFields();
  m_lineTotals->setObjectName("?LineTotals");
  m_lineTotals->hide();

  // The tab's pick button shows with it.
  connect(m_animals->tabs(), &QTabBar::currentChanged, this, [this](int tab) {
    for (std::size_t i = 0; i < m_pickButtons.size(); ++i)
      if (m_pickButtons[i])
        m_pickButtons[i]->setVisible(static_cast<int>(i) == tab);
  });
  connect(animals->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) { showAnimal(now.isValid() ? now.row() : -1); });
  // Read afresh in another order or range, the animals' figures are taken again; located, the
  // animals are the same.
  connect(m_animals, &OrderedList::reloaded, this, [this] {
    // The figures depend on tab, sort column and the tab's range value; the animals are reset only
    // when one of these changes.
    const SummedView now{m_animals->tab(), m_animals->sortColumn(),
                         m_rangeValues[static_cast<std::size_t>(m_animals->tab())]};
    if (now != m_summed) {
      m_summed = now;
      animalsReset();
    }
    // An empty animal list clears the shown animal and its lines.
    if (m_animals->model()->rowCount() == 0)
      showAnimal(-1);
  });
  // The animals follow what is written to them, keeping the animal and the line the user is on;
  // not while a line is edited (the next reading of the lines catches up).
  ListFollower* follower = m_animals->follower();
  // The follower holds back while a line is edited.
  follower->setHold([this] { return editing(); });
  // Set while the follower rereads and cleared when it is done, so showAnimal on the same animal
  // keeps the current lines.
  connect(follower, &ListFollower::readingAgain, this, [this] { m_keepLines = true; });
  connect(follower, &ListFollower::readAgain, this, [this] {
    m_keepLines = false;
    animalsReset();
    if (m_animals->model()->rowCount() == 0)
      showAnimal(-1);
  });
  // At least wide enough for the animal headers plus 40 pixels, and 560 high.
  resize(std::max(width(), animals->horizontalHeader()->length() + 40), 560);
  setAnimalTab(0);
  return true;
}

QTableView* AnimalLinesBrowse::animalList() const {
  return m_animals ? m_animals->view() : nullptr;
}

RecordListModel* AnimalLinesBrowse::animalModel() const {
  return m_animals ? m_animals->model() : nullptr;
}

QTabBar* AnimalLinesBrowse::animalTabs() const {
  return m_animals ? m_animals->tabs() : nullptr;
}

void AnimalLinesBrowse::setAnimalTab(int tab) {
  if (tab < 0 || tab >= static_cast<int>(m_animalTabs.size()))
    return;
  // Changing the index rereads through currentChanged; on the current tab, setOrder rereads
  // directly, so a fresh pick still applies.
  if (m_animals->tabs()->currentIndex() != tab)
    m_animals->tabs()->setCurrentIndex(tab); // reads the animals in the tab's order
  else
    m_animals->setOrder(tab);
}

void AnimalLinesBrowse::selectAnimal(int row) {
  if (row < 0 || row >= m_animals->model()->rowCount())
    return;
  // Selecting the row that is already current emits no row change, so the animal is shown
  // directly.
  if (m_animals->currentRow() == row)
    showAnimal(row);
  m_animals->selectRow(row); // else shows the animal through the selection
}

void AnimalLinesBrowse::showAnimal(int row) {
  auto& a01 = session().access<FLA01>();
  std::string code;
  // With no row, or a reget that fails, the buffer is cleared and the code stays empty, which
  // empties the lines.
  if (row >= 0 && a01.reget(m_animals->model()->position(row)) == Level::Benign)
    code = a01.record.AnimalCode.str();
  else
    a01.record.clear();
  // Reading the animals afresh keeps the line the user is on.
  if (m_keepLines && code == m_animal)
    return;
  m_animal = code;
  // Insert is allowed only when the window writes and an animal is shown.
  button(BrowseButton::Insert)->setEnabled(writes() && !m_animal.empty());
  readLines(0);
}

void AnimalLinesBrowse::locateAnimal(const std::string& text) {
  m_animals->locate(text);
}

void AnimalLinesBrowse::pickForTab(int tab) {
  if (tab < 0 || tab >= static_cast<int>(m_animalTabs.size()) || m_animalTabs[tab].picker.empty())
    return;
  const AnimalTab& t = m_animalTabs[tab];
  Session& s = session();
  // The picker sees SelectRecord while it runs; only RequestCompleted takes the picked value, and
  // the request is cleared afterward either way.
  s.GLOBALREQUEST = SelectRecord;
  s.GLOBALRESPONSE = NoResponse;
  callProcedure(t.picker, s, s.errors);
  s.GLOBALREQUEST = NoRequest;
  if (s.GLOBALRESPONSE == RequestCompleted && t.picked)
    m_rangeValues[tab] = t.picked(s);
  setAnimalTab(tab);
}

void AnimalLinesBrowse::readLines(std::int64_t around) {
  // reloadAround gives a negative row when nothing is found; the selection then falls back to row
  // 0.
  const int row = model()->reloadAround(around);
  selectRow(row < 0 ? 0 : row);
  listReset();
}

void AnimalLinesBrowse::forEachAnimal(const std::function<void(const FLA01&)>& row) {
  auto& a01 = session().access<FLA01>();
  if (!m_animals || a01.useFile() != Level::Benign)
    return;
  // The cursor walks the animals in the current tab's order and range.
  Cursor c = m_animals->model()->cursor();
  FLA01 rec;
  while (c.next(&rec))
    row(rec);
}

void AnimalLinesBrowse::listReset() {
  // Guards against re-entry while the overridden linesReset runs.
  if (m_inLinesReset)
    return;
  m_inLinesReset = true;
  linesReset();
  m_inLinesReset = false;
  // The animals catch up only after the lines are reset.
  if (m_animals) // not before the animals are built
    ListFollower::catchUp(m_animals->model());
}

void AnimalLinesBrowse::deleteLine() {
  if (editing() || !writes())
    return;
  int row = currentRow();
  std::int64_t position = model()->position(row);
  // Position 0 means no stored line is under the cursor, so there is nothing to delete.
  if (position == 0)
    return;
  showPostingResult(session().userPort(), deleteRow(position));
  // The line that took the deleted one's place is highlighted at once.
  ListFollower::catchUp(model());
}

bool AnimalLinesBrowse::writeRow(const void* edited, std::int64_t position, bool isNew) {
  // postRow is the subclass's posting of the edited row.
  RowResult r = postRow(*static_cast<const FLT10*>(edited), position);
  showPostingResult(session().userPort(), r.posting);
  if (r.posting.changedMeanwhile) {
    // Another user changed or deleted the line since it was read: the row shows what is stored.
    showStoredRow();
    return false;
  }
  // A row not posted stays as typed, in the cell to put right; a posted one shows through the
  // list's follower once the row is complete.
  if (!r.posting.isPosted() && !keepRow(refusedColumn(*static_cast<const FLT10*>(edited))))
    putBackRow(isNew);
  return r.posting.isPosted();
}

bool AnimalLinesBrowse::eventFilter(QObject* watched, QEvent* event) {
  // Insert is swallowed while no animal is shown, so no line can be started without one.
  if (watched == list() && event->type() == QEvent::KeyPress && !editing() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert && m_animal.empty())
    return true;
  return CellEditBrowse::eventFilter(watched, event);
}

// ---- the weighing window ----

namespace {

// Column indexes in the order lineColumns builds them.
enum WeighColumn { WDate, WMass, WAdg, WPdg };

class AnimalWeighingWindow : public AnimalLinesBrowse {
public:
  explicit AnimalWeighingWindow(Session& session)
      : AnimalLinesBrowse(session, {"AnimalWeighing", "Animal weights", "Window", "PTL08", ""},
                          kTrWeighing, lineColumns(), animalColumns(), tabs()) {
    EditInPlace eip;
    // Four cell settings, indexed by WeighColumn.
    eip.columns.assign(4, ColumnEdit{});
    eip.columns[WDate].date = "@d17";
    // Entering a gain column completes the row: gains are computed, never typed.
    eip.columns[WAdg].editable = false;
    eip.columns[WPdg].editable = false;
    eip.incompleteMessage = kNoDateOrWeight;
    setCells(std::move(eip), {"Enter the date weighed", "Enter the mass in kilograms", "", ""});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    setButtons(buttons);
    setStatusText("Browsing Records");
    // Animal columns 1–3 are the purchase date, group and mass, and 4–5 are the last mass date and
    // mass.
    setColumnGroups({{1, 3, "Purchase"}, {4, 5, "Last weight"}}, {});
  }

protected:
  bool init() override {
    if (!AnimalLinesBrowse::init())
      return false;
    m_group = addButton("&Group weighing", "?BUTTON7", [this] { groupWeighing(); });
    // The date columns of both lists are fitted to the longest date text.
    fitColumn(this, list(), WDate, longestDate());
    fitColumn(this, animalList(), 1, longestDate());
    fitColumn(this, animalList(), 4, longestDate());
    linesReset();
    return true;
  }

  int refusedColumn(const FLT10& row) const override {
    // A dated row with a mass of 0 or less is refused at the mass; a row with no date is refused
    // at the date.
    return row.Date != 0 && row.Weight.value() <= Number(0) ? WMass : WDate;
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    // The date may not be left empty (Esc still cancels the row).
    if (column == WDate && how != Leave::Backward) {
      // The typed text is stored first, so editRecord holds the date that is checked.
      storeText(column, text);
      if (const auto* row = static_cast<const FLT10*>(editRecord()); row && row->Date == 0) {
        tellDateWanted(column);
        return false;
      }
    }
    return true;
  }

  RowResult postRow(const FLT10& row, std::int64_t position) override {
    // The walk's result is shown apart from the row's.
    WeighingRowResult r =
        postWeighingRow(session(), {animalCode(), position, row.Date, row.Weight,
                                    campQuestionInWindow(session()), lineAsRead(position)});
    showPostingResult(session().userPort(), r.walk);
    return r;
  }
  PostingResult deleteRow(std::int64_t position) override {
    return deleteWeighingLine(session(), position);
  }
  void editCancelled() override {
    // The walk runs after every edit, a cancelled one too.
    if (!animalCode().empty())
      showPostingResult(session().userPort(), walkWeighingGains(session(), animalCode()).posting);
    // The lines catch up with what the walk wrote.
    ListFollower::catchUp(model());
  }
  void linesReset() override {
    if (m_group)
      m_group->setEnabled(!animalCode().empty());
  }

private:
  void groupWeighing() {
    auto& a01 = session().access<FLA01>();
    // The FLA01 state is saved and restored around the procedure, so the window's animal buffer
    // comes back as it was.
    FileManager::State kept = a01.saveState();
    // The request is cleared so the procedure does not act on a leftover request.
    session().GLOBALREQUEST = NoRequest;
    // What the group weighing writes, the lists follow.
    callProcedure("GROUPWEIGHING", session(), session().errors);
    a01.restoreState(kept);
  }

  static std::vector<ListColumn> lineColumns() {
    const FileDesc& d = FLT10::desc();
    return {fieldColumn(d, "Date", "Date", "@d17", 44),
            fieldColumn(d, "Mass", "Weight", "@n9.2", 36, Qt::AlignRight),
            fieldColumn(d, "ADG (kg)", "ADG", "@N-7.3", 34, Qt::AlignRight),
            fieldColumn(d, "PDG (kg)", "PDG", "@N-7.3", 34, Qt::AlignRight)};
  }
  static std::vector<ListColumn> animalColumns() {
    const FileDesc& d = FLA01::desc();
    return {fieldColumn(d, "Animal Code", "AnimalCode", "@s8", 40),
            fieldColumn(d, "Date", "PurchaseDate", "@d17", 44),
            fieldColumn(d, "Group", "PurchaseGroup", "@n6", 28, Qt::AlignRight),
            fieldColumn(d, "Mass", "PurchaseMass", "@N7.2B", 32, Qt::AlignRight),
            fieldColumn(d, "Date", "LastMassDate", "@d17", 44),
            fieldColumn(d, "Mass", "LastMass", "@N7.2B", 32, Qt::AlignRight)};
  }
  static std::vector<AnimalTab> tabs() {
    const FileDesc& d = FLA01::desc();
    // The first tab has no range field (-1), no button and no picker, so it lists all animals in
    // the herd by code.
    AnimalTab all{"&Animal#", FLA01::AnimalCodeKey, -1, d.fieldIndex("AnimalCode"), "", "", "", {}};
    // After SELECTPURCHGROUP, the picked group is read from the FLB10 buffer and the tab is
    // limited to that purchase group.
    AnimalTab group{"&Purch group",
                    FLA01::PurchaseGroupKey,
                    d.fieldIndex("PurchaseGroup"),
                    d.fieldIndex("PurchaseGroup"),
                    "Select purch group",
                    "?BUTTON2",
                    "SELECTPURCHGROUP",
                    [](Session& s) { return std::to_string(s.buffer<FLB10>().PurchaseGroup); }};
    // After CAMPS, the picked camp is read from the FLC10 buffer; the list is keyed on camp while
    // the locator still searches by animal code.
    AnimalTab camp{"&Camp",
                   FLA01::CampCodeKey,
                   d.fieldIndex("CampCode"),
                   d.fieldIndex("AnimalCode"),
                   "Select a camp",
                   "?BUTTON1",
                   "CAMPS",
                   [](Session& s) { return s.buffer<FLC10>().CampCode.str(); }};
    return {all, group, camp};
  }

  QPushButton* m_group = nullptr;
};

} // namespace

std::unique_ptr<AnimalLinesBrowse> makeAnimalWeighingWindow(Session& session) {
  return std::make_unique<AnimalWeighingWindow>(session);
}

void ANIMALWEIGHING(Session& session) {
  makeAnimalWeighingWindow(session)->run();
}

void registerAnimalWeighingProcedures(ProcedureRegistry& registry) {
  // Registers the window under the name ANIMALWEIGHING, so the procedure can be called by that
  // name.
  registry.add("ANIMALWEIGHING", ANIMALWEIGHING);
}

} // namespace ptl

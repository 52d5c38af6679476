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

bool sameValue(const FieldValue& a, const FieldValue& b) {
  if (auto* s = std::get_if<std::string>(&a))
    return compareNoCase(clipped(*s), clipped(std::get<std::string>(b))) == 0;
  return a == b;
}

std::vector<BrowseOrder> lineOrders(AnimalLinesBrowse* window, BYTE trCode) {
  auto ofCode = [trCode](const void* r) { return static_cast<const FLT10*>(r)->TrCode == trCode; };
  return {keyRange<FLT10>(
      tabOrder("", FLT10::AnimDateKey, LocatorKind::Step, FLT10::desc().fieldIndex("Date"), ofCode),
      [window](FLT10& l) { l.AnimalCode = window->animalCode(); })};
}

} // namespace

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
  if (!openFiles({&a01}) || !CellEditBrowse::init())
    return false;
  list()->setObjectName("?LIST:2");
  auto* box = qobject_cast<QVBoxLayout*>(layout());

  // The animals above.
  auto* upper = new QWidget(this);
  auto* upperBox = new QVBoxLayout(upper);
  upperBox->setContentsMargins(0, 0, 0, 0);
  auto* tabRow = new QHBoxLayout;
  m_animalTabBar = new QTabBar(upper);
  m_animalTabBar->setObjectName("?SHEET1");
  for (const AnimalTab& t : m_animalTabs)
    m_animalTabBar->addTab(QString::fromStdString(t.tab));
  tabRow->addWidget(m_animalTabBar);
  tabRow->addStretch(1);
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

  m_animalModel = new RecordListModel(a01, m_animalColumns, this);
  m_animals = new QTableView(upper);
  m_animals->setObjectName("?LIST");
  m_animals->setModel(m_animalModel);
  m_animals->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_animals->setSelectionMode(QAbstractItemView::SingleSelection);
  m_animals->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_animals->verticalHeader()->hide();
  m_animals->verticalHeader()->setDefaultSectionSize(m_animals->fontMetrics().height() + 4);
  m_animals->horizontalHeader()->setStretchLastSection(true);
  m_animals->installEventFilter(this);
  int unit = m_animals->fontMetrics().averageCharWidth();
  QFontMetrics header(m_animals->horizontalHeader()->font());
  for (std::size_t c = 0; c < m_animalColumns.size(); ++c)
    m_animals->setColumnWidth(
        static_cast<int>(c),
        std::max(m_animalColumns[c].width * unit / 4 + 8,
                 header.horizontalAdvance(QString::fromStdString(m_animalColumns[c].header)) + 16));
  // Never narrower than the headings and values, in the user's words and font.
  keepColumnsWhole(m_animals);
  if (!m_animalGroups.empty())
    upperBox->addWidget(new ColumnGroups(m_animals, m_animalGroups, upper));
  upperBox->addWidget(m_animals, 1);
  m_animalTotals = new ColumnFields(m_animals, upper);
  m_animalTotals->setObjectName("?AnimalTotals");
  m_animalTotals->hide();
  upperBox->addWidget(m_animalTotals);
  box->insertWidget(0, upper, 1);

  if (!m_lineGroups.empty())
    addColumnGroups(m_lineGroups);
  m_lineTotals = addColumnFields();
  m_lineTotals->setObjectName("?LineTotals");
  m_lineTotals->hide();

  connect(m_animalTabBar, &QTabBar::currentChanged, this, [this](int tab) { setAnimalTab(tab); });
  connect(m_animals->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) { showAnimal(now.isValid() ? now.row() : -1); });
  // The animals follow what is written to them, keeping the animal and the line the user is on;
  // not while a line is edited (the next reading of the lines catches up).
  auto* follower = new ListFollower(m_animalModel, m_animals);
  follower->setHold([this] { return editing(); });
  connect(follower, &ListFollower::readingAgain, this, [this] { m_keepLines = true; });
  connect(follower, &ListFollower::readAgain, this, [this] {
    m_keepLines = false;
    animalsReset();
    if (m_animalModel->rowCount() == 0)
      showAnimal(-1);
  });
  connect(m_animals->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { animalOrder(m_animalTab, column == m_animalSort ? -1 : column); });
  resize(std::max(width(), m_animals->horizontalHeader()->length() + 40), 560);
  setAnimalTab(0);
  return true;
}

void AnimalLinesBrowse::setAnimalTab(int tab) {
  if (tab < 0 || tab >= static_cast<int>(m_animalTabs.size()))
    return;
  if (m_animalTabBar->currentIndex() != tab) {
    m_animalTabBar->setCurrentIndex(tab); // comes back here through the tab bar
    return;
  }
  m_animalTab = tab;
  for (std::size_t i = 0; i < m_pickButtons.size(); ++i)
    if (m_pickButtons[i])
      m_pickButtons[i]->setVisible(static_cast<int>(i) == tab);
  animalOrder(tab, -1);
}

void AnimalLinesBrowse::animalOrder(int tab, int sortColumn) {
  const AnimalTab& t = m_animalTabs[tab];
  const FileDesc& d = FLA01::desc();
  SortOrder order;
  order.key = t.key;
  auto inHerd = [](const void* r) { return static_cast<const FLA01*>(r)->Status == kInHerd; };
  order.filter = inHerd;
  if (t.rangeField >= 0) {
    auto probe = std::make_shared<std::vector<char>>(d.recordSize);
    clearRecord(d, probe->data());
    setFieldText(d, probe->data(), t.rangeField, m_rangeValues[tab]);
    if (sortColumn < 0) {
      order.rangeComponents = 1;
      order.range = [&d, probe, field = t.rangeField](void* low, void* high) {
        setField(d, low, field, getField(d, probe->data(), field));
        setField(d, high, field, getField(d, probe->data(), field));
      };
    } else {
      // Sorted by a column there is no key to range over: the range becomes a filter.
      order.filter = [&d, probe, field = t.rangeField, inHerd](const void* r) {
        return inHerd(r) && sameValue(getField(d, r, field), getField(d, probe->data(), field));
      };
    }
  }
  m_animalSort = sortColumn;
  if (sortColumn >= 0 && m_animalColumns[sortColumn].field >= 0) {
    order.fields = {m_animalColumns[sortColumn].field};
    m_animals->horizontalHeader()->setSortIndicatorShown(true);
    m_animals->horizontalHeader()->setSortIndicator(sortColumn, Qt::AscendingOrder);
  } else {
    m_animalSort = -1;
    m_animals->horizontalHeader()->setSortIndicatorShown(false);
  }
  m_animalModel->setOrder(order);
  m_animalModel->reload();
  animalsReset();
  selectAnimal(0);
  if (m_animalModel->rowCount() == 0)
    showAnimal(-1);
}

void AnimalLinesBrowse::selectAnimal(int row) {
  if (row < 0 || row >= m_animalModel->rowCount())
    return;
  QModelIndex at = m_animalModel->index(row, 0);
  if (m_animals->currentIndex() == at) {
    showAnimal(row);
  } else {
    m_animals->setCurrentIndex(at); // shows the animal through the selection
  }
  m_animals->scrollTo(at);
}

void AnimalLinesBrowse::showAnimal(int row) {
  auto& a01 = session().access<FLA01>();
  std::string code;
  if (row >= 0 && a01.reget(m_animalModel->position(row)) == Level::Benign)
    code = a01.record.AnimalCode.str();
  else
    a01.record.clear();
  // Reading the animals afresh keeps the line the user is on.
  if (m_keepLines && code == m_animal)
    return;
  m_animal = code;
  button(BrowseButton::Insert)->setEnabled(writes() && !m_animal.empty());
  readLines(0);
}

void AnimalLinesBrowse::locateAnimal(const std::string& text) {
  const AnimalTab& t = m_animalTabs[m_animalTab];
  const FileDesc& d = FLA01::desc();
  int field = m_animalSort >= 0 ? m_animalColumns[m_animalSort].field : t.locatorField;
  if (field < 0)
    return;
  std::vector<char> probe(d.recordSize);
  clearRecord(d, probe.data());
  if (t.rangeField >= 0 && m_animalSort < 0)
    setFieldText(d, probe.data(), t.rangeField, m_rangeValues[m_animalTab]);
  setFieldText(d, probe.data(), field, text);
  selectAnimal(m_animalModel->reloadAt(probe.data()));
}

void AnimalLinesBrowse::pickForTab(int tab) {
  if (tab < 0 || tab >= static_cast<int>(m_animalTabs.size()) || m_animalTabs[tab].picker.empty())
    return;
  const AnimalTab& t = m_animalTabs[tab];
  Session& s = session();
  s.GLOBALREQUEST = SelectRecord;
  s.GLOBALRESPONSE = NoResponse;
  callProcedure(t.picker, s, s.errors);
  s.GLOBALREQUEST = NoRequest;
  if (s.GLOBALRESPONSE == RequestCompleted && t.picked)
    m_rangeValues[tab] = t.picked(s);
  if (m_animalTab == tab)
    animalOrder(tab, -1);
  else
    setAnimalTab(tab);
}

void AnimalLinesBrowse::readLines(std::int64_t around) {
  const int row = model()->reloadAround(around);
  selectRow(row < 0 ? 0 : row);
  listReset();
}

void AnimalLinesBrowse::forEachAnimal(const std::function<void(const FLA01&)>& row) {
  auto& a01 = session().access<FLA01>();
  if (!m_animalModel || a01.useFile() != Level::Benign)
    return;
  Cursor c = m_animalModel->cursor();
  FLA01 rec;
  while (c.next(&rec))
    row(rec);
}

void AnimalLinesBrowse::listReset() {
  if (m_inLinesReset)
    return;
  m_inLinesReset = true;
  linesReset();
  m_inLinesReset = false;
  ListFollower::catchUp(m_animalModel);
}

void AnimalLinesBrowse::deleteLine() {
  if (editing() || !writes())
    return;
  int row = currentRow();
  std::int64_t position = model()->position(row);
  if (position == 0)
    return;
  showPostingResult(session().userPort(), deleteRow(position));
  // The line that took the deleted one's place is highlighted at once.
  ListFollower::catchUp(model());
}

bool AnimalLinesBrowse::writeRow(const void* edited, std::int64_t position, bool isNew) {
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
  if (m_animals && watched == m_animals && event->type() == QEvent::KeyPress) {
    QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.size() == 1 && typed[0].isPrint()) {
      locateAnimal(typed.toStdString());
      return true;
    }
  }
  if (watched == list() && event->type() == QEvent::KeyPress && !editing() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert && m_animal.empty())
    return true;
  return CellEditBrowse::eventFilter(watched, event);
}

// ---- the weighing window ----

namespace {

enum WeighColumn { WDate, WMass, WAdg, WPdg };

class AnimalWeighingWindow : public AnimalLinesBrowse {
public:
  explicit AnimalWeighingWindow(Session& session)
      : AnimalLinesBrowse(session, {"AnimalWeighing", "Animal weights", "Window", "PTL08", ""},
                          kTrWeighing, lineColumns(), animalColumns(), tabs()) {
    EditInPlace eip;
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
    setColumnGroups({{1, 3, "Purchase"}, {4, 5, "Last weight"}}, {});
  }

protected:
  bool init() override {
    if (!AnimalLinesBrowse::init())
      return false;
    m_group = addButton("&Group weighing", "?BUTTON7", [this] { groupWeighing(); });
    fitColumn(this, list(), WDate, longestDate());
    fitColumn(this, animalList(), 1, longestDate());
    fitColumn(this, animalList(), 4, longestDate());
    linesReset();
    return true;
  }

  int refusedColumn(const FLT10& row) const override {
    return row.Date != 0 && row.Weight.value() <= Number(0) ? WMass : WDate;
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    // The date may not be left empty (Esc still cancels the row).
    if (column == WDate && how != Leave::Backward) {
      storeText(column, text);
      if (const auto* row = static_cast<const FLT10*>(editRecord()); row && row->Date == 0) {
        tellDateWanted(column);
        return false;
      }
    }
    return true;
  }

  RowResult postRow(const FLT10& row, std::int64_t position) override {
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
    ListFollower::catchUp(model());
  }
  void linesReset() override {
    if (m_group)
      m_group->setEnabled(!animalCode().empty());
  }

private:
  void groupWeighing() {
    auto& a01 = session().access<FLA01>();
    FileManager::State kept = a01.saveState();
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
    AnimalTab all{"&Animal#", FLA01::AnimalCodeKey, -1, d.fieldIndex("AnimalCode"), "", "", "", {}};
    AnimalTab group{"&Purch group",
                    FLA01::PurchaseGroupKey,
                    d.fieldIndex("PurchaseGroup"),
                    d.fieldIndex("PurchaseGroup"),
                    "Select purch group",
                    "?BUTTON2",
                    "SELECTPURCHGROUP",
                    [](Session& s) { return std::to_string(s.buffer<FLB10>().PurchaseGroup); }};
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
  registry.add("ANIMALWEIGHING", ANIMALWEIGHING);
}

} // namespace ptl

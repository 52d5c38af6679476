#include "masters/figures/animal_query_window.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/shown_text.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cstring>

namespace ptl {

namespace {

const FLA01& animal(const void* record) {
  return *static_cast<const FLA01*>(record);
}

std::vector<ListColumn> animalColumns(const std::shared_ptr<PurchaseShares>& shares) {
  const FileDesc& d = FLA01::desc();
  auto field = [&](const char* header, const char* name, const char* picture, int width,
                   Qt::Alignment align = Qt::AlignRight) {
    return ListColumn{header, picture, d.fieldIndex(name), width, align, {}};
  };
  // A figure computed per row, shown through the column's picture.
  auto computed = [](const char* header, const char* picture, int width,
                     std::function<std::optional<Number>(const FLA01&)> value) {
    ListColumn c{header, picture, -1, width, Qt::AlignRight, {}};
    c.number = [value = std::move(value)](const void* r) { return value(animal(r)); };
    return c;
  };
  // The figures that count the purchase's share of its additional costs are left blank while
  // the share can neither be read nor was read before: counted without it they would be wrong.
  auto profit = [shares](const FLA01& a) -> std::optional<Number> {
    std::optional<PurchaseShare> share = shares->known(a);
    if (!share)
      return std::nullopt;
    return animalRowFigures(a, clock().today(), *share).profit;
  };
  return {
      field("Code", "AnimalCode", "@s8", 36, Qt::AlignLeft),
      field("S", "Sex", "@s1", 10, Qt::AlignLeft),
      field("Purchase", "PurchasePrice", "@n15.2b", 36),
      field("Feed Costs", "AnimalFeedCosts", "@n-15.2b", 36),
      field("Vet Costs", "AnimalVetCosts", "@n13.2b", 36),
      // Posted since the purchase: the purchase's share of its additional costs is in its price.
      computed("Other", "@n-15.2b", 36,
               [shares](const FLA01& a) -> std::optional<Number> {
                 std::optional<PurchaseShare> share = shares->known(a);
                 if (!share)
                   return std::nullopt;
                 return animalCosts(a, *share).other;
               }),
      field("Interest", "AnimalInterest", "@n-15.2b", 36),
      field("Income", "AnimalIncome", "@n-15.2b", 36),
      // A stay that cannot be known (a missing date) is left blank rather than guessed.
      computed("Days", "@n4b", 19,
               [](const FLA01& a) -> std::optional<Number> {
                 std::optional<std::int32_t> days = animalDaysIn(a, clock().today());
                 if (!days)
                   return std::nullopt;
                 return Number(*days);
               }),
      computed("Profit", "@n(15.2)b", 40, profit),
      field("Purch", "PurchaseGroup", "@n_6b", 26),
      field("InDate", "PurchaseDate", "@d17", 40),
      field("SaleSt", "SaleSiteCode", "@s6", 28, Qt::AlignLeft),
      field("Sales", "SalesGroup", "@n_6b", 28),
      field("Out Date", "OutDate", "@d17", 32),
      field("LH", "OutCode", "@s2", 20, Qt::AlignLeft),
      field("Last Intere", "LastInterestDate", "@D17", 37),
      field("Purchase", "PurchaseMass", "@n4", 26),
      field("Last", "LastMass", "@n4", 26),
      field("ADG", "LastADG", "@N-7.3", 28),
      field("KgFeed", "KgFeedIntake", "@n13b", 30),
      field("Grd", "GradeCode", "@s2", 14, Qt::AlignLeft),
      field("Mass", "SlaughterMass", "@n4b", 21),
      // Without a last mass there is no percentage either.
      computed("Slaug%", "@n-6.1b", 25,
               [](const FLA01& a) {
                 return animalRowFigures(a, clock().today(), PurchaseShare{}).slaughterPercent;
               }),
  };
}

// The fields the tabs' filters look at.
const std::vector<int>& filterFields() {
  static const std::vector<int> fields = {FLA01::desc().fieldIndex("Status"),
                                          FLA01::desc().fieldIndex("SalesGroup")};
  return fields;
}

bool activeOnly(const void* r) {
  return animal(r).Status == 0;
}
bool outOnly(const void* r) {
  return animal(r).Status != 0;
}

// Whether the animal's sales group is tagged; read from the file each time, so the tags set in
// the sales-group list count at once.
bool salesGroupTagged(Session& session, std::uint32_t group) {
  FileManager& groups = session.access<FLS10>();
  if (!groups.opened())
    return false;
  FLS10 probe{};
  probe.SalesGroup = static_cast<LONG>(group);
  Cursor c(groups.table(), FLS10::SalesGroupKey);
  c.setRange(1, &probe, &probe);
  FLS10 found{};
  return c.next(&found) && found.Checked == 1;
}

std::vector<BrowseOrder> animalOrders(Session& session) {
  const FileDesc& d = FLA01::desc();
  const int code = d.fieldIndex("AnimalCode");
  auto order = [&](const char* tab, int key, std::function<bool(const void*)> filter,
                   LocatorKind locator, int locatorField) {
    return tabOrder(tab, key, locator, locatorField, std::move(filter));
  };
  // A tab limited to the animals whose field equals what the tab's look-up left in its buffer.
  auto ranged = [](BrowseOrder o, std::function<void(FLA01&)> fill) {
    return keyRange<FLA01>(std::move(o), std::move(fill));
  };
  Session* s = &session;
  return {
      order("Active", FLA01::AnimalCodeKey, activeOnly, LocatorKind::Incremental, code),
      order("All ", FLA01::AnimalCodeKey, nullptr, LocatorKind::Step, code),
      ranged(order("Sale Site", FLA01::SaleSiteKey, activeOnly, LocatorKind::Step, code),
             [s](FLA01& a) { a.SaleSiteCode = s->buffer<FLS01>().SaleSiteCode; }),
      ranged(order("Purchase group", FLA01::PurchaseGroupKey, activeOnly, LocatorKind::Step,
                   d.fieldIndex("PurchaseGroup")),
             [s](FLA01& a) { a.PurchaseGroup = s->buffer<FLB10>().PurchaseGroup; }),
      order(
          "Sales Group", FLA01::SalesGroupKey,
          [s](const void* r) { return outOnly(r) && salesGroupTagged(*s, animal(r).SalesGroup); },
          LocatorKind::Step, d.fieldIndex("SalesGroup")),
      ranged(order("Grade", FLA01::GradeCodeKey, nullptr, LocatorKind::Step, code),
             [s](FLA01& a) { a.GradeCode = s->buffer<FLG01>().GradeCode; }),
      ranged(order("Camps", FLA01::CampCodeKey, activeOnly, LocatorKind::Incremental, code),
             [s](FLA01& a) { a.CampCode = s->buffer<FLC10>().CampCode; }),
      order("Out Animals", FLA01::AnimalCodeKey, outOnly, LocatorKind::Step, code),
  };
}

// The panel's fields: variable and label.
struct PanelField {
  const char* name;
  const char* label;
};
const PanelField kMoney[] = {
    {"LOC:TOTALPURCHASES", "Purchases :"}, {"LOC:TOTALFEED", "Feeding costs :"},
    {"LOC:TOTALOTHER", "Other Costs :"},   {"LOC:TOTALVET", "Veterinary costs :"},
    {"LOC:TOTALINTEREST", "Interest :"},   {"LOC:TOTALCOST", "Total cost :"},
    {"LOC:TOTALINCOME", "Total income :"}, {"LOC:TOTALPROFIT", "Profit / (Loss) :"},
};
const PanelField kFigures[] = {
    {"LOC:COUNT", "Count :"},
    {"LOC:INHERD", "In Herd :"},
    {"LOC:SOLDCOUNT", "Out Count :"},
    {"LOC:AVEDAYS", "Ave days in :"},
    {"LOC:AVEADG", "Ave Daily Gain :"},
    {"LOC:AVESLAUGH", "Ave Slaughter % :"},
    {"LOC:AVEFEEDINT", "Ave Feed Intake :"},
    {"LOC:INTONCAPITAL", "Int on Capital % :"},
};

} // namespace

AnimalQueryWindow::AnimalQueryWindow(Session& session)
    : AnimalQueryWindow(session, std::make_shared<PurchaseShares>(session)) {}

AnimalQueryWindow::AnimalQueryWindow(Session& session, std::shared_ptr<PurchaseShares> shares)
    : BrowseWindow(session, {"ViewAnimals", "Animals", "QuickWindow", "PTL05", "Animals"},
                   session.access<FLA01>(), animalColumns(shares), animalOrders(session)),
      m_shares(std::move(shares)) {
  EditInPlace eip;
  eip.columns.assign(animalColumns(m_shares).size(), ColumnEdit{false, false});
  eip.columns[0].editable = true; // the code
  eip.columns[1].editable = true; // the sex
  eip.columns[1].name = "Sex (1-F 2-M)";
  eip.complete = [](const void* r) { return animalEditComplete(animal(r)); };
  // The cell to put right: the code when it is blank, else the sex.
  eip.wanting = [](const void* r) {
    return animalEditComplete(animal(r)) ? -1 : clipped(animal(r).AnimalCode.view()).empty() ? 0 : 1;
  };
  eip.incompleteMessage = kAnimalEditRefused;
  setEditInPlace(std::move(eip));
  BrowseButtons buttons;
  buttons.change = "&Edit";
  setButtons(buttons);
  setStatusText("List of Pastrel Animals");
  // The whole view is read into the list at once.
  setFileLoaded(true);
}

bool AnimalQueryWindow::init() {
  Session& s = session();
  // The files of the look-ups, and the sales groups whose tags the "Sales Group" tab reads.
  openLookUps({&s.access<FLB10>(), &s.access<FLG01>(), &s.access<FLO01>(), &s.access<FLS01>(),
               &s.access<FLC10>(), &s.access<FLS10>()});

  if (!BrowseWindow::init())
    return false;

  // Never opened for a choice; animals are neither added nor removed here.
  for (const char* name : {"?Select", "?Insert", "?Delete"})
    if (auto* b = findChild<QPushButton*>(name)) {
      b->setEnabled(false);
      if (std::strcmp(name, "?Select") == 0)
        b->hide();
    }

  // Our dates and bracketed amounts are written wider than their columns were designed for: each
  // such column takes a whole one.
  QFontMetrics metrics = list()->fontMetrics();
  const int dateWidth = metrics.horizontalAdvance(
      QString::fromStdString(formatDate("@d17", dateFromYmd(2028, 9, 30))));
  const int profitWidth = metrics.horizontalAdvance("(9,999,999.99)");
  int wider = 0;
  for (auto [column, width] :
       {std::pair{9, profitWidth}, {11, dateWidth}, {14, dateWidth}, {16, dateWidth}})
    if (int grow = width + 12 - list()->columnWidth(column); grow > 0) {
      list()->setColumnWidth(column, width + 12);
      wider += grow;
    }
  resize(width() + wider, height());

  m_transactions = addButton("Transactions", "?Transactions", [this] { showTransactions(); });
  struct Lookup {
    int tab;
    const char* text;
    const char* name;
    const char* procedure;
    const char* tip;
  };
  const Lookup lookups[] = {
      {2, "Select a Sale Site", "?SelectSaleSite", "SELECTFLS01", ""},
      {3, "Select a Purch grp", "?SelectPurchGrp", "SELECTFLB10", ""},
      {4, "Select a Sales Group", "?SelectSalesGroup", "SELECTFLS10", ""},
      {5, "Select a Grade", "?SelectGrade", "SELECTFLG01", ""},
      {6, "Select a Camp", "?SelectCamp", "CAMPS", "Filter animals on their current camp codes"},
  };
  m_lookups.assign(8, nullptr);
  for (const Lookup& l : lookups)
    m_lookups[l.tab] = addButton(
        l.text, l.name, [this, p = l.procedure] { lookup(p); }, l.tip);

  // The totals panel, between the list and the buttons.
  auto* panel = new QGroupBox(this);
  panel->setObjectName("?TotalsPanel");
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);
  auto place = [&](const PanelField& f, int row, int column) {
    auto* label = new QLabel(QString::fromStdString(f.label), panel);
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QString("?") + f.name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(130);
    label->setBuddy(edit);
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(edit, row, column + 1);
    m_panel[f.name] = edit;
  };
  for (int i = 0; i < 8; ++i) {
    place(kMoney[i], i % 4, (i / 4) * 2);
    place(kFigures[i], i % 4, 4 + (i / 4) * 2);
  }
  grid->setColumnStretch(8, 1);
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->insertWidget(box->indexOf(list()) + 1, panel);
  addColumnGroups(
      {{2, 9, "Animal Financial"}, {10, 15, "Groups"}, {17, 20, "Mass"}, {21, 23, "Slaughter"}});

  followHighlight([this] { updateButtons(); });
  if (auto* tabs = findChild<QTabBar*>("?CurrentTab"))
    connect(tabs, &QTabBar::currentChanged, this, [this] { updateButtons(); });
  // The panel was computed when the list was first read, before it existed.
  showTotals();
  updateButtons();
  return true;
}

void AnimalQueryWindow::listReset() {
  // The list was read again: so are the purchase shares.
  m_shares->forget();
  AnimalTotalsWalk walk(clock().today());
  // A long herd is read for the panel's fields only.
  std::vector<int> fields = AnimalTotalsWalk::fieldsRead();
  fields.insert(fields.end(), filterFields().begin(), filterFields().end());
  const bool whole = forEachInView(
      [&](const void* r) {
        const FLA01& a = animal(r);
        walk.addWithShareInOtherCosts(a, m_shares->inOtherCostsOf(a));
      },
      fields);
  // Totals of part of the view, or of animals whose shares could not be read, would be wrong:
  // the panel keeps what it showed, as the list keeps its rows (its server out of reach, say).
  if (whole && !m_shares->missing())
    m_totals = walk.totals();
  showTotals();
  updateButtons();
}

bool AnimalQueryWindow::eventFilter(QObject* watched, QEvent* event) {
  // The list's Insert and Delete keys do nothing here.
  if (watched == list() && event->type() == QEvent::KeyPress && !editing()) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Insert || key == Qt::Key_Delete)
      return true;
  }
  return BrowseWindow::eventFilter(watched, event);
}

void AnimalQueryWindow::showTotals() {
  if (m_panel.empty())
    return;
  for (const auto& [name, text] : animalTotalsTexts(m_totals))
    if (auto it = m_panel.find(name); it != m_panel.end())
      it->second->setText(QString::fromStdString(text));
}

void AnimalQueryWindow::updateButtons() {
  if (m_lookups.empty())
    return;
  int tab = 0;
  if (auto* tabs = findChild<QTabBar*>("?CurrentTab"))
    tab = tabs->currentIndex();
  for (int i = 0; i < static_cast<int>(m_lookups.size()); ++i)
    if (m_lookups[i])
      m_lookups[i]->setVisible(i == tab);
  int row = currentRow();
  m_transactions->setEnabled(row >= 0 && animalLinesLeft(animal(model()->record(row))));
}

void AnimalQueryWindow::lookup(const char* procedure) {
  if (editing())
    return;
  Session& s = session();
  s.GLOBALREQUEST = SelectRecord;
  callProcedure(procedure, s, s.errors);
  s.GLOBALREQUEST = NoRequest;
  // The look-up's choice is the tab's range now.
  readFromTop();
}

void AnimalQueryWindow::showTransactions() {
  int row = currentRow();
  if (row < 0 || editing())
    return;
  Session& s = session();
  // The lines window shows the animal in the animals buffer.
  std::memcpy(s.access<FLA01>().buffer(), model()->record(row), FLA01::desc().recordSize);
  s.GLOBALREQUEST = NoRequest;
  callProcedure("ANIMTRANSFLT10", s, s.errors);
  readFromTop();
}

std::unique_ptr<AnimalQueryWindow> makeAnimalQueryWindow(Session& session) {
  return std::make_unique<AnimalQueryWindow>(session);
}

void VIEWANIMALS(Session& session) {
  makeAnimalQueryWindow(session)->run();
}

void registerAnimalQueryProcedures(ProcedureRegistry& registry) {
  registry.add("VIEWANIMALS", VIEWANIMALS);
}

} // namespace ptl

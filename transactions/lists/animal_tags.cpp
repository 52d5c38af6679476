#include "transactions/lists/animal_tags.h"

#include "data/dictionary.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/posting/posting_model.h"
#include "transactions/lists/type_pickers.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace ptl {

// ---- tagging ----

AnimalTags::AnimalTags(Session& session)
    : m_session(session), m_tags(session.access<FLA01>(), FLA01::desc().fieldIndex("Checked")) {}

namespace {

bool matches(const AnimalTagChoice& choice, const FLA01& animal) {
  switch (choice.tab) {
  case AnimalTagTab::AnimalCode:
    return true;
  case AnimalTagTab::Camp:
    return animal.CampCode.str() == choice.code;
  case AnimalTagTab::PurchaseGroup:
    return animal.PurchaseGroup == choice.group;
  case AnimalTagTab::Breed:
    return animal.Breedcode.str() == choice.code;
  case AnimalTagTab::SaleSite:
    return animal.SaleSiteCode.str() == choice.code;
  }
  return false;
}

Level reportFailure(FileManager& file, int msg, const std::string& text) {
  ErrorHandler::Context c;
  c.file = file.name();
  c.errorText = text;
  return file.errors().report(msg, c);
}

} // namespace

Level AnimalTags::tagBy(const AnimalTagChoice& choice) {
  FileManager& file = m_session.access<FLA01>();
  if (file.useFile() != Level::Benign)
    return Level::Notify;
  Table& table = file.table();
  Transaction tx(table.db());
  if (!tx.began())
    return reportFailure(file, Msg::AbortTransaction, tx.began().text);
  // The changes are gathered first, so the reading never meets a record it has just written.
  std::vector<std::pair<std::int64_t, FLA01>> changed;
  Cursor c(table, FLA01::AnimalCodeKey);
  DbResult read;
  FLA01 animal;
  while (readNext(c, &animal, read)) {
    if (animal.Status != kInHerd)
      continue;
    BYTE flag = matches(choice, animal) ? 1 : 0;
    if (animal.Checked == flag)
      continue;
    animal.Checked = flag;
    changed.emplace_back(c.position(), animal);
  }
  if (!read)
    return reportFailure(file, Msg::GetFailed, read.text); // nothing is tagged from part of them
  for (const auto& [position, record] : changed)
    if (DbResult r = table.update(position, &record); !r)
      return reportFailure(file, Msg::PutFailed, r.text); // the guard rolls everything back
  if (DbResult r = tx.commit(); !r)
    return reportFailure(file, Msg::PutFailed, r.text);
  return Level::Benign;
}

Level AnimalTags::removeAll() {
  return m_tags.setAll(0);
}

int AnimalTags::tagOne(const std::string& animalCode) {
  auto& file = m_session.access<FLA01>();
  file.record.clear();
  file.record.AnimalCode = animalCode;
  // An animal gone since the list was read is passed over without a word.
  if (file.tryFetch(FLA01::AnimalCodeKey) != Level::Benign)
    return -1;
  return m_tags.toggle(file.position());
}

AnimalTagChoice tagChoiceFromBuffers(Session& session, AnimalTagTab tab) {
  AnimalTagChoice choice;
  choice.tab = tab;
  switch (tab) {
  case AnimalTagTab::AnimalCode:
    break;
  case AnimalTagTab::Camp:
    choice.code = session.buffer<FLC10>().CampCode.str();
    break;
  case AnimalTagTab::PurchaseGroup:
    choice.group = session.buffer<FLB10>().PurchaseGroup;
    break;
  case AnimalTagTab::Breed:
    choice.code = session.buffer<FLR01>().BreedCode.str();
    break;
  case AnimalTagTab::SaleSite:
    choice.code = session.buffer<FLS01>().SaleSiteCode.str();
    break;
  }
  return choice;
}

std::string animalTagTitle(Session& session, AnimalTagTab tab, bool afterPick) {
  switch (tab) {
  case AnimalTagTab::AnimalCode:
    return "All animals";
  case AnimalTagTab::Camp:
    return "Animals in Camp: " + session.buffer<FLC10>().CampCode.str();
  case AnimalTagTab::PurchaseGroup: {
    ULONG group = session.buffer<FLB10>().PurchaseGroup;
    std::string title = "Animals from Purchase group: ";
    // Before any group was picked the tab names none.
    return afterPick || group != 0 ? title + std::to_string(group) : title;
  }
  case AnimalTagTab::Breed:
    return std::string(afterPick ? "Animals from breed: " : "Animals of breed: ") +
           session.buffer<FLR01>().BreedCode.str();
  case AnimalTagTab::SaleSite:
    return "Animals from sale site: " + session.buffer<FLS01>().Description.str();
  }
  return {};
}

// ---- the window ----

namespace {

constexpr int kCheckedColumn = 0;

struct TabPage {
  const char* name;     // the page's control
  const char* picker;   // the procedure that picks the tab's row; null on the AnimalCode tab
  const char* pickText; // "Select &camp" and the like
  const char* pickName;
  const char* tagText;
  const char* tagName;
};

// In tab order; the numbering of the pages' controls skips 5.
const TabPage kPages[] = {
    {"?TAB1", nullptr, nullptr, nullptr, "&Tag All", "?TAGALLANIM"},
    {"?TAB2", "CAMPS", "Select &camp", "?CHCAMP", "&Tag camp", "?TAGCAMPANIM"},
    {"?TAB3", "SELECTPURCHGROUP", "Select &group", "?CHPGROUP", "&Tag group", "?TAGPGROUP"},
    {"?TAB4", "BREEDS", "Select b&reed", "?CHBREED", "&Tag breed", "?TAGBREED"},
    {"?TAB6", "SALESITES", "Select s&ite", "?CHSSITE", "&Tag site", "?TAGSITE"},
};

ListColumn column(const char* header, const char* field, const char* picture, int width,
                  Qt::Alignment align = Qt::AlignLeft) {
  return {header, picture, FLA01::desc().fieldIndex(field), width, align, {}};
}

bool inHerd(const void* record) {
  return static_cast<const FLA01*>(record)->Status == kInHerd;
}

BrowseOrder order(const char* tab, int key, const char* locator,
                  std::function<void(FLA01& low, FLA01& high)> range = {}) {
  BrowseOrder o = tabOrder(tab, key, LocatorKind::Step, FLA01::desc().fieldIndex(locator), inHerd);
  if (!range)
    return o;
  o.order.rangeComponents = 1;
  o.order.range = [range = std::move(range)](void* low, void* high) {
    range(*static_cast<FLA01*>(low), *static_cast<FLA01*>(high));
  };
  return o;
}

std::vector<BrowseOrder> orders(Session& s) {
  // The ranges read the picker buffers each time the list is read, so a pick narrows the list.
  return {
      order("&AnimalCode", FLA01::AnimalCodeKey, "AnimalCode"),
      order("&Camp", FLA01::CampCodeKey, "AnimalCode",
            [&s](FLA01& low, FLA01& high) {
              low.CampCode = high.CampCode = s.buffer<FLC10>().CampCode;
            }),
      order("&PurchGroup", FLA01::PurchaseGroupKey, "PurchaseGroup",
            [&s](FLA01& low, FLA01& high) {
              low.PurchaseGroup = high.PurchaseGroup = s.buffer<FLB10>().PurchaseGroup;
            }),
      order("&Breed", FLA01::BreedcodeKey, "Breedcode",
            [&s](FLA01& low, FLA01& high) {
              low.Breedcode = high.Breedcode = s.buffer<FLR01>().BreedCode;
            }),
      order("&Sale site", FLA01::SaleSiteKey, "AnimalCode",
            [&s](FLA01& low, FLA01& high) {
              low.SaleSiteCode = high.SaleSiteCode = s.buffer<FLS01>().SaleSiteCode;
            }),
  };
}

} // namespace

AnimalTagWindow::AnimalTagWindow(Session& session)
    : TagBrowseWindow(
          session,
          WindowIdentity{"SelectAnimals", "Select animals", "Window", "PTL08", "SelectAnimals"},
          session.access<FLA01>(),
          {column("Checked", "Checked", "@n3", 28, Qt::AlignRight),
           column("Animal", "AnimalCode", "@s8", 40), column("Camp", "CampCode", "@s3", 22),
           column("PurcGrp", "PurchaseGroup", "@n6", 32, Qt::AlignRight),
           column("Breedcode", "Breedcode", "@s3", 22),
           column("Salesite", "SaleSiteCode", "@s6", 30)},
          orders(session)),
      m_tags(session) {}

AnimalTagTab AnimalTagWindow::tab() const {
  auto* tabs = findChild<QTabBar*>("?SHEET1");
  int index = tabs ? tabs->currentIndex() : 0;
  return index >= 0 && index <= static_cast<int>(AnimalTagTab::SaleSite)
             ? static_cast<AnimalTagTab>(index)
             : AnimalTagTab::AnimalCode;
}

bool AnimalTagWindow::init() {
  if (!SelectBrowseWindow::init())
    return false;
  // A tag list chooses nothing, whatever its caller asked: it hands over only the flags.
  if (auto* select = findChild<QPushButton*>("?Select"))
    select->hide();
  auto* tabs = findChild<QTabBar*>("?CurrentTab");
  tabs->setObjectName("?SHEET1");
  list()->setObjectName("?LIST");
  auto* close = findChild<QPushButton*>("?Close");
  close->setObjectName("?CLOSE");
  close->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

  const QIcon tick = tagIcon(true), cross = tagIcon(false),
              select = style()->standardIcon(QStyle::SP_FileDialogContentsView);
  // Each tab's buttons on a page of their own under the tabs, as on a sheet.
  m_pages = new QStackedWidget(this);
  m_pages->setObjectName("?Pages");
  for (const TabPage& p : kPages) {
    auto* page = new QFrame(m_pages);
    page->setObjectName(p.name);
    page->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(page);
    auto button = [&](const char* text, const char* name, const QIcon& icon, auto action) {
      auto* b = new QPushButton(QString::fromUtf8(text), page);
      b->setObjectName(name);
      b->setAutoDefault(false);
      b->setIcon(icon);
      connect(b, &QPushButton::clicked, this, action);
      row->addWidget(b);
    };
    if (p.picker)
      button(p.pickText, p.pickName, select, [this] { pick(); });
    button(p.tagText, p.tagName, tick, [this] { tagByTab(); });
    if (!p.picker)
      button("&Remove all", "?REMALLANIM", cross, [this] { removeAll(); });
    row->addStretch(1);
    m_pages->addWidget(page);
  }
  m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_pages);
  // After the browse's own handler, which has already set the tab's order.
  connect(tabs, &QTabBar::currentChanged, this, &AnimalTagWindow::tabChanged);

  addButton("Tag &one", "?TAGONEA", [this] { tagOne(); })->setIcon(tick);

  showTagIcons(model(), kCheckedColumn, FLA01::desc().fieldIndex("Checked"));
  watchMouse([this] { tagOne(); }, [this] { tagByTab(); }, [this] { removeAll(); });

  setMinimumSize(0, 0);
  resize(size().expandedTo(sizeHint()));
  setMinimumSize(size());
  return true;
}

void AnimalTagWindow::tabChanged(int index) {
  m_pages->setCurrentIndex(index);
  setWindowTitle(QString::fromStdString(animalTagTitle(session(), tab(), false)));
}

void AnimalTagWindow::tagByTab() {
  forgetRightClick();
  {
    WaitCursor wait;
    m_tags.tagBy(tagChoiceFromBuffers(session(), tab()));
  }
  refresh();
}

void AnimalTagWindow::removeAll() {
  forgetRightClick();
  {
    WaitCursor wait;
    m_tags.removeAll();
  }
  refresh();
}

void AnimalTagWindow::tagOne() {
  const auto* animal = static_cast<const FLA01*>(model()->record(currentRow()));
  if (!animal)
    return;
  {
    WaitCursor wait;
    m_tags.tagOne(animal->AnimalCode.str());
  }
  refresh();
}

void AnimalTagWindow::pick() {
  const TabPage& page = kPages[static_cast<int>(tab())];
  if (!page.picker)
    return;
  // The picker runs on this window's session and leaves its row in its file's buffer.
  session().GLOBALREQUEST = SelectRecord;
  if (!ProcedureRegistry::instance().call(page.picker, session(), session().errors))
    session().GLOBALREQUEST = NoRequest; // nobody took the request
  rereadFromTop();
  setWindowTitle(QString::fromStdString(animalTagTitle(session(), tab(), true)));
  list()->setFocus();
}

void AnimalTagWindow::rereadFromTop() {
  QHeaderView* header = list()->horizontalHeader();
  if (header->isSortIndicatorShown()) {
    // A list re-sorted by a column keeps the range it had when it was sorted: a click on that
    // column restores the tab's order with the new range, a second one sorts by it again.
    int sorted = header->sortIndicatorSection();
    emit header->sectionClicked(sorted);
    emit header->sectionClicked(sorted);
  } else {
    model()->reload();
  }
  selectRow(0);
}

std::unique_ptr<AnimalTagWindow> makeSelectAnimalsWindow(Session& session) {
  auto w = std::make_unique<AnimalTagWindow>(session);
  BrowseButtons buttons;
  buttons.close = "Close";
  w->setButtons(std::move(buttons));
  return w;
}

void SELECTANIMALS(Session& session) {
  makeSelectAnimalsWindow(session)->run();
}

void registerTagListProcedures(ProcedureRegistry& registry) {
  registry.add("SELECTANIMALS", SELECTANIMALS);
  registerTypePickerProcedures(registry);
}

} // namespace ptl

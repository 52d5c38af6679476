#include "transactions/lists/animal_tags_windows.h"

#include "data/animal_selection.h"
#include "data/dictionary.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/tag_list.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/lists/type_pickers_windows.h"
#include "transactions/posting/field_codes.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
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
    {"?TAB1", nullptr, nullptr, nullptr, "Ta&g All", "?TAGALLANIM"},
    {"?TAB2", "CAMPS", "Select ca&mp", "?CHCAMP", "Ta&g camp", "?TAGCAMPANIM"},
    {"?TAB3", "SELECTPURCHGROUP", "Sel&ect group", "?CHPGROUP", "Ta&g group", "?TAGPGROUP"},
    {"?TAB4", "BREEDS", "Select br&eed", "?CHBREED", "Ta&g breed", "?TAGBREED"},
    {"?TAB6", "SALESITES", "Select s&ite", "?CHSSITE", "Ta&g site", "?TAGSITE"},
};

ListColumn column(const char* header, const char* field, const char* picture, int width,
                  Qt::Alignment align = Qt::AlignLeft) {
  return {header, picture, FLA01::desc().fieldIndex(field), width, align, {}};
}

// The tag column shows the clerk's own tags (the stored ones when the program keeps none).
std::function<bool(const void*)> taggedIn(std::shared_ptr<AnimalSelection> selection) {
  return [selection = std::move(selection)](const void* record) {
    return animalTagged(selection.get(), *static_cast<const FLA01*>(record));
  };
}

ListColumn tagColumn(Session& session) {
  ListColumn c = column("Checked", "Checked", "@n3", 28, Qt::AlignRight);
  std::shared_ptr<AnimalSelection> selection = animalSelection(session);
  if (!selection)
    return c; // the stored flag, whatever its value
  c.field = -1;
  c.number = [tagged = taggedIn(std::move(selection))](const void* record) {
    return std::optional<Number>(Number(tagged(record) ? 1 : 0));
  };
  return c;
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
      order("Sa&le site", FLA01::SaleSiteKey, "AnimalCode",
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
          {tagColumn(session),
           column("Animal", "AnimalCode", "@s8", 40), column("Camp", "CampCode", "@s3", 22),
           column("PurcGrp", "PurchaseGroup", "@n6", 32, Qt::AlignRight),
           column("Breedcode", "Breedcode", "@s3", 22),
           column("Salesite", "SaleSiteCode", "@s6", 30)},
          orders(session)),
      m_tags(session) {
  BrowseButtons buttons;
  buttons.names = {{BrowseButton::Close, "?CLOSE"}};
  // A tag list chooses nothing, whatever its caller asked: it hands over only the flags.
  buttons.hidden = {BrowseButton::Select};
  setButtons(buttons);
}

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
  auto* tabs = findChild<QTabBar*>("?CurrentTab");
  tabs->setObjectName("?SHEET1");
  list()->setObjectName("?LIST");
  button(BrowseButton::Close)->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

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
      button("R&emove all", "?REMALLANIM", cross, [this] { removeAll(); });
    row->addStretch(1);
    m_pages->addWidget(page);
  }
  m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_pages);
  // After the browse's own handler, which has already set the tab's order.
  connect(tabs, &QTabBar::currentChanged, this, &AnimalTagWindow::tabChanged);

  addButton("Tag &one", "?TAGONEA", [this] { tagOne(); })->setIcon(tick);

  showTagIcons(model(), kCheckedColumn, taggedIn(animalSelection(session())));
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
  FilePosting tagged;
  {
    WaitCursor wait;
    tagged = m_tags.tagBy(tagChoiceFromBuffers(session(), tab()));
  }
  showFilePosting(session().userPort(), session().access<FLA01>(), tagged);
  showOwnTags();
}

void AnimalTagWindow::removeAll() {
  forgetRightClick();
  FilePosting removed;
  {
    WaitCursor wait;
    removed = m_tags.removeAll();
  }
  showFilePosting(session().userPort(), session().access<FLA01>(), removed);
  showOwnTags();
}

void AnimalTagWindow::tagOne() {
  const auto* animal = static_cast<const FLA01*>(model()->record(currentRow()));
  if (!animal)
    return;
  {
    WaitCursor wait;
    m_tags.tagOne(animal->AnimalCode.str());
  }
  showOwnTags();
}

void AnimalTagWindow::showOwnTags() {
  // The clerk's own tags may change where the stored ones already were as wanted (another
  // computer cleared them): nothing is written then for the list to be told of.
  list()->viewport()->update();
}

void AnimalTagWindow::pick() {
  const TabPage& page = kPages[static_cast<int>(tab())];
  if (!page.picker)
    return;
  // The picker runs on this window's session and leaves its row in its file's buffer.
  session().GLOBALREQUEST = SelectRecord;
  if (!callProcedure(page.picker, session(), session().errors))
    session().GLOBALREQUEST = NoRequest; // nobody took the request
  readFromTop();
  setWindowTitle(QString::fromStdString(animalTagTitle(session(), tab(), true)));
  list()->setFocus();
}

std::unique_ptr<AnimalTagWindow> makeSelectAnimalsWindow(Session& session) {
  return std::make_unique<AnimalTagWindow>(session);
}

void SELECTANIMALS(Session& session) {
  makeSelectAnimalsWindow(session)->run();
}

void registerTagListProcedures(ProcedureRegistry& registry) {
  registry.add("SELECTANIMALS", SELECTANIMALS);
  registerTypePickerProcedures(registry);
}

} // namespace ptl

#include "transactions/purchases/purchase_windows.h"

#include "data/numbering.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/select_browse.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <array>
#include <set>

namespace ptl {

// ---- PURCHASEFORM ----

namespace {

// How an animal's own mass shows: in the whole kilograms it is kept in.
constexpr const char* kWholeKilograms = "@N7B";

// Whether the animal is given a mass of its own (not a share of the group's).
bool ownMass(const FLB10& g) {
  return g.MassPer != 1;
}

} // namespace

PurchaseAnimalForm::PurchaseAnimalForm(Session& session, int index, bool newGroup)
    : PurchaseFormBase(session,
                       {"PurchaseForm", "Purchase form animal", "Window", "PTL08", "PurchaseForm"},
                       session.access<FLA01>()),
      m_index(index), m_newGroup(newGroup) {
  const FileDesc& d = FLA01::desc();
  auto* camps = &session.access<FLC10>();
  auto* breeds = &session.access<FLR01>();
  FLA01* animal = &session.buffer<FLA01>();
  addLookup(*camps, FLC10::CampCodeKey, d.fieldIndex("CampCode"),
            [=] { camps->record.CampCode = animal->CampCode.view(); });
  addLookup(*breeds, FLR01::KeyBreedCode, d.fieldIndex("Breedcode"),
            [=] { breeds->record.BreedCode = animal->Breedcode.view(); });
  setHistoryFields(false);

  addRow("Group :", bindDisplay("?B10:PurchaseGroup", session.access<FLB10>(),
                                FLB10::desc().fieldIndex("PurchaseGroup"), "@n6"));
  addEntry("Prefix :", "?A01:NumberPrefix", d.fieldIndex("NumberPrefix"), "@s3");
  addEntry("Number :", "?A01:AnimalNumber", d.fieldIndex("AnimalNumber"), "@n_10");
  // An animal's own mass is kept in whole kilograms, and shows so once its entry is left; a share
  // of the group's mass is kept as split.
  addEntry("Mass :", "?A01:PurchaseMass", d.fieldIndex("PurchaseMass"),
           ownMass(session.buffer<FLB10>()) ? kWholeKilograms : "@N7.2B");
  // A price the group gives shows the animal's share, blank while it cannot be known yet.
  addEntry("Price :", "?A01:PurchasePrice", d.fieldIndex("PurchasePrice"),
           session.buffer<FLB10>().PricePer == 1 ? "@n15.2b" : "@n15.2");
  addEntry("Additional costs :", "?A01:AnimalOtherCosts", d.fieldIndex("AnimalOtherCosts"),
           "@N-15.2B");
  QGroupBox* sex =
      bindOptions("?A01:Sex", d.fieldIndex("Sex"), "Sex", {{"Male", "2"}, {"Female", "1"}});
  formLayout()->addRow(sex);
  addCode("Camp :", "?A01:CampCode", d.fieldIndex("CampCode"), *camps, FLC10::CampCodeKey,
          FLC10::desc().fieldIndex("CampCode"), "CAMPS", formLayout(),
          bindDisplay("?C10:CampDesc", *camps, FLC10::desc().fieldIndex("CampDesc"), "@s25"));
  addCode("Breed :", "?A01:BreedCode", d.fieldIndex("Breedcode"), *breeds, FLR01::KeyBreedCode,
          FLR01::desc().fieldIndex("BreedCode"), "BREEDS", formLayout(),
          bindDisplay("?R01:BreedDesc", *breeds, FLR01::desc().fieldIndex("BreedDesc"), "@s20"));
}

bool PurchaseAnimalForm::init() {
  if (!PurchaseFormBase::init())
    return false;
  const FLB10& g = session().buffer<FLB10>();
  FLA01& a = session().buffer<FLA01>();
  auto disable = [this](const char* control) {
    if (auto* w = findChild<QWidget*>(control))
      w->setEnabled(false);
  };
  if (m_newGroup) {
    if (g.PrefixPer == 1) {
      a.NumberPrefix = g.AutoPrefix;
      disable("?A01:NumberPrefix");
    }
    if (g.NumberPer == 1) {
      a.AnimalNumber = static_cast<ULONG>(g.AutoStartNumber) + static_cast<ULONG>(m_index) - 1;
      disable("?A01:AnimalNumber");
    }
  } else {
    disable("?A01:NumberPrefix");
    disable("?A01:AnimalNumber");
  }
  const Number n(static_cast<long long>(std::max<LONG>(g.NumberAnimals, 1)));
  if (g.MassPer == 1) {
    // The group's form refused a mass whose share does not fit (groupMassUnfit); one that still
    // does not is left blank for the posting to refuse, never thrown here.
    if (!a.PurchaseMass.tryAssign(g.GroupMass.value() / n))
      a.PurchaseMass.clear();
    disable("?A01:PurchaseMass");
  }
  if (g.PricePer == 1)
    disable("?A01:PurchasePrice");
  if (g.AddCostPer == 1)
    disable("?A01:AnimalOtherCosts");
  // Asked for whether or not the list is shown, so the translator knows them whatever the group.
  const QStringList shareHeadings{
      QString::fromStdString(translatedText("Mass", "SharesMass")),
      QString::fromStdString(translatedText("Price", "SharesPrice")),
      QString::fromStdString(translatedText("Additional costs", "SharesAddCosts"))};
  // Each animal's share hangs on every mass: the clerk sees them all once the last is known. The
  // list is there for every group, shown only where it tells something, so that the window has
  // the same controls for the translator whatever the group.
  const bool sharesShown =
      purchaseSplitByMass(g) && (g.PricePer == 1 || g.AddCostPer == 1) && g.NumberAnimals > 1;
  m_shares = new QTableWidget(sharesShown ? static_cast<int>(g.NumberAnimals) : 0, 3, this);
  m_shares->setObjectName("?GroupShares");
  m_shares->setHorizontalHeaderLabels(shareHeadings);
  m_shares->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_shares->setSelectionMode(QAbstractItemView::NoSelection);
  m_shares->setFocusPolicy(Qt::NoFocus);
  // Each column as wide as its heading, in the user's language, and its widest share.
  const std::array<const char*, 3> pictures{kWholeKilograms, "@n15.2", "@N-15.2B"};
  keepColumnsWhole(m_shares, [this, pictures](int column) {
    return column < 3 ? valueRoom(m_shares, pictures[static_cast<std::size_t>(column)]) : 0;
  });
  // Up to six animals in view; more scroll.
  m_shares->setFixedHeight(m_shares->horizontalHeader()->sizeHint().height() +
                           m_shares->verticalHeader()->defaultSectionSize() *
                               std::min<LONG>(std::max<LONG>(g.NumberAnimals, 1), 6) +
                           2 * m_shares->frameWidth());
  formLayout()->addRow(m_shares);
  formLayout()->setRowVisible(m_shares, sharesShown);
  showGroupShares();
  if (g.SexPer == 1) {
    a.Sex = g.GroupGender;
    disable("?A01:Sex");
  }
  if (g.CampPer == 1) {
    a.CampCode = g.Camp;
    disable("?A01:CampCode");
  }
  if (g.BreedPer == 1) {
    a.Breedcode = g.BreedCode;
    disable("?A01:BreedCode");
  }
  reset();
  // The animal's index follows the title as the user's language gives it.
  setTitleValue(std::to_string(m_index));
  return true;
}

void PurchaseAnimalForm::showGroupShares() {
  const FLB10& g = session().buffer<FLB10>();
  FLA01& a = session().buffer<FLA01>();
  if (g.PricePer != 1 && g.AddCostPer != 1)
    return;
  const std::size_t n = static_cast<std::size_t>(std::max<LONG>(g.NumberAnimals, 1));
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(m_index, 1)) - 1, n - 1);
  std::vector<std::optional<Number>> known = m_masses;
  known.resize(n);
  known[at] = a.PurchaseMass.isZero() ? std::nullopt : std::optional(a.PurchaseMass.value());
  // Masses count in whole kilograms, as the posting takes them; by number none is needed.
  std::vector<Number> masses;
  bool unknown = false;
  for (const std::optional<Number>& m : known) {
    unknown = unknown || !m;
    masses.push_back(m ? m->rounded(0) : Number());
  }
  GroupShare share;
  std::vector<GroupShare> shares;
  if (!unknown || !purchaseSplitByMass(g)) {
    shares = groupShares(g, masses);
    share = shares[at];
  }
  if (g.PricePer == 1)
    a.PurchasePrice = share.price.value_or(Number());
  if (g.AddCostPer == 1)
    a.AnimalOtherCosts = share.addCosts.value_or(Number());
  if (!m_shares)
    return;
  auto put = [this](int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text).trimmed());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_shares->setItem(row, column, item);
  };
  for (std::size_t i = 0; i < known.size() && i < static_cast<std::size_t>(m_shares->rowCount());
       ++i) {
    const int row = static_cast<int>(i);
    put(row, 0, known[i] ? numberText(kWholeKilograms, masses[i], 2) : "");
    const GroupShare s = i < shares.size() ? shares[i] : GroupShare{};
    put(row, 1, s.price ? numberText("@n15.2", *s.price, 2) : "");
    put(row, 2, s.addCosts ? numberText("@N-15.2B", *s.addCosts, 2) : "");
  }
}

void PurchaseAnimalForm::fieldAccepted(int field) {
  PurchaseFormBase::fieldAccepted(field);
  if (field != FLA01::desc().fieldIndex("PurchaseMass"))
    return;
  FLA01& a = session().buffer<FLA01>();
  if (ownMass(session().buffer<FLB10>()))
    a.PurchaseMass = a.PurchaseMass.value().rounded(0);
  showGroupShares();
}

void PurchaseAnimalForm::okPressed() {
  FLA01& a = session().buffer<FLA01>();
  const FLB10& g = session().buffer<FLB10>();
  const char* missing = nullptr;
  Lacks lacks = Lacks::AboveZero;
  if (g.PrefixPer != 1 && a.NumberPrefix.blank())
    missing = "?A01:NumberPrefix", lacks = Lacks::Text;
  else if (a.AnimalNumber == 0)
    missing = "?A01:AnimalNumber";
  else if (a.PurchaseMass.isZero())
    missing = "?A01:PurchaseMass";
  else if (g.PricePer != 1 && a.PurchasePrice.isZero())
    missing = "?A01:PurchasePrice";
  else if (a.Sex.blank())
    missing = "?A01:Sex", lacks = Lacks::Choice;
  else if (a.CampCode.blank())
    missing = "?A01:CampCode", lacks = Lacks::Text;
  if (missing) {
    refuseLacking(findChild<QWidget*>(missing), lacks);
    return;
  }
  const std::string code = purchaseAnimalCode(a.NumberPrefix.view(), a.AnimalNumber);
  if (auto refused =
          animalAmountBelowZero(g, a.PurchaseMass, a.PurchasePrice, a.AnimalOtherCosts, code)) {
    const char* entry = refused->amount == PurchaseAmount::Mass    ? "?A01:PurchaseMass"
                        : refused->amount == PurchaseAmount::Price ? "?A01:PurchasePrice"
                                                                   : "?A01:AnimalOtherCosts";
    refuseAt(findChild<QWidget*>(entry), refused->text);
    return;
  }
  a.AnimalCode = code;
  if (m_newGroup) {
    auto& animals = session().access<FLA01>();
    FileManager::State entered = animals.saveState();
    bool exists = animals.tryFetch(FLA01::AnimalCodeKey) == Level::Benign;
    animals.restoreState(entered);
    if (exists) {
      note(session(), userText("That number already exists!") + " ");
      if (auto* w = findChild<QWidget*>("?A01:NumberPrefix"))
        w->setFocus();
      return;
    }
  }
  m_taken = a;
  finish(RequestCompleted);
}

void PURCHASEFORM(Session& session, LONG index, bool newGroup) {
  PurchaseAnimalForm form(session, static_cast<int>(index), newGroup);
  session.GLOBALREQUEST = newGroup ? InsertRecord : ChangeRecord;
  if (form.run() == RequestCompleted)
    session.buffer<FLA01>() = form.animal();
}

} // namespace ptl

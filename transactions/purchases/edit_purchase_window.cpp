/*
 * Edits one purchase group in the session's FLB10 buffer, which every method here reads and
 * writes. The constructor binds the group's entries and lookups, and `primed` gives a new group
 * its number and sets all eight per-group flags. `init` locks what a stored group may not change,
 * while `fieldAccepted` and `applyFlags` keep each value entry enabled only where its flag is 1,
 * meaning the group gives that value. `okPressed` checks the group and, unless `wholeGroupEntry`
 * holds, asks for each animal in its own `PurchaseAnimalForm`. It then posts everything as one
 * `PurchasePosting`, and `EDITPURCHASE` puts the posted group back into the FLB10 file's record.
 */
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
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/select_browse.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/window_services.h"
#include "transactions/posting/posting_mode.h"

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

#include <cstring>
#include <set>

namespace ptl {

// ---- EDITPURCHASE ----

EditPurchaseForm::EditPurchaseForm(Session& session)
    : PurchaseFormBase(session,
                       {"EditPurchase", "Edit purchase", "Window", "PTL08", "EditPurchase"},
                       session.access<FLB10>()),
      m_newGroup(addOrChange() == PostingMode::Add) {
  const FileDesc& d = FLB10::desc();
  // Field indexes here are positions in the FLB10 descriptor, which the bind and add calls take.
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  // The lookup lambdas capture this pointer by value, so they read the group's codes from the
  // session buffer each time a lookup runs, not at construction.
  FLB10* g = &session.buffer<FLB10>();
  auto* buyers = &session.access<FLB01>();
  auto* sites = &session.access<FLS01>();
  auto* accounts = &session.access<FLA10>();
  auto* camps = &session.access<FLC10>();
  auto* breeds = &session.access<FLR01>();
  // Each lookup copies the group's code into the master's record before the master is read by its
  // key, so the bound description matches the code now entered.
  addLookup(*buyers, FLB01::BuyersCodeKey, f("BuyersCode"),
            [=] { buyers->record.BuyersCode = g->BuyersCode.view(); });
  addLookup(*sites, FLS01::SaleSiteCodeKey, f("SaleSiteCode"),
            [=] { sites->record.SaleSiteCode = g->SaleSiteCode.view(); });
  addLookup(*accounts, FLA10::AccCodeKey, f("AccCode"),
            [=] { accounts->record.AccCode = g->AccCode.view(); });
  addLookup(*camps, FLC10::CampCodeKey, f("Camp"),
            [=] { camps->record.CampCode = g->Camp.view(); });
  addLookup(*breeds, FLR01::KeyBreedCode, f("BreedCode"),
            [=] { breeds->record.BreedCode = g->BreedCode.view(); });
  setHistoryFields(false);

  QFormLayout* rows = formLayout();
  addEntry("Purchase date :", "?B10:PurchaseDate", f("PurchaseDate"), "@d17");
  // Kept so that `init` can disable the count for a stored group.
  m_number = addEntry("Number of animals :", "?B10:NumberAnimals", f("NumberAnimals"), "@n6B");
  addCode("Buyer :", "?B10:BuyersCode", f("BuyersCode"), *buyers, FLB01::BuyersCodeKey,
          FLB01::desc().fieldIndex("BuyersCode"), "BUYERS", rows,
          bindDisplay("?B01:Name", *buyers, FLB01::desc().fieldIndex("Name"), "@s30"));
  addCode("Sale site :", "?B10:SaleSiteCode", f("SaleSiteCode"), *sites, FLS01::SaleSiteCodeKey,
          FLS01::desc().fieldIndex("SaleSiteCode"), "SALESITES", rows,
          bindDisplay("?S01:Description", *sites, FLS01::desc().fieldIndex("Description"), "@s25"));
  addCode(
      "Account :", "?B10:AccCode", f("AccCode"), *accounts, FLA10::AccCodeKey,
      FLA10::desc().fieldIndex("AccCode"), "ACCOUNTS", rows,
      bindDisplay("?A10:Description", *accounts, FLA10::desc().fieldIndex("Description"), "@s25"));

  // The attributes: a pair of boxes (per animal, for the group) and the group's value.
  auto* grid = new QWidget(this);
  grid->setObjectName("?Attributes");
  auto* gl = new QGridLayout(grid);
  gl->setContentsMargins(0, 6, 0, 0);
  auto* perAnimal = new QLabel("PER ANIMAL", grid);
  perAnimal->setObjectName("?PerAnimal");
  auto* perGroup = new QLabel("/ GROUP", grid);
  perGroup->setObjectName("?PerGroup");
  gl->addWidget(perAnimal, 0, 1, Qt::AlignCenter);
  gl->addWidget(perGroup, 0, 2, Qt::AlignCenter);
  int row = 1;
  // Each flag gets two check boxes bound to the same field with their two values swapped, so
  // checking one clears the other. The field index goes into `m_pairs`, and the prompt is tied to
  // its value entry in `m_prompts` for `nameOfField`.
  auto pair = [&](const char* prompt, const char* flag, QWidget* value, QWidget* beside = nullptr) {
    std::string name = std::string("?B10:") + flag;
    // The ":2" suffix keeps the two boxes' object names apart.
    QCheckBox* first = bindCheck(name + ":2", f(flag), "", "0", "1");
    QCheckBox* second = bindCheck(name, f(flag), "", "1", "0");
    m_pairs.push_back({first, second, f(flag)});
    auto* label = new QLabel(prompt, grid);
    label->setObjectName(QString::fromStdString(name + ":Prompt"));
    m_prompts.emplace_back(value, label);
    gl->addWidget(label, row, 0);
    gl->addWidget(first, row, 1, Qt::AlignCenter);
    gl->addWidget(second, row, 2, Qt::AlignCenter);
    auto* values = new QHBoxLayout;
    values->addWidget(value);
    if (beside)
      values->addWidget(beside);
    values->addStretch(1);
    gl->addLayout(values, row, 3);
    ++row;
  };
  m_mass = bindEntry("?B10:GroupMass", f("GroupMass"), "@N11.2B");
  pair("Mass :", "MassPer", m_mass);
  // The split has no check boxes of its own; it takes a row of its own in the value column.
  m_split = bindOptions("?B10:PriceSplit", f("PriceSplit"),
                        "Split price between :", {{"Mass", "1"}, {"# of Animals", "2"}});
  gl->addWidget(m_split, row++, 3);
  m_price = bindEntry("?B10:PurchasePrice", f("PurchasePrice"), "@n15.2");
  pair("Price :", "PricePer", m_price);
  m_addCosts = bindEntry("?B10:AddCosts", f("AddCosts"), "@n15.2");
  pair("Additional costs :", "AddCostPer", m_addCosts);
  m_gender =
      bindOptions("?B10:GroupGender", f("GroupGender"), "", {{"Male", "2"}, {"Female", "1"}});
  pair("Sex :", "SexPer", m_gender);
  // With no layout given, the camp and breed entries are placed by `pair`, and their descriptions
  // go beside them.
  m_camp = addCode("", "?B10:Camp", f("Camp"), *camps, FLC10::CampCodeKey,
                   FLC10::desc().fieldIndex("CampCode"), "CAMPS", nullptr, nullptr);
  pair("Camp :", "CampPer", m_camp,
       bindDisplay("?C10:CampDesc", *camps, FLC10::desc().fieldIndex("CampDesc"), "@s25"));
  m_breed = addCode("", "?B10:BreedCode", f("BreedCode"), *breeds, FLR01::KeyBreedCode,
                    FLR01::desc().fieldIndex("BreedCode"), "BREEDS", nullptr, nullptr);
  pair("Breed :", "BreedPer", m_breed,
       bindDisplay("?R01:BreedDesc", *breeds, FLR01::desc().fieldIndex("BreedDesc"), "@s20"));
  m_prefix = bindEntry("?B10:AutoPrefix", f("AutoPrefix"), "@s3");
  pair("Prefix :", "PrefixPer", m_prefix);
  m_start = bindEntry("?B10:AutoStartNumber", f("AutoStartNumber"), "@n_5");
  // Watched so that entering this entry proposes a start number (see `eventFilter`).
  m_start->installEventFilter(this);
  pair("Start number :", "NumberPer", m_start);
  rows->addRow(grid);
  // Caps each value entry at the width of twelve zeros in its font plus 12 pixels.
  for (QLineEdit* e : {m_mass, m_price, m_addCosts, m_camp, m_breed, m_prefix, m_start})
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(12, '0')) + 12);

  m_groupNo = bindEntry("?B10:PurchaseGroup", f("PurchaseGroup"), "@N6B");
  auto* groupPrompt = new QLabel("Group :", this);
  groupPrompt->setObjectName("?B10:PurchaseGroup:Prompt");
  groupPrompt->setBuddy(m_groupNo);
  // Inserted last but at row 0, so the group number shows above the purchase date.
  rows->insertRow(0, groupPrompt, m_groupNo);
}

// Runs for a new record. A copy of the primed buffer survives `GETB10NUMBER`, and the number it
// returns is then written into the restored record.
void EditPurchaseForm::primed() {
  Session& s = session();
  // The number procedure leaves the group's buffer blank: the primed record is put back.
  FLB10 primedGroup = s.buffer<FLB10>();
  ULONG number = GETB10NUMBER(s);
  s.buffer<FLB10>() = primedGroup;
  FLB10& g = s.buffer<FLB10>();
  g.PurchaseGroup = number;
  // Every flag at 1 means a new group starts with each value given for the group as a whole.
  for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer,
                     &g.PrefixPer, &g.NumberPer})
    *flag = 1;
}

bool EditPurchaseForm::init() {
  // The base `init` runs first; a failure there stops the form before any buffer value is touched.
  if (!PurchaseFormBase::init())
    return false;
  FLB10& g = session().buffer<FLB10>();
  // A new group's form says so; asked for in both modes, so the translator knows it.
  const std::string newTitle = translatedText("New purchase", "NewTitle");
  if (m_newGroup)
    setModeTitle(newTitle);
  if (!m_newGroup) {
    // The animal codes of a stored group cannot change.
    for (QWidget* w : std::initializer_list<QWidget*>{m_number, m_groupNo, m_prefix, m_start})
      w->setEnabled(false);
    // Only the prefix and start-number pairs are locked; every other flag of a stored group may
    // still change.
    for (const Pair& p : m_pairs)
      if (p.field == FLB10::desc().fieldIndex("PrefixPer") ||
          p.field == FLB10::desc().fieldIndex("NumberPer")) {
        p.perAnimal->setEnabled(false);
        p.perGroup->setEnabled(false);
      }
    // A value per animal is summed again from the animals at OK.
    if (g.MassPer != 1)
      g.GroupMass.clear();
    if (g.PricePer != 1)
      g.PurchasePrice.clear();
    if (g.AddCostPer != 1)
      g.AddCosts.clear();
  }
  // One mass for the group, or one price per animal, leaves only the split by number.
  if (g.MassPer == 1 || g.PricePer != 1)
    g.PriceSplit = "2";
  // Enables the entries for the flags as they now stand, including a split just forced to "2".
  applyFlags();
  reset();
  return true;
}

// The grid's value entries have prompts that are plain labels, not buddies, so their names come
// from `m_prompts`; any other control falls back to the base form.
std::string EditPurchaseForm::nameOfField(const QWidget* field) const {
  for (const auto& [value, prompt] : m_prompts)
    if (value == field)
      return promptName(prompt->text());
  return PurchaseFormBase::nameOfField(field);
}

// Maps an amount named by a refusal to the entry that gets the focus.
QWidget* EditPurchaseForm::entryOf(PurchaseAmount amount) const {
  switch (amount) {
  case PurchaseAmount::Mass:
    return m_mass;
  case PurchaseAmount::Price:
    return m_price;
  case PurchaseAmount::AddCosts:
    return m_addCosts;
  }
  return nullptr;
}

// For example, MassPer 1 and PricePer 1 enable mass and price but not the split, because a group
// mass leaves only the split by number. Prefix and start number are also enabled only for a new
// group.
void EditPurchaseForm::applyFlags() {
  const FLB10& g = session().buffer<FLB10>();
  m_mass->setEnabled(g.MassPer == 1);
  m_price->setEnabled(g.PricePer == 1);
  m_split->setEnabled(g.PricePer == 1 && g.MassPer != 1);
  m_addCosts->setEnabled(g.AddCostPer == 1);
  m_gender->setEnabled(g.SexPer == 1);
  m_camp->setEnabled(g.CampPer == 1);
  m_breed->setEnabled(g.BreedPer == 1);
  m_prefix->setEnabled(m_newGroup && g.PrefixPer == 1);
  m_start->setEnabled(m_newGroup && g.NumberPer == 1);
}

void EditPurchaseForm::fieldAccepted(int field) {
  // The base form stores the accepted value first, so the checks below see it in the buffer.
  PurchaseFormBase::fieldAccepted(field);
  const FileDesc& d = FLB10::desc();
  FLB10& g = session().buffer<FLB10>();
  // Keeps the split to "2" whenever a flag change leaves a group mass or a price per animal, as
  // `init` does.
  if (field == d.fieldIndex("MassPer") && g.MassPer == 1)
    g.PriceSplit = "2";
  if (field == d.fieldIndex("PricePer") && g.PricePer != 1)
    g.PriceSplit = "2";
  if (field == d.fieldIndex("AutoStartNumber") && g.AutoStartNumber < m_lowestStart) {
    tell(session(), userText("Number is smaller than last animal number with this prefix"));
    // Focus is moved on the next event-loop pass, after the current focus change has completed.
    QTimer::singleShot(0, m_start, [start = m_start] { start->setFocus(); });
  }
  applyFlags();
}

bool EditPurchaseForm::eventFilter(QObject* watched, QEvent* event) {
  // Proposes only on entering the start number of a new group with a group prefix, and only while
  // the entry holds nothing typed. Once typed, the user's number stays.
  if (watched == m_start && event->type() == QEvent::FocusIn && m_newGroup &&
      session().buffer<FLB10>().PrefixPer == 1 && !m_start->isModified()) {
    takeTyped(); // the prefix just typed
    FLB10& g = session().buffer<FLB10>();
    // The proposal is also the lowest start allowed; `fieldAccepted` warns below it.
    m_lowestStart = proposeStartNumber(session(), g.AutoPrefix.view());
    g.AutoStartNumber = m_lowestStart;
    refresh();
  }
  // The event always goes on to the base filter, even after a proposal.
  return UpdateForm::eventFilter(watched, event);
}

void EditPurchaseForm::okPressed() {
  Session& s = session();
  // A copy: the checks and the posting work on the group as it stood at OK, even though the buffer
  // is cleared below.
  FLB10 g = s.buffer<FLB10>();
  // Asked before any animal's form: the group is posted on its date.
  if (auto refused = purchaseDateMissing(g)) {
    refuseAt(findChild<QWidget*>("?B10:PurchaseDate"), *refused);
    return;
  }
  QWidget* missing = nullptr;
  // Only the first gap in this order is refused. For example, a blank account and a zero group
  // mass refuse the account.
  Lacks lacks = Lacks::AboveZero;
  // Asked before any animal's form, as the posting would refuse it after them.
  if (g.AccCode.blank())
    missing = findChild<QLineEdit*>("?B10:AccCode"), lacks = Lacks::Text;
  else if (g.MassPer == 1 && g.GroupMass.isZero())
    missing = m_mass;
  else if (g.PricePer == 1 && g.PurchasePrice.isZero())
    missing = m_price;
  else if (g.SexPer == 1 && g.GroupGender.blank())
    missing = m_gender, lacks = Lacks::Choice;
  else if (g.CampPer == 1 && g.Camp.blank())
    missing = m_camp, lacks = Lacks::Text;
  else if (g.NumberPer == 1 && g.AutoStartNumber == 0)
    missing = m_start;
  if (missing) {
    refuseLacking(missing, lacks);
    return;
  }
  if (auto refused = groupAmountBelowZero(g)) {
    refuseAt(entryOf(refused->amount), refused->text);
    return;
  }
  // Before any animal's form works out its share of the group's mass.
  if (auto refused = groupMassUnfit(g)) {
    refuseAt(entryOf(refused->amount), refused->text);
    return;
  }

  // The posting starts with the group and its mode, and no animals.
  PurchasePosting posting{g, m_newGroup, {}, {}};
  // The record as opened is passed only when its bytes are exactly one FLB10 record.
  if (!m_newGroup && recordAsOpened().size() == FLB10::desc().recordSize) {
    FLB10 opened;
    std::memcpy(static_cast<void*>(&opened), recordAsOpened().data(), recordAsOpened().size());
    posting.asOpened = opened;
  }
  if (!wholeGroupEntry(g)) {
    std::vector<FLA01> stored;
    if (!m_newGroup)
      if (DbResult r = purchaseGroupAnimals(s, g.PurchaseGroup, stored); !r) {
        // Forms filled from part of the group would rewrite the others with blanks.
        showPostingResult(s.userPort(), PostingResult::failed(r));
        return;
      }
    // Each animal in its own form; the group's values per animal become the animals' sums.
    FLB10& shown = s.buffer<FLB10>();
    if (g.MassPer != 1)
      shown.GroupMass.clear();
    if (g.PricePer != 1)
      shown.PurchasePrice.clear();
    if (g.AddCostPer != 1)
      shown.AddCosts.clear();
    // A set `askAnimal` replaces the default, which runs a form per animal.
    auto ask = askAnimal ? askAnimal : [&](int index) -> std::optional<FLA01> {
      FLA01& a = s.buffer<FLA01>();
      // The index counts from 1, so animal 3 of a stored group starts from `stored[2]`. Past the
      // stored count, the buffer keeps what it holds.
      if (!m_newGroup && static_cast<std::size_t>(index) <= stored.size())
        a = stored[static_cast<std::size_t>(index) - 1];
      // The masses entered so far, and an edited group's stored masses of the animals to come.
      std::vector<std::optional<Number>> masses;
      for (const PurchaseAnimalEntry& e : posting.animals)
        masses.push_back(e.mass);
      masses.emplace_back();
      // For animal 2, `masses` holds animal 1's entry and a blank slot, so j starts at 2, and
      // `stored[2]` (animal 3) onward fill the rest.
      for (std::size_t j = masses.size(); !m_newGroup && j < stored.size(); ++j)
        masses.push_back(stored[j].PurchaseMass.value());
      PurchaseAnimalForm form(s, index, m_newGroup);
      form.setGroupMasses(std::move(masses));
      // Set before each run so that the animal form opens in insert or change mode.
      s.GLOBALREQUEST = m_newGroup ? InsertRecord : ChangeRecord;
      if (form.run() != RequestCompleted)
        return std::nullopt;
      return form.animal();
    };
    std::set<std::string> codes;
    // A negative count asks for no animal.
    const LONG n = std::max<LONG>(g.NumberAnimals, 0);
    for (LONG i = 1; i <= n; ++i) {
      std::optional<FLA01> a = ask(static_cast<int>(i));
      // A price the group gives is the group's to check.
      if (!a || a->AnimalNumber == 0 || a->PurchaseMass.isZero() ||
          (g.PricePer != 1 && a->PurchasePrice.isZero()) || a->Sex.blank() || a->CampCode.blank()) {
        // The entry is abandoned: nothing is written and the form closes.
        finish(RequestCancelled);
        return;
      }
      std::string code = purchaseAnimalCode(a->NumberPrefix.view(), a->AnimalNumber);
      // Codes join prefix and number, so the same number under another prefix is a different
      // animal.
      if (!codes.insert(code).second) {
        note(s, userText("You already entered that number"));
        --i; // the same animal is asked again
        continue;
      }
      PurchaseAnimalEntry e;
      e.prefix = a->NumberPrefix.str();
      e.number = a->AnimalNumber;
      e.mass = a->PurchaseMass.value();
      e.price = a->PurchasePrice.value();
      e.addCosts = a->AnimalOtherCosts.value();
      e.sex = a->Sex.str();
      e.camp = a->CampCode.str();
      e.breed = a->Breedcode.str();
      posting.animals.push_back(e);
    }
  }
  PurchaseResult r;
  {
    // The wait cursor lasts only for the posting call.
    WaitCursor wait;
    r = postPurchase(s, posting);
  }
  // Reset after every posting attempt, whatever its outcome.
  m_lowestStart = 0;
  if (!r.posting) {
    // On failure the form stays open for the user to correct the group.
    showPostingResult(s.userPort(), r.posting);
    reset();
    return;
  }
  m_posted = r;
  // On success the buffer holds the group as posted, and `posted()` gives the result to
  // `EDITPURCHASE`.
  s.buffer<FLB10>() = r.group;
  showPostingResult(s.userPort(), PostingResult::posted(purchasePostedText(r)));
  finish(RequestCompleted);
}

std::unique_ptr<EditPurchaseForm> makeEditPurchaseForm(Session& session) {
  return std::make_unique<EditPurchaseForm>(session);
}

void EDITPURCHASE(Session& session) {
  auto form = makeEditPurchaseForm(session);
  // Nothing changes unless the form completed and a posting result is held.
  if (form->run() == RequestCompleted && form->posted()) {
    // The form gives back the buffer it started with: the posted group takes its place.
    auto& groups = session.access<FLB10>();
    groups.record = form->posted()->group;
    // Re-read by the group key so that the file's record matches what is stored.
    groups.tryFetch(FLB10::PurchaseGroupKey);
    session.GLOBALRESPONSE = RequestCompleted;
  }
}

} // namespace ptl

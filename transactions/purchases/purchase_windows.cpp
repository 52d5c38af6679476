/*
 * Purchase groups are entered, edited, listed and picked through these windows. PurchaseFormBase
 * ties code entries to look-up files, opening the look-up's browse procedure when a typed code is
 * not on file, and refuses missing values by message and focus. EditPurchaseForm collects a
 * group's values with a pair of boxes per attribute, then, unless the whole group is entered at
 * once, asks for each animal in turn through a PurchaseAnimalForm before postPurchase writes the
 * lot. The forms share state through the session's record buffers and its GLOBALREQUEST and
 * GLOBALRESPONSE, which each caller sets before a run and reads after it. PurchaseBrowse lists
 * groups by number, buyer or sale site and reaches EDITPURCHASE through its update form, and
 * registerPurchaseProcedures makes the entry points callable by name.
 */
#include "transactions/purchases/purchase_windows.h"

#include "data/numbering.h"
#include "masters/figures/purchase_share.h"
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

#include <set>

namespace ptl {

namespace {

// Gives the error handler installed in the window services, or null when none is installed; each
// callProcedure in this file passes it on.
ErrorHandler* activeErrors() {
  return windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
}

} // namespace

// ---- the forms' common ground ----

void PurchaseFormBase::note(Session& s, const std::string& text) {
  // Without a user port the message is dropped and the caller carries on as if it had been read.
  if (UserPort* port = s.userPort())
    port->message(text, "", Icon::None, ButtonOk, ButtonOk);
}

// With a null layout the entry is bound and recorded but placed by the caller, as the attribute
// grid of EditPurchaseForm does for camp and breed.
QLineEdit* PurchaseFormBase::addCode(const std::string& prompt, const std::string& control,
                                     int recordField, FileManager& file, int key, int fileField,
                                     const std::string& procedure, QFormLayout* into,
                                     QWidget* beside) {
  QLineEdit* e = bindEntry(control, recordField);
  if (into)
    addRow(prompt, e, beside, into);
  m_codes.push_back({e, &file, key, fileField, recordField, procedure});
  // A code not on file opens its browse as the user moves into its entry or leaves it with Tab.
  const std::size_t i = m_codes.size() - 1;
  // Both lambdas hold the index, not a reference: a later push_back may move m_codes, and an index
  // still finds the entry after that.
  attachLookup(e, {[this, i] {
                     const CodeEntry& c = m_codes[i];
                     // No browse opens while one is already open, in a view-only request, or when
                     // the entry's current text finds a record.
                     return !m_inLookup && request() != ViewRecord &&
                            !codeOnFile(c, c.entry->text().toStdString());
                   },
                   [this, i] { return lookUp(m_codes[i]); }});
  return e;
}

// Tests the code already taken into this form's record, not the text still in the entry.
bool PurchaseFormBase::codeOnFile(const CodeEntry& c) {
  return codeOnFile(c, fieldText(file().desc(), file().buffer(), c.recordField));
}

// Probes the look-up file with the code in its own key field. The file's state is saved first and
// put back after, so the probe leaves that file's buffer and position as they were, including any
// description shown from it. Only a fetch result of Level::Benign counts as found.
bool PurchaseFormBase::codeOnFile(const CodeEntry& c, const std::string& code) {
  const FileDesc& d = c.file->desc();
  FileManager::State kept = c.file->saveState();
  clearRecord(d, c.file->buffer());
  setFieldText(d, c.file->buffer(), c.fileField, code);
  bool found = c.file->tryFetch(c.key) == Level::Benign;
  c.file->restoreState(kept);
  return found;
}

// m_inLookup stays set for the whole browse so the entry's own trigger cannot open a second one
// meanwhile. The response is cleared first so that only a browse reporting RequestCompleted counts
// as a choice.
bool PurchaseFormBase::lookUp(const CodeEntry& c) {
  Session& s = session();
  m_inLookup = true;
  s.GLOBALREQUEST = SelectRecord;
  s.GLOBALRESPONSE = NoResponse;
  callProcedure(c.procedure, s, activeErrors());
  m_inLookup = false;
  bool chosen = s.GLOBALRESPONSE == RequestCompleted;
  if (chosen) {
    // The chosen record's code is copied from the look-up file's buffer into this form's record;
    // clearing the entry's modified flag keeps takeTyped from sending the old typed text again.
    setFieldText(file().desc(), file().buffer(), c.recordField,
                 fieldText(c.file->desc(), c.file->buffer(), c.fileField));
    c.entry->setModified(false);
  }
  // Runs whether or not a record was chosen.
  reset();
  return chosen;
}

// First pass sends editingFinished for every entry holding typed text, so each value reaches its
// record field before OK acts on the record.
bool PurchaseFormBase::takeTyped() {
  for (QLineEdit* e : findChildren<QLineEdit*>())
    if (e->isModified())
      Q_EMIT e->editingFinished();
  // An entry still marked modified after the first pass is taken as text its field did not accept;
  // it gets the focus and OK stops.
  for (QLineEdit* e : findChildren<QLineEdit*>())
    if (e->isModified()) {
      e->setFocus();
      return false; // not a value of its field
    }
  return true;
}

void PurchaseFormBase::refuseLacking(QWidget* field, Lacks what) {
  // The message language follows the user's language setting.
  const bool af = afrikaans();
  switch (what) {
  case Lacks::AboveZero:
    refuseAt(field, aboveZeroMessage(nameOfField(field), af));
    break;
  case Lacks::Text:
    refuseAt(field,
             nameOfField(field) + (af ? ": dit mag nie leeg wees nie." : ": it cannot be blank."));
    break;
  case Lacks::Choice:
    refuseAt(field, nameOfField(field) + (af ? ": kies een." : ": choose one."));
    break;
  }
}

// The message is told even with a null field; only the focus step is skipped then.
void PurchaseFormBase::refuseAt(QWidget* field, const std::string& text) {
  tell(session(), text);
  if (!field)
    return;
  // An option group takes the focus on its first choice.
  QWidget* focus = field;
  // A group box takes no useful focus itself, so the first button found inside it gets it.
  if (auto* group = qobject_cast<QGroupBox*>(field))
    if (auto* first = group->findChild<QAbstractButton*>())
      focus = first;
  focus->setFocus(Qt::OtherFocusReason);
  // Selecting the text lets the user type the corrected value straight over the refused one.
  if (auto* e = qobject_cast<QLineEdit*>(focus))
    e->selectAll();
}

// Only insert and change requests act on OK; any other request leaves the window as it is.
void PurchaseFormBase::accept() {
  if (request() != InsertRecord && request() != ChangeRecord)
    return;
  if (takeTyped())
    okPressed();
}

// Runs after a field's value was taken. Each code entry bound to that field whose code is not
// blank and not on file gets its browse opened.
void PurchaseFormBase::fieldAccepted(int field) {
  for (const CodeEntry& c : m_codes) {
    if (c.recordField != field)
      continue;
    bool blank = clipped(fieldText(file().desc(), file().buffer(), field)).empty();
    if (blank || codeOnFile(c))
      continue;
    QLineEdit* entry = c.entry;
    // The entry's position in m_codes, from its address: the third entry gives 2. The deferred
    // call holds this index, not a reference into the vector.
    std::size_t i = static_cast<std::size_t>(&c - m_codes.data());
    // After the accept has finished: the look-up is a window of its own.
    QTimer::singleShot(0, this, [this, i, entry] {
      // A browse closed without a choice puts the focus back on the code entry so the code can be
      // typed again.
      if (!lookUp(m_codes[i]))
        entry->setFocus();
    });
  }
}

// ---- PURCHASEFORM ----

PurchaseAnimalForm::PurchaseAnimalForm(Session& session, int index, bool newGroup)
    : PurchaseFormBase(session,
                       {"PurchaseForm", "Purchase form animal", "Window", "PTL08", "PurchaseForm"},
                       session.access<FLA01>()),
      m_index(index), m_newGroup(newGroup) {
  // The look-ups below fill the camp and breed descriptions: each lambda copies the animal's code
  // into the look-up file's key field before its fetch.
  const FileDesc& d = FLA01::desc();
  auto* camps = &session.access<FLC10>();
  auto* breeds = &session.access<FLR01>();
  FLA01* animal = &session.buffer<FLA01>();
  // The lambdas capture raw pointers by value, since they outlive the constructor's locals.
  addLookup(*camps, FLC10::CampCodeKey, d.fieldIndex("CampCode"),
            [=] { camps->record.CampCode = animal->CampCode.view(); });
  addLookup(*breeds, FLR01::KeyBreedCode, d.fieldIndex("Breedcode"),
            [=] { breeds->record.BreedCode = animal->Breedcode.view(); });
  setHistoryFields(false);

  // Shown only, from the group file's buffer: the animal form never edits the group number.
  addRow("Group :", bindDisplay("?B10:PurchaseGroup", session.access<FLB10>(),
                                FLB10::desc().fieldIndex("PurchaseGroup"), "@n6"));
  addEntry("Prefix :", "?A01:NumberPrefix", d.fieldIndex("NumberPrefix"), "@s3");
  addEntry("Number :", "?A01:AnimalNumber", d.fieldIndex("AnimalNumber"), "@n_10");
  addEntry("Mass :", "?A01:PurchaseMass", d.fieldIndex("PurchaseMass"), "@N7.2B");
  // A price the group gives shows the animal's share, blank while it cannot be known yet.
  addEntry("Price :", "?A01:PurchasePrice", d.fieldIndex("PurchasePrice"),
           session.buffer<FLB10>().PricePer == 1 ? "@n15.2b" : "@n15.2");
  addEntry("Additional costs :", "?A01:AnimalOtherCosts", d.fieldIndex("AnimalOtherCosts"),
           "@N-15.2B");
  // The stored values of the two choices are the strings given here, "2" and "1".
  QGroupBox* sex =
      bindOptions("?A01:Sex", d.fieldIndex("Sex"), "Sex", {{"Male", "2"}, {"Female", "1"}});
  formLayout()->addRow(sex);
  // The camp description beside the entry is bound to the camp file's buffer, which codeOnFile
  // restores after each probe.
  addCode("Camp :", "?A01:CampCode", d.fieldIndex("CampCode"), *camps, FLC10::CampCodeKey,
          FLC10::desc().fieldIndex("CampCode"), "CAMPS", formLayout(),
          bindDisplay("?C10:CampDesc", *camps, FLC10::desc().fieldIndex("CampDesc"), "@s25"));
  addCode("Breed :", "?A01:BreedCode", d.fieldIndex("Breedcode"), *breeds, FLR01::KeyBreedCode,
          FLR01::desc().fieldIndex("BreedCode"), "BREEDS", formLayout(),
          bindDisplay("?R01:BreedDesc", *breeds, FLR01::desc().fieldIndex("BreedDesc"), "@s20"));
}

// A group flag equal to 1 means the group gives that value: it is copied into the animal's buffer
// and its entry is disabled.
bool PurchaseAnimalForm::init() {
  if (!PurchaseFormBase::init())
    return false;
  const FLB10& g = session().buffer<FLB10>();
  FLA01& a = session().buffer<FLA01>();
  auto disable = [this](const char* control) {
    if (auto* w = findChild<QWidget*>(control))
      w->setEnabled(false);
  };
  // Only a new group lets the group supply prefix and number; an existing group's animals keep
  // theirs and both entries stay disabled.
  if (m_newGroup) {
    if (g.PrefixPer == 1) {
      a.NumberPrefix = g.AutoPrefix;
      disable("?A01:NumberPrefix");
    }
    if (g.NumberPer == 1) {
      // The animal's number counts on from the group's start number: start 100 and index 3 give
      // 102.
      a.AnimalNumber = static_cast<ULONG>(g.AutoStartNumber) + static_cast<ULONG>(m_index) - 1;
      disable("?A01:AnimalNumber");
    }
  } else {
    disable("?A01:NumberPrefix");
    disable("?A01:AnimalNumber");
  }
  // At least 1 animal, so the division below never divides by zero; a group mass of 500 over 4
  // animals gives each 125.
  const Number n(static_cast<long long>(std::max<LONG>(g.NumberAnimals, 1)));
  if (g.MassPer == 1) {
    a.PurchaseMass = g.GroupMass.value() / n;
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
  // The table is built only when the price is split by mass, the group gives a price or costs, and
  // there are at least two animals; one row per animal, three columns.
  if (purchaseSplitByMass(g) && (g.PricePer == 1 || g.AddCostPer == 1) && g.NumberAnimals > 1) {
    // Each animal's share hangs on every mass: the clerk sees them all once the last is known.
    m_shares = new QTableWidget(static_cast<int>(g.NumberAnimals), 3, this);
    m_shares->setObjectName("?GroupShares");
    m_shares->setHorizontalHeaderLabels(shareHeadings);
    m_shares->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_shares->setSelectionMode(QAbstractItemView::NoSelection);
    m_shares->setFocusPolicy(Qt::NoFocus);
    m_shares->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Up to six animals in view; more scroll.
    m_shares->setFixedHeight(m_shares->horizontalHeader()->sizeHint().height() +
                             m_shares->verticalHeader()->defaultSectionSize() *
                                 std::min<LONG>(g.NumberAnimals, 6) +
                             2 * m_shares->frameWidth());
    formLayout()->addRow(m_shares);
  }
  // Fills the animal's price and costs from the group's shares before the remaining group values
  // are copied.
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

// Gives the animal its share of the group's price and costs. Returns at once when the group gives
// neither, leaving both as entered.
void PurchaseAnimalForm::showGroupShares() {
  const FLB10& g = session().buffer<FLB10>();
  FLA01& a = session().buffer<FLA01>();
  if (g.PricePer != 1 && g.AddCostPer != 1)
    return;
  // This animal's slot is index minus one, kept inside the group: index 7 in a group of 5 uses
  // slot 4, and index 0 uses slot 0.
  const std::size_t n = static_cast<std::size_t>(std::max<LONG>(g.NumberAnimals, 1));
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(m_index, 1)) - 1, n - 1);
  // Masses from setGroupMasses, padded with unknowns to the group size; a zero mass of this animal
  // counts as unknown.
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
  // Split by number, the masses do not matter and shares are always worked out; split by mass, one
  // unknown mass leaves every share empty.
  if (!unknown || !purchaseSplitByMass(g)) {
    shares = groupShares(g, masses);
    share = shares[at];
  }
  // An empty share sets the given price or costs to zero rather than leaving a stale value.
  if (g.PricePer == 1)
    a.PurchasePrice = share.price.value_or(Number());
  if (g.AddCostPer == 1)
    a.AnimalOtherCosts = share.addCosts.value_or(Number());
  // Without the table the buffer values are all that change.
  if (!m_shares)
    return;
  auto put = [this](int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text).trimmed());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_shares->setItem(row, column, item);
  };
  // Stops at the shorter of the masses and the table rows, so a group grown since the table was
  // built writes no row past its end.
  for (std::size_t i = 0; i < known.size() && i < static_cast<std::size_t>(m_shares->rowCount());
       ++i) {
    const int row = static_cast<int>(i);
    put(row, 0, known[i] ? numberText("@N7.2B", *known[i], 2) : "");
    // A row past the computed shares shows blank price and cost cells.
    const GroupShare s = i < shares.size() ? shares[i] : GroupShare{};
    put(row, 1, s.price ? numberText("@n15.2", *s.price, 2) : "");
    put(row, 2, s.addCosts ? numberText("@N-15.2B", *s.addCosts, 2) : "");
  }
}

// Only a new mass can change the shares, so they are worked out again only then.
void PurchaseAnimalForm::fieldAccepted(int field) {
  PurchaseFormBase::fieldAccepted(field);
  if (field == FLA01::desc().fieldIndex("PurchaseMass"))
    showGroupShares();
}

// Checks run in a fixed order and the first lacking value is refused alone; the prefix and price
// are required only when the group does not give them.
void PurchaseAnimalForm::okPressed() {
  FLA01& a = session().buffer<FLA01>();
  const FLB10& g = session().buffer<FLB10>();
  const char* missing = nullptr;
  Lacks lacks = Lacks::AboveZero;
  // Numeric lacks keep the AboveZero default; text and option fields switch the message kind.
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
  // The amount found below zero picks which entry takes the focus: mass, price, or otherwise the
  // additional costs.
  if (auto refused =
          animalAmountBelowZero(g, a.PurchaseMass, a.PurchasePrice, a.AnimalOtherCosts, code)) {
    const char* entry = refused->amount == PurchaseAmount::Mass    ? "?A01:PurchaseMass"
                        : refused->amount == PurchaseAmount::Price ? "?A01:PurchasePrice"
                                                                   : "?A01:AnimalOtherCosts";
    refuseAt(findChild<QWidget*>(entry), refused->text);
    return;
  }
  // The code built from prefix and number is written before the probe, which looks the animal up
  // by that code.
  a.AnimalCode = code;
  if (m_newGroup) {
    auto& animals = session().access<FLA01>();
    // The probe's fetch moves the animal file; the saved state is put back whether or not the code
    // exists.
    FileManager::State entered = animals.saveState();
    bool exists = animals.tryFetch(FLA01::AnimalCodeKey) == Level::Benign;
    animals.restoreState(entered);
    if (exists) {
      note(session(), "That number already exists! ");
      if (auto* w = findChild<QWidget*>("?A01:NumberPrefix"))
        w->setFocus();
      return;
    }
  }
  // A copy of the buffer as accepted is what animal() gives back after the run.
  m_taken = a;
  finish(RequestCompleted);
}

// The request is set from newGroup before the run; only a completed run writes the taken animal
// back into the session's buffer.
void PURCHASEFORM(Session& session, LONG index, bool newGroup) {
  PurchaseAnimalForm form(session, static_cast<int>(index), newGroup);
  session.GLOBALREQUEST = newGroup ? InsertRecord : ChangeRecord;
  if (form.run() == RequestCompleted)
    session.buffer<FLA01>() = form.animal();
}

// ---- EDITPURCHASE ----

EditPurchaseForm::EditPurchaseForm(Session& session)
    : PurchaseFormBase(session,
                       {"EditPurchase", "Edit purchase", "Window", "PTL08", "EditPurchase"},
                       session.access<FLB10>()),
      m_newGroup(addOrChange() == PostingMode::Add) {
  // The attribute grid below binds its widgets to fields of the same group buffer as the rows
  // above it.
  const FileDesc& d = FLB10::desc();
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  FLB10* g = &session.buffer<FLB10>();
  auto* buyers = &session.access<FLB01>();
  auto* sites = &session.access<FLS01>();
  auto* accounts = &session.access<FLA10>();
  auto* camps = &session.access<FLC10>();
  auto* breeds = &session.access<FLR01>();
  // Each look-up copies the group's code into the look-up file's key field so the description
  // beside it can be fetched.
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
  // Kept so init can disable the animal count of a stored group.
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
  // Adds one attribute row: prompt, two boxes, the value entry and an optional description. Both
  // boxes bind the same flag field with their two value arguments in opposite order; the pair is
  // kept for init and firstBox, and the value widget's prompt is kept for nameOfField.
  auto pair = [&](const char* prompt, const char* flag, QWidget* value, QWidget* beside = nullptr) {
    std::string name = std::string("?B10:") + flag;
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
  // The split options sit in their own row, in the value column between mass and price.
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
  // Added with no layout: the pair call below places the entry in the grid.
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
  // Focus entering the start number triggers the proposal in eventFilter.
  m_start->installEventFilter(this);
  pair("Start number :", "NumberPer", m_start);
  rows->addRow(grid);
  // Each value entry is kept to about twelve digits wide plus a small margin, so the grid stays
  // compact.
  for (QLineEdit* e : {m_mass, m_price, m_addCosts, m_camp, m_breed, m_prefix, m_start})
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(12, '0')) + 12);

  m_groupNo = bindEntry("?B10:PurchaseGroup", f("PurchaseGroup"), "@N6B");
  auto* groupPrompt = new QLabel("Group :", this);
  groupPrompt->setObjectName("?B10:PurchaseGroup:Prompt");
  groupPrompt->setBuddy(m_groupNo);
  // Row 0 puts the group number above every other row of the form.
  rows->insertRow(0, groupPrompt, m_groupNo);
}

// The group number is drawn from the numbering procedure; every flag then starts at 1, so each
// value starts as given for the whole group.
void EditPurchaseForm::primed() {
  Session& s = session();
  // The number procedure leaves the group's buffer blank: the primed record is put back.
  FLB10 primedGroup = s.buffer<FLB10>();
  // The numbering call clears the group buffer, so the primed record is copied out before it and
  // restored after.
  ULONG number = GETB10NUMBER(s);
  s.buffer<FLB10>() = primedGroup;
  FLB10& g = s.buffer<FLB10>();
  g.PurchaseGroup = number;
  for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer,
                     &g.PrefixPer, &g.NumberPer})
    *flag = 1;
}

// Disables what a stored group may not change and clears its per-animal totals before the flags
// decide which entries are enabled.
bool EditPurchaseForm::init() {
  if (!PurchaseFormBase::init())
    return false;
  FLB10& g = session().buffer<FLB10>();
  if (!m_newGroup) {
    // The animal codes of a stored group cannot change.
    for (QWidget* w : std::initializer_list<QWidget*>{m_number, m_groupNo, m_prefix, m_start})
      w->setEnabled(false);
    // The prefix and number flags are fixed for a stored group, so both boxes of those two pairs
    // are disabled.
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
  applyFlags();
  reset();
  return true;
}

// Entries in the attribute grid have no form-row label; their prompt text is found through
// m_prompts instead.
std::string EditPurchaseForm::nameOfField(const QWidget* field) const {
  for (const auto& [value, prompt] : m_prompts)
    if (value == field)
      return promptName(prompt->text());
  return PurchaseFormBase::nameOfField(field);
}

// Gives the entry holding the amount named; null for any other value.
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

// Gives the per-animal box of the pair bound to the flag field, or null when no pair uses that
// field.
QCheckBox* EditPurchaseForm::firstBox(int field) const {
  for (const Pair& p : m_pairs)
    if (p.field == field)
      return p.perAnimal;
  return nullptr;
}

// Each group value is open only while the group gives it. The split is open only when the group
// gives the price and not the mass, and prefix and start number also need a new group.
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

// The base handling runs first so code look-ups are scheduled before the flags change.
void EditPurchaseForm::fieldAccepted(int field) {
  PurchaseFormBase::fieldAccepted(field);
  const FileDesc& d = FLB10::desc();
  FLB10& g = session().buffer<FLB10>();
  // The same rule as in init: a group mass, or a price per animal, leaves only the split by
  // number.
  if (field == d.fieldIndex("MassPer") && g.MassPer == 1)
    g.PriceSplit = "2";
  if (field == d.fieldIndex("PricePer") && g.PricePer != 1)
    g.PriceSplit = "2";
  // A start number below the one proposed for the prefix is told, and the focus goes back to it
  // once the accept has finished.
  if (field == d.fieldIndex("AutoStartNumber") && g.AutoStartNumber < m_lowestStart) {
    tell(session(), "Number is smaller than last animal number with this prefix");
    QTimer::singleShot(0, m_start, [start = m_start] { start->setFocus(); });
  }
  applyFlags();
}

// Proposes a start number when focus enters it, only in a new group whose prefix is given by the
// group and while the start number has not been typed.
bool EditPurchaseForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_start && event->type() == QEvent::FocusIn && m_newGroup &&
      session().buffer<FLB10>().PrefixPer == 1 && !m_start->isModified()) {
    // The prefix may still be only typed text; taking it first makes the proposal use it.
    takeTyped(); // the prefix just typed
    FLB10& g = session().buffer<FLB10>();
    // The proposal is also kept as the lowest start fieldAccepted allows.
    m_lowestStart = proposeStartNumber(session(), g.AutoPrefix.view());
    g.AutoStartNumber = m_lowestStart;
    refresh();
  }
  // The event always passes on to the base filter, proposal or not.
  return UpdateForm::eventFilter(watched, event);
}

// Checks the group's own values, then either posts it whole or asks for each animal in turn before
// posting. Works on a copy of the group buffer, so the clearing below does not change the values
// posted.
void EditPurchaseForm::okPressed() {
  Session& s = session();
  FLB10 g = s.buffer<FLB10>();
  QWidget* missing = nullptr;
  Lacks lacks = Lacks::AboveZero;
  // The first lacking value in this order is refused alone, with the message kind that suits its
  // field.
  if (g.MassPer == 1 && g.GroupMass.isZero())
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

  PurchasePosting posting{g, m_newGroup, {}};
  if (!wholeGroupEntry(g)) {
    std::vector<FLA01> stored;
    // An existing group's animals are read first; if that fails, nothing is asked and nothing is
    // posted.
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
    // askAnimal, when set, replaces the animal form; otherwise each animal gets its own
    // PurchaseAnimalForm.
    auto ask = askAnimal ? askAnimal : [&](int index) -> std::optional<FLA01> {
      FLA01& a = s.buffer<FLA01>();
      // When editing, the stored animal at that position fills the buffer; positions past the
      // stored animals keep whatever the buffer holds.
      if (!m_newGroup && static_cast<std::size_t>(index) <= stored.size())
        a = stored[static_cast<std::size_t>(index) - 1];
      // The masses entered so far, and an edited group's stored masses of the animals to come.
      std::vector<std::optional<Number>> masses;
      for (const PurchaseAnimalEntry& e : posting.animals)
        masses.push_back(e.mass);
      masses.emplace_back();
      // Editing a group of 4 at index 2: one mass entered, an empty slot for this animal, then
      // stored masses 3 and 4, giving 4 in all.
      for (std::size_t j = masses.size(); !m_newGroup && j < stored.size(); ++j)
        masses.push_back(stored[j].PurchaseMass.value());
      PurchaseAnimalForm form(s, index, m_newGroup);
      form.setGroupMasses(std::move(masses));
      s.GLOBALREQUEST = m_newGroup ? InsertRecord : ChangeRecord;
      if (form.run() != RequestCompleted)
        return std::nullopt;
      return form.animal();
    };
    std::set<std::string> codes;
    // A negative count is taken as zero, so no animal is asked.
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
      // A code already entered in this group is refused and the same index is asked again.
      if (!codes.insert(code).second) {
        note(s, "You already entered that number");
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
    // The wait cursor lasts only for the posting and is gone before any message shows.
    WaitCursor wait;
    r = postPurchase(s, posting);
  }
  // The proposed start number no longer applies after a posting attempt.
  m_lowestStart = 0;
  // A failed posting shows its result and leaves the form open with its values for another try.
  if (!r.posting) {
    showPostingResult(s.userPort(), r.posting);
    reset();
    return;
  }
  // The posted result is kept for posted(), and the posted group replaces the form's buffer.
  m_posted = r;
  s.buffer<FLB10>() = r.group;
  showPostingResult(s.userPort(), PostingResult::posted(purchasePostedText(r)));
  finish(RequestCompleted);
}

std::unique_ptr<EditPurchaseForm> makeEditPurchaseForm(Session& session) {
  return std::make_unique<EditPurchaseForm>(session);
}

// Runs the group form; only a completed run that posted reloads the group file's record by its
// group number and reports completion to the caller.
void EDITPURCHASE(Session& session) {
  auto form = makeEditPurchaseForm(session);
  if (form->run() == RequestCompleted && form->posted()) {
    // The form gives back the buffer it started with: the posted group takes its place.
    auto& groups = session.access<FLB10>();
    groups.record = form->posted()->group;
    groups.tryFetch(FLB10::PurchaseGroupKey);
    session.GLOBALRESPONSE = RequestCompleted;
  }
}

// ---- the browse ----

std::string buyerName(Session& s, const void* rec) {
  // Fetches the buyer named by a group record's buyer code and gives its name, for the list
  // columns.
  auto& buyers = s.access<FLB01>();
  const auto* g = static_cast<const FLB10*>(rec);
  return lookedUp<FLB01>(
      buyers, FLB01::BuyersCodeKey, [g](FLB01& b) { b.BuyersCode = g->BuyersCode.view(); },
      FLB01::desc().fieldIndex("Name"));
}
// Fetches the sale site named by a group record's site code and gives its description.
std::string siteDescription(Session& s, const void* rec) {
  auto& sites = s.access<FLS01>();
  const auto* g = static_cast<const FLB10*>(rec);
  return lookedUp<FLS01>(
      sites, FLS01::SaleSiteCodeKey, [g](FLS01& b) { b.SaleSiteCode = g->SaleSiteCode.view(); },
      FLS01::desc().fieldIndex("Description"));
}

PurchaseBrowse::PurchaseBrowse(Session& session, std::vector<ListColumn> columns,
                               std::vector<BrowseOrder> orders)
    : BrowseWindow(session, {"Purchase", "Purchases", "Window", "PTL08", "Purchase"},
                   session.access<FLB10>(), std::move(columns), std::move(orders)) {}

// The buyer, sale site and the other look-up files are opened before the list is built.
bool PurchaseBrowse::init() {
  Session& s = session();
  openLookUps({&s.access<FLB01>(), &s.access<FLS01>(), &s.access<FLA01>(), &s.access<FLT01>(),
               &s.access<FLT10>()});
  if (!BrowseWindow::init())
    return false;
  // The list's own Insert and Delete give way to the window's, which post and delete whole groups.
  for (const char* name : {"?Insert", "?Delete"})
    if (auto* b = findChild<QPushButton*>(name)) {
      b->setEnabled(false);
      b->hide();
    }
  // Insert, delete and change show only when the window may write.
  bool writes = request() != ViewRecord;
  m_ownInsert = addButton("&Insert", "?OwnInsert", [this] { ownInsert(); });
  m_ownDelete = addButton("&Delete", "?OwnDelete", [this] { ownDelete(); });
  m_buyer = addButton("Select buyer", "?Button6", [this] { selectBuyer(); });
  m_site = addButton("Select site", "?Button7", [this] { selectSite(); });
  m_ownInsert->setVisible(writes);
  m_ownDelete->setVisible(writes);
  button(BrowseButton::Change)->setVisible(writes);
  if (auto* tabs = findChild<QTabBar*>("?CurrentTab")) {
    // The buyer picker shows on tab 1 and the site picker on tab 2, matching the order of the tabs
    // built in makePurchaseWindow.
    auto showPickers = [this](int tab) {
      m_buyer->setVisible(tab == 1);
      m_site->setVisible(tab == 2);
    };
    connect(tabs, &QTabBar::currentChanged, this, showPickers);
    showPickers(tabs->currentIndex());
  }
  // Moving the current row updates whether change and delete are allowed.
  connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { updateButtons(); });
  // Column 1 holds the purchase date and is fitted to the longest date.
  for (int c : {1})
    fitColumn(this, list(), c, longestDate());
  updateButtons();
  return true;
}

void PurchaseBrowse::listReset() {
  updateButtons();
}

// A group may change only when one is current, none of its animals is out and its number is not 0.
bool PurchaseBrowse::mayChange() const {
  const void* rec = model() ? model()->record(currentRow()) : nullptr;
  if (!rec)
    return false;
  const auto* g = static_cast<const FLB10*>(rec);
  return g->AnimOutCount < 1 && g->PurchaseGroup != 0;
}

void PurchaseBrowse::updateButtons() {
  // Guards calls that come before init has created the buttons.
  if (!m_ownDelete)
    return;
  bool may = mayChange();
  // Change needs write mode as well; delete is checked for write mode again in ownDelete.
  button(BrowseButton::Change)->setEnabled(may && request() != ViewRecord);
  m_ownDelete->setEnabled(may);
}

void PurchaseBrowse::ownInsert() {
  insertRecord();
}

// After the buyer browse, the buyer tab's range reads the buffer's buyer, so reloading shows that
// buyer's groups from the first row; a cancelled browse reloads with whatever buyer the buffer
// holds.
void PurchaseBrowse::selectBuyer() {
  Session& s = session();
  s.GLOBALREQUEST = SelectRecord;
  callProcedure("BUYERS", s, activeErrors());
  // The Buyer tab's range takes the buyer now in the buffer.
  model()->reload();
  selectRow(0);
  updateButtons();
}

// The same as selectBuyer for sale sites, whose tab range reads the site buffer.
void PurchaseBrowse::selectSite() {
  Session& s = session();
  s.GLOBALREQUEST = SelectRecord;
  callProcedure("SALESITES", s, activeErrors());
  model()->reload();
  selectRow(0);
  updateButtons();
}

// Rechecks write mode and the current group, since the Delete key also reaches here.
void PurchaseBrowse::ownDelete() {
  if (request() == ViewRecord || !mayChange())
    return;
  const auto* g = static_cast<const FLB10*>(model()->record(currentRow()));
  // The group number is read before the confirmation, while the current row is known.
  ULONG group = g->PurchaseGroup;
  Session& s = session();
  if (!confirm(s,
               "Are you sure you want to delete the record?|Purchase can only be deleted if "
               "there is no other transactions on animals.",
               "Confirm delete", ButtonNo))
    return;
  PurchaseDeleteResult r;
  {
    WaitCursor wait;
    r = deletePurchaseGroup(s, group);
  }
  // The result is shown whether or not the delete succeeded.
  showPostingResult(s.userPort(), r.posting);
}

bool PurchaseBrowse::eventFilter(QObject* watched, QEvent* event) {
  // Delete and Insert on the list, while no cell is being edited, go to the window's own actions
  // and stop there.
  if (watched == list() && event->type() == QEvent::KeyPress && !editing()) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      ownDelete();
      return true;
    }
    if (key == Qt::Key_Insert) {
      // In a view-only window the Insert key is swallowed without acting.
      if (request() != ViewRecord)
        ownInsert();
      return true;
    }
  }
  return BrowseWindow::eventFilter(watched, event);
}

std::unique_ptr<PurchaseBrowse> makePurchaseWindow(Session& session) {
  const FileDesc& d = FLB10::desc();
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  Session* s = &session;
  // The buyer and sale site columns have no field index (-1); their text comes from the look-up
  // functions.
  std::vector<ListColumn> columns{
      {"Grp", "@N6B", f("PurchaseGroup"), 28, Qt::AlignRight, {}},
      {"PurcDate", "@D17", f("PurchaseDate"), 40, Qt::AlignRight, {}},
      {"Count", "@n6", f("NumberAnimals"), 28, Qt::AlignRight, {}},
      {"Total mass", "@n13", f("GroupMass"), 48, Qt::AlignRight, {}},
      {"Purc Price", "@n15.2", f("PurchasePrice"), 56, Qt::AlignRight, {}},
      {"Add Costs", "@n15.2b", f("AddCosts"), 52, Qt::AlignRight, {}},
      {"Buyer", "@s30", -1, 80, Qt::AlignLeft, [s](const void* r) { return buyerName(*s, r); }},
      {"Sale site", "@s25", -1, 70, Qt::AlignLeft,
       [s](const void* r) { return siteDescription(*s, r); }}};
  BrowseOrder byGroup =
      tabOrder("&Group", FLB10::PurchaseGroupKey, LocatorKind::Step, f("PurchaseGroup"));
  BrowseOrder byBuyer;
  byBuyer.tab = "&Buyer";
  byBuyer.order.key = FLB10::BuyersDateKey;
  // One range component: both range bounds take the picked buyer's code.
  byBuyer.order.rangeComponents = 1;
  byBuyer.order.range = [s](void* low, void* high) {
    // The picked buyer (a blank buyer before one is picked).
    for (void* bound : {low, high})
      static_cast<FLB10*>(bound)->BuyersCode = s->buffer<FLB01>().BuyersCode;
  };
  byBuyer.locatorField = f("PurchaseDate");
  byBuyer.locator = LocatorKind::Step;
  // The site order copies the buyer order's tab settings, one range component and date locator,
  // then changes its key and range.
  BrowseOrder bySite = byBuyer;
  bySite.tab = "S&ale site";
  bySite.order.key = FLB10::SaleSiteDateKey;
  bySite.order.range = [s](void* low, void* high) {
    for (void* bound : {low, high})
      static_cast<FLB10*>(bound)->SaleSiteCode = s->buffer<FLS01>().SaleSiteCode;
  };
  auto w = std::make_unique<PurchaseBrowse>(session, std::move(columns),
                                            std::vector<BrowseOrder>{byGroup, byBuyer, bySite});
  BrowseButtons buttons;
  buttons.insert = "Insert";
  buttons.change = "&Edit";
  buttons.remove = "Delete";
  buttons.help = "He&lp";
  w->setButtons(buttons);
  // Called for insert and change from the list. A change to a group with an animal out or number 0
  // is refused before any form opens.
  w->setUpdateForm([](Session& s) -> BYTE {
    if (s.GLOBALREQUEST == ChangeRecord) {
      // A group with an animal out of the herd is no longer changed.
      const FLB10& g = s.buffer<FLB10>();
      if (g.AnimOutCount >= 1 || g.PurchaseGroup == 0)
        return s.GLOBALRESPONSE = RequestCancelled;
    }
    if (s.GLOBALREQUEST != InsertRecord && s.GLOBALREQUEST != ChangeRecord)
      return RequestCancelled;
    // The mode set here is read by EditPurchaseForm's constructor to decide whether the group is
    // new.
    setAddOrChange(s.GLOBALREQUEST == InsertRecord ? PostingMode::Add : PostingMode::Change);
    EDITPURCHASE(s);
    return s.GLOBALRESPONSE;
  });
  return w;
}

// ---- the picker ----

namespace {

// Group picker whose two look-up columns show buyer and sale site names beside their codes.
class PurchGroupPicker : public SelectBrowseWindow {
public:
  using SelectBrowseWindow::SelectBrowseWindow;

protected:
  bool init() override {
    // The buyer and sale site files must be open before the base builds the list that looks them
    // up.
    openLookUps({&session().access<FLB01>(), &session().access<FLS01>()});
    if (!SelectBrowseWindow::init())
      return false;
    // Headings span columns 3–4 (buyer code and name) and 5–6 (site code and description).
    addColumnGroups({{3, 4, "Buyer"}, {5, 6, "Sale site"}});
    return true;
  }
};

} // namespace

std::unique_ptr<BrowseWindow> makeSelectPurchGroupWindow(Session& session) {
  const FileDesc& d = FLB10::desc();
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  Session* s = &session;
  std::vector<ListColumn> columns{
      {"Group", "@n6", f("PurchaseGroup"), 28, Qt::AlignRight, {}},
      {"#", "@n-14", f("NumberAnimals"), 30, Qt::AlignRight, {}},
      {"Date", "@D17", f("PurchaseDate"), 40, Qt::AlignRight, {}},
      {"Code", "@s4", f("BuyersCode"), 20, Qt::AlignLeft, {}},
      {"Name", "@s30", -1, 80, Qt::AlignLeft, [s](const void* r) { return buyerName(*s, r); }},
      {"Code", "@s6", f("SaleSiteCode"), 28, Qt::AlignLeft, {}},
      {"Description", "@s25", -1, 70, Qt::AlignLeft,
       [s](const void* r) { return siteDescription(*s, r); }}};
  // In the order the groups were stored.
  BrowseOrder stored;
  stored.tab = "Tab 1";
  stored.order.key = -1;
  auto w = std::make_unique<PurchGroupPicker>(
      session,
      WindowIdentity{"SelectPurchGroup", "Purchase groups", "Window", "PTL08", "SelectPurchGroup"},
      session.access<FLB10>(), std::move(columns), std::vector<BrowseOrder>{stored});
  return w;
}

void PURCHASE(Session& session) {
  makePurchaseWindow(session)->run();
}

void SELECTPURCHGROUP(Session& session) {
  makeSelectPurchGroupWindow(session)->run();
}

// These three names become callable procedures, the way the forms above call "BUYERS", "CAMPS" and
// the others.
void registerPurchaseProcedures(ProcedureRegistry& registry) {
  registry.add("PURCHASE", PURCHASE);
  registry.add("SELECTPURCHGROUP", SELECTPURCHGROUP);
  registry.add("EDITPURCHASE", EDITPURCHASE);
}

} // namespace ptl

/*
 * Lists purchase groups (FLB10) under three tabs: by group number, by buyer and by sale site. The
 * buyer and site tabs are ranged on whichever buyer or site is in the session's buffer; the Select
 * buttons fill that buffer through the BUYERS and SALESITES procedures. The list's own Insert and
 * Delete are replaced by the window's, and Change and Delete are enabled only for a row whose
 * group number is not 0 and that has no animal out. Insert and Edit reach `EDITPURCHASE` through
 * the update-form hook, and `registerPurchaseProcedures` makes the three procedures callable by
 * name.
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

#include <set>

namespace ptl {

namespace {

ErrorHandler* activeErrors() {
  // Gives null when window services have no error-handler provider.
  return windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
}

} // namespace

// ---- the browse ----

std::string buyerName(Session& s, const void* rec) {
  // The row is an FLB10 record; its buyer is read by code and the buyer's Name field is returned
  // as the column text.
  auto& buyers = s.access<FLB01>();
  const auto* g = static_cast<const FLB10*>(rec);
  return lookedUp<FLB01>(
      buyers, FLB01::BuyersCodeKey, [g](FLB01& b) { b.BuyersCode = g->BuyersCode.view(); },
      FLB01::desc().fieldIndex("Name"));
}
std::string siteDescription(Session& s, const void* rec) {
  // As `buyerName`, but for the sale site's description.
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

bool PurchaseBrowse::init() {
  Session& s = session();
  // The look-up files are opened before the base `init`, which fills the list and its computed
  // columns.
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
  bool may = writes();
  m_ownInsert = addButton("&Insert", "?OwnInsert", [this] { ownInsert(); });
  m_ownDelete = addButton("&Delete", "?OwnDelete", [this] { ownDelete(); });
  m_buyer = addButton("Select buyer", "?Button6", [this] { selectBuyer(); });
  m_site = addButton("Select site", "?Button7", [this] { selectSite(); });
  m_ownInsert->setVisible(may);
  m_ownDelete->setVisible(may);
  m_deleteQuestion = translatedText("Are you sure you want to delete the record?|Purchase can "
                                    "only be deleted if there is no other transactions on animals.",
                                    "DeleteQuestion");
  m_deleteCaption = translatedText("Confirm delete", "DeleteCaption");
  // Users who may not write see neither Edit nor the window's Insert and Delete.
  button(BrowseButton::Change)->setVisible(may);
  if (auto* tabs = findChild<QTabBar*>("?CurrentTab")) {
    // Tab 1 is the buyer tab and tab 2 the sale site tab, in the order that `makePurchaseWindow`
    // gives them. Each picker shows only on its tab.
    auto showPickers = [this](int tab) {
      m_buyer->setVisible(tab == 1);
      m_site->setVisible(tab == 2);
    };
    connect(tabs, &QTabBar::currentChanged, this, showPickers);
    showPickers(tabs->currentIndex());
  }
  connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { updateButtons(); });
  for (int c : {1})
    fitColumn(this, list(), c, longestDate());
  updateButtons();
  return true;
}

void PurchaseBrowse::listReset() {
  updateButtons();
}

bool PurchaseBrowse::mayChange() const {
  const void* rec = model() ? model()->record(currentRow()) : nullptr;
  if (!rec)
    return false;
  const auto* g = static_cast<const FLB10*>(rec);
  // For example, a group with AnimOutCount 1, or group number 0, may be neither changed nor
  // deleted here.
  return g->AnimOutCount < 1 && g->PurchaseGroup != 0;
}

void PurchaseBrowse::updateButtons() {
  // Guards calls that come before `init` has created the window's own Delete button.
  if (!m_ownDelete)
    return;
  bool may = mayChange();
  button(BrowseButton::Change)->setEnabled(may && writes());
  m_ownDelete->setEnabled(may);
}

void PurchaseBrowse::ownInsert() {
  insertRecord();
}

void PurchaseBrowse::selectBuyer() {
  Session& s = session();
  s.GLOBALREQUEST = SelectRecord;
  callProcedure("BUYERS", s, activeErrors());
  // The Buyer tab's range takes the buyer now in the buffer.
  readFromTop();
}

void PurchaseBrowse::selectSite() {
  Session& s = session();
  s.GLOBALREQUEST = SelectRecord;
  callProcedure("SALESITES", s, activeErrors());
  // The Sale site tab's range takes the site now in the buffer.
  readFromTop();
}

void PurchaseBrowse::ownDelete() {
  // Checked again because the Delete key reaches this method without the button being enabled.
  if (!writes() || !mayChange() || !mayChangeRecords())
    return;
  const auto* g = static_cast<const FLB10*>(model()->record(currentRow()));
  ULONG group = g->PurchaseGroup;
  Session& s = session();
  // The question defaults to No.
  if (!confirm(s, m_deleteQuestion, m_deleteCaption, ButtonNo))
    return;
  PurchaseDeleteResult r;
  {
    WaitCursor wait;
    r = deletePurchaseGroup(s, group);
  }
  // The result is shown whether the delete worked or not.
  showPostingResult(s.userPort(), r.posting);
}

bool PurchaseBrowse::eventFilter(QObject* watched, QEvent* event) {
  // Only while the list is not being edited in place; otherwise the keys go to the base filter.
  if (watched == list() && event->type() == QEvent::KeyPress && !editing()) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      ownDelete();
      // The Delete key is consumed even when `ownDelete` declines.
      return true;
    }
    if (key == Qt::Key_Insert) {
      if (writes())
        ownInsert();
      // Insert is consumed even for a user who may not write, so the list's own insert never runs.
      return true;
    }
  }
  return BrowseWindow::eventFilter(watched, event);
}

std::unique_ptr<PurchaseBrowse> makePurchaseWindow(Session& session) {
  const FileDesc& d = FLB10::desc();
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  Session* s = &session;
  // The Buyer and Sale site columns have no field (-1); their text comes from the lookup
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
  // Only the key's first part, the buyer, is ranged; the date then orders the buyer's groups.
  byBuyer.order.rangeComponents = 1;
  byBuyer.order.range = [s](void* low, void* high) {
    // The picked buyer (a blank buyer before one is picked).
    for (void* bound : {low, high})
      static_cast<FLB10*>(bound)->BuyersCode = s->buffer<FLB01>().BuyersCode;
  };
  byBuyer.locatorField = f("PurchaseDate");
  byBuyer.locator = LocatorKind::Step;
  // A copy of the buyer order with its tab, key and range replaced, keeping the one-part range and
  // the date locator.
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
  w->setUpdateForm(
      [](Session& s) -> BYTE {
        if (s.GLOBALREQUEST == ChangeRecord) {
          // A group with an animal out of the herd is no longer changed.
          const FLB10& g = s.buffer<FLB10>();
          if (g.AnimOutCount >= 1 || g.PurchaseGroup == 0)
            return s.GLOBALRESPONSE = RequestCancelled;
        }
        if (s.GLOBALREQUEST != InsertRecord && s.GLOBALREQUEST != ChangeRecord)
          return RequestCancelled;
        // Sets the posting mode that the edit form reads for `m_newGroup` before it is built.
        setAddOrChange(s.GLOBALREQUEST == InsertRecord ? PostingMode::Add : PostingMode::Change);
        EDITPURCHASE(s);
        return s.GLOBALRESPONSE;
      },
      "EDITPURCHASE");
  return w;
}

void PURCHASE(Session& session) {
  makePurchaseWindow(session)->run();
}

void registerPurchaseProcedures(ProcedureRegistry& registry) {
  registry.add("PURCHASE", PURCHASE);
  registry.add("SELECTPURCHGROUP", SELECTPURCHGROUP);
  registry.add("EDITPURCHASE", EDITPURCHASE);
}

} // namespace ptl

/*
 * Builds the financial accounts' list, the form of one account and the list of one account's
 * transaction lines, and registers the three procedures that run them under the names the windows
 * start them by. The accounts list's Transactions button re-reads the highlighted account into the
 * accounts buffer and starts VIEWACCTRANS. That window takes the account code from the buffer when
 * it is made, limits its key range to that code, and titles itself with the buffer's description.
 * The list's update form runs EDITACCOUNTS, whose drop list is filled from the account type file
 * in description order. The lines window recomputes its debit and credit totals on every list
 * reset.
 */
#include "masters/tables/accounts_windows.h"

#include "data/input_checks.h"
#include "data/posting_runner.h"
#include "masters/figures/line_totals_window.h"
#include "platform/base/message_texts.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_columns.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/browse_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace ptl {

namespace {

// One tip per button, in the order Select, Insert, Change (shown as Edit), Delete, Close, Help;
// the lines window passes the same six places with only the fifth, Close, filled.
const std::vector<std::string> kTips = {
    "Select the highlighted record", "Add a new record",  "Edit the highlighted record",
    "Delete the highlighted record", "Close this window", "Help on this topic"};

// ---- the accounts list ----

class AccountsWindow : public BrowseWindow {
public:
  // The list runs over the session's accounts file, and m_types keeps the session's account type
  // file so that init can open it for the type column's look-ups.
  AccountsWindow(Session& session, std::vector<ListColumn> columns, std::vector<BrowseOrder> orders)
      : BrowseWindow(session, {"Accounts", "Accounts", "QuickWindow", "PTL05", "Accounts"},
                     session.access<FLA10>(), std::move(columns), std::move(orders)),
        m_types(session.access<FLA90>()) {}

protected:
  bool init() override {
    // The account types are read for the list's third column.
    openLookUps({&m_types});
    // When the base set-up fails, the window gets no Transactions button and false is passed on.
    if (!BrowseWindow::init())
      return false;
    addButton(
        "Tr&ansactions", "?Transactions", [this] { showTransactions(); },
        "View the transactions for this account");
    return true;
  }

private:
  // Does nothing when no row is highlighted or a record is being edited, so the buffer is never
  // overwritten under an edit.
  void showTransactions() {
    int row = currentRow();
    if (row < 0 || editing())
      return;
    // The lines window shows the account in the accounts buffer.
    if (model()->file().reget(model()->position(row)) != Level::Benign)
      return;
    // The request is cleared so that the lines window starts with no insert, change or delete
    // request of its own.
    session().GLOBALREQUEST = NoRequest;
    startProcedure("VIEWACCTRANS", session(), [this] { VIEWACCTRANS(session()); });
  }

  FileManagerT<FLA90>& m_types;
};

// ---- the lines of one account ----

class AccountTransactionsWindow : public BrowseWindow {
public:
  // The account code is kept so that every reset can total the lines of that same account.
  AccountTransactionsWindow(Session& session, std::vector<ListColumn> columns,
                            std::vector<BrowseOrder> orders, std::string account)
      : BrowseWindow(
            session,
            {"ViewAccTrans", "View Transactions for -", "QuickWindow", "PTL05", "ViewAccTrans"},
            session.access<FLT10>(), std::move(columns), std::move(orders)),
        m_account(std::move(account)) {}

protected:
  bool init() override {
    Session& s = session();
    // The accounts file supplies the title's description; the transaction type, ration and
    // treatment files supply the three description columns.
    openLookUps({&s.access<FLA10>(), &s.access<FLT90>(), &s.access<FLF02>(), &s.access<FLV01>()});
    if (!BrowseWindow::init())
      return false;
    // The title names the account.
    setTitleValue(std::string(s.buffer<FLA10>().Description.clip()));
    // Nothing here is inserted, changed, deleted or chosen: Close is the only button.
    for (const char* name : {"?Select", "?Insert", "?Change", "?Delete", "?Help"})
      if (auto* b = findChild<QPushButton*>(name))
        b->hide();

    // Our dates are written wider than the column was designed for: it takes a whole one.
    fitColumn(this, list(), 2, longestDate());

    // Columns 8 and 9 are the ration code and its description, and columns 10 and 11 are the
    // treatment code and its description; each pair gets one heading above it.
    addColumnGroups({{8, 9, "Ration"}, {10, 11, "Veterinary"}});
    // The totals sit under column 5 (Debit) and column 6 (Credit).
    m_totals.place(*addColumnFields(), 5, 6);
    return true;
  }
  // Every reset of the list recomputes the totals over all the account's lines.
  void listReset() override { m_totals.take(accountTotals(model()->file(), m_account)); }

private:
  std::string m_account;
  LineTotalsFields m_totals;
};

} // namespace

// Returns an empty list when the type file cannot be opened; otherwise each type gives its clipped
// description and its number as decimal text, so a type 3 described "Expenses" becomes "Expenses"
// with "3". The file is closed again before returning.
std::vector<Choice> accountTypeChoices(Session& session) {
  auto& types = session.access<FLA90>();
  std::vector<Choice> choices;
  if (types.open() != Level::Benign)
    return choices;
  // The description key gives the alphabetical order the drop list shows.
  Cursor c(types.table(), FLA90::TypeDescKey);
  FLA90 type;
  while (c.next(&type))
    choices.push_back({std::string(type.Description.clip()), std::to_string(type.AccType)});
  types.close();
  return choices;
}

std::unique_ptr<BrowseWindow> makeAccountsWindow(Session& session) {
  const FileDesc& d = FLA10::desc();
  FileManagerT<FLA90>* types = &session.access<FLA90>();
  // Field index -1 marks a computed column: the row's type byte is looked up in the type file by
  // AccTypeKey, and that row's Description is shown.
  ListColumn type{"Account Type", "@s25", -1, 106, Qt::AlignLeft, [types](const void* r) {
                    BYTE code = static_cast<const FLA10*>(r)->AccType;
                    return lookedUp<FLA90>(
                        *types, FLA90::AccTypeKey, [code](FLA90& t) { t.AccType = code; },
                        FLA90::desc().fieldIndex("Description"));
                  }};
  std::vector<ListColumn> columns{
      {"Code", "@s4", d.fieldIndex("AccCode"), 26, Qt::AlignLeft, {}},
      {"Description", "@s25", d.fieldIndex("Description"), 106, Qt::AlignLeft, {}},
      type};
  // A single order, by code, in which typed characters locate a row incrementally.
  BrowseOrder order =
      tabOrder("", FLA10::AccCodeKey, LocatorKind::Incremental, d.fieldIndex("AccCode"));
  auto w = std::make_unique<AccountsWindow>(session, std::move(columns),
                                            std::vector<BrowseOrder>{order});
  BrowseButtons buttons;
  buttons.change = "&Edit";
  buttons.tips = kTips;
  w->setButtons(buttons);
  w->setStatusText("List of Financial Accounts");
  // The form's run leaves its outcome in the session's response, which is handed back to the list.
  w->setUpdateForm(
      [](Session& s) {
        EDITACCOUNTS(s);
        return s.GLOBALRESPONSE;
      },
      "EDITACCOUNTS");
  return w;
}

std::unique_ptr<UpdateForm> makeEditAccountsForm(Session& session) {
  const FileDesc& d = FLA10::desc();
  auto form = std::make_unique<UpdateForm>(
      session,
      WindowIdentity{"EditAccounts", "Edit Accounts", "QuickWindow", "PTL05", "EditAccounts"},
      session.access<FLA10>());
  // One sheet with one tab holds the fields.
  auto* sheet = new QTabWidget(form.get());
  // The object names are how the form's widgets are found by name.
  sheet->setObjectName("?CurrentTab");
  auto* page = new QWidget(sheet);
  page->setObjectName("?Tab:1");
  auto* rows = new QFormLayout(page);
  // Fields keep their own widths instead of stretching across the page.
  rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  sheet->addTab(page, QString("Tab 1"));
  // A sheet of one page shows no tab to choose.
  sheet->setTabBarAutoHide(true);
  form->formLayout()->addRow(sheet);

  form->addEntry("Account Code :", "?A10:AccCode", d.fieldIndex("AccCode"), "@s4",
                 "The Account Code", rows);
  // Postings look accounts up by their code: one without a code could never be chosen.
  form->checkRecord(
      [](const void* r) {
        return refusalText(
            refusedBlank(static_cast<const FLA10*>(r)->AccCode.view(), userText("Account Code")));
      },
      d.fieldIndex("AccCode"));
  form->addEntry("Description :", "?A10:Description", d.fieldIndex("Description"), "@s25",
                 "A description", rows);
  // The type is chosen by its description; its number goes into the account.
  QComboBox* type =
      form->bindDropList("?A90:Description", d.fieldIndex("AccType"), accountTypeChoices(session));
  // Typing is allowed so that a type can be picked by its description, but nothing typed is ever
  // added to the list.
  type->setEditable(true);
  type->setInsertPolicy(QComboBox::NoInsert);
  // A typed type must be one of the list's: the types are the yard's rows, none is made here.
  form->setUnlistedMessage(type,
                           userText("\"%1\" is not an account type.|Choose one of the types "
                                    "in the list."),
                           productTitle());
  // An account of no type belongs to no group of the account reports.
  form->checkRecord(
      [](const void* r) {
        // A type of 0 counts as none chosen.
        return refusalText(
            refusedUnchosen(static_cast<const FLA10*>(r)->AccType != 0, userText("Account Type")));
      },
      d.fieldIndex("AccType"));
  type->setToolTip(QString("A description"));
  type->setMinimumContentsLength(25);
  // The choices are shown as a one-column table with a heading, no row numbers and no grid, and a
  // click selects the whole row.
  auto* choices = new QTableView(type);
  choices->verticalHeader()->hide();
  choices->horizontalHeader()->setStretchLastSection(true);
  choices->setSelectionBehavior(QAbstractItemView::SelectRows);
  choices->setShowGrid(false);
  type->setView(choices);
  keepHeadingsWhole(choices);
  type->model()->setHeaderData(0, Qt::Horizontal, QString("Which Account Type?"));
  form->addRow("Account T&ype :", type, nullptr, rows);
  return form;
}

std::unique_ptr<BrowseWindow> makeAccountTransactionsWindow(Session& session) {
  const FileDesc& d = FLT10::desc();
  auto& types = session.access<FLT90>();
  auto& rations = session.access<FLF02>();
  auto& treatments = session.access<FLV01>();
  // Looks up a line's field index by name, so a misspelt name shows as the wrong column rather
  // than failing to compile.
  auto field = [&](const char* name) { return d.fieldIndex(name); };
  // Looks up each line's transaction code in the transaction types file and shows that row's
  // Description.
  ListColumn typeDesc{"Description", "@s25", -1, 42, Qt::AlignLeft, [&types](const void* r) {
                        BYTE code = static_cast<const FLT10*>(r)->TrCode;
                        return lookedUp<FLT90>(
                            types, FLT90::TrCodeKey, [code](FLT90& t) { t.TrCode = code; },
                            FLT90::desc().fieldIndex("Description"));
                      }};
  // Ration and treatment descriptions are looked up by the line's code in their own files; the
  // treatment column is right-aligned and is the widest of the list.
  ListColumn rationDesc = descriptionColumn<FLF02>(
      rations, FLF02::RationCodeKey, "Description", 42,
      [](const void* r) { return static_cast<const FLT10*>(r)->RationCode.str(); },
      [](FLF02& f, const std::string& code) { f.RationCode = code; });
  ListColumn treatmentDesc = descriptionColumn<FLV01>(
      treatments, FLV01::TreatmentCodeKey, "TreatDesc", 100,
      [](const void* r) { return static_cast<const FLT10*>(r)->VetTreatCode.str(); },
      [](FLV01& v, const std::string& code) { v.TreatmentCode = code; }, Qt::AlignRight);
  std::vector<ListColumn> columns{
      {"Doc", "@n13", field("DocumentNumber"), 14, Qt::AlignRight, {}},
      {"AnimCd", "@s12", field("AnimalCode"), 25, Qt::AlignLeft, {}},
      {"Date", "@d17", field("Date"), 34, Qt::AlignRight, {}},
      {"Cd", "@n3", field("TrCode"), 12, Qt::AlignRight, {}},
      typeDesc,
      {"Debit", "@N15.2B", field("Debit"), 40, Qt::AlignRight, {}},
      {"Credit", "@N15.2B", field("Credit"), 40, Qt::AlignRight, {}},
      {"Kg Feed", "@N8.2B", field("KgFeed"), 30, Qt::AlignRight, {}},
      {"Ration Code", "@s6", field("RationCode"), 12, Qt::AlignRight, {}},
      rationDesc,
      {"Code", "@s4", field("VetTreatCode"), 13, Qt::AlignRight, {}},
      treatmentDesc};

  // Only the lines of the account in the accounts buffer, as it was when the window was made.
  std::string account(session.buffer<FLA10>().AccCode.clip());
  // Lines are read in account-key order, and only those whose AccountCode equals the captured code
  // fall in the range; the locator steps through the lines instead of searching by typed text.
  BrowseOrder order =
      keyRange<FLT10>(tabOrder("", FLT10::AccKey, LocatorKind::Step, field("AccountCode")),
                      [account](FLT10& l) { l.AccountCode = account; });
  auto w = std::make_unique<AccountTransactionsWindow>(session, std::move(columns),
                                                       std::vector<BrowseOrder>{order}, account);
  BrowseButtons buttons;
  // Only Close gets a tip, which matches the buttons that init leaves showing.
  buttons.tips = {"", "", "", "", "Close this window", ""};
  w->setButtons(buttons);
  w->setStatusText("Browsing Records");
  w->setFileLoaded(true);
  return w;
}

// Each procedure makes a new window and runs it until it closes.
void ACCOUNTS(Session& session) {
  makeAccountsWindow(session)->run();
}
void EDITACCOUNTS(Session& session) {
  makeEditAccountsForm(session)->run();
}
void VIEWACCTRANS(Session& session) {
  makeAccountTransactionsWindow(session)->run();
}

// These names are the ones the accounts list starts its forms and the lines window by.
void registerAccountsProcedures(ProcedureRegistry& registry) {
  registry.add("ACCOUNTS", ACCOUNTS);
  registry.add("EDITACCOUNTS", EDITACCOUNTS);
  registry.add("VIEWACCTRANS", VIEWACCTRANS);
}

} // namespace ptl

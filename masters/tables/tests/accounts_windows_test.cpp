/*
 * Tests the accounts list window, its edit form, the transactions view and look-ups, all on the
 * AccountsTest fixture. Records are written straight to the files with addAccount and addLine, and
 * each window is kept through open(). A form or view is caught by a whenShown callback, which is
 * registered before the action that opens it and runs while that action waits. Messages the user
 * would see collect in port.shown, so each check clears or counts them around the action it tests.
 */
#include "masters/tables/accounts_windows.h"
#include "masters/tables/tests/accounts_fixture.h"
#include "masters/tests/masters_test.h"
#include "platform/framework/procedure_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>

using namespace ptl;
using namespace ptl::test;

// The transactions window's title is checked where the window opens (below).
TEST_F(AccountsTest, TypeChoices) {
  // Choices are sorted by text, not by value: Assets carries "3" yet comes first, and Income
  // carries "2" and comes last.
  std::vector<Choice> choices = accountTypeChoices(session);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].text, "Assets") << "in description order";
  EXPECT_EQ(choices[0].value, "3");
  EXPECT_EQ(choices[2].text, "Income");
  EXPECT_EQ(choices[2].value, "2");
}

TEST_F(AccountsTest, TheListShowsEachAccountsTypeFromTheTypesFile) {
  addAccount("B1", "Bank", 3);
  addAccount("A1", "Animals bought", 1);
  // Type 77 has no type record, so its row's type cell is blank; rows come out in code order A1,
  // B1, Z9, so A1's type 1 shows as Expenses.
  addAccount("Z9", "Odd one", 77);
  open(makeAccountsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Accounts");
  EXPECT_EQ(window->findChild<QPushButton*>("?Change")->text(), "&Edit");
  EXPECT_EQ(window->findChild<QPushButton*>("?Transactions")->toolTip(),
            "View the transactions for this account");
  ASSERT_EQ(window->model()->rowCount(), 3);
  EXPECT_EQ(window->model()->text(0, 0), "A1");
  EXPECT_EQ(window->model()->text(0, 2), "Expenses");
  EXPECT_EQ(window->model()->text(1, 2), "Assets");
  EXPECT_EQ(window->model()->text(2, 2), "") << "a type without a record shows blank";
  // A lower-case prefix is enough for locate to move the highlight to B1.
  window->locate("b");
  EXPECT_EQ(window->model()->text(window->currentRow(), 1), "Bank");
}

TEST_F(AccountsTest, AnAccountIsAddedAndChangedThroughItsForm) {
  open(makeAccountsWindow(session));
  // The callback fills the form once insertRecord shows it, which is why it is registered first;
  // insertRecord returns only after the form is completed or cancelled.
  whenShown<UpdateForm>("EditAccounts", [](UpdateForm& f) {
    EXPECT_EQ(f.windowTitle(), "Edit Accounts");
    typeInto(f, "?A10:AccCode", "FD");
    typeInto(f, "?A10:Description", "Feed bought");
    chooseType(f, "Income");
    f.completeForm();
  });
  window->insertRecord();
  FLA10 a = account("FD");
  EXPECT_EQ(a.Description, "Feed bought");
  // Choosing Income stores 2, the value accountTypeChoices pairs with that text.
  EXPECT_EQ(a.AccType, 2);
  EXPECT_EQ(window->model()->text(window->currentRow(), 2), "Income");

  // Change shows the account's own type and keeps it unless another is chosen.
  whenShown<UpdateForm>("EditAccounts", [](UpdateForm& f) {
    // The type combo is named after FLA90's Description field and shows the type's text for the
    // stored number 2.
    EXPECT_EQ(f.findChild<QComboBox*>("?A90:Description")->currentText(), "Income");
    typeInto(f, "?A10:Description", "Feed");
    f.completeForm();
  });
  window->changeRecord();
  EXPECT_EQ(account("FD").Description, "Feed");
  EXPECT_EQ(account("FD").AccType, 2);

  // Assets (3) is chosen and then cancelled, so the stored 2 must survive.
  whenShown<UpdateForm>("EditAccounts", [](UpdateForm& f) {
    chooseType(f, "Assets");
    f.cancelForm();
  });
  window->changeRecord();
  EXPECT_EQ(account("FD").AccType, 2) << "Cancel writes nothing";

  // A duplicate code is refused by the file.
  whenShown<UpdateForm>("EditAccounts", [](UpdateForm& f) {
    // Lower-case fd clashes with the stored FD, so the refusal is a duplicate key; the refused
    // form stays up and is cancelled here.
    typeInto(f, "?A10:AccCode", "fd");
    typeInto(f, "?A10:Description", "Again");
    chooseType(f, "Income");
    f.completeForm();
    EXPECT_TRUE(f.isVisible()) << "the form stays for a correction";
    f.cancelForm();
  });
  window->insertRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Duplicate Key Error");
  // Still one record, so the duplicate was never written.
  EXPECT_EQ(session.access<FLA10>().records(), 1);
}

TEST_F(AccountsTest, ATypedTypeMustBeOneOfTheList) {
  struct Case {
    const char* typed;
    bool taken;
    BYTE type;
  } cases[] = {
      {"assets", true, 3},     // any case names the entry
      {"Vehicles", false, 3},  // no such type: refused, the account keeps its type
      {" Expenses ", true, 1}, // blanks around it do not count
  };
  // The cases run in turn on one account that starts as type 2. "assets" sets 3; "Vehicles" is
  // refused, so the 3 from the case before stays; " Expenses " then sets 1.
  addAccount("FD", "Feed", 2);
  open(makeAccountsWindow(session));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Cleared for each case so the checks below see only this case's messages.
    port.shown.clear();
    bool stayed = false;
    whenShown<UpdateForm>("EditAccounts", [&](UpdateForm& f) {
      auto* combo = f.findChild<QComboBox*>("?A90:Description");
      combo->lineEdit()->setText(c.typed);
      f.completeForm();
      // A refused form stays visible and must be cancelled here, or changeRecord would not return.
      stayed = f.isVisible();
      if (stayed)
        f.cancelForm();
    });
    window->changeRecord();
    EXPECT_EQ(stayed, !c.taken);
    EXPECT_EQ(account("FD").AccType, c.type);
    if (c.taken) {
      EXPECT_TRUE(port.shown.empty());
    } else {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text,
                "\"Vehicles\" is not an account type.|Choose one of the types in the list.");
      EXPECT_EQ(port.shown[0].caption, "Pastrel");
    }
  }
}

TEST_F(AccountsTest, UsedAccountsCannotBeDeletedAndARenameReachesTheirLines) {
  addAccount("FD", "Feed", 1);
  addAccount("XX", "Unused", 1);
  addLine({"FD", "A1", 1, "10.00", "0"});
  addLine({"FD", "A2", 1, "20.00", "0"});
  open(makeAccountsWindow(session));

  // Row 0 is FD, which two lines name, so the delete is refused and both accounts stay on file.
  window->selectRow(0);
  window->deleteRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(session.access<FLA10>().records(), 2);

  // Renaming FD to FE through the form carries both lines with it: FE then totals 10.00 + 20.00 =
  // 30.00, and FD totals nothing.
  whenShown<UpdateForm>("EditAccounts", [](UpdateForm& f) {
    typeInto(f, "?A10:AccCode", "FE");
    f.completeForm();
  });
  window->selectRow(0);
  window->changeRecord();
  EXPECT_EQ(account("FE").Description, "Feed");
  auto& lines = session.access<FLT10>();
  EXPECT_EQ(accountTotals(lines, "FE")->debit.toString(), "30.00") << "both lines moved";
  EXPECT_EQ(accountTotals(lines, "FD")->debit.toString(), "0.00");

  // An account nothing uses goes after the confirmation.
  port.shown.clear();
  // After the rename the rows are FE and XX, so row 1 is still XX, which no line names.
  window->selectRow(1);
  window->deleteRecord();
  EXPECT_EQ(session.access<FLA10>().records(), 1);
  EXPECT_EQ(window->model()->rowCount(), 1);
}

TEST_F(AccountsTest, TransactionsShowOneAccountsLinesWithTheirTotals) {
  addAccount("FD", "Feed purchases", 1);
  addAccount("VT", "", 1);
  {
    // One ration, one treatment and one transaction type give the lines names to show; type 8 and
    // the line without a ration have no record to match.
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = "R1";
    r.record.Description = "Starter";
    ASSERT_EQ(r.insert(), Level::Benign);
    auto& v = session.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = "V1";
    v.record.TreatDesc = "Dip";
    ASSERT_EQ(v.insert(), Level::Benign);
    auto& t = session.access<FLT90>();
    t.record.clear();
    t.record.TrCode = 7;
    t.record.Description = "Feeding";
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  // Enough lines that a file-loaded list holds more than it shows.
  for (ULONG n = 1; n <= 40; ++n)
    addLine({"FD", "A1", n, "10.25", "0", "R1", "", 7});
  addLine({"FD", "A2", 41, "0", "3.50", "", "V1", 8});
  addLine({"VT", "A2", 42, "99.00", "0"});

  open(makeAccountsWindow(session));
  window->selectRow(0);
  whenShown<BrowseWindow>("ViewAccTrans", [this](BrowseWindow& w) {
    EXPECT_EQ(w.windowTitle(), "View Transactions for - Feed purchases");
    EXPECT_EQ(w.model()->rowCount(), 41);
    // The total fields hold the whole account's totals, so they match accountTotals and not just
    // the rows in view.
    EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:DEBIT")->text(), "410.00");
    EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:CREDIT")->text(), "3.50");
    w.selectRow(40);
    EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:DEBIT")->text(), "410.00")
        << "the highlighted row does not matter";
    EXPECT_EQ(w.model()->text(0, 4), "Feeding");
    EXPECT_EQ(w.model()->text(0, 9), "Starter");
    EXPECT_EQ(w.model()->text(0, 11), "");
    EXPECT_EQ(w.model()->text(40, 4), "") << "a type without a record";
    EXPECT_EQ(w.model()->text(40, 9), "") << "a line without a ration";
    EXPECT_EQ(w.model()->text(40, 11), "Dip");
    // Nothing here is changed or deleted, by button or key.
    for (const char* b : {"?Select", "?Insert", "?Change", "?Delete"})
      EXPECT_FALSE(w.findChild<QPushButton*>(b)->isVisible()) << b;
    // The Delete key on the list must leave all 42 lines on file.
    QTest::keyClick(w.list(), Qt::Key_Delete);
    EXPECT_EQ(session.access<FLT10>().records(), 42);
    // Resized to at least 900 pixels wide and 360 high so the picture has a fixed frame.
    w.resize(std::max(w.width(), 900), 360);
    picture(w, "viewacctrans.png");
    w.findChild<QPushButton*>("?Close")->click();
  });
  // The click opens the view while the accounts list waits; the callback above checks it and
  // closes it with its Close button.
  window->findChild<QPushButton*>("?Transactions")->click();
  EXPECT_TRUE(window->isVisible()) << "the accounts stay open";

  // An account with a blank description and one line.
  window->selectRow(1);
  whenShown<BrowseWindow>("ViewAccTrans", [](BrowseWindow& w) {
    // The " - " separator stays in the title even with an empty description.
    EXPECT_EQ(w.windowTitle(), "View Transactions for - ");
    EXPECT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:DEBIT")->text(), "99.00");
    EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:CREDIT")->text(), "0.00");
    w.closeWindow();
  });
  window->findChild<QPushButton*>("?Transactions")->click();
}

// An account's transactions open only for a user who may view them: denied, the user is told so
// and the accounts stay as they were.
TEST_F(AccountsTest, TransactionsOpenOnlyForAUserWhoMayViewThem) {
  addAccount("FD", "Feed purchases", 1);
  open(makeAccountsWindow(session));
  window->selectRow(0);
  auto transactions = [&] {
    return windowsOpenedBy([&] { window->findChild<QPushButton*>("?Transactions")->click(); });
  };
  // With ViewAccTrans denied, the click opens nothing and counts one refusal.
  deny("ViewAccTrans");
  EXPECT_EQ(transactions(), std::vector<std::string>{});
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(window->isVisible());
  // The new deny replaces the old one, so the view opens again; denying Accounts, the list already
  // open, is not checked by this click and refusals stays at 1.
  deny("Accounts");
  EXPECT_EQ(transactions(), std::vector<std::string>{"ViewAccTrans"});
  EXPECT_EQ(refusals, 1);
}

TEST_F(AccountsTest, ASelectionLeavesTheChosenAccountInTheBuffer) {
  addAccount("A1", "Animals", 1);
  addAccount("B1", "Bank", 3);
  // Cleared first so a cancelled look-up can be seen to leave the code blank.
  session.buffer<FLA10>().clear();
  // lookUp runs the list for a selection and locates "B"; it then picks the highlighted B1 or
  // cancels, and returns the outcome that GLOBALRESPONSE also keeps.
  auto choose = [&](bool pickIt) { return lookUp(makeAccountsWindow(session), "B", pickIt); };
  EXPECT_EQ(choose(false), RequestCancelled);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(session.buffer<FLA10>().AccCode, "") << "the caller takes no account";
  EXPECT_EQ(choose(true), RequestCompleted);
  EXPECT_EQ(session.buffer<FLA10>().AccCode, "B1");
  EXPECT_EQ(session.buffer<FLA10>().Description, "Bank");

  // Registered under their names, as the menu and the postings call them.
  ProcedureRegistry registry;
  registerAccountsProcedures(registry);
  for (const char* name : {"ACCOUNTS", "EDITACCOUNTS", "VIEWACCTRANS"})
    EXPECT_TRUE(registry.has(name)) << name;
}

// The list and the form show what is on file (with pictures for a person to look at).

TEST_F(AccountsTest, TheListAndTheFormShowTheAccountsOnFile) {
  addAccount("A1", "Animals bought", 1);
  addAccount("B1", "Bank", 3);
  addAccount("I1", "Sales of animals", 2);
  open(makeAccountsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Accounts");
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "B1", "I1"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"Animals bought", "Bank", "Sales of animals"}));
  window->selectRow(2);
  picture(*window, "accounts.png");
  bool shownForm = false;
  whenShown<UpdateForm>("EditAccounts", [this, &shownForm](UpdateForm& f) {
    shownForm = true;
    EXPECT_EQ(f.windowTitle(), "Edit Accounts");
    EXPECT_EQ(f.findChild<QLineEdit*>("?A10:AccCode")->text(), "I1");
    EXPECT_EQ(f.findChild<QLineEdit*>("?A10:Description")->text(), "Sales of animals");
    picture(f, "editaccounts.png");
    auto* c = f.findChild<QComboBox*>("?A90:Description");
    // The type combo offers one entry per FLA90 record.
    EXPECT_EQ(c->count(), session.access<FLA90>().records());
    // The popup is opened and events are processed so its window exists and is drawn for the
    // picture.
    c->showPopup();
    QApplication::processEvents();
    picture(*c->view()->window(), "editaccounts-types.png");
    c->hidePopup();
    f.cancelForm();
  });
  window->changeRecord();
  // Without this flag, a form that never opened would let every check in the callback pass unseen.
  EXPECT_TRUE(shownForm);
}

// OK on a form left empty stores nothing: a posting could never name an account without a code.
TEST_F(AccountsTest, AnAccountWithoutACodeIsRefusedAndNothingIsStored) {
  open(makeAccountsWindow(session));
  // Counted first so the check does not depend on how many accounts the fixture starts with.
  const std::int64_t before = session.access<FLA10>().records();
  whenShown<UpdateForm>("EditAccounts", [](UpdateForm& f) {
    f.completeForm();
    EXPECT_TRUE(f.isVisible()) << "the form stays for a correction";
    f.cancelForm();
  });
  window->insertRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, "Account Code: it cannot be blank.");
  EXPECT_EQ(session.access<FLA10>().records(), before);
}

// An account given a code but no type is refused naming the type, the user put in it; nothing is
// stored until a type is chosen.
TEST_F(AccountsTest, AnAccountWithoutATypeIsRefusedUntilOneIsChosen) {
  open(makeAccountsWindow(session));
  const std::int64_t before = session.access<FLA10>().records();
  whenShown<UpdateForm>("EditAccounts", [&](UpdateForm& f) {
    typeInto(f, "?A10:AccCode", "S1");
    typeInto(f, "?A10:Description", "Slaughter sales");
    f.completeForm();
    EXPECT_TRUE(f.isVisible()) << "the form stays for a correction";
    auto* type = f.findChild<QComboBox*>("?A90:Description");
    // After the refusal, focus is on the type combo itself or on its editable line edit.
    EXPECT_TRUE(f.focusWidget() == type || f.focusWidget() == type->lineEdit());
    EXPECT_EQ(session.access<FLA10>().records(), before);
    chooseType(f, "Income");
    f.completeForm();
  });
  window->insertRecord();
  // Only one message: the second OK, after Income is chosen, raises none and stores S1 with type
  // 2.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Account Type: choose one.");
  EXPECT_EQ(account("S1").AccType, 2);
}

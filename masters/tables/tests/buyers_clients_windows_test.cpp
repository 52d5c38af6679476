/*
 * Runs one set of tests over two party tables, buyers and out clients, each described by an entry
 * of kParties. Records are written and read generically through the table's FileDesc and
 * FileManager by field name, so a single test body serves both tables. Control names are built
 * from the dictionary's field labels the same way. Each test opens a party's list, drives it or
 * its form, and checks what is stored, shown in the panel, or refused.
 */
#include "masters/tables/buyers_clients_windows.h"
#include "masters/tests/masters_test.h"
#include "platform/framework/procedure_registry.h"

#include <QLabel>
#include <QTableView>

#include <map>

using namespace ptl;

namespace {

// One of the two tables, as the tests see it.
struct Party {
  const char* name;
  const FileDesc& desc;
  const char* codeField;
  // Builds the list window for this table from the session.
  std::unique_ptr<BrowseWindow> (*makeWindow)(Session&);
  const char* listProcedure;
  // The list's expected window title.
  const char* caption;
  // The edit form's procedure name, used to catch the form with whenShown and to deny it.
  const char* formProcedure;
  const char* formCaption;
  // How many characters of Email the table keeps: a 36-character address is stored cut to its
  // first 30 for buyers and its first 20 for out clients.
  std::size_t emailWidth;
  // The expected prompt of the first address line, which differs between the two tables.
  const char* addressPrompt;
};

// Buyers come first and out clients second; tests that index kParties, or keep texts in step with
// it, rely on this order.
const Party kParties[] = {{"buyers", FLB01::desc(), "BuyersCode", makeBuyersWindow, "Buyers",
                           "Buyers", "BuyersEdit", "Edit buyer", 30, "Address :"},
                          {"outclients", FLC01::desc(), "ClientsCode", makeOutClientsWindow,
                           "OutClients", "Out clients", "OutClientEdit", "Edit Out client", 20,
                           "Adress :"}};

class BuyersClientsTest : public test::WindowTest<> {
protected:
  BuyersClientsTest() : WindowTest("ptl-parties") {}

  // Writes a party with the given fields (by name); the others stay blank.
  void add(const Party& p, const std::map<std::string, std::string>& fields) {
    // Clears the buffer, sets each named field from its text, and inserts; a field whose text is
    // not taken fails the test, naming the field.
    FileManager& f = session.manager(p.desc);
    clearRecord(p.desc, f.buffer());
    for (const auto& [name, value] : fields)
      ASSERT_TRUE(setFieldText(p.desc, f.buffer(), p.desc.fieldIndex(name), value)) << name;
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  void addTwo(const Party& p) {
    add(p, {{p.codeField, "B2"},
            {"Name", "Second party"},
            {"Add1", "2 Long Street"},
            {"Add2", "Suburb"},
            {"Add3", "Bloemfontein"},
            {"PostCode", "9301"},
            {"ContactName", "Piet"},
            {"TelNumber", "051 222"},
            {"FaxNumber", "051 223"},
            {"Email", "piet@example.org"}});
    // A1 is added after B2 so code order differs from insertion order; A1 has only a name and a
    // contact, and its address fields stay blank.
    add(p, {{p.codeField, "A1"}, {"Name", "First party"}, {"ContactName", "Anna"}});
  }
  // The field's value in the record of that code; "?" when there is no such record.
  std::string stored(const Party& p, const char* code, const char* field) {
    FileManager& f = session.manager(p.desc);
    clearRecord(p.desc, f.buffer());
    setFieldText(p.desc, f.buffer(), p.desc.fieldIndex(p.codeField), code);
    if (f.tryFetch(0) != Level::Benign)
      return "?";
    return fieldText(p.desc, f.buffer(), p.desc.fieldIndex(field));
  }
  std::string panel(const Party& p, const char* field) {
    auto* l = window->findChild<QLabel*>(QString::fromStdString(control(p, field)));
    EXPECT_TRUE(l) << field;
    return l ? l->text().toStdString() : "";
  }

  // The name of the control that shows the party's field, in the panel and in the form.
  static std::string control(const Party& p, const char* field) {
    return "?" + p.desc.fieldLabel(p.desc.fieldIndex(field));
  }
  static QLineEdit* entry(UpdateForm& f, const Party& p, const char* field) {
    return f.findChild<QLineEdit*>(QString::fromStdString(control(p, field)));
  }
  static void typeInto(UpdateForm& f, const Party& p, const char* field, const std::string& text) {
    WindowTest::typeInto(f, control(p, field), text);
  }
};

} // namespace

TEST_F(BuyersClientsTest, ThePanelFollowsTheHighlightFromTheListsOwnRows) {
  for (const Party& p : kParties) {
    SCOPED_TRACE(p.name);
    addTwo(p);
    open(p.makeWindow(session));
    EXPECT_EQ(window->windowTitle(), p.caption);
    ASSERT_EQ(window->model()->rowCount(), 2);
    EXPECT_EQ(window->model()->text(0, 0), "A1");
    EXPECT_EQ(window->model()->text(0, 1), "First party");
    EXPECT_EQ(panel(p, "ContactName"), "Anna");
    EXPECT_EQ(panel(p, "Add1"), "");

    // The file changes behind the list: the panel still shows what the list read.
    FileManager& f = session.manager(p.desc);
    clearRecord(p.desc, f.buffer());
    // Field 0 is the code field, so B2 is fetched on key 0.
    setFieldText(p.desc, f.buffer(), 0, "B2");
    ASSERT_EQ(f.fetch(0), Level::Benign);
    setFieldText(p.desc, f.buffer(), p.desc.fieldIndex("ContactName"), "Changed");
    ASSERT_EQ(f.update(), Level::Benign);

    window->selectRow(1);
    const std::pair<const char*, const char*> expected[] = {
        {"ContactName", "Piet"},  {"Add1", "2 Long Street"},    {"Add2", "Suburb"},
        {"Add3", "Bloemfontein"}, {"PostCode", "9301"},         {"TelNumber", "051 222"},
        {"FaxNumber", "051 223"}, {"Email", "piet@example.org"}};
    for (auto [field, value] : expected)
      EXPECT_EQ(panel(p, field), value) << field;

    // A code typed in lower case finds its row.
    window->selectRow(0);
    // Row 0 is highlighted first so the move to row 1 can only come from locate.
    window->locate("b2");
    EXPECT_EQ(window->currentRow(), 1);
    EXPECT_EQ(panel(p, "Add3"), "Bloemfontein");
    window->closeWindow();
  }
}

TEST_F(BuyersClientsTest, APartyIsAddedThroughItsFormWithItsOwnEmailWidth) {
  for (const Party& p : kParties) {
    SCOPED_TRACE(p.name);
    open(p.makeWindow(session));
    // The address is 36 characters, longer than both email widths, so each table's stored value
    // shows its own cut.
    const std::string email = "someone.with.a.long.name@example.org";
    whenShown(p.formProcedure, [&](UpdateForm& f) {
      EXPECT_EQ(f.windowTitle(), p.formCaption);
      // Ten entries, in the order of the form.
      std::vector<std::string> order;
      // Walks the focus chain from the code entry, collecting line edits until ten are found or
      // the chain ends.
      for (QWidget* w = entry(f, p, p.codeField); w && order.size() < 10; w = w->nextInFocusChain())
        if (auto* e = qobject_cast<QLineEdit*>(w))
          order.push_back(e->objectName().toStdString().substr(5));
      EXPECT_EQ(order,
                (std::vector<std::string>{p.codeField, "Name", "Add1", "Add2", "Add3", "PostCode",
                                          "TelNumber", "FaxNumber", "Email", "ContactName"}));
      // The prompt label is named after its entry with ":Prompt" appended.
      auto* prompt = f.findChild<QLabel*>(entry(f, p, "Add1")->objectName() + ":Prompt");
      ASSERT_TRUE(prompt);
      EXPECT_EQ(prompt->text().toStdString(), p.addressPrompt);
      // The code is typed as c3; stored below finds it both as C3 and as c3.
      typeInto(f, p, p.codeField, "c3");
      typeInto(f, p, "Name", "Third party");
      typeInto(f, p, "Add3", "Kimberley");
      typeInto(f, p, "Email", email);
      typeInto(f, p, "ContactName", "Sipho");
      picture(f, std::string(p.name) + "-form.png");
      f.completeForm();
    });
    window->insertRecord();
    EXPECT_EQ(stored(p, "C3", "Name"), "Third party") << "codes match without regard to case";
    EXPECT_EQ(stored(p, "c3", "Add3"), "Kimberley");
    EXPECT_EQ(stored(p, "c3", "ContactName"), "Sipho");
    EXPECT_EQ(stored(p, "c3", "Email"), email.substr(0, p.emailWidth));
    EXPECT_EQ(panel(p, "ContactName"), "Sipho") << "the new row is highlighted";
    window->closeWindow();
  }
}

// OK on a form left empty stores nothing: a party without a code could never be chosen for a sale.
TEST_F(BuyersClientsTest, APartyWithoutACodeIsRefusedAndNothingIsStored) {
  // One refusal text per kParties entry, in the same order.
  const char* const refusals[] = {"Buyer code: it cannot be blank.",
                                  "Client code: it cannot be blank."};
  for (std::size_t i = 0; i < std::size(kParties); ++i) {
    const Party& p = kParties[i];
    SCOPED_TRACE(p.name);
    open(p.makeWindow(session));
    port.shown.clear();
    whenShown(p.formProcedure, [&](UpdateForm& f) {
      f.completeForm();
      EXPECT_TRUE(f.isVisible()) << "the form stays for a correction";
      f.cancelForm();
    });
    window->insertRecord();
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, refusals[i]);
    // This test adds no party, so the refused OK leaves the table empty.
    EXPECT_EQ(session.manager(p.desc).records(), 0);
    window->closeWindow();
  }
}

TEST_F(BuyersClientsTest, PartiesInUseCannotBeDeletedAndARenameReachesTheirGroups) {
  struct Use {
    const Party& party;
    // Writes group 1, naming the given party code, in the table that refers to this party.
    std::function<void(const char* code)> addGroup;
    // Fetches group 1 again and returns the party code it names as text.
    std::function<std::string()> groupsCode;
  } uses[] = {{kParties[0],
               [&](const char* code) {
                 auto& g = session.access<FLB10>();
                 g.record.clear();
                 g.record.PurchaseGroup = 1;
                 g.record.BuyersCode = code;
                 ASSERT_EQ(g.insert(), Level::Benign);
               },
               [&] {
                 auto& g = session.access<FLB10>();
                 g.record.PurchaseGroup = 1;
                 EXPECT_EQ(g.fetch(FLB10::PurchaseGroupKey), Level::Benign);
                 return std::string(g.record.BuyersCode.clip());
               }},
              {kParties[1],
               [&](const char* code) {
                 auto& g = session.access<FLS10>();
                 g.record.clear();
                 g.record.SalesGroup = 1;
                 g.record.ClientsCode = code;
                 ASSERT_EQ(g.insert(), Level::Benign);
               },
               [&] {
                 auto& g = session.access<FLS10>();
                 g.record.SalesGroup = 1;
                 EXPECT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
                 return std::string(g.record.ClientsCode.clip());
               }}};
  for (Use& u : uses) {
    const Party& p = u.party;
    SCOPED_TRACE(p.name);
    addTwo(p);
    // Group 1 names A1, which makes A1 used and its delete refused.
    u.addGroup("A1");
    open(p.makeWindow(session));
    port.shown.clear();
    window->selectRow(0);
    window->deleteRecord();
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
    EXPECT_EQ(session.manager(p.desc).records(), 2);

    // Row 0 is A1; renaming it to A7 must also change the code group 1 names.
    whenShown(p.formProcedure, [&](UpdateForm& f) {
      EXPECT_EQ(entry(f, p, "ContactName")->text(), "Anna") << "the form shows the record";
      typeInto(f, p, p.codeField, "A7");
      f.completeForm();
    });
    window->selectRow(0);
    window->changeRecord();
    EXPECT_EQ(stored(p, "A7", "Name"), "First party");
    EXPECT_EQ(u.groupsCode(), "A7");

    // After the rename the rows are A7 and B2, and no group names B2, so it goes.
    window->selectRow(1);
    window->deleteRecord();
    EXPECT_EQ(session.manager(p.desc).records(), 1) << "a party nobody names goes";
    window->closeWindow();
  }
}

TEST_F(BuyersClientsTest, ALookUpLeavesTheChosenPartyInTheBuffer) {
  for (const Party& p : kParties) {
    SCOPED_TRACE(p.name);
    addTwo(p);
    FileManager& f = session.manager(p.desc);
    // The buffer is cleared first so the cancelled look-up can be seen to leave the code field
    // blank.
    clearRecord(p.desc, f.buffer());
    auto choose = [&](bool pickIt) { return lookUp(p.makeWindow(session), "B", pickIt); };
    EXPECT_EQ(choose(false), RequestCancelled);
    EXPECT_EQ(fieldText(p.desc, f.buffer(), 0), "");
    EXPECT_EQ(choose(true), RequestCompleted);
    // A completed pick also leaves RequestCompleted in GLOBALRESPONSE.
    EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(fieldText(p.desc, f.buffer(), 0), "B2");
    EXPECT_EQ(fieldText(p.desc, f.buffer(), p.desc.fieldIndex("Email")), "piet@example.org");

    // As a view it changes nothing.
    session.GLOBALREQUEST = ViewRecord;
    // With GLOBALREQUEST set to ViewRecord before the list opens, Insert is disabled and Select
    // stays hidden.
    open(p.makeWindow(session));
    EXPECT_FALSE(window->findChild<QPushButton*>("?Insert")->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>("?Select")->isVisibleTo(window.get()));
    window->closeWindow();
  }
  ProcedureRegistry registry;
  registerBuyersClientsProcedures(registry);
  for (const char* name : {"BUYERS", "BUYERSEDIT", "OUTCLIENTS", "OUTCLIENTEDIT"})
    EXPECT_TRUE(registry.has(name)) << name;
}

// Each list shows its two parties in code order (with a picture for a person to look at).
TEST_F(BuyersClientsTest, EachListShowsItsPartiesInCodeOrder) {
  for (const Party& p : kParties) {
    SCOPED_TRACE(p.name);
    addTwo(p);
    open(p.makeWindow(session));
    EXPECT_EQ(window->windowTitle().toStdString(), p.caption);
    EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "B2"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"First party", "Second party"}));
    window->selectRow(1);
    EXPECT_EQ(window->currentRow(), 1);
    picture(*window, std::string(p.name) + ".png");
    window->closeWindow();
  }
}

// A user denied a party's form is told so at the list's Insert, Change and Delete (the key and the
// button, in the list and in its picker), and no form opens, nothing is asked and nothing goes.
TEST_F(BuyersClientsTest, TheListsInsertChangeAndDeleteChangeNothingTheUserIsDenied) {
  int refusals = 0;
  std::string denied;
  // The rights check allows every procedure except the denied one, compared in upper case, and
  // each refusal only bumps the counter.
  services.procedures().setRights(
      {[&](const std::string& p) { return upperAscii(p) != denied; }, [&] { ++refusals; }});
  for (const Party& p : kParties) {
    SCOPED_TRACE(p.name);
    denied = upperAscii(p.formProcedure);
    refusals = 0;
    addTwo(p);
    open(p.makeWindow(session));
    window->selectRow(0);
    // Insert and Change are each tried; the zero-delay timer would cancel any form that showed and
    // set formOpened.
    for (void (BrowseWindow::*act)() : {&BrowseWindow::insertRecord, &BrowseWindow::changeRecord}) {
      bool formOpened = false;
      QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* f = qobject_cast<UpdateForm*>(w); f && f->isVisible()) {
            formOpened = true;
            f->cancelForm();
          }
      });
      (window.get()->*act)();
      EXPECT_FALSE(formOpened);
    }
    // One refusal for each of the two actions.
    EXPECT_EQ(refusals, 2);
    port.shown.clear();
    // Any question is answered Yes, so a delete that asked would go through and the stored checks
    // below would fail.
    port.answerButton(ButtonYes); // were it asked, the delete would go on
    QTest::keyClick(window->list(), Qt::Key_Delete);
    window->deleteRecord();
    // The Delete key and deleteRecord each add one refusal, making 4 in all.
    EXPECT_EQ(refusals, 4);
    window->closeWindow();
    // The picker a form opens on the list offers Delete as well.
    runModal(p.makeWindow(session), SelectRecord, [](BrowseWindow& w) {
      w.selectRow(0);
      QTest::keyClick(w.list(), Qt::Key_Delete);
      w.findChild<QPushButton*>("?Close")->click();
    });
    // The list, run again as a picker for SelectRecord, refuses its Delete key as well: 5 refusals
    // in all.
    EXPECT_EQ(refusals, 5);
    // Nothing was shown through the port; if something was, the failure prints the first message.
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
    EXPECT_EQ(stored(p, "A1", "Name"), "First party");
    EXPECT_EQ(stored(p, "B2", "Name"), "Second party");
  }
}

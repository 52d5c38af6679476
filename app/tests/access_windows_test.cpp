/*
 * Drives AccessControl through its Qt windows. Each test gets a new AccessControl on an empty
 * temporary program folder, with QtAccessPrompter for its dialogs and a ScriptedUserPort for
 * messages. Calls such as ds_LoginText block inside a modal dialog, so each answer is scripted
 * beforehand with whenModal. Its zero-interval timer acts once the named dialog shows, and the
 * returned timer must outlive the blocking call. Most tests first set up a supervisor, then work a
 * RightsEditorWindow over an AccessEditor and check what was stored through ds_UserAllowed, whose
 * first character is '1' or '0'.
 */
#include "app/access_windows.h"
#include "app_test_support.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using namespace ptl;
using ptl::test::click;
using ptl::test::screenshot;
using ptl::test::typeInto;
using ptl::test::whenModal;

namespace {

class AccessWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts on an empty folder, so the first log-in finds no users and asks for a
    // supervisor.
    access.setProgramDir(dir.str());
    access.setPrompter(&prompter);
    access.setUserPort(&port);
  }

  // Sets up the installation's supervisor through the windows.
  LONG setUpSupervisor() {
    // Held in answer until ds_LoginText returns: the dialog shows inside that call, and the timer
    // fills it in there.
    auto answer = whenModal("SupervisorSetUp", [](QWidget* w) {
      typeInto(w, "?UserName", "boss");
      typeInto(w, "?Password", "s3cret");
      typeInto(w, "?Repeat", "s3cret");
      click(w, "?OK");
    });
    // A non-zero handle is the logged-in supervisor.
    return access.ds_LoginText("Pastrel v2 | Main", "", "", 5);
  }

  test::TempDir dir{"ptl-access-ui"};
  AccessControl access;
  // Built after access, which it takes by reference; members are constructed in declaration order,
  // so access must be declared first.
  QtAccessPrompter prompter{access};
  ScriptedUserPort port;
};

} // namespace

TEST_F(AccessWindowsTest, TheFirstStartAsksForTheSupervisorAndChecksThePasswordTwice) {
  bool refusedMismatch = false;
  auto answer = whenModal("SupervisorSetUp", [&](QWidget* w) {
    typeInto(w, "?UserName", "boss");
    typeInto(w, "?Password", "s3cret");
    // A repeat that differs by one letter must be refused without the window closing.
    typeInto(w, "?Repeat", "s3creX");
    click(w, "?OK");
    // The window stays, says why, and empties the repeated password.
    auto* problem = w->findChild<QLabel*>("?Problem");
    // Checked right after the click, still inside the dialog's event loop, before the corrected
    // repeat is typed.
    refusedMismatch = w->isVisible() && problem && problem->isVisible() &&
                      w->findChild<QLineEdit*>("?Repeat")->text().isEmpty();
    typeInto(w, "?Repeat", "s3cret");
    screenshot(w, "app_supervisor_setup");
    click(w, "?OK");
  });
  LONG handle = access.ds_LoginText("Pastrel v2 | Main", "", "", 5);
  EXPECT_TRUE(refusedMismatch);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(access.userName(handle), "boss");
  EXPECT_TRUE(access.isSupervisor(handle));
}

TEST_F(AccessWindowsTest, ALogInIsAskedAgainAfterAWrongPasswordAndMayBeCancelled) {
  // With the supervisor logged out, the next log-in shows the Login window rather than the set-up.
  access.ds_Logout(setUpSupervisor());
  bool secondSaysWhy = false;
  auto first = whenModal("Login", [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Pastrel v2 | Main");
    auto* problem = w->findChild<QLabel*>("?Problem");
    EXPECT_TRUE(problem && !problem->isVisible()) << "the first attempt names no problem";
    typeInto(w, "?UserName", "boss");
    typeInto(w, "?Password", "wrong");
    click(w, "?OK");
  });
  std::unique_ptr<QTimer> second;
  // Both slots run on the same timeout. whenModal's handler, connected first, stops the first
  // timer and answers with a wrong password. This slot then finds the timer inactive and arms a
  // second answer for the Login window shown again. Until the first has acted, the timer is still
  // active and this returns.
  QObject::connect(first.get(), &QTimer::timeout, [&] {
    if (second || first->isActive())
      return;
    second = whenModal("Login", [&](QWidget* w) {
      auto* problem = w->findChild<QLabel*>("?Problem");
      secondSaysWhy = problem && problem->isVisible();
      // The capitalised name still logs in as boss, so user names match without regard to case.
      typeInto(w, "?UserName", "BOSS");
      typeInto(w, "?Password", "s3cret");
      screenshot(w, "app_login_second_try");
      click(w, "?OK");
    });
  });
  LONG handle = access.ds_LoginText("Pastrel v2 | Main", "", "", 5);
  EXPECT_TRUE(secondSaysWhy);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(access.userName(handle), "boss");

  // Cancel ends the log-in with handle 0.
  auto cancel = whenModal("Login", [](QWidget* w) { click(w, "?Cancel"); });
  EXPECT_EQ(access.ds_LoginText("Pastrel v2 | Main", "", "", 5), 0);

  // The window keeps no password once it has handed it over.
  LoginDialog login("Pastrel v2 | Main", 1, false);
  typeInto(&login, "?UserName", "boss");
  typeInto(&login, "?Password", "s3cret");
  // take hands over the name and password and empties the password field.
  EXPECT_EQ(login.take(), (std::pair<std::string, std::string>{"boss", "s3cret"}));
  EXPECT_TRUE(login.findChild<QLineEdit*>("?Password")->text().isEmpty());
}

TEST_F(AccessWindowsTest, TheRightsEditorKeepsUsersAndTheirRights) {
  LONG boss = setUpSupervisor();
  ASSERT_NE(boss, 0);
  AccessEditor editor(access, "Main");
  RightsEditorWindow w(editor, false, {"Main", "CAMPS", "GRADES"});
  w.show();
  // addUser selects the new user, so the setRight calls below act on clerk.
  ASSERT_TRUE(w.addUser("clerk", "pw1", false));
  EXPECT_EQ(w.currentUser(), "clerk");
  ASSERT_TRUE(w.setRight("CAMPS", false));
  // The lower-case name matches GRADES; true stores an explicit allowed row, which is why the
  // table holds two rows.
  ASSERT_TRUE(w.setRight("grades", true));
  auto* rights = w.findChild<QTableWidget*>("?Rights");
  ASSERT_EQ(rights->rowCount(), 2);
  screenshot(&w, "app_rights_editor");

  LONG clerk = access.loginWithPassword("clerk", "pw1");
  ASSERT_NE(clerk, 0);
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "CAMPS")[0], '0');
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "GRADES")[0], '1');
  // Main has no row for clerk and is allowed.
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "Main")[0], '1');

  // The last supervisor cannot be demoted; the refusal is shown and nothing changes.
  w.selectUser("boss");
  // Closes whichever modal appears, here the refusal to demote the last supervisor, so
  // setSupervisor can return.
  auto dismiss = whenModal("", [](QWidget* m) { m->close(); });
  EXPECT_FALSE(w.setSupervisor(false));
  EXPECT_TRUE(access.isSupervisor(boss));
  EXPECT_TRUE(w.findChild<QCheckBox*>("?Supervisor")->isChecked());

  w.selectUser("clerk");
  // Removing clerk affects the handle already open: Main is then refused.
  ASSERT_TRUE(w.removeUser());
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "Main")[0], '0');
}

// A procedure's name shows whole in the rights, however long and whatever the window's font.
TEST_F(AccessWindowsTest, TheRightsShowEveryProcedureNameWhole) {
  ASSERT_NE(setUpSupervisor(), 0);
  AccessEditor editor(access, "Main");
  const QString longest = "PRNSELECTEDANIMALSTRANSACTIONS";
  RightsEditorWindow w(editor, false, {"Main", longest.toStdString()});
  QFont larger = w.font();
  larger.setPointSize(16);
  w.setFont(larger);
  w.show();
  ASSERT_TRUE(w.addUser("clerk", "pw1", false));
  ASSERT_TRUE(w.setRight(longest.toStdString(), false));
  auto* rights = w.findChild<QTableWidget*>("?Rights");
  ASSERT_EQ(rights->rowCount(), 1);
  // The column must fit the name's width in the 16-point font, plus 4 pixels.
  EXPECT_GE(rights->columnWidth(0), rights->fontMetrics().horizontalAdvance(longest) + 4);
}

// A new user's name already taken is refused inside the dialog, which stays open with all that
// was typed; with another name OK adds the user and closes it.
TEST_F(AccessWindowsTest, ANewUsersNameAlreadyTakenIsToldInTheDialogThatStaysOpen) {
  ASSERT_NE(setUpSupervisor(), 0);
  AccessEditor editor(access, "Main");
  RightsEditorWindow w(editor, false, {"Main", "CAMPS"});
  w.show();
  bool keptOpen = false;
  QString told;
  auto answer = whenModal("NewUser", [&](QWidget* d) {
    // BOSS clashes with boss regardless of case, so the dialog refuses it and keeps every field.
    typeInto(d, "?UserName", "BOSS");
    typeInto(d, "?Password", "pw1");
    typeInto(d, "?Repeat", "pw1");
    click(d, "?OK");
    auto* problem = d->findChild<QLabel*>("?Problem");
    keptOpen = d->isVisible() && d->findChild<QLineEdit*>("?UserName")->text() == "BOSS" &&
               d->findChild<QLineEdit*>("?Password")->text() == "pw1" &&
               d->findChild<QLineEdit*>("?Repeat")->text() == "pw1";
    told = problem && problem->isVisible() ? problem->text() : QString();
    screenshot(d, "app_new_user_taken");
    typeInto(d, "?UserName", "clerk");
    click(d, "?OK");
  });
  // The click blocks in the dialog until the handler's second OK, with a free name, accepts it.
  click(&w, "?AddUser");
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(told, "There is already a user with that name.");
  EXPECT_EQ(w.currentUser(), "clerk");
  EXPECT_NE(access.loginWithPassword("clerk", "pw1"), 0);
}

// A procedure is denied only as the editor's list names it: a name typed is taken whole, never
// as the first procedure it begins (INTEREST is not INTERESTRATES, BUYERS not BUYERSEDIT), and the
// editor says which one it denied, in the user's language. A name the list does not hold whole is
// refused and nothing is stored.
TEST_F(AccessWindowsTest, TheRightsEditorDeniesOnlyAProcedureOfItsListAndSaysWhichOne) {
  // Each language's confirmation, whose %1 is filled with the procedure as typed.
  struct Case {
    bool afrikaans;
    const char* done;
  } cases[] = {{false, "%1 is denied to clerk."}, {true, "%1 word vir clerk geweier."}};
  ASSERT_NE(setUpSupervisor(), 0);
  for (const Case& c : cases) {
    AccessEditor editor(access, "Main");
    RightsEditorWindow w(editor, c.afrikaans,
                         {"Main", "INTERESTRATES", "INTEREST", "BUYERSEDIT", "BUYERS"});
    w.show();
    ASSERT_TRUE(w.addUser("clerk", "pw1", false));
    auto* list = w.findChild<QComboBox*>("?Procedure");
    auto* done = w.findChild<QLabel*>("?Done");
    ASSERT_NE(done, nullptr);
    LONG clerk = access.loginWithPassword("clerk", "pw1");
    for (const char* typed : {"INTEREST", "BUYERS"}) {
      SCOPED_TRACE(typed);
      QString unexpected;
      // Catches any modal window. An exact name must produce none, and the captured name and title
      // explain a failure.
      auto refused = whenModal("", [&](QWidget* m) {
        unexpected = m->objectName() + ": " + m->windowTitle();
        m->close();
      });
      list->setFocus();
      list->lineEdit()->clear();
      // Typed into the combo's line edit rather than picked from its list, so a name that begins a
      // longer entry must still resolve to its own whole entry.
      QTest::keyClicks(list->lineEdit(), typed);
      click(&w, "?Deny");
      EXPECT_TRUE(unexpected.isEmpty()) << unexpected.toStdString();
      EXPECT_EQ(list->currentText(), typed);
      EXPECT_EQ(done->text(), QString(c.done).arg(typed));
      // Only the two exact names may be stored; INTERESTRATES and BUYERSEDIT, which begin with
      // them, must stay allowed.
      for (const AccessRight& r : editor.rights("clerk"))
        EXPECT_TRUE(r.procedure == "INTEREST" || r.procedure == "BUYERS") << r.procedure;
      EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", typed)[0], '0');
    }
    EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "INTERESTRATES")[0], '1');
    EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "BUYERSEDIT")[0], '1');
    screenshot(&w, c.afrikaans ? "app_rights_denied_af" : "app_rights_denied");

    // Typed short of a name of the list: refused (the user is asked to choose), nothing stored.
    bool askedToChoose = false;
    auto typedRefused = whenModal("", [&](QWidget* m) {
      askedToChoose = true;
      m->close();
    });
    list->lineEdit()->clear();
    // INTERESTR begins INTERESTRATES but is no whole entry, so the window asks the user to choose
    // and stores nothing.
    QTest::keyClicks(list->lineEdit(), "INTERESTR");
    click(&w, "?Deny");
    EXPECT_TRUE(askedToChoose);
    EXPECT_TRUE(done->text().isEmpty());
    EXPECT_EQ(editor.rights("clerk").size(), 2u);
    auto dismiss = whenModal("", [](QWidget* m) { m->close(); });
    // setRight refuses the same partial name through a modal, which dismiss closes.
    EXPECT_FALSE(w.setRight("INTERESTR", false));
    EXPECT_EQ(editor.rights("clerk").size(), 2u);
    // A whole entry in other case is accepted, taking the count from 2 to 3.
    ASSERT_TRUE(w.setRight("interestrates", false));
    EXPECT_EQ(editor.rights("clerk").size(), 3u);
    for (const AccessRight& r : editor.rights("clerk"))
      EXPECT_TRUE(r.procedure == "INTEREST" || r.procedure == "INTERESTRATES" ||
                  r.procedure == "BUYERS")
          << r.procedure;
    // access outlives the loop, so removing clerk lets the next language's pass add the user
    // again.
    ASSERT_TRUE(w.removeUser());
  }
}

// The procedures stand in the rights editor as the menu items they guard, in the user's language,
// each with its name, under which its right is kept: the frame's own menus say what each is.
TEST_F(AccessWindowsTest, TheRightsEditorNamesEachProcedureByTheMenuItemItGuards) {
  QMainWindow frame;
  QMenu* setUp = frame.menuBar()->addMenu("&Opstelling");
  setUp->addAction("Ka&mpe")->setProperty("ptlControl", -30);        // Set Up > Camps
  setUp->addAction("&Verkoopplekke")->setProperty("ptlControl", -19); // Set Up > Sales Sites
  QMenu* file = frame.menuBar()->addMenu("&Lêer");
  file->addAction("&Rugsteun / Herstel")->setProperty("ptlControl", -8);
  // The labels drop the mnemonic ampersands and join menu and item with " > ".
  const std::map<std::string, std::string> labels = procedureLabels(&frame, true);
  EXPECT_EQ(labels.at("CAMPS"), "Opstelling > Kampe");
  EXPECT_EQ(labels.at("SALESITES"), "Opstelling > Verkoopplekke");
  EXPECT_EQ(labels.at("BACKUP"), "Lêer > Rugsteun / Herstel");
  // MAIN is labelled as the program itself, with no menu item.
  EXPECT_EQ(labels.at("MAIN"), "Die program self");

  ASSERT_NE(setUpSupervisor(), 0);
  AccessEditor editor(access, "Main");
  // Labelled procedures show as "label (NAME)" in the order given; BUYERSEDIT, which has no label,
  // shows bare.
  RightsEditorWindow w(editor, true, {"Main", "CAMPS", "BACKUP", "SALESITES", "BUYERSEDIT"}, nullptr,
                       labels);
  w.show();
  auto* list = w.findChild<QComboBox*>("?Procedure");
  std::vector<std::string> shown;
  for (int i = 0; i < list->count(); ++i)
    shown.push_back(list->itemText(i).toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"Die program self (Main)", "Opstelling > Kampe (CAMPS)",
                                             "Lêer > Rugsteun / Herstel (BACKUP)",
                                             "Opstelling > Verkoopplekke (SALESITES)",
                                             "BUYERSEDIT"}));
  ASSERT_TRUE(w.addUser("clerk", "pw1", false));
  // Chosen by its name in lower case, the right is shown and confirmed by its label but stored
  // under CAMPS.
  ASSERT_TRUE(w.setRight("camps", false));
  auto* rights = w.findChild<QTableWidget*>("?Rights");
  ASSERT_EQ(rights->rowCount(), 1);
  EXPECT_EQ(rights->item(0, 0)->text().toStdString(), "Opstelling > Kampe (CAMPS)");
  EXPECT_EQ(w.findChild<QLabel*>("?Done")->text().toStdString(),
            "Opstelling > Kampe (CAMPS) word vir clerk geweier.");
  LONG clerk = access.loginWithPassword("clerk", "pw1");
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "CAMPS")[0], '0') << "kept under its name";
  // Chosen by its text as the list shows it, too.
  list->setEditText("Lêer > Rugsteun / Herstel (BACKUP)");
  // The whole displayed text resolves to BACKUP when Deny is clicked.
  click(&w, "?Deny");
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "BACKUP")[0], '0');
  screenshot(&w, "app_rights_by_menu_item_af");
}

// The rights editor handed Afrikaans speaks it throughout, its values in their places: a
// supervisor's mark, a right's Yes or No, what clearing a right did, and the question before a
// user goes. A right cleared is allowed again; a user kept on No keeps the rights.
TEST_F(AccessWindowsTest, TheRightsEditorInAfrikaansClearsARightAndAsksBeforeAUserGoes) {
  ASSERT_NE(setUpSupervisor(), 0);
  AccessEditor editor(access, "Main");
  RightsEditorWindow w(editor, true, {"Main", "CAMPS", "GRADES"});
  w.show();
  ASSERT_TRUE(w.addUser("clerk", "pw1", false));
  ASSERT_TRUE(w.setRight("CAMPS", false));
  ASSERT_TRUE(w.setRight("GRADES", true));
  auto* rights = w.findChild<QTableWidget*>("?Rights");
  ASSERT_EQ(rights->rowCount(), 2);
  std::map<std::string, std::string> allowed;
  for (int row = 0; row < rights->rowCount(); ++row)
    allowed[rights->item(row, 0)->text().toStdString()] = rights->item(row, 1)->text().toStdString();
  EXPECT_EQ(allowed, (std::map<std::string, std::string>{{"CAMPS", "Nee"}, {"GRADES", "Ja"}}));
  auto* users = w.findChild<QListWidget*>("?Users");
  ASSERT_NE(users, nullptr);
  ASSERT_EQ(users->count(), 2);
  // The supervisor's mark follows two spaces after the name.
  EXPECT_EQ(users->item(0)->text().toStdString(), "boss  (toesighouer)");
  EXPECT_EQ(users->item(1)->text().toStdString(), "clerk");

  LONG clerk = access.loginWithPassword("clerk", "pw1");
  ASSERT_NE(clerk, 0);
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "CAMPS")[0], '0');
  w.findChild<QComboBox*>("?Procedure")->setEditText("CAMPS");
  // clearRight acts on the procedure in the combo's edit text, removing its row.
  ASSERT_TRUE(w.clearRight());
  EXPECT_EQ(w.findChild<QLabel*>("?Done")->text().toStdString(),
            "Die reg tot CAMPS van clerk is uitgevee: toegelaat.");
  EXPECT_EQ(rights->rowCount(), 1);
  EXPECT_EQ(access.ds_UserAllowed(clerk, 0, 0, 1, "", "CAMPS")[0], '1');

  QString asked;
  // Answers the removal question with No when the modal is a message box that offers it, keeping
  // its text. Any other modal is closed, and its object name is kept instead.
  auto keep = whenModal("", [&](QWidget* m) {
    auto* box = qobject_cast<QMessageBox*>(m);
    asked = box ? box->text() : m->objectName();
    if (box && box->button(QMessageBox::No))
      box->button(QMessageBox::No)->click();
    else
      m->close();
  });
  // No leaves the user selected, both users listed and the single remaining right in place.
  click(&w, "?RemoveUser");
  EXPECT_EQ(asked.toStdString(), "Verwyder die gebruiker clerk en die gebruiker se regte?");
  EXPECT_EQ(w.currentUser(), "clerk");
  EXPECT_EQ(users->count(), 2);
  EXPECT_EQ(editor.rights("clerk").size(), 1u);
}

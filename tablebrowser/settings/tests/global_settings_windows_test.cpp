/*
 * Drives the two settings dialogs through the browse window's "Global settings" tool. onNextModal
 * scripts the global dialog as it opens, and runEipWindow is replaced so the EIP dialog is worked
 * without its own modal loop. The tests check what reaches the open window, the settings file and
 * a browse opened afterwards, and that Cancel changes nothing. They then check that editing in the
 * list follows each stored action. The fixture counts how often the column rule runs, so a test
 * can tell whether a save reapplied the wildcards.
 */
#include "tablebrowser/browse/browse_settings_tools_windows.h"
#include "tablebrowser/browse/tests/browse_tools_support.h"
#include "tablebrowser/settings/global_settings_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ptl;
using test::BrowseToolsTest;
using test::onNextModal;

namespace {

class GlobalSettingsWindowTest : public BrowseToolsTest {
protected:
  void SetUp() override {
    BrowseToolsTest::SetUp();
    // Each application of the column rule to a browse window is counted. The first test expects
    // one after changing the wildcards, and the cancelled run expects none.
    services.set(ColumnRule{[this](TableBrowseWindow&) { ++columnRules; }});
  }
  void TearDown() override {
    // Restores the default runner, because a replaced one captures locals of a test body that has
    // finished.
    GlobalSettingsWindow::runEipWindow() = [](EipSettingsWindow& w) { w.exec(); };
    BrowseToolsTest::TearDown();
  }

  // Finds a child by object name and fails the test, without stopping it, if none exists; the
  // caller then gets null.
  template <class T> static T* control(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Selects by shown text. A text not in the list gives index -1 and an empty selection.
  static void pick(QComboBox* list, const char* text) {
    list->setCurrentIndex(list->findText(text));
  }

  int columnRules = 0;
};

} // namespace

TEST_F(GlobalSettingsWindowTest, SaveStoresTheSettingsAndAppliesThemToTheBrowseAtOnce) {
  auto w = open("FLA01");
  ASSERT_FALSE(w->editsInPlace());
  ASSERT_EQ(w->filters().method(), FilterMethod::Typed);

  bool defaultArrowShown = false;
  // Runs inside configureEip in place of exec, so the choices made here are what configureEip
  // copies back once this returns.
  GlobalSettingsWindow::runEipWindow() = [&](EipSettingsWindow& eip) {
    EXPECT_EQ(eip.windowTitle(), "Edit-In-Place Settings");
    // The default arrow action 24 is "Default" with both boxes ticked.
    defaultArrowShown = control<QComboBox>(&eip, "?THISARROWSAVE")->currentText() == "Default" &&
                        control<QCheckBox>(&eip, "?THISARROWRETAIN")->isChecked() &&
                        control<QCheckBox>(&eip, "?THISARROWRETAINCOL")->isChecked();
    // Always, with both boxes still ticked, packs to 25. Before is insert code 9, Prompted is
    // delete code 4, and Never with Remain editing is enter code 10; these are the values checked
    // after the tool returns.
    pick(control<QComboBox>(&eip, "?THISARROWSAVE"), "Always");
    pick(control<QComboBox>(&eip, "?THISEIPINSERT"), "Before");
    pick(control<QComboBox>(&eip, "?THISDELETEACTION"), "Prompted");
    pick(control<QComboBox>(&eip, "?THISENTERSAVE"), "Never");
    control<QCheckBox>(&eip, "?THISENTERRETAIN")->setChecked(true);
    eip.show();
    QApplication::processEvents();
    shoot(&eip, "eip_settings.png");
    QTest::mouseClick(control<QPushButton>(&eip, "?EIPCLOSEBUTTON"), Qt::LeftButton);
  };
  bool configureHiddenAtFirst = false, shownForEip = false, hiddenForForm = false;
  onNextModal<GlobalSettingsWindow>([&](GlobalSettingsWindow* g) {
    EXPECT_EQ(g->windowTitle(), "Global Settings");
    EXPECT_EQ(control<QLabel>(g, "?LIST:PROMPT")->text(), "List separator for export:");
    EXPECT_EQ(control<QLabel>(g, "?PROMPT2")->text(), "(Leave blank for default Windows setting)");
    EXPECT_EQ(control<QLabel>(g, "?WILD:PROMPT")->text(), "Wildcards to disable columns:");
    EXPECT_EQ(control<QLineEdit>(g, "?THISCSVSEPARATOR")->maxLength(), 3);
    EXPECT_TRUE(control<QRadioButton>(g, "?THISFILTERMETHOD:MANUAL")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(g, "?THISASKPROCEDURE:FORM")->isChecked());
    auto* configure = control<QPushButton>(g, "?CONFIGUREEIPBUTTON");
    // Checks showEditMode in both directions, then leaves Edit-In-Place chosen for the save.
    configureHiddenAtFirst = !configure->isVisible();
    QTest::mouseClick(control<QRadioButton>(g, "?THISASKPROCEDURE:EIP"), Qt::LeftButton);
    shownForEip = configure->isVisible();
    QTest::mouseClick(control<QRadioButton>(g, "?THISASKPROCEDURE:FORM"), Qt::LeftButton);
    hiddenForForm = !configure->isVisible();
    QTest::mouseClick(control<QRadioButton>(g, "?THISASKPROCEDURE:EIP"), Qt::LeftButton);
    control<QLineEdit>(g, "?THISCSVSEPARATOR")->setText(";");
    control<QLineEdit>(g, "?WILDCARDSTR")->setText("Code*|Date*");
    auto* qbe = control<QRadioButton>(g, "?THISFILTERMETHOD:QBE");
    // Clicks near the left end of the button rather than the middle of its long label.
    QTest::mouseClick(qbe, Qt::LeftButton, {}, QPoint(8, qbe->height() / 2));
    EXPECT_TRUE(qbe->isChecked());
    shoot(g, "global_settings.png");
    // Opens the EIP dialog through the replaced runner before Save, so the actions it returns are
    // saved with the rest.
    QTest::mouseClick(configure, Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(g, "?SAVEBUTTON"), Qt::LeftButton);
  });
  // Returns after the scripted dialog is saved, so everything below checks what the tool applied.
  w->runTool("Global settings");

  EXPECT_TRUE(configureHiddenAtFirst);
  EXPECT_TRUE(shownForEip);
  EXPECT_TRUE(hiddenForForm);
  EXPECT_TRUE(defaultArrowShown);
  // In force on the window at once.
  EXPECT_TRUE(w->editsInPlace());
  EXPECT_EQ(w->listSeparator(), ";");
  EXPECT_EQ(w->filters().method(), FilterMethod::QueryByExample);
  // Exactly one application of the column rule, for the changed wildcards.
  EXPECT_EQ(columnRules, 1);
  EipActions actions = eipActionsOf(*w);
  EXPECT_EQ(actions.arrow, 25);
  EXPECT_EQ(actions.insert, 9);
  EXPECT_EQ(actions.deleteAction, 4);
  EXPECT_EQ(actions.enter, 10);
  // And in the store's file.
  PROATTRIBUTECLASS file;
  // A separate store reading the data directory shows that the values reached the file.
  file.INIT("browse", session->dataDir);
  EXPECT_EQ(file.VALUE("CSVSeparator"), ";");
  EXPECT_EQ(file.VALUE("DisableColumns"), "Code*|Date*");
  EXPECT_EQ(file.VALUE("FilterMethod"), "2");
  EXPECT_EQ(file.VALUE("AskProcedure"), "0");
  EXPECT_EQ(file.VALUE("ArrowAction"), "25");
  EXPECT_EQ(file.VALUE("EIPInsert"), "9");
  EXPECT_EQ(file.VALUE("EnterAction"), "10");
  EXPECT_TRUE(port.shown.empty());

  // The settings survive starting the table browser again: a new browse opens with them.
  w.reset();
  openCatalogue();
  auto again = open("FLC10");
  EXPECT_TRUE(again->editsInPlace());
  EXPECT_EQ(again->listSeparator(), ";");
  EXPECT_EQ(again->filters().method(), FilterMethod::QueryByExample);
  EXPECT_EQ(eipActionsOf(*again), actions);
}

TEST_F(GlobalSettingsWindowTest, CancelDropsEverythingAndFormModeTakesInsertAndChangeBack) {
  auto w = open("FLA01");
  // The EIP dialog's actions() reflects Append (10) at once, yet Cancel in the global dialog must
  // still keep that value away from the window and the file.
  GlobalSettingsWindow::runEipWindow() = [&](EipSettingsWindow& eip) {
    pick(control<QComboBox>(&eip, "?THISEIPINSERT"), "Append");
    EXPECT_EQ(eip.actions().insert, 10);
  };
  onNextModal<GlobalSettingsWindow>([&](GlobalSettingsWindow* g) {
    QTest::mouseClick(control<QRadioButton>(g, "?THISASKPROCEDURE:EIP"), Qt::LeftButton);
    control<QLineEdit>(g, "?THISCSVSEPARATOR")->setText("|");
    QTest::mouseClick(control<QPushButton>(g, "?CONFIGUREEIPBUTTON"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(g, "?CANCELBUTTON"), Qt::LeftButton);
  });
  // The file's bytes before the run, compared afterwards to show that Cancel wrote nothing.
  const std::string before =
      test::readAll(std::filesystem::path(session->dataDir) / "setting_browse.xml");
  w->runTool("Global settings");
  EXPECT_FALSE(w->editsInPlace());
  EXPECT_EQ(w->listSeparator(), ",");
  EXPECT_EQ(eipActionsOf(*w), EipActions{});
  EXPECT_EQ(test::readAll(std::filesystem::path(session->dataDir) / "setting_browse.xml"), before);
  EXPECT_EQ(columnRules, 0);

  // From edit in place back to the form: the list's cells are no longer edited.
  w->setEditInPlace(true);
  onNextModal<GlobalSettingsWindow>([&](GlobalSettingsWindow* g) {
    auto* configure = control<QPushButton>(g, "?CONFIGUREEIPBUTTON");
    EXPECT_TRUE(configure->isVisible());
    QTest::mouseClick(control<QRadioButton>(g, "?THISASKPROCEDURE:FORM"), Qt::LeftButton);
    EXPECT_FALSE(configure->isVisible());
    QTest::mouseClick(control<QPushButton>(g, "?SAVEBUTTON"), Qt::LeftButton);
  });
  w->runTool("Global settings");
  EXPECT_FALSE(w->editsInPlace());
  // Column 1 of row 0 loses Qt::ItemIsEditable once form mode is applied, and AskProcedure 1 is
  // stored.
  EXPECT_FALSE(w->view()->model()->flags(w->view()->model()->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_EQ(settings->VALUE("AskProcedure"), "1");
}

// Editing in the list follows the stored actions: what Enter, Tab at the row's end, the arrow
// keys and Delete do.
TEST_F(GlobalSettingsWindowTest, TheEditInPlaceActionsDecideWhatALeftCellDoes) {
  // Stored before the window opens, so the window starts with these actions, and AskProcedure 0
  // makes it edit in place.
  settings->SET("AskProcedure", "0");
  settings->SET("EnterAction", "2");  // never save
  settings->SET("TabAction", "4");    // ask
  settings->SET("ArrowAction", "24"); // save, go on in the same column
  settings->SET("DeleteAction", "1"); // delete without asking
  auto& c10 = session->access<FLC10>();
  ASSERT_EQ(c10.open(), Level::Benign);
  // A third camp, K9, is inserted directly so that a row can be deleted later. The record is
  // cleared first so that only CampCode is set.
  c10.record.clear();
  c10.record.CampCode = "K9";
  ASSERT_EQ(c10.insert(), Level::Benign);
  c10.close();
  auto w = open("FLC10");
  ASSERT_TRUE(w->editsInPlace());
  const int desc = column(*w, "CampDesc");
  const int last = w->view()->model()->columnCount() - 1;
  ASSERT_GE(desc, 0);
  // The cell editor open now (those let go of wait to be deleted).
  auto editor = [&]() -> QLineEdit* {
    // An editor that has been let go of carries the property left and can stay a child until it is
    // deleted, so only a visible editor without that property counts.
    for (QLineEdit* e : w->findChildren<QLineEdit*>("?EditInPlace"))
      if (e->isVisible() && !e->property("left").toBool())
        return e;
    return nullptr;
  };
  auto edit = [&](int row, int col) {
    w->view()->edit(w->view()->model()->index(row, col));
    QApplication::processEvents();
    return editor();
  };
  // Several event passes let the work posted by key handling run before the checks.
  auto settle = [&] {
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
  };

  QLineEdit* e = edit(0, desc);
  ASSERT_NE(e, nullptr);
  e->setText("Dropped");
  // Enter is stored as 2 (never save), so the typed text is dropped and the cell keeps Camp K1.
  QTest::keyClick(e, Qt::Key_Return);
  settle();
  EXPECT_EQ(cell(*w, 0, "CampDesc"), "Camp K1") << "Enter never saves";

  e = edit(0, desc);
  e->setText("North");
  // Arrow 24 saves and keeps editing: the editor moves to row 1 in the same column.
  QTest::keyClick(e, Qt::Key_Down);
  settle();
  EXPECT_EQ(cell(*w, 0, "CampDesc"), "North") << "the arrow saves";
  QLineEdit* next = editor();
  ASSERT_NE(next, nullptr) << "and goes on editing";
  EXPECT_EQ(next->property("row").toInt(), 1);
  EXPECT_EQ(next->property("column").toInt(), desc);
  // Escape closes that editor, so the next edit starts with no editor open.
  QTest::keyClick(next, Qt::Key_Escape);
  settle();

  // Tab at the end of the row asks; "No" keeps the cell as it was.
  e = edit(1, last);
  ASSERT_NE(e, nullptr);
  const std::string was = w->view()->model()->index(1, last).data().toString().toStdString();
  e->setText("9");
  // Tab is stored as 4 (ask). The scripted No answers the question, shown with a question icon,
  // and the cell keeps its old value.
  port.answerButton(ButtonNo);
  QTest::keyClick(e, Qt::Key_Tab);
  settle();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().icon, Icon::Question);
  EXPECT_EQ(w->view()->model()->index(1, last).data().toString().toStdString(), was);

  // Saving at the row's end and remaining: the next row's first cell is edited.
  EipActions actions = eipActionsOf(*w);
  // Changed on the window directly: Tab now saves and remains, and focus loss never saves.
  actions.tab = EipAlways + kEipRemainEditing;
  actions.focusLoss = EipNever;
  setEipActions(*w, actions);
  e = edit(0, last);
  ASSERT_NE(e, nullptr);
  e->setText("7");
  QTest::keyClick(e, Qt::Key_Tab);
  settle();
  EXPECT_EQ(w->view()->model()->index(0, last).data().toString(), "7");
  next = editor();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->property("row").toInt(), 1);
  EXPECT_EQ(next->property("column").toInt(), 0);
  // The edit losing focus under "Never" drops the change.
  next->setText("K7");
  QFocusEvent lost(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(next, &lost);
  settle();
  EXPECT_EQ(columnTexts(*w, "CampCode"), (std::vector<std::string>{"K1", "K2", "K9"}));
  EXPECT_EQ(editor(), nullptr);

  // Delete "Always" deletes the highlighted camp without a question; the record alone, so a camp
  // that still holds animals is refused.
  port.shown.clear();
  // Row 2 is the inserted K9, which nothing depends on. Row 1's camp is then refused with one
  // message and stays listed.
  w->selectRow(2);
  QTest::mouseClick(w->findChild<QToolButton*>("?DELETE"), Qt::LeftButton);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(columnTexts(*w, "CampCode"), (std::vector<std::string>{"K1", "K2"}));
  w->selectRow(1);
  QTest::mouseClick(w->findChild<QToolButton*>("?DELETE"), Qt::LeftButton);
  EXPECT_EQ(port.shown.size(), 1u) << "refused: animals depend on it";
  EXPECT_EQ(columnTexts(*w, "CampCode"), (std::vector<std::string>{"K1", "K2"}));
  // "Never" offers no Delete while the list is edited in place.
  EipActions never = eipActionsOf(*w);
  // Delete Never disables the button only while the list is edited in place; with edit in place
  // off, the same actions enable it again.
  never.deleteAction = EipNever;
  setEipActions(*w, never);
  EXPECT_FALSE(w->findChild<QToolButton*>("?DELETE")->isEnabled());
  w->setEditInPlace(false);
  setEipActions(*w, never);
  EXPECT_TRUE(w->findChild<QToolButton*>("?DELETE")->isEnabled());
}

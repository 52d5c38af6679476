/*
 * Tests the Qt windows over the attribute store: VIEW's list, the attributes window made by
 * makeEditWindow with its Edit, Save and Cancel buttons, and the edit window for one value. Each
 * onModal callback is set up before the call that opens a modal window, and it is given that
 * window to inspect and close.
 */
#include "ui/attribute_store_windows.h"

#include "ui/queue_viewer_window.h"
#include "ui/tests/attribute_store_fixture.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace ptl;
using test::AttributeStoreTest;
using test::onModal;
using test::readAll;

TEST_F(AttributeStoreTest, ViewShowsThePairsTitledWithTheFileName) {
  // Before INIT, VIEW shows a message with an empty caption instead of a window.
  store.VIEW();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Attribute object not initialized");
  EXPECT_EQ(port.shown[0].caption, "");

  store.INIT("browse", folder());
  store.ADD("Rows", "20");
  store.ADD("Font", "Sans");
  QString title;
  int rows = -1;
  onModal([&](QWidget* w) {
    auto* v = qobject_cast<QueueViewWindow*>(w);
    ASSERT_TRUE(v);
    title = v->windowTitle();
    // Two rows, one for each pair added.
    rows = v->list()->model()->rowCount();
    EXPECT_EQ(v->list()->model()->headerData(0, Qt::Horizontal).toString(), "Att:attribute");
  });
  store.VIEW();
  EXPECT_EQ(title.toStdString(), store.FILENAME());
  EXPECT_EQ(rows, 2);
}

TEST_F(AttributeStoreTest, EditChangesAValueAndSaveStoresIt) {
  store.INIT("browse", folder());
  store.ADD("Font", "Sans");
  store.ADD("Rows", "20");
  store.SAVE();
  // Unsaved changes are dropped: the window shows the file's pairs.
  store.SET("Rows", "99");
  // makeEditWindow reloads the file, so the unsaved "99" is gone both from the list and from the
  // store itself.
  auto w = makeEditWindow(store);
  w->show();
  EXPECT_EQ(w->windowTitle(), "browse");
  // The window's controls are found by object names that begin with "?".
  QTableView* list = w->findChild<QTableView*>("?WORKATTIBUTEQ");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->currentIndex().row(), 0) << "the first row is selected";
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "20");
  EXPECT_EQ(store.VALUE("Rows"), "20");

  // Enter on the list edits the highlighted row; OK stores the typed value in it.
  list->setCurrentIndex(list->model()->index(1, 0));
  QString prompt;
  onModal([&](QWidget* edit) {
    ASSERT_TRUE(qobject_cast<AttributeEditWindow*>(edit));
    prompt = edit->findChild<QLabel*>("?ATTRIBUTEPROMPT")->text();
    auto* value = edit->findChild<QLineEdit*>("?EDITVALUE");
    EXPECT_EQ(value->text(), "20");
    value->selectAll();
    QTest::keyClicks(value, "35");
    edit->findChild<QPushButton*>("?OK")->click();
  });
  // Return on the list opens the edit window for row 1. The callback replaces "20" with "35" and
  // presses OK.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(prompt, "Rows:");
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "35");
  EXPECT_EQ(list->currentIndex().row(), 1) << "the edited row is selected again";
  // The change lives only in the window's list until Save.
  EXPECT_EQ(store.VALUE("Rows"), "20") << "nothing is stored before Save";

  // Cancel in the window "Edit" changes nothing.
  onModal([&](QWidget* edit) {
    ASSERT_TRUE(edit);
    edit->findChild<QLineEdit*>("?EDITVALUE")->setText("77");
    edit->findChild<QPushButton*>("?Cancel")->click();
  });
  // Edit opens the same edit window for the current row, still row 1.
  w->findChild<QPushButton*>("?Edit")->click();
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "35");

  // Save closes the window and stores the list's values both in the store and in the file.
  w->findChild<QPushButton*>("?Save")->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(store.VALUE("Rows"), "35");
  EXPECT_NE(readAll(file("browse")).find("<value>35</value>"), std::string::npos);
}

TEST_F(AttributeStoreTest, CancelLeavesThePairsAsTheFileHasThem) {
  store.INIT("browse", folder());
  store.ADD("Rows", "20");
  store.SAVE();
  const std::string before = readAll(file("browse"));
  bool opened = false;
  onModal([&](QWidget* w) {
    auto* attrs = qobject_cast<AttributesWindow*>(w);
    ASSERT_TRUE(attrs);
    opened = true;
    attrs->findChild<QPushButton*>("?Cancel")->click();
  });
  // EDIT reloads from the file, so this unsaved value is lost; Cancel then leaves the file byte
  // for byte as before.
  store.SET("Rows", "1");
  store.EDIT();
  EXPECT_TRUE(opened);
  EXPECT_EQ(store.VALUE("Rows"), "20") << "EDIT reloaded the file";
  EXPECT_EQ(readAll(file("browse")), before);
}

// Pictures of the two windows for a person to look at (not compared).
TEST_F(AttributeStoreTest, PicturesOfTheWindows) {
  // The pictures go to the test's artifact folder.
  const std::filesystem::path shots = test::artifactDir(dir);
  store.INIT("browse", folder());
  for (auto [name, value] : {std::pair{"FontFace", "DejaVu Sans"},
                             {"FontSize", "9"},
                             {"MaxRows", "500"},
                             {"ShowDeleted", "0"},
                             {"Separator", ";"}})
    store.ADD(name, value);
  store.SAVE();
  auto w = makeEditWindow(store);
  w->show();
  // Row 1 is selected so that the picture shows a highlighted row.
  w->list()->setCurrentIndex(w->list()->model()->index(1, 0));
  // Pending layout and paint events are run before the window is grabbed.
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString((shots / "attributes.png").string())));

  AttributeEditWindow edit("FontSize", "9");
  edit.show();
  QApplication::processEvents();
  EXPECT_TRUE(edit.grab().save(QString::fromStdString((shots / "attribute-edit.png").string())));
}

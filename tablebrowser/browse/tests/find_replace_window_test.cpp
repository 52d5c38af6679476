/*
 * Drives the Find and Replace window of a table browse from the keyboard, then checks what the
 * list highlights and what the file holds afterwards. The fixture fills the camp table with 300
 * records, so a browse opens with only part of the file read, and then opens the catalogue. Each
 * test opens a browse and presses on a column to bind the find to it. It then uses the key helper
 * to press F3 or Ctrl+F, with a callback that fills in the window once it opens. Results are read
 * back from the list model, the test port's recorded messages, the column settings and the saved
 * browse file.
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/picture.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/browse/find_replace_window.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/browse/tests/browse_tools_support.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "ui/attribute_store.h"
#include "ui/tests/window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// Writes i as three base-36 digits, most significant first, so 205 gives "05P" (205/1296 is 0,
// 205/36 is 5, 205%36 is 25). The width is fixed and digits come before letters, so the codes sort
// in the order of i; values from 46656 up wrap around.
std::string campCode(int i) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36]};
}

class FindReplaceWindowTest : public test::BrowseCatalogueTest {
protected:
  // All 300 inserts share one transaction, which is committed before the table is closed and the
  // catalogue opened, so each test's browse sees every record.
  void SetUp() override {
    BrowseCatalogueTest::SetUp();
    // More camps than a browse loads at once: the list is read a page at a time.
    auto& c10 = session->access<FLC10>();
    ASSERT_EQ(c10.open(), Level::Benign);
    {
      Transaction tx(c10.database());
      for (int i = 0; i < 300; ++i) {
        c10.record.clear();
        c10.record.CampCode = campCode(i);
        c10.record.CampDesc = "Camp " + std::to_string(i);
        ASSERT_EQ(c10.insert(), Level::Benign);
      }
      ASSERT_TRUE(tx.commit());
    }
    c10.close();
    openCatalogue();
  }

  // Makes the browse the active window and waits for it, so that key clicks sent to its list reach
  // it.
  std::unique_ptr<TableBrowseWindow> open(const std::string& label) {
    auto w = BrowseCatalogueTest::open(label);
    QApplication::setActiveWindow(w.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
  }

  // Gives the position of the column whose field name equals header, or -1 when none does; callers
  // assert it is not negative before using it.
  static int columnOf(TableBrowseWindow& w, const std::string& header) {
    const auto& columns = w.list().columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c].RECORDFIELDNAME == header)
        return static_cast<int>(c);
    return -1;
  }
  // Presses the mouse on a column of the highlighted row: the column Ctrl+F searches.
  static void pressOn(TableBrowseWindow& w, int column) {
    QTableView* v = w.view();
    // currentRow can be negative when no row is highlighted; the press then lands on the first
    // row.
    QModelIndex i = v->model()->index(std::max(0, w.currentRow()), column);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
  }
  // A key pressed in the list. The browse is made the active window first: the offscreen platform
  // does not give it back by itself when a window over it closes.
  // The window to come is acted on by `act` (see test::onModal).
  static void key(TableBrowseWindow& w, Qt::Key k, Qt::KeyboardModifiers mods = {},
                  std::function<void(QWidget*)> act = {}) {
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    // The callback is registered before the key is clicked, since the window it handles opens from
    // within that key press.
    if (act)
      test::onModal(std::move(act));
    QTest::keyClick(w.view(), k, mods);
  }
  static std::string highlighted(TableBrowseWindow& w, int column) {
    return w.list().model()->text(w.currentRow(), column);
  }
};

// A null window or a missing child gives null and records a failure that names the child.
template <class T> T* child(QWidget* w, const char* name) {
  T* c = w ? w->findChild<T*>(name) : nullptr;
  EXPECT_NE(c, nullptr) << name;
  return c;
}

TEST_F(FindReplaceWindowTest, FindsBeyondTheLoadedPageThenReplacesAll) {
  auto w = open("FLC10");
  // The file is not fully loaded and the model holds fewer than 200 rows, so Camp 205 and the
  // later matches lie beyond the loaded page.
  ASSERT_FALSE(w->list().fileLoaded());
  ASSERT_LT(w->list().model()->rowCount(), 200);
  const int desc = columnOf(*w, "CampDesc");
  ASSERT_GE(desc, 0);
  auto* findButton = w->findChild<QToolButton*>("?FIND");
  ASSERT_TRUE(findButton->isEnabled());
  EXPECT_FALSE(findButton->isChecked());

  // F3 with no find active opens the window, for the column last pressed.
  pressOn(*w, desc);
  bool opened = false;
  key(*w, Qt::Key_F3, {}, [&](QWidget* m) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->objectName(), "P29$FINDWINDOW");
    EXPECT_EQ(m->windowTitle(), "Find and Replace");
    EXPECT_EQ(child<QLabel>(m, "?FIELDNAME")->text(), "CampDesc");
    EXPECT_FALSE(child<QLineEdit>(m, "?THISREPLACESTRING")->isVisible());
    EXPECT_TRUE(child<QRadioButton>(m, "?FINDTYPE1")->isChecked());
    EXPECT_EQ(child<QPushButton>(m, "?FINDBUTTON")->text(), "&Find");
    // With find type 3, "camp 2?5" matches Camp 205 despite the case, the question mark standing
    // for the middle digit; the next match is Camp 215.
    child<QLineEdit>(m, "?THISFINDSTRING")->setText("camp 2?5");
    child<QRadioButton>(m, "?FINDTYPE3")->click();
    opened = true;
    child<QPushButton>(m, "?FINDBUTTON")->click();
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(highlighted(*w, desc), "Camp 205");
  EXPECT_TRUE(findButton->isChecked()) << "the find is active";
  w->grab().save(
      QString::fromStdString((test::artifactDir(dir) / "browse_find_active.png").string()));
  // F3 goes on past the page loaded at open.
  key(*w, Qt::Key_F3);
  EXPECT_EQ(highlighted(*w, desc), "Camp 215");

  // Ctrl+F on the same column: its settings come back; replace mode, then "All".
  port.answerChoice(3);
  bool shot = false;
  key(*w, Qt::Key_F, Qt::ControlModifier, [&](QWidget* m) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(child<QLineEdit>(m, "?THISFINDSTRING")->text(), "camp 2?5");
    EXPECT_TRUE(child<QRadioButton>(m, "?FINDTYPE3")->isChecked());
    child<QCheckBox>(m, "?THISREPLACE")->click();
    EXPECT_TRUE(child<QLineEdit>(m, "?THISREPLACESTRING")->isVisible());
    EXPECT_EQ(child<QPushButton>(m, "?FINDBUTTON")->text(), "&Replace");
    child<QLineEdit>(m, "?THISREPLACESTRING")->setText("Done");
    m->grab().save(
        QString::fromStdString((test::artifactDir(dir) / "find_and_replace.png").string()));
    shot = true;
    child<QPushButton>(m, "?FINDBUTTON")->click();
  });
  ASSERT_TRUE(shot);
  // The last two messages are the question, holding the column, the find text and the replace
  // text, and then the count of records changed.
  ASSERT_GE(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[port.shown.size() - 2].text,
            "CampDesc||Replace: camp 2?5|With:         Done");
  // Nine records: the highlighted Camp 215 and the eight matches after it up to Camp 295, since
  // the earlier F3 had already passed 205.
  EXPECT_EQ(port.shown.back().text, "Number of records changed: 9");
  EXPECT_EQ(port.shown.back().caption, "Replaced");
  EXPECT_FALSE(findButton->isChecked()) << "All ends the find";
  EXPECT_EQ(highlighted(*w, desc), "Done") << "the last record written is shown";
  EXPECT_EQ(w->list().model()->text(w->currentRow(), 0), campCode(295));

  // 205 was passed over before "All"; 215 to 295 were replaced; the rest stay.
  auto& c10 = session->access<FLC10>();
  ASSERT_EQ(c10.open(), Level::Benign);
  int done = 0;
  // Walks the whole table in code order and counts every record whose description is now Done.
  Cursor c(c10.table(), FLC10::CampCodeKey);
  FLC10 rec;
  while (c.next(&rec))
    done += rec.CampDesc == "Done" ? 1 : 0;
  EXPECT_EQ(done, 9);
  c10.record.CampCode = campCode(205);
  ASSERT_EQ(c10.fetch(FLC10::CampCodeKey), Level::Benign);
  EXPECT_EQ(c10.record.CampDesc, "Camp 205");
  c10.close();

  // The column keeps its settings with the table's other settings.
  const ColumnNameQType& kept = w->list().columns()[static_cast<std::size_t>(desc)];
  EXPECT_EQ(kept.REPLACE, 1);
  EXPECT_EQ(kept.FINDTYPE, 3);
  EXPECT_EQ(kept.FINDSTRING, "camp 2?5");
  EXPECT_EQ(kept.REPLACESTRING, "Done");
  w->close();
  // The file is read only after the window is closed, which is when the browse settings are
  // written.
  const std::string saved =
      test::readAll(std::filesystem::path(session->dataDir) / "FLC10_browse.xml");
  EXPECT_NE(saved.find("<colfindstring>camp 2?5</colfindstring>"), std::string::npos) << saved;
}

TEST_F(FindReplaceWindowTest, ADateIsTypedAsADateAndSearchedByItsDay) {
  auto& a01 = session->access<FLA01>();
  ASSERT_EQ(a01.open(), Level::Benign);
  const Picture d6 = Picture::parse("@d6");
  const char* dates[] = {"05/01/2024", "07/02/2024", "05/01/2024", "09/03/2024"};
  for (int i = 0; i < 4; ++i) {
    a01.record.clear();
    a01.record.AnimalCode = "A" + std::to_string(i);
    // The dates are read with the @d6 picture; the first and third records share a day, and only
    // A1 holds 07/02/2024.
    a01.record.PurchaseDate = *parseDate(d6, dates[i]);
    ASSERT_EQ(a01.insert(), Level::Benign);
  }
  a01.close();
  const std::int32_t wanted = *parseDate(d6, "07/02/2024");

  auto w = open("FLA01");
  const int date = columnOf(*w, "PurchaseDate");
  ASSERT_GE(date, 0);
  const std::string picture = w->list().columns()[static_cast<std::size_t>(date)].FIELDPICTURE;
  pressOn(*w, date);
  key(*w, Qt::Key_F, Qt::ControlModifier, [&](QWidget* m) {
    ASSERT_NE(m, nullptr);
    // The search text is formatted with the column's own picture, so the test holds whatever date
    // picture the column has.
    child<QLineEdit>(m, "?THISFINDSTRING")
        ->setText(QString::fromStdString(formatDate(picture, wanted)));
    child<QPushButton>(m, "?FINDBUTTON")->click();
  });
  EXPECT_EQ(w->list().model()->text(w->currentRow(), 0), "A1");
  // The typed date is kept as its day number, not as the text typed.
  EXPECT_EQ(w->list().columns()[static_cast<std::size_t>(date)].FINDSTRING, std::to_string(wanted))
      << "kept as the day number";

  // Replacing a column of the sort order warns first; a text that is no date is refused where it
  // was typed and the window stays.
  const int code = columnOf(*w, "AnimalCode");
  pressOn(*w, code);
  bool closed = false;
  port.answerChoice(4); // Cancel at the question
  key(*w, Qt::Key_F, Qt::ControlModifier, [&](QWidget* m) {
    ASSERT_NE(m, nullptr);
    child<QLineEdit>(m, "?THISFINDSTRING")->setText("A3");
    child<QCheckBox>(m, "?THISREPLACE")->click();
    child<QLineEdit>(m, "?THISREPLACESTRING")->setText("A9");
    child<QPushButton>(m, "?FINDBUTTON")->click();
    // Checked inside the callback, straight after the click, to see that the window closed once
    // Cancel answered the question.
    closed = !m->isVisible();
  });
  EXPECT_TRUE(closed);
  // Looks through every recorded message for the warning that names the sort order's key.
  bool warned = false;
  for (const auto& s : port.shown)
    warned = warned || (s.caption == "Warning" &&
                        s.text == "A01:AnimalCode is part of the sort order:||+A01:AnimalCode||"
                                  "Changing this column will change the browse sequence");
  EXPECT_TRUE(warned);
  EXPECT_EQ(port.shown.back().caption, "Confirm");
  EXPECT_FALSE(w->findChild<QToolButton*>("?FIND")->isChecked()) << "Cancel ends the find";

  // The first column stays in view over the others: a press on it counts as well.
  QTableView* fixed = w->findChild<QTableView*>("?LIST:FIXED");
  ASSERT_NE(fixed, nullptr);
  pressOn(*w, date);
  ASSERT_EQ(w->lastMouseColumn(), date);
  // The fixed view shows only the first column, so a press there can only reach AnimalCode at
  // column 0; the date column pressed just before makes the change visible.
  ASSERT_EQ(code, 0);
  QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {},
                    fixed->visualRect(fixed->model()->index(w->currentRow(), 0)).center());
  EXPECT_EQ(w->lastMouseColumn(), code);

  pressOn(*w, date);
  port.shown.clear();
  key(*w, Qt::Key_F, Qt::ControlModifier, [&](QWidget* m) {
    ASSERT_NE(m, nullptr);
    // A text that does not parse as a date: a message is shown and the window stays open.
    child<QLineEdit>(m, "?THISFINDSTRING")->setText("31/02/2024x");
    child<QPushButton>(m, "?FINDBUTTON")->click();
    EXPECT_TRUE(m->isVisible()) << "refused: the window stays";
  });
  ASSERT_FALSE(port.shown.empty());
  // The column still holds the day number from the first find, since the refused text did not
  // replace it.
  EXPECT_EQ(w->list().columns()[static_cast<std::size_t>(date)].FINDSTRING, std::to_string(wanted));
}

} // namespace

#include "transactions/treatments/single_treatments_windows.h"

#include "masters/tables/accounts_windows.h"
#include "masters/tables/treatments_windows.h"
#include "platform/windows/record_list.h"
#include "transactions/treatments/tests/single_treatments_fixture.h"

#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

using namespace ptl;
using namespace ptl::test::single_treatments;

namespace {

TEST_F(SingleTreatmentTest, TheWindowPostsARowTypedInTheListAndKeepsTheTotals) {
  addAnimal("A1", "5"); // disagrees with its lines: corrected when shown
  addMixLine("A1", "10");
  addAnimal("B2", "7");
  addMixLine("B2", "7");
  AnimalLinesBrowse& w = open(makeAnimalTreatmentWindow(session));
  EXPECT_EQ(w.windowTitle(), "Veterinary treatments for A1");
  EXPECT_EQ(w.animalCode(), "A1");
  EXPECT_EQ(vetCosts("A1"), num("10.00"));
  auto* totalVet = w.findChild<QLineEdit*>("?LOC:TOTALVET");
  auto* totalCosts = w.findChild<QLineEdit*>("?LOC:TOTALCOSTS");
  ASSERT_TRUE(totalVet && totalCosts);
  EXPECT_EQ(totalVet->text(), "10.00");
  EXPECT_EQ(totalCosts->text(), "17.00");
  // The mix's line heads the list: it is not edited here.
  EXPECT_FALSE(w.findChild<QPushButton*>("?Change")->isEnabled());

  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 3).c_str(), "vet", "dip", "2.5"});
  std::vector<FLT10> got = singles("A1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Debit, num("30.00"));
  EXPECT_EQ(got[0].VetTreatCode.str(), "DIP");
  EXPECT_EQ(vetCosts("A1"), num("40.00"));
  EXPECT_EQ(totalVet->text(), "40.00");
  EXPECT_EQ(totalCosts->text(), "47.00");
  EXPECT_EQ(w.model()->rowCount(), 2);
  picture(w, "animal_treatments.png");

  // A row refused (without a dosage, dated before the purchase) is told and not written, and
  // stays as typed with the user in the cell to put right.
  struct Refused {
    LONG date;
    const char* dosage;
    int cell;
  };
  for (const Refused& r : {Refused{kBought + 4, "0", 6}, Refused{kBought - 4, "2", 0}}) {
    SCOPED_TRACE(r.cell);
    port.shown.clear();
    w.insertRecord();
    typeRow({formatDate("@d17", r.date).c_str(), "VET", "DIP", r.dosage}, Qt::Key_Return);
    ASSERT_EQ(port.shown.size(), 1u);
    if (r.cell == 6) {
      EXPECT_EQ(port.shown.back().text, "Dosage: type a value above 0.");
    }
    EXPECT_EQ(singles("A1").size(), 1u);
    ASSERT_TRUE(w.editing());
    EXPECT_EQ(editColumn(), r.cell);
    EXPECT_EQ(w.model()->text(w.editRow(), 3), "DIP");
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(w.editing());
  }

  // A date left empty is asked for, naming the column and the form it reads, and the user stays
  // in the cell.
  port.shown.clear();
  w.insertRecord();
  type("", Qt::Key_Tab);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text.rfind("Date: type the date as DD/MM/YYYY", 0), 0u)
      << port.shown[0].text;
  EXPECT_TRUE(w.editing());
  EXPECT_EQ(editColumn(), 0);
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(singles("A1").size(), 1u);
}

} // namespace

namespace {

// Tab on an account or a treatment code not on file opens its list beside the cell, wholly on the
// screen, at its normal size, and clear of the window's buttons: the first time (no place saved)
// as well as wherever and however the list was left (a maximized frame, its corner at the
// workspace's).
TEST_F(SingleTreatmentTest, TheAccountsAndTreatmentsOpenBesideTheCellThatAskedForThem) {
  addAnimal("A1");
  ScopedProcedure treatments(services.procedures(), "TREATMENTS", TREATMENTS);
  ScopedProcedure accounts(services.procedures(), "ACCOUNTS", ACCOUNTS);
  AnimalLinesBrowse& w = open(makeAnimalTreatmentWindow(session));
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  std::vector<QRect> buttons;
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->isVisible())
      buttons.push_back(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
  ASSERT_FALSE(buttons.empty());
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "left maximized" : "the first time");
    if (saved) {
      ini->updateWindow("Accounts", WindowPlace{0, 0, 400, 300, true});
      ini->updateWindow("Treatments", WindowPlace{0, 0, 400, 300, true});
    }
    w.insertRecord();
    typeRow({formatDate("@d17", kBought + 3).c_str()});
    for (const char* picker : {"Accounts", "Treatments"}) {
      SCOPED_TRACE(picker);
      QLineEdit* cellEditor = editor();
      ASSERT_TRUE(cellEditor && cellEditor->isVisible());
      const QRect cell(cellEditor->mapToGlobal(QPoint(0, 0)), cellEditor->size());
      QRect shown;
      bool maximized = true;
      QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<BrowseWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(list) << "the list did not open";
        EXPECT_EQ(list->objectName(), picker);
        shown = list->frameGeometry();
        maximized = list->isMaximized();
        // The screen as the user sees it: the window, and the list where it opened.
        QPixmap seen(screen.size());
        seen.fill(Qt::darkGray);
        QPainter paint(&seen);
        paint.drawPixmap(w.geometry().topLeft() - screen.topLeft(), w.grab());
        paint.drawPixmap(list->geometry().topLeft() - screen.topLeft(), list->grab());
        paint.end();
        seen.save(QString::fromStdString(
            (artifacts() / ("treatments_" + std::string(picker) + "_beside_cell" +
                            (saved ? "" : "_first") + ".png"))
                .string()));
        list->closeWindow();
      });
      // Nothing typed: the list opens, and closed without a choice leaves the user in the cell;
      // then the code on file goes on to the next cell.
      type("", Qt::Key_Tab);
      ASSERT_TRUE(shown.isValid());
      EXPECT_FALSE(maximized);
      EXPECT_TRUE(screen.contains(shown))
          << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
      EXPECT_FALSE(shown.intersects(cell)) << "the list covers its cell";
      // Beside the cell: no more than a small gap from it, across and down.
      const int across = std::max({0, shown.left() - cell.right(), cell.left() - shown.right()});
      const int down = std::max({0, shown.top() - cell.bottom(), cell.top() - shown.bottom()});
      EXPECT_LE(across, 12);
      EXPECT_LE(down, 12);
      for (const QRect& b : buttons)
        EXPECT_FALSE(shown.intersects(b)) << "the list covers the window's buttons";
      typeRow({std::string(picker) == "Accounts" ? "vet" : "dip"});
    }
    QTest::keyClick(editor(), Qt::Key_Escape);
    QApplication::processEvents();
  }
}

// A dosage the cell cannot take ("2,5") is told once, and the row stays in editing in the dosage
// with what was typed, however the cell is left: nothing is posted.
TEST_F(SingleTreatmentTest, ADosageRefusedInTheListKeepsTheRowInEditing) {
  addAnimal("A1", "0");
  AnimalLinesBrowse& w = open(makeAnimalTreatmentWindow(session));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
    QApplication::processEvents(); // a keystroke of its own, as the user's next one is
    w.insertRecord();
    typeRow({formatDate("@d17", kBought + 3).c_str(), "vet", "dip"}, Qt::Key_Tab);
    const int dosage = editColumn();
    port.shown.clear();
    type("2,5", key);
    ASSERT_TRUE(w.editing());
    EXPECT_EQ(editColumn(), dosage);
    EXPECT_EQ(editor()->text().toStdString(), "2,5");
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_NE(port.shown[0].text.find("\"2,5\""), std::string::npos) << port.shown[0].text;
    EXPECT_TRUE(singles("A1").empty());
    QTest::keyClick(editor(), Qt::Key_Escape);
  }
}

} // namespace

/*
 * Drives the two animal transaction windows over data written by the fixture. The lines window
 * shows one animal's lines with descriptions looked up from other files and debit and credit
 * totals. It offers no editing, and it can also be run as a look-up through ANIMTRANSFLT10. The
 * shared charges window joins each charge to its document and type, locates by look-up date, and
 * both procedures are registered by name.
 */
#include "data/dictionary.h"

#include "data/globals.h"
#include "masters/figures/animal_transactions_windows.h"
#include "masters/figures/tests/animal_transactions_fixture.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace ptl;
using namespace ptl::test;

// 31 A1 lines: 30 debits of 10.25 make 307.50, and the last one holds the credit of 3.50. A2's
// line must not show.
TEST_F(AnimalTransactionsTest, LinesOfOneAnimalWithTheirDescriptionsAndTotals) {
  addType(7, "Feeding");
  {
    auto& a = session.access<FLA10>();
    a.record.clear();
    a.record.AccCode = "FD";
    a.record.Description = "Feed bought";
    ASSERT_EQ(a.insert(), Level::Benign);
    auto& v = session.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = "V1";
    v.record.TreatDesc = "Dip";
    ASSERT_EQ(v.insert(), Level::Benign);
  }
  // Enough lines that the file-loaded list holds more than it shows.
  for (ULONG n = 1; n <= 30; ++n)
    addLine({"A1", n, "10.25", "0", 7, "FD"});
  addLine({"A1", 31, "0", "3.50", 9, "XX", "V1"});
  addLine({"A2", 32, "99.00", "0", 7, "FD"});
  placeAnimal("A1");
  // The language is set only while the window is built, so the title is fixed in language 2. It is
  // then reset for the rest of the test.
  tellUserLanguage(2);
  open(makeAnimalLinesWindow(session));
  tellUserLanguage(0);

  EXPECT_EQ(window->windowTitle(), "Transaksies vir  A1");
  ASSERT_EQ(window->model()->rowCount(), 31);
  EXPECT_EQ(total("?LOC:DEBIT"), "307.50");
  EXPECT_EQ(total("?LOC:CREDIT"), "3.50");
  // Columns 7, 9 and 12 are looked up: type 7 from FLT90, account FD from FLA10, treatment V1 from
  // FLV01.
  EXPECT_EQ(window->model()->text(0, 7), "Feeding");
  EXPECT_EQ(window->model()->text(0, 9), "Feed bought");
  EXPECT_EQ(window->model()->text(0, 12), "");
  // A line whose type and account have no record still shows, with blank descriptions.
  EXPECT_EQ(window->model()->text(30, 7), "");
  EXPECT_EQ(window->model()->text(30, 9), "");
  EXPECT_EQ(window->model()->text(30, 12), "Dip");
  EXPECT_EQ(window->model()->text(30, 4), "3.50");
  EXPECT_EQ(window->model()->text(30, 3), "") << "a zero debit shows blank";

  // Every editing and selecting button is hidden, so the list can only be viewed.
  for (const char* b : {"?Select", "?Insert", "?Change", "?Delete", "?Help"})
    EXPECT_FALSE(window->findChild<QPushButton*>(b)->isVisible()) << b;
  QTest::keyClick(window->list(), Qt::Key_Delete);
  // 32 records remain: the 31 A1 lines and A2's.
  EXPECT_EQ(session.access<FLT10>().records(), 32) << "nothing is deleted from here";
  window->resize(1000, 380);
  picture(*window, "animtransflt10.png");
  // The first window is destroyed before the procedure opens its own.
  window.reset();

  // Called as a look-up, it still offers no selection and Close answers 1.
  placeAnimal("");
  // The timer fires when events are next processed, which the test expects to happen inside
  // ANIMTRANSFLT10 while its window shows. It checks the visible AnimTransFLT10 window and closes
  // it, and fails if none is visible.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "AnimTransFLT10" && w->isVisible()) {
        auto* b = static_cast<BrowseWindow*>(w);
        EXPECT_EQ(b->model()->rowCount(), 0) << "no line without an animal";
        EXPECT_EQ(b->findChild<QLineEdit*>("?LOC:DEBIT")->text(), "0.00");
        EXPECT_FALSE(b->findChild<QPushButton*>("?Select")->isVisible());
        b->findChild<QPushButton*>("?Close")->click();
        return;
      }
    ADD_FAILURE() << "the window did not show";
  });
  // SelectRecord runs the procedure as a look-up; closing must still answer RequestCompleted.
  session.GLOBALREQUEST = SelectRecord;
  ANIMTRANSFLT10(session);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
}

TEST_F(AnimalTransactionsTest, SharedChargesShowTheirDocumentsTypeAndDescription) {
  addType(3, "Feeding costs");
  addType(4, "Interest");
  addDocument(100, 3, "Feed for camp 2");
  addDocument(101, 4, "Interest June");
  // AB12 gets three charges, one on document 555, which has no FLT01 record; XY99's charge must
  // not show.
  addCharge("AB12", 101, "230601", 0, 12.5f);
  addCharge("AB12", 100, "230515", 250, 80.25f);
  addCharge("AB12", 555, "230620", 10, 1.0f); // its document is gone
  addCharge("XY99", 100, "230515", 300, 99.0f);
  placeAnimal("AB12");
  open(makeAnimalSharedChargesWindow(session));

  EXPECT_EQ(window->windowTitle(), "Transactions for - (AB12    )");
  ASSERT_EQ(window->model()->rowCount(), 3) << "only this animal's charges";
  struct Row {
    const char* type;
    const char* description;
    const char* kg;
    const char* amount;
  } rows[] = {{"Feeding costs", "Feed for camp 2", "250", "80.25"},
              {"Interest", "Interest June", "", "12.50"},
              {"", "", "10", "1.00"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window->model()->text(i, 1), rows[i].type) << i;
    EXPECT_EQ(window->model()->text(i, 2), rows[i].description) << i;
    EXPECT_EQ(window->model()->text(i, 3), rows[i].kg) << i;
    EXPECT_EQ(window->model()->text(i, 4), rows[i].amount) << i;
  }
  // "2306" lands on row 1, whose look-up date is "230601".
  window->locate("2306");
  EXPECT_EQ(window->currentRow(), 1) << "the locator finds by the look-up date";
  EXPECT_EQ(window->findChild<QPushButton*>("?Close")->toolTip(), "To close this window");
  window->resize(700, 300);
  picture(*window, "animtransflt01.png");

  // A fresh registry shows that registerAnimalTransactionProcedures alone adds both names.
  ProcedureRegistry registry;
  registerAnimalTransactionProcedures(registry);
  for (const char* name : {"ANIMTRANSFLT10", "ANIMTRANSFLT01"})
    EXPECT_TRUE(registry.has(name)) << name;
}

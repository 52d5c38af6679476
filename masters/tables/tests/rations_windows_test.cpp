/*
 * Works the rations windows as a user would. In a ration's composition, feed lines are typed as a
 * code and a percentage, then priced and totalled. The rations list keeps rations and opens a
 * composition. Tests check the line files, the totals labels and the ration's stored cost per ton,
 * which closing a composition writes. Feed lookups go through the pick procedure given to compose,
 * so a test can count and answer them.
 */
#include "masters/tables/rations_windows.h"
#include "masters/tables/tests/rations_fixture.h"
#include "masters/tests/masters_test.h"
#include "platform/windows/testing/event_waits.h"

#include <QLabel>
#include <QTableView>

using namespace ptl;
using namespace ptl::test;

TEST_F(RationsTest, ARationComposedToAHundredPercentCostsTheSumOfItsLines) {
  compose("GROW");
  EXPECT_EQ(window->windowTitle(), "Ration Composition for Grower mix");
  // With no lines yet, both totals read zero and Insert is enabled.
  EXPECT_EQ(total("?LOC:TOTALPERC"), "0.0");
  EXPECT_EQ(total("?LOC:TOTALCOST"), "0.00");
  EXPECT_TRUE(insertEnabled());

  // Lower-case f1 is accepted, and the line is costed at 70 % of 2500, 1750.00.
  addLineInWindow("f1", "70");
  EXPECT_FALSE(window->editing()) << "Tab from the % reaches the cost and saves the line";
  EXPECT_EQ(line("GROW", "F1").FeedCost.toString(), "1750.00");
  addLineInWindow("F2", "25");
  // F2 at 25 % costs 300 and F3 at 5 % costs 400, bringing the totals to 100 % and 2,450.00; after
  // that Insert is disabled and the Insert key starts no row.
  addLineInWindow("F3", "5", Qt::Key_Return);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(window->model()->rowCount(), 3);
  EXPECT_EQ(window->model()->text(1, 1), "Lucerne hay");
  EXPECT_EQ(window->model()->text(2, 3), "400.00");
  EXPECT_EQ(total("?LOC:TOTALPERC"), "100.0");
  EXPECT_EQ(total("?LOC:TOTALCOST"), "2,450.00");
  EXPECT_FALSE(insertEnabled());
  QTest::keyClick(window->list(), Qt::Key_Insert);
  EXPECT_FALSE(window->editing()) << "no further line at 100 %";

  // Closing writes the summed 2450.00 to GROW's cost per ton.
  window->closeWindow();
  EXPECT_EQ(ration("GROW").RationCostPerTon.toString(), "2450.00");
}

TEST_F(RationsTest, ANewLineIsLimitedToWhatRemains) {
  addLine("GROW", "F1", "70.0", "1750.00");
  // F1 already takes 70 %, so a new line may take 0.1 to 30.
  compose("GROW");
  struct Case {
    const char* perc;
    bool taken;
  } cases[] = {{"0", false}, {"30.1", false}, {"0.04", false}, {"30", true}};
  window->findChild<QPushButton*>("?Insert")->click();
  type("F2", Qt::Key_Tab);
  for (const auto& c : cases) {
    port.shown.clear();
    type(c.perc, Qt::Key_Tab);
    if (c.taken) {
      EXPECT_TRUE(port.shown.empty());
      EXPECT_FALSE(window->editing());
      continue;
    }
    ASSERT_EQ(port.shown.size(), 1u) << c.perc;
    EXPECT_EQ(port.shown[0].text, "Minimum or Maximum Range exceeded");
    EXPECT_EQ(port.shown[0].caption, "Range Exceeded");
    EXPECT_EQ(port.shown[0].icon, Icon::None);
    EXPECT_EQ(editColumn(), 2) << "the user stays in the % cell";
  }
  // The accepted 30 % of F2's 1200 gives 360.00.
  EXPECT_EQ(line("GROW", "F2").FeedPerc.toString(), "30.0");
  EXPECT_EQ(line("GROW", "F2").FeedCost.toString(), "360.00");

  // Completed from the code cell, the line's percentage is tested as well: here the lines were
  // written elsewhere to more than 100 %.
  addRation("FIN", "Finisher", "0");
  addLine("FIN", "F1", "80.0", "2000.00");
  // FIN's lines total 110 %, so its composition opens with Insert disabled.
  addLine("FIN", "F2", "30.0", "360.00");
  window->closeWindow();
  compose("FIN");
  EXPECT_FALSE(insertEnabled());
  window->selectRow(1);
  window->changeRecord();
  port.shown.clear();
  // Return on row 1's code cell completes the line from there; F2's 30 % exceeds the 100 − 80 = 20
  // left to it, so the editor stays in column 0.
  type("F2", Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Range Exceeded");
  EXPECT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 0);
  QTest::keyClick(editor(), Qt::Key_Tab);
  // 20 fills the remaining share exactly, bringing FIN to 100 %.
  type("20", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(line("FIN", "F2").FeedPerc.toString(), "20.0");
  EXPECT_EQ(total("?LOC:TOTALPERC"), "100.0");
}

TEST_F(RationsTest, AnEditedLineMayTakeItsOwnShareAndIsCostedFromItsOwnFeed) {
  addLine("GROW", "F1", "80.0", "2000.00");
  // GROW is full at 80 + 20 %, and F2's stored cost of 0.00 shows whether the line is repriced
  // from its own feed.
  addLine("GROW", "F2", "20.0", "0.00");
  compose("GROW");
  EXPECT_FALSE(insertEnabled());

  // A code left on the protein lick loads its price; the next line still costs its own feed.
  window->selectRow(0);
  window->changeRecord();
  // F3 typed over row 0's code loads the protein lick's price into the editing row; Esc then drops
  // the change.
  type("F3", Qt::Key_Tab);
  QTest::keyClick(editor(), Qt::Key_Escape);

  window->selectRow(1);
  QRect cell = window->list()->visualRect(window->model()->index(1, 2));
  // A click and then a double click on row 1's % cell open the editor in that cell.
  QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(window->list()->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 2);
  // 20.1 is above F2's allowance of 100 − 80 = 20; the later 15 is priced from F2's 1200 per ton,
  // giving 180.00, not from the F3 price loaded earlier.
  type("20.1", Qt::Key_Return);
  EXPECT_EQ(port.shown.size(), 1u);
  EXPECT_TRUE(window->editing());
  type("15", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  FLF03 l = line("GROW", "F2");
  EXPECT_EQ(l.FeedPerc.toString(), "15.0");
  EXPECT_EQ(l.FeedCost.toString(), "180.00");
  EXPECT_EQ(total("?LOC:TOTALPERC"), "95.0");
  EXPECT_TRUE(insertEnabled());

  // Deleting a line frees its share.
  window->selectRow(0);
  // Deleting F1's row leaves only F2's 15 % and 180.00.
  QTest::keyClick(window->list(), Qt::Key_Delete);
  EXPECT_EQ(total("?LOC:TOTALPERC"), "15.0");
  EXPECT_EQ(total("?LOC:TOTALCOST"), "180.00");
}

TEST_F(RationsTest, AnUnknownFeedCodeOpensTheFeedsList) {
  int picks = 0;
  bool choose = false;
  // The pick runs where the feeds list would open: it counts calls, expects a SelectRecord
  // request, and either cancels or leaves F3 in the FLF01 buffer and completes.
  compose("GROW", [&](Session& s) {
    ++picks;
    EXPECT_EQ(s.GLOBALREQUEST, SelectRecord);
    if (!choose) {
      s.GLOBALRESPONSE = RequestCancelled;
      return;
    }
    auto& f = s.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = "F3";
    ASSERT_EQ(f.fetch(FLF01::FeedCodeKey), Level::Benign);
    s.GLOBALRESPONSE = RequestCompleted;
  });
  window->findChild<QPushButton*>("?Insert")->click();
  // ZZ is not a feed, so leaving the code calls the pick once; the pick cancels, the code cell is
  // emptied and the feed buffer stays blank.
  type("ZZ", Qt::Key_Tab);
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(editColumn(), 0) << "closing the list keeps the user in the code cell";
  EXPECT_EQ(editor()->text(), "");
  EXPECT_TRUE(session.buffer<FLF01>().FeedCode.blank());
  choose = true;
  // With choose set, the pick returns F3, editing moves to the % cell, and 10 % of 8000 gives
  // 800.00; the request is then reset to NoRequest.
  type("?", Qt::Key_Tab);
  EXPECT_EQ(editColumn(), 2);
  type("10", Qt::Key_Return);
  EXPECT_EQ(line("GROW", "F3").FeedCost.toString(), "800.00");
  EXPECT_EQ(session.GLOBALREQUEST, NoRequest);
}

TEST_F(RationsTest, ARationWithoutLinesCostsNothingOnceItsCompositionCloses) {
  compose("GROW");
  EXPECT_EQ(total("?LOC:TOTALCOST"), "0.00");
  EXPECT_FALSE(window->findChild<QPushButton*>("?Select")->isVisible());
  // Closing with no lines replaces GROW's 999.00 with 0.00.
  window->closeWindow();
  EXPECT_EQ(ration("GROW").RationCostPerTon.toString(), "0.00");
}

TEST_F(RationsTest, TheRationsListKeepsRationsAndOpensTheirComposition) {
  open(makeOldRationsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Feeding Rations");
  window->insertRecord();
  typeRow({"st1", "Starter"});
  EXPECT_FALSE(window->editing()) << "leaving the description saves the row";
  // The code was typed in lower case and is fetched as ST1.
  FLF02 r = ration("ST1");
  EXPECT_EQ(r.Description.str(), "Starter");

  // Lines written straight to the file: 60 % of 2500 plus 40 % of 1200, 1500 + 480 = 1980.
  addLine("ST1", "F1", "60.0", "1500.00");
  addLine("ST1", "F2", "40.0", "480.00");
  window->locate("ST1");
  ASSERT_EQ(window->model()->text(window->currentRow(), 0), "ST1");
  bool seen = false;
  // whenModal handles the composition when it opens modally: it checks the title and ST1's two
  // lines and closes it, which stores 1980.00.
  whenModal([&](BrowseWindow& c) {
    seen = true;
    EXPECT_EQ(c.windowTitle(), "Ration Composition for Starter");
    EXPECT_EQ(c.model()->rowCount(), 2);
    c.findChild<QPushButton*>("?Close")->click();
  });
  window->findChild<QPushButton*>("?Composition")->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(ration("ST1").RationCostPerTon.toString(), "1980.00");
  // The list shows the new cost once the composition's write is told to it.
  test::letTimersDueWithin(0);
  EXPECT_EQ(window->model()->text(window->currentRow(), 2), "1,980.00");
}

// A ration's composition opens from the rations list only for a user who may open it: denied, the
// user is told so.
TEST_F(RationsTest, TheCompositionOpensOnlyForAUserWhoMayOpenIt) {
  open(makeOldRationsWindow(session));
  window->locate("GROW");
  auto composition = [&] {
    // windowsOpenedBy returns the windows that the click opens.
    return windowsOpenedBy([&] { window->findChild<QPushButton*>("?Composition")->click(); });
  };
  // With RationComposition denied, no window opens and one refusal is counted.
  deny("RationComposition");
  EXPECT_EQ(composition(), std::vector<std::string>{});
  EXPECT_EQ(refusals, 1);
  // Denying OldRations, the list's own name, does not stop the composition, which opens with no
  // further refusal.
  deny("OldRations");
  EXPECT_EQ(composition().size(), 1u);
  EXPECT_EQ(refusals, 1);
}

TEST_F(RationsTest, DeletingARationTakesItsLinesUnlessDocumentsUseIt) {
  addLine("GROW", "F1", "100.0", "2500.00");
  addRation("FIN", "Finisher", "0");
  auto& doc = session.access<FLT01>();
  doc.record.clear();
  doc.record.DocumentNumber = 1;
  doc.record.RationCode = "FIN";
  // GROW has a line; FIN has none, but a document refers to it.
  ASSERT_EQ(doc.insert(), Level::Benign);

  open(makeOldRationsWindow(session));
  window->locate("GROW");
  // Deleting GROW also removes its line from FLF03.
  QTest::keyClick(window->list(), Qt::Key_Delete);
  EXPECT_EQ(session.access<FLF02>().records(), 1);
  EXPECT_EQ(session.access<FLF03>().records(), 0);

  window->locate("FIN");
  // FIN is refused because the document uses it, and it stays on file.
  window->deleteRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(session.access<FLF02>().records(), 1);
}

TEST_F(RationsTest, APickerLeavesTheChosenRationInTheCallersBuffer) {
  addRation("FIN", "Finisher", "1234.50");
  session.buffer<FLF02>().clear();
  // With the buffer cleared, typing F locates FIN, and picking it leaves the whole record, cost
  // included, in the buffer.
  EXPECT_EQ(lookUp(makeOldRationsWindow(session), "F", true), RequestCompleted);
  EXPECT_EQ(session.buffer<FLF02>().RationCode.str(), "FIN");
  EXPECT_EQ(session.buffer<FLF02>().RationCostPerTon.toString(), "1234.50");
}

// The rations list and a ration's composition show their rows, and a line edited in place shows
// its cell in the editor (with pictures for a person to look at).

TEST_F(RationsTest, TheRationsAndACompositionShowTheirRows) {
  addLine("GROW", "F1", "70.0", "1750.00");
  addLine("GROW", "F2", "25.0", "300.00");
  addLine("GROW", "F3", "5.0", "400.00");
  addRation("FIN", "Finisher", "2210.40");

  open(makeOldRationsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Feeding Rations");
  // The list is in code order, FIN before GROW.
  EXPECT_EQ(column(0), (std::vector<std::string>{"FIN", "GROW"}));
  window->resize(560, 300);
  picture(*window, "oldrations.png");
  window->closeWindow();

  compose("GROW");
  EXPECT_EQ(column(0), (std::vector<std::string>{"F1", "F2", "F3"}));
  window->resize(560, 300);
  window->selectRow(1);
  window->changeRecord();
  // Row 1 is F2; Tab goes from the code straight to the % cell in column 2, so the feed
  // description in column 1 is not an edit stop.
  QTest::keyClick(editor(), Qt::Key_Tab);
  EXPECT_EQ(editColumn(), 2);
  EXPECT_EQ(editor()->text().trimmed(), "25.0");
  picture(*window, "rationcomposition.png");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
}

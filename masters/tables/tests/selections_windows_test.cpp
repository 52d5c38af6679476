/*
 * Tests the grade, sale-site and purchase-group look-up windows on three grades, two sale sites
 * and four purchase groups seeded per test. The Family table drives the same checks over all three
 * windows: caption, help topic, headers, tabs, buttons and tool tips. It also checks that typing
 * then Enter puts the chosen key in the session buffer, and that closing leaves that buffer
 * unchanged. Separate tests cover the purchase tabs' orders, opening without the select request,
 * empty files and calling each window by name.
 */
#include "masters/tables/selections_windows.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/framework/procedure_registry.h"

#include <QTabBar>
#include <QTableView>

using namespace ptl;

namespace {

class SelectionsTest : public test::WindowTest<> {
protected:
  SelectionsTest() : WindowTest("ptl-selections") {}

  // Mass is parsed from text and defaults to "0"; the price is always 15300.5.
  void addPurchase(ULONG group, int32_t date, const char* buyer, const char* site,
                   const char* mass = "0") {
    auto& b = session.access<FLB10>();
    b.record.clear();
    b.record.PurchaseGroup = group;
    b.record.PurchaseDate = date;
    b.record.BuyersCode = buyer;
    b.record.SaleSiteCode = site;
    b.record.GroupMass = *Number::parse(mass);
    b.record.PurchasePrice = *Number::parse("15300.5");
    ASSERT_EQ(b.insert(), Level::Benign);
  }
  void seed() {
    addGrade("A1", "Prime young");
    addGrade("B2", "Medium");
    addGrade("C3", "Older");
    addSaleSite("BFN", "Bloemfontein");
    addSaleSite("KMB", "Kimberley");
    addPurchase(7, dateFromYmd(2023, 5, 2), "PJ", "KMB", "1234.56");
    addPurchase(3, dateFromYmd(2023, 3, 9), "AB", "KMB");
    addPurchase(5, dateFromYmd(2023, 1, 20), "PJ", "BFN");
    addPurchase(9, dateFromYmd(2022, 11, 4), "ZZ", "BFN");
    // Clearing all three buffers lets chosen() see only what a pick put there.
    session.buffer<FLG01>().clear();
    session.buffer<FLS01>().clear();
    session.buffer<FLB10>().clear();
  }
};

// One row per look-up window. It holds the expected window texts, what to type to reach a row, and
// how to read the chosen key back from the session.
struct Family {
  const char* procedure;
  std::unique_ptr<BrowseWindow> (*make)(Session&);
  const char* caption;
  const char* status;
  std::vector<const char*> headers;
  std::vector<const char*> tabs; // empty: one untitled tab, not shown
  const char* typed;             // locates the second row of the first order
  // Reads the picked key from the session buffer as text; character codes go through clipped
  // before comparing.
  std::function<std::string(Session&)> chosen;
  const char* expected;
};

// Grades sort A1, B2, C3, and "b" reaches B2. Sites sort BFN, KMB, and "k" reaches KMB. Purchase
// groups sort 3, 5, 7, 9, and "4" reaches 5, the first not below 4.
const Family kFamily[] = {
    {"SelectFLG01",
     makeSelectGradeWindow,
     "Select a Grade",
     "List of Grades",
     {"Cd", "Description"},
     {},
     "b",
     [](Session& s) { return std::string(clipped(s.buffer<FLG01>().GradeCode.view())); },
     "B2"},
    {"SelectFLS01",
     makeSelectSaleSiteWindow,
     "Select a Sale Site",
     "List fo Sales Sites",
     {"Code", "Description"},
     {},
     "k",
     [](Session& s) { return std::string(clipped(s.buffer<FLS01>().SaleSiteCode.view())); },
     "KMB"},
    {"SelectFLB10",
     makeSelectPurchaseGroupWindow,
     "Select a Purchase Group",
     "List of Purchases",
     {"Group", "Date", "Mass", "Price", "Add Costs", "Buyer", "SaleSt"},
     {"Purchase Group", "Buyers", "Sale Sites"},
     "4",
     [](Session& s) { return std::to_string(s.buffer<FLB10>().PurchaseGroup); },
     "5"},
};

} // namespace

TEST_F(SelectionsTest, EachLookUpShowsItsListAndHandsTheChosenRecordToItsCaller) {
  seed();
  for (const Family& f : kFamily) {
    SCOPED_TRACE(f.procedure);
    BYTE response = runModal(f.make(session), SelectRecord, [&](BrowseWindow& w) {
      EXPECT_EQ(w.windowTitle().toStdString(), f.caption);
      EXPECT_EQ(w.identity().procedure, f.procedure);
      EXPECT_EQ(w.identity().helpTopic, f.procedure);
      EXPECT_EQ(w.list()->statusTip().toStdString(), f.status);
      ASSERT_EQ(w.model()->columnCount(), static_cast<int>(f.headers.size()));
      for (std::size_t c = 0; c < f.headers.size(); ++c)
        EXPECT_EQ(
            w.model()->headerData(static_cast<int>(c), Qt::Horizontal, Qt::DisplayRole).toString(),
            f.headers[c]);
      auto* tabs = w.findChild<QTabBar*>("?CurrentTab");
      // The tab bar is visible only for a family that lists tabs.
      EXPECT_EQ(tabs->isVisibleTo(&w), !f.tabs.empty());
      for (std::size_t t = 0; t < f.tabs.size(); ++t)
        EXPECT_EQ(tabs->tabText(static_cast<int>(t)), f.tabs[t]);
      EXPECT_TRUE(shown(w, "?Select"));
      EXPECT_TRUE(shown(w, "?Close"));
      for (const char* hidden : {"?Insert", "?Change", "?Delete", "?Help"})
        EXPECT_FALSE(shown(w, hidden)) << hidden;
      EXPECT_EQ(w.findChild<QPushButton*>("?Select")->toolTip(), "Select the highlighted record");
      EXPECT_EQ(w.findChild<QPushButton*>("?Close")->toolTip(),
                "Close this window without selecting");
      picture(w, std::string(f.procedure) + ".png");
      QTest::keyClicks(w.list(), f.typed);
      QTest::keyClick(w.list(), Qt::Key_Return);
    });
    EXPECT_EQ(response, RequestCompleted);
    // The session's global response agrees with what runModal returned.
    EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(f.chosen(session), f.expected);

    // Closed without choosing: cancelled, and the buffer keeps what it held.
    response = runModal(f.make(session), SelectRecord, [](BrowseWindow& w) {
      // A row is highlighted before Close, so this shows that highlighting alone chooses nothing.
      w.selectRow(0);
      w.findChild<QPushButton*>("?Close")->click();
    });
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
    // The buffer still holds the first pick, not row 0.
    EXPECT_EQ(f.chosen(session), f.expected);
  }
}

TEST_F(SelectionsTest, PurchaseGroupsAreListedByNumberBuyerOrSaleSite) {
  seed();
  open(makeSelectPurchaseGroupWindow(session));
  using Texts = std::vector<std::string>;
  EXPECT_EQ(column(0), (Texts{"3", "5", "7", "9"}));
  // Row 2 is group 7, whose 1234.56 rounds to 1,235.
  EXPECT_EQ(window->model()->text(2, 2), "1,235") << "the mass without its decimals";
  // The price keeps two decimals and a thousands separator.
  EXPECT_EQ(window->model()->text(2, 3), "15,300.50");
  EXPECT_EQ(window->model()->text(2, 4), "") << "no additional costs show blank";

  auto* tabs = window->findChild<QTabBar*>("?CurrentTab");
  tabs->setCurrentIndex(1);
  // Buyers order AB, PJ, PJ, ZZ; the two PJ groups run by date, 5 on 2023-01-20 before 7 on
  // 2023-05-02.
  EXPECT_EQ(column(5), (Texts{"AB", "PJ", "PJ", "ZZ"}));
  EXPECT_EQ(column(0), (Texts{"3", "5", "7", "9"})) << "a buyer's groups by purchase date";
  // Typing a buyer's code finds the buyer's earliest purchase.
  QTest::keyClicks(window->list(), "pj");
  EXPECT_EQ(window->model()->text(window->currentRow(), 0), "5");

  tabs->setCurrentIndex(2);
  EXPECT_EQ(column(6), (Texts{"BFN", "BFN", "KMB", "KMB"}));
  // BFN holds 9 (2022-11-04) then 5; KMB holds 3 (2023-03-09) then 7. "K" therefore lands on 3.
  EXPECT_EQ(column(0), (Texts{"9", "5", "3", "7"}));
  QTest::keyClicks(window->list(), "K");
  EXPECT_EQ(window->model()->text(window->currentRow(), 0), "3");

  tabs->setCurrentIndex(0);
  EXPECT_EQ(column(0), (Texts{"3", "5", "7", "9"}));
}

TEST_F(SelectionsTest, OpenedWithoutTheSelectRequestItOnlyListsAndChangesNothing) {
  seed();
  for (const Family& f : kFamily) {
    SCOPED_TRACE(f.procedure);
    // Without SelectRecord, Select is hidden and closing still completes the request.
    BYTE response = runModal(f.make(session), NoRequest, [&](BrowseWindow& w) {
      EXPECT_FALSE(shown(w, "?Select"));
      w.selectRow(1);
      // Neither Enter, Delete nor Insert does anything in a look-up.
      for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Return})
        QTest::keyClick(w.list(), key);
      EXPECT_TRUE(w.isVisible());
      EXPECT_TRUE(port.shown.empty());
      w.closeWindow();
    });
    EXPECT_EQ(response, RequestCompleted);
  }
  // The counts match the seed, so Delete and Insert neither removed nor added a record.
  EXPECT_EQ(session.access<FLG01>().records(), 3);
  EXPECT_EQ(session.access<FLS01>().records(), 2);
  EXPECT_EQ(session.access<FLB10>().records(), 4);
}

TEST_F(SelectionsTest, AnEmptyFileGivesAnEmptyListThatCanOnlyBeClosed) {
  for (const Family& f : kFamily) {
    SCOPED_TRACE(f.procedure);
    BYTE response = runModal(f.make(session), SelectRecord, [](BrowseWindow& w) {
      EXPECT_EQ(w.model()->rowCount(), 0);
      // Selecting with no rows leaves the window open; closing it then cancels.
      w.selectCurrent();
      EXPECT_TRUE(w.isVisible()) << "nothing to select";
      w.closeWindow();
    });
    EXPECT_EQ(response, RequestCancelled);
  }
}

TEST_F(SelectionsTest, TheLookUpsAreCalledByName) {
  seed();
  ProcedureRegistry registry;
  registerSelectionProcedures(registry);
  for (const char* name : {"SELECTFLG01", "SELECTFLS01", "SELECTFLB10"}) {
    SCOPED_TRACE(name);
    // Picks the first row of each list: grade A1, site BFN and purchase group 3.
    whenModal([](BrowseWindow& w) {
      w.selectRow(0);
      w.selectCurrent();
    });
    session.GLOBALREQUEST = SelectRecord;
    ASSERT_TRUE(registry.call(name, session, &errors));
    EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
  }
  EXPECT_EQ(session.buffer<FLG01>().GradeCode, "A1");
  EXPECT_EQ(session.buffer<FLS01>().SaleSiteCode, "BFN");
  EXPECT_EQ(session.buffer<FLB10>().PurchaseGroup, 3u);
}

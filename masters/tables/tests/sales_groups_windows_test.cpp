/*
 * Tests the sales-group tag window and the sales-group and left-herd-reason pick windows against
 * FLS10 and FLO01 rows that each test writes itself. The fixture inserts rows through the test's
 * own session, but reads and changes stored flags through a second Session on the same dataDir, so
 * the checks see what is in the file rather than what the window's model holds. Each test opens a
 * window and drives it with clicks, keys or the tagging methods. It then compares the file's
 * flags, the model's cells and the messages collected in port.shown. Several checks wait on timers
 * or model resets, because the list rereads itself only after a write is reported to it.
 */
#include "masters/tables/sales_groups_windows.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/framework/procedure_registry.h"
#include "platform/records/store.h"
#include "platform/windows/testing/event_waits.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>

#include <map>

using namespace ptl;

namespace {

class SalesGroupsTest : public test::WindowTest<SalesGroupTagWindow> {
protected:
  SalesGroupsTest() : WindowTest("ptl-salesgroups") {}

  // Inserts one FLS10 row whose sold mass is 4120 plus the group, so group 20 stores 4140. Income
  // is always 98765.4 and OutType defaults to 2. A failed insert ends only this helper through its
  // ASSERT, not the calling test.
  void addGroup(LONG group, const char* client, const char* out, int32_t date, BYTE checked,
                BYTE outType = 2) {
    auto& s = session.access<FLS10>();
    // Clearing first stops fields set for the previous group from carrying over into this insert.
    s.record.clear();
    s.record.SalesGroup = group;
    s.record.ClientsCode = client;
    s.record.OutCode = out;
    s.record.OutDate = date;
    s.record.SoldMass = 4120 + static_cast<ULONG>(group);
    s.record.SalesIncome = *Number::parse("98765.4");
    s.record.OutType = outType;
    s.record.Checked = checked;
    ASSERT_EQ(s.insert(), Level::Benign);
  }
  // Groups 10 to 40: two clients, two left-herd reasons, one flag of a value other than 0 or 1.
  void seed() {
    addGroup(30, "KARAN", "SL", dateFromYmd(2023, 6, 1), 0);
    addGroup(10, "SPAR", "SO", dateFromYmd(2023, 2, 14), 1);
    addGroup(40, "KARAN", "SO", dateFromYmd(2023, 1, 3), 7);
    addGroup(20, "SPAR", "SL", dateFromYmd(2022, 12, 30), 0, 3);
    // Empties the session's FLS10 buffer, so a later look at buffer<FLS10>() shows only what a
    // pick window put there.
    session.buffer<FLS10>().clear();
  }
  // The stored flags by group, read by another session as another user would see them.
  std::map<LONG, int> flags() {
    Session other;
    other.dataDir = session.dataDir;
    auto& s = other.access<FLS10>();
    std::map<LONG, int> out;
    s.set(FLS10::SalesGroupKey);
    while (s.next() == Level::Benign)
      out[s.record.SalesGroup] = s.record.Checked;
    return out;
  }
  // Fetches the group by key in a separate session and rewrites its flag, as if another user
  // changed it after the window read the list.
  void setFlag(LONG group, BYTE flag) {
    Session other;
    other.dataDir = session.dataDir;
    auto& s = other.access<FLS10>();
    s.record.SalesGroup = group;
    ASSERT_EQ(s.fetch(FLS10::SalesGroupKey), Level::Benign);
    s.record.Checked = flag;
    ASSERT_EQ(s.update(), Level::Benign);
  }

  void addLeftHerdReason(const char* code, const char* desc) {
    auto& o = session.access<FLO01>();
    o.record.clear();
    o.record.OutCode = code;
    o.record.Description = desc;
    ASSERT_EQ(o.insert(), Level::Benign);
  }

  SalesGroupTagWindow& openTags() { return open(makeSalesGroupTagWindow(session)); }
  // Finds a group's row by the text of column 0; -1 means the list no longer holds it, which the
  // delete test waits for.
  int rowOf(LONG group) {
    for (int r = 0; r < window->model()->rowCount(); ++r)
      if (window->model()->text(r, 0) == std::to_string(group))
        return r;
    return -1;
  }
  // visualRect is in viewport coordinates, which is what the mouse helpers expect when given
  // list()->viewport().
  QPoint cellCentre(int row, int column = 0) {
    return window->list()->visualRect(window->model()->index(row, column)).center();
  }
  // Lets a right click waiting to be known as no double click do all it will do.
  static void waitOutDoubleClick() {
    ASSERT_TRUE(test::letTimersDueWithin(2 * QApplication::doubleClickInterval()));
  }
};

using Flags = std::map<LONG, int>;

} // namespace

// checkedIcon gives 1 only for a stored 1; every other byte tried here, including 0, 7 and 255,
// gives 2.
TEST(SalesGroupTagIcons, OnlyAStoredOneShowsTheTick) {
  for (int flag : {0, 2, 7, 255})
    EXPECT_EQ(checkedIcon(static_cast<BYTE>(flag)), 2) << flag;
  EXPECT_EQ(checkedIcon(1), 1);
}

TEST_F(SalesGroupsTest, TheTagListShowsEverySalesGroupByTheChosenTab) {
  seed();
  auto& w = openTags();
  EXPECT_EQ(w.windowTitle(), "Select a Sales Group");
  EXPECT_EQ(w.identity().procedure, "SelectFLS10");
  EXPECT_EQ(w.identity().helpTopic, "SelectFLS10");
  EXPECT_EQ(w.list()->statusTip(), "List of Sales Records");
  const char* headers[] = {"Group", "Cd", "Date", "Client", "Sold Mass", "Checked"};
  ASSERT_EQ(w.model()->columnCount(), 6);
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
  // The "Left Herd" caption stands over its two columns.
  auto* groups = w.findChild<QWidget*>("?ColumnGroups");
  ASSERT_NE(groups, nullptr);
  EXPECT_TRUE(groups->isVisibleTo(&w));
  EXPECT_EQ(groups->property(kHeadingsProperty).toStringList(), QStringList{"Left Herd"});
  // Group 20 stores 4120 + 20 = 4140, shown in column 4 with a thousands separator.
  EXPECT_EQ(w.model()->text(rowOf(20), 4), "4,140");
  picture(w, "SelectFLS10.png");

  // Only the tagging buttons and Finished are offered; nothing is selected, added or deleted.
  for (auto [name, text] : {std::pair{"?TagOne", "Tag one"},
                            {"?TagAll", "Tag all"},
                            {"?RemoveAll", "Remove all"},
                            {"?Close", "Finished"}}) {
    auto* b = w.findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(b->isVisibleTo(&w)) << name;
    EXPECT_EQ(b->text(), text);
    EXPECT_FALSE(b->icon().isNull()) << name;
  }
  EXPECT_EQ(w.findChild<QPushButton*>("?Close")->toolTip(), "Close this window without selecting");
  for (const char* name : {"?Select", "?Insert", "?Change", "?Delete"})
    EXPECT_FALSE(w.findChild<QPushButton*>(name)->isVisibleTo(&w)) << name;

  using Texts = std::vector<std::string>;
  auto* tabs = w.findChild<QTabBar*>("?CurrentTab");
  ASSERT_EQ(tabs->count(), 3);
  // For each tab: its caption, the group order it lists, text typed into the list, and the group
  // that typing makes current.
  struct Tab {
    const char* text;
    Texts order;
    const char* typed;
    const char* found;
  } tabCases[] = {{"Sales Group", {"10", "20", "30", "40"}, "25", "30"},
                  {"Clients", {"40", "30", "20", "10"}, "s", "20"},
                  {"Left Herd Reason", {"20", "30", "40", "10"}, "so", "40"}};
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(tabCases[t].text);
    tabs->setCurrentIndex(t);
    EXPECT_EQ(tabs->tabText(t), tabCases[t].text);
    EXPECT_EQ(column(0), tabCases[t].order);
    QTest::keyClicks(w.list(), tabCases[t].typed);
    EXPECT_EQ(w.model()->text(w.currentRow(), 0), tabCases[t].found);
  }
  // The file must still hold the seeded flags, including the 7 on group 40, after every tab change
  // and typed search.
  EXPECT_EQ(flags(), (Flags{{10, 1}, {20, 0}, {30, 0}, {40, 7}})) << "a tab changes no tag";

  // Enter neither selects nor closes, even when the caller asked for a choice.
  w.closeWindow();
  // The request is set before openTags, so this window opens as if its caller wanted a record
  // chosen.
  session.GLOBALREQUEST = SelectRecord;
  openTags();
  QTest::keyClick(window->list(), Qt::Key_Return);
  EXPECT_TRUE(window->isVisible());
  window->findChild<QPushButton*>("?Close")->click();
  // Finished ends the request as cancelled, not completed.
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
}

TEST_F(SalesGroupsTest, TagOneTurnsOverTheStoredFlagOfTheHighlightedGroup) {
  seed();
  auto& w = openTags();
  struct Step {
    LONG group;
    int stored; // what another user put there since the list was read; -1 nothing
    int after;
  } steps[] = {
      {20, -1, 1}, // untagged becomes tagged
      {20, -1, 0}, // and back: twice leaves it as it was
      {40, -1, 1}, // a flag other than 0 or 1 counts as untagged
      {30, 1, 0},  // the value in the file is turned over, not the one the row showed
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.group);
    // Writes behind the window's back, so the row shown and the stored flag differ when Tag one is
    // clicked.
    if (s.stored >= 0)
      setFlag(s.group, static_cast<BYTE>(s.stored));
    w.selectRow(rowOf(s.group));
    w.findChild<QPushButton*>("?TagOne")->click();
    // The list reads itself again once the tag written is told to it.
    test::letTimersDueWithin(0);
    EXPECT_EQ(flags()[s.group], s.after);
    EXPECT_EQ(w.model()->text(rowOf(s.group), 5), std::to_string(s.after))
        << "the list is read again";
    EXPECT_EQ(w.model()->text(w.currentRow(), 0), std::to_string(s.group))
        << "the row stays highlighted";
  }
  // A left double click on a row tags that row.
  QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, cellCentre(rowOf(10)));
  // Group 10 went from 1 to 0 by the double click; 20 was toggled twice back to 0, and 40 went
  // from 7 to 1.
  EXPECT_EQ(flags(), (Flags{{10, 0}, {20, 0}, {30, 0}, {40, 1}}));
  EXPECT_TRUE(w.isVisible()) << "a double click does not select";
  // No message was shown for any of these toggles.
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(SalesGroupsTest, TagOneReportsAGroupItCannotReadOrWrite) {
  seed();
  auto& w = openTags();
  // Another user deleted group 20 after the list was read.
  {
    // This session lives only in the block, so it is gone before the window tags.
    Session other;
    other.dataDir = session.dataDir;
    auto& s = other.access<FLS10>();
    s.record.SalesGroup = 20;
    ASSERT_EQ(s.fetch(FLS10::SalesGroupKey), Level::Benign);
    ASSERT_EQ(s.remove(), Level::Benign);
  }
  w.selectRow(rowOf(20));
  // tagOne is called directly, so the message it raises is checked without a button click in
  // between.
  w.tagOne();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Record Not Found");
  // The message names the group that could not be found.
  EXPECT_NE(port.shown[0].text.find("20"), std::string::npos) << port.shown[0].text;
  // The other user's delete was told to the list, which reads itself again.
  EXPECT_TRUE(test::waitUntil([&] { return rowOf(20) == -1; })) << "the list is read again";
  // Group 20 is absent and the other flags are as seeded.
  EXPECT_EQ(flags(), (Flags{{10, 1}, {30, 0}, {40, 7}}));

  // Another writer holds the file: the write fails, is reported and changes nothing.
  port.shown.clear();
  // A transaction begun through another session on the same file stands for a second writer
  // holding it.
  Session other;
  other.dataDir = session.dataDir;
  auto& held = other.access<FLS10>();
  ASSERT_EQ(held.useFile(), Level::Benign);
  Transaction hold(held.database());
  ASSERT_TRUE(hold.began());
  w.selectRow(rowOf(30));
  w.tagOne();
  // The user is asked whether to try again first, and gives up.
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
  EXPECT_EQ(port.shown[1].caption, "Record Update Error");
  // Releasing the hold before reading shows that the failed write left group 30 at 0.
  hold.rollback();
  EXPECT_EQ(flags()[30], 0);
}

TEST_F(SalesGroupsTest, TagAllAndRemoveAllChangeEveryGroupOrNone) {
  seed();
  auto& w = openTags();
  w.findChild<QPushButton*>("?TagAll")->click();
  // The flags are read right after the click, so Tag all has written every group by the time the
  // click returns.
  EXPECT_EQ(flags(), (Flags{{10, 1}, {20, 1}, {30, 1}, {40, 1}}));
  // The list reads itself again when the tags written are told to it.
  ASSERT_TRUE(test::waitUntil([&] { return w.model()->text(3, 5) == "1"; }));
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(w.model()->text(r, 5), "1") << "the list is read again";

  // While another writer holds the file, Remove all changes no group and says why.
  {
    Session other;
    other.dataDir = session.dataDir;
    auto& held = other.access<FLS10>();
    ASSERT_EQ(held.useFile(), Level::Benign);
    // The hold ends with this block, so the Remove all after it runs with the file free.
    Transaction hold(held.database());
    ASSERT_TRUE(hold.began());
    w.removeAll();
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
    // Given up, told once as not posted, to be tried again.
    EXPECT_EQ(port.shown[1].kind, "message");
    // rfind with a start position of 0 matches only at the beginning of the text, so this checks a
    // prefix.
    EXPECT_EQ(port.shown[1].text.rfind("Nothing was posted or changed: another user was writing", 0),
              0u)
        << port.shown[1].text;
  }
  // While the file was held, not one flag was cleared, not even part of the set.
  EXPECT_EQ(flags(), (Flags{{10, 1}, {20, 1}, {30, 1}, {40, 1}}));

  // With the hold gone, the same action clears every group.
  w.findChild<QPushButton*>("?RemoveAll")->click();
  EXPECT_EQ(flags(), (Flags{{10, 0}, {20, 0}, {30, 0}, {40, 0}}));
}

TEST_F(SalesGroupsTest, ARightClickTagsAllAndARightDoubleClickOnlyRemovesAll) {
  seed();
  auto& w = openTags();
  // Each reread of the list resets the model, so counting resets counts the times the list was
  // read again.
  QSignalSpy resets(w.model(), &QAbstractItemModel::modelReset);
  QTest::mouseClick(w.list()->viewport(), Qt::RightButton, {}, cellCentre(1));
  ASSERT_TRUE(test::waitUntil([&] { return resets.count() > 0; })) << "the click tagged all";
  // Lets the single right click's delayed action run out before the file and the reset count are
  // checked.
  waitOutDoubleClick();
  EXPECT_EQ(flags(), (Flags{{10, 1}, {20, 1}, {30, 1}, {40, 1}}));
  // One right click produced exactly one reread.
  EXPECT_EQ(resets.count(), 1);

  resets.clear();
  QTest::mouseDClick(w.list()->viewport(), Qt::RightButton, {}, cellCentre(2));
  // Remove all has already acted when the double click returns, before any pending single-click
  // action could run.
  EXPECT_EQ(flags(), (Flags{{10, 0}, {20, 0}, {30, 0}, {40, 0}}));
  waitOutDoubleClick();
  // After the single-click wait the flags are still all 0, so the first click of the double click
  // never tagged all later on.
  EXPECT_EQ(flags(), (Flags{{10, 0}, {20, 0}, {30, 0}, {40, 0}}));
  EXPECT_EQ(resets.count(), 1) << "one gesture, one action: the first click did not tag all";
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(SalesGroupsTest, AnEmptyFileHasNothingToTag) {
  auto& w = openTags();
  QSignalSpy resets(w.model(), &QAbstractItemModel::modelReset);
  w.tagOne();
  EXPECT_EQ(resets.count(), 0) << "Tag one on an empty list does nothing";
  w.tagAll();
  // Gives any reread 20 ms to arrive before the reset count is checked.
  test::letTimersDueWithin(20);
  // Tag all wrote nothing, so nothing tells the list to read itself again.
  EXPECT_EQ(resets.count(), 0) << "Tag all on an empty list changes nothing";
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(port.shown.empty());
  // Tag all created no rows in the empty file.
  EXPECT_EQ(session.access<FLS10>().records(), 0);
}

TEST_F(SalesGroupsTest, SalesGroupsAndLeftHerdReasonsArePicked) {
  seed();
  for (auto [code, desc] : {std::pair{"SL", "Slaughtered"}, {"SO", "Sold"}, {"DD", "Died"}})
    addLeftHerdReason(code, desc);
  // Cleared so the OutCode check after the picks shows the pick, not the last reason inserted.
  session.buffer<FLO01>().clear();

  struct Case {
    std::unique_ptr<BrowseWindow> (*make)(Session&);
    const char* procedure;
    const char* caption;
    const char* helpTopic;
    const char* status;
    std::vector<const char*> headers;
    const char* tab;
    const char* typed;
  } cases[] = {{makeSelectSalesGroupWindow,
                "SelectSalesGroup",
                "Select a Sales Group",
                "SelectFLB10",
                "",
                {"Sale Grp", "Code", "Date", "Income", "Out Type"},
                "Sales Group",
                "25"},
               {makeSelectLeftHerdReasonWindow,
                "SelectFLO01",
                "Select a Left Herd Reason",
                "SelectFLO01",
                "List of Left Herd Reasons",
                {"Cd", "Description"},
                "",
                "s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    // runModal opens the window with the SelectRecord request, runs the callback inside it and
    // returns the response.
    BYTE response = runModal(c.make(session), SelectRecord, [this, &c](BrowseWindow& w) {
      BrowseWindow* raw = &w;
      // Whatever is checked below, the window is not left open.
      QTimer::singleShot(0, raw, [raw] { raw->closeWindow(); });
      EXPECT_EQ(raw->windowTitle().toStdString(), c.caption);
      EXPECT_EQ(raw->identity().procedure, c.procedure);
      EXPECT_EQ(raw->identity().helpTopic, c.helpTopic);
      EXPECT_EQ(raw->list()->statusTip().toStdString(), c.status);
      ASSERT_EQ(raw->model()->columnCount(), static_cast<int>(c.headers.size()));
      for (std::size_t i = 0; i < c.headers.size(); ++i)
        EXPECT_EQ(raw->model()
                      ->headerData(static_cast<int>(i), Qt::Horizontal, Qt::DisplayRole)
                      .toString(),
                  c.headers[i]);
      auto* tabs = raw->findChild<QTabBar*>("?CurrentTab");
      EXPECT_EQ(tabs->tabText(0), c.tab);
      for (const char* name : {"?Select", "?Close"}) {
        auto* b = raw->findChild<QPushButton*>(name);
        EXPECT_TRUE(b->isVisibleTo(raw)) << name;
        EXPECT_FALSE(b->icon().isNull()) << name;
      }
      for (const char* name : {"?Insert", "?Change", "?Delete"})
        EXPECT_FALSE(raw->findChild<QPushButton*>(name)->isVisibleTo(raw)) << name;
      picture(*raw, std::string(c.procedure) + ".png");
      // In the sales-group list "25" makes 30 current; in the reasons list, which sorts DD, SL,
      // SO, "s" makes SL current. Return then picks them.
      QTest::keyClicks(raw->list(), c.typed);
      QTest::keyClick(raw->list(), Qt::Key_Return);
    });
    EXPECT_EQ(response, RequestCompleted);
  }
  // The picked sales group reaches the session's FLS10 buffer.
  EXPECT_EQ(session.buffer<FLS10>().SalesGroup, 30);
  EXPECT_EQ(session.buffer<FLO01>().OutCode, "SL");
  // Picking writes no flag; group 40 keeps its 7.
  EXPECT_EQ(flags(), (Flags{{10, 1}, {20, 0}, {30, 0}, {40, 7}})) << "picking tags nothing";
}

TEST_F(SalesGroupsTest, TheWindowsAreCalledByName) {
  seed();
  ProcedureRegistry registry;
  // Registers the procedures that the names below resolve to.
  registerSalesGroupProcedures(registry);
  for (const char* name : {"SELECTFLS10", "SELECTSALESGROUP", "SELECTFLO01"}) {
    SCOPED_TRACE(name);
    bool seen = false;
    // The callback runs on the next modal window and closes it without choosing, so each call ends
    // cancelled.
    whenModal([&seen](BrowseWindow& w) {
      seen = true;
      w.closeWindow();
    });
    session.GLOBALREQUEST = SelectRecord;
    ASSERT_TRUE(registry.call(name, session, &errors));
    EXPECT_TRUE(seen);
    EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
  }
}

/*
 * Drives the animal tag window through its buttons, tabs, mouse and procedure registry on the herd
 * the shared fixture seeds, and reads the stored flags back through a second session, as another
 * user of the data set would see them. The fixture opens the window on the test's session, reads
 * the listed codes from the window's model, and finds and clicks named buttons. After each click
 * it lets timers due at once run, so the list rereads itself after a write before anything is
 * checked. Each test opens the window first, and TearDown drops it before the base teardown runs.
 */
#include "transactions/lists/animal_tags_windows.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "masters/tables/code_tables_windows.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/lists/tests/animal_tags_fixture.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/field_codes.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace ptl;
using namespace ptl::test::tags;

namespace {

class AnimalTagWindowTest : public AnimalTagsTest {
protected:
  // The window was made on the fixture's session, so it goes first, while that session and the
  // data set are still in place.
  void TearDown() override {
    window.reset();
    AnimalTagsTest::TearDown();
  }

  AnimalTagWindow& openWindow() {
    window = makeSelectAnimalsWindow(*s);
    window->open(nullptr);
    // Without this a close would delete the window under the unique_ptr that owns it; the closing
    // test still asks the window whether it is visible after closing it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Makes the window the active one, so that the mouse and key events the tests send reach it.
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  std::vector<std::string> animalsListed() {
    std::vector<std::string> out;
    // Column 1 holds the animal code; column 0 holds the flag as stored, which is why A4 shows 7
    // before it is tagged.
    for (int r = 0; r < window->model()->rowCount(); ++r)
      out.push_back(window->model()->text(r, 1));
    return out;
  }
  QPushButton* button(const char* name) {
    // Uses EXPECT, not ASSERT, because the helper returns a value: a missing button records a
    // failure naming it and returns null.
    auto* b = window->findChild<QPushButton*>(name);
    EXPECT_TRUE(b) << name;
    return b;
  }
  void click(const char* name) {
    QPushButton* b = button(name);
    ASSERT_TRUE(b && b->isVisible()) << name;
    b->click();
    // The list reads itself again once the tags written are told to it.
    test::letTimersDueWithin(0);
  }
  // The tab index is the AnimalTagTab value itself, so this holds only while the window's tabs
  // keep the enum's order.
  void showTab(AnimalTagTab tab) {
    window->findChild<QTabBar*>("?SHEET1")->setCurrentIndex(static_cast<int>(tab));
  }
  // Gives the centre of the code cell of a row in the viewport's own coordinates, which is where
  // the mouse events below are sent.
  QPoint cellCentre(int row) {
    QTableView* v = window->list();
    return v->visualRect(window->model()->index(row, 1)).center();
  }
  void picture(QWidget& w, const std::string& name) {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    // Pictures go to the folder named by PTL_ARTIFACT_DIR when it is set, and otherwise to an
    // artifacts folder under the test's data folder.
    std::filesystem::path folder = out ? out : (dir / "artifacts").string();
    std::filesystem::create_directories(folder);
    // Pending paint and layout events run first, so the grab shows the window as it now stands.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / name).string())));
  }

  std::unique_ptr<AnimalTagWindow> window;
};

TEST_F(AnimalTagWindowTest, TabsShowTheirButtonsAndTagTheHerdTheyList) {
  // Group 2 and breed HF are put in their buffers before the window opens, so those tabs have a
  // pick to list by.
  s->buffer<FLB10>().PurchaseGroup = 2;
  s->buffer<FLR01>().BreedCode = "HF";
  AnimalTagWindow& w = openWindow();
  EXPECT_EQ(w.windowTitle(), "Select animals");
  // Only the four animals in the herd are listed; O1 and O2 are out of it.
  EXPECT_EQ(animalsListed(), (std::vector<std::string>{"A1", "A2", "A3", "A4"}));
  EXPECT_EQ(w.model()->text(3, 0), "7");
  picture(w, "select_animals.png");

  struct Case {
    AnimalTagTab tab;
    const char* title;
    const char* pickButton; // null: the tab picks nothing
    const char* tagButton;
    std::vector<std::string> listed;
  };
  // Each tab is shown in turn, starting from the flags the previous tab's tag left behind.
  const Case cases[] = {
      {AnimalTagTab::PurchaseGroup,
       "Animals from Purchase group: 2",
       "?CHPGROUP",
       "?TAGPGROUP",
       {"A2", "A4"}},
      {AnimalTagTab::Breed, "Animals of breed: HF", "?CHBREED", "?TAGBREED", {"A3", "A4"}},
      // No camp picked yet: the herd's animals with a blank camp.
      {AnimalTagTab::Camp, "Animals in Camp: ", "?CHCAMP", "?TAGCAMPANIM", {"A3"}},
      {AnimalTagTab::AnimalCode, "All animals", nullptr, "?TAGALLANIM", {"A1", "A2", "A3", "A4"}},
  };
  for (const Case& c : cases) {
    showTab(c.tab);
    EXPECT_EQ(w.windowTitle().toStdString(), c.title);
    EXPECT_EQ(animalsListed(), c.listed) << c.title;
    if (c.pickButton) {
      EXPECT_TRUE(button(c.pickButton)->isVisible()) << c.title;
    }
    EXPECT_EQ(button("?REMALLANIM")->isVisible(), c.tab == AnimalTagTab::AnimalCode) << c.title;
    click(c.tagButton);
    // Exactly the listed animals are tagged; the list shows the new flags.
    Flags f = flags();
    for (const Animal& x : kHerd) {
      if (x.status == kInHerd) {
        // A bulk tag replaces the earlier selection: an animal in the herd is flagged 1 exactly
        // when the current tab lists it. For example, after breed HF, A2 (tagged by group 2 the
        // step before) is back to 0.
        EXPECT_EQ(f[x.code] == 1, std::count(c.listed.begin(), c.listed.end(), x.code) == 1)
            << c.title << " " << x.code;
      }
    }
    // O1 is out of the herd and never listed, so it keeps its seeded flag 1 through every tag.
    EXPECT_EQ(f["O1"], 1);
    for (int r = 0; r < w.model()->rowCount(); ++r)
      EXPECT_EQ(w.model()->text(r, 0), "1") << c.title;
  }
  click("?REMALLANIM");
  // Remove all also clears O1, which no tag by tab touches.
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 0}, {"O2", 0}}));
}

TEST_F(AnimalTagWindowTest, APickedCampNarrowsTheListAndItsTagAndNamesTheWindow) {
  {
    auto& c = s->access<FLC10>();
    // Camps K1 and K2 go into the camp file so that the camp browse has rows to locate.
    for (const char* code : {"K1", "K2"}) {
      c.record.clear();
      c.record.CampCode = code;
      c.record.CampDesc = "Camp";
      ASSERT_EQ(c.insert(), Level::Benign);
    }
  }
  ScopedProcedure camps(services.procedures(), "CAMPS", CAMPS);
  AnimalTagWindow& w = openWindow();
  showTab(AnimalTagTab::Camp);
  bool picked = false;
  // Clicking the pick button blocks in the camp browse's modal loop, so the pick is queued to run
  // inside that loop once it starts.
  QTimer::singleShot(0, [&picked] {
    auto* camps = qobject_cast<BrowseWindow*>(QApplication::activeModalWidget());
    ASSERT_TRUE(camps);
    EXPECT_EQ(camps->objectName(), "Camps");
    camps->locate("K1");
    camps->selectCurrent();
    picked = true;
  });
  click("?CHCAMP");
  ASSERT_TRUE(picked);
  EXPECT_EQ(w.windowTitle(), "Animals in Camp: K1");
  EXPECT_EQ(animalsListed(), (std::vector<std::string>{"A1", "A4"}));
  // After the pick the list is reread, and the highlight is back on its first row.
  EXPECT_EQ(w.currentRow(), 0);
  picture(w, "select_animals_camp.png");
  click("?TAGCAMPANIM");
  EXPECT_EQ(flags(), (Flags{{"A1", 1}, {"A2", 0}, {"A3", 0}, {"A4", 1}, {"O1", 1}, {"O2", 0}}));

  // "Tag one" turns over the highlighted animal.
  w.selectRow(1);
  click("?TAGONEA");
  // Row 1 is A4, tagged by the camp tag, so turning it over gives 0.
  EXPECT_EQ(flags()["A4"], 0);
  EXPECT_EQ(w.model()->text(1, 0), "0");
}

TEST_F(AnimalTagWindowTest, TheMouseTagsOneRemovesAllOrTagsByTheTab) {
  AnimalTagWindow& w = openWindow();
  QWidget* cells = w.list()->viewport();
  // A left double click turns over the animal under it.
  QTest::mouseDClick(cells, Qt::LeftButton, {}, cellCentre(0));
  EXPECT_EQ(flags()["A1"], 1);
  EXPECT_EQ(w.currentRow(), 0);
  // A right double click removes every tag, and tags nothing after it.
  QTest::mouseClick(cells, Qt::RightButton, {}, cellCentre(1));
  QTest::mouseDClick(cells, Qt::RightButton, {}, cellCentre(1));
  QTest::mouseRelease(cells, Qt::RightButton, {}, cellCentre(1));
  // The wait covers twice the double-click interval, so a single click held back until that
  // interval ends would have run by now and tagged something.
  ASSERT_TRUE(test::letTimersDueWithin(2 * QApplication::doubleClickInterval()));
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 0}, {"O2", 0}}));
  // A single right click tags by the tab, once it is known to be no double click.
  QTest::mouseClick(cells, Qt::RightButton, {}, cellCentre(1));
  // A single right click acts only after the double-click interval has passed, so the test polls
  // for the result. On the all-animals tab it tags A1 to A4, while O1 stays at the 0 that remove
  // all left.
  EXPECT_TRUE(test::waitUntil([&] { return flags()["A2"] == 1; }));
  EXPECT_EQ(flags(), (Flags{{"A1", 1}, {"A2", 1}, {"A3", 1}, {"A4", 1}, {"O1", 0}, {"O2", 0}}));
}

TEST_F(AnimalTagWindowTest, CalledByNameOnTheCallersSessionItLeavesOnlyTheFlags) {
  ProcedureRegistry registry;
  registerTagListProcedures(registry);
  struct Case {
    BYTE request;
    BYTE response;
  };
  // A caller that asked for a choice hears that none was made; any other hears completed.
  for (Case c : {Case{NoRequest, RequestCompleted}, Case{SelectRecord, RequestCancelled}}) {
    setFlags(kSeeded);
    bool acted = false;
    QTimer::singleShot(0, [&acted] {
      auto* w = qobject_cast<AnimalTagWindow*>(QApplication::activeModalWidget());
      ASSERT_TRUE(w);
      EXPECT_EQ(w->objectName(), "SelectAnimals");
      EXPECT_FALSE(w->findChild<QPushButton*>("?Select")->isVisible());
      w->selectRow(0);
      w->findChild<QPushButton*>("?TAGONEA")->click();
      w->findChild<QPushButton*>("?CLOSE")->click();
      acted = true;
    });
    // The request is placed on the caller's own session before the call; the window reports its
    // answer back on that session.
    s->GLOBALREQUEST = c.request;
    ASSERT_TRUE(registry.call("SelectAnimals", *s, nullptr));
    ASSERT_TRUE(acted);
    EXPECT_EQ(s->GLOBALRESPONSE, c.response);
    EXPECT_EQ(s->GLOBALREQUEST, NoRequest);
    EXPECT_EQ(flags()["A1"], 1);
    std::vector<std::string> chosen;
    EXPECT_TRUE(chosenAnimals(*s, false, chosen));
    // A1 is now tagged, and A2 and A3 were seeded 1. A4's 7 does not count as a tag, so a posting
    // takes only these three.
    EXPECT_EQ(chosen, (std::vector<std::string>{"A1", "A2", "A3"}));
  }
  // Registering the tag list procedures also registers the type and month pickers.
  EXPECT_TRUE(registry.has("TRTYPES"));
  EXPECT_TRUE(registry.has("SELECTMONTHS"));
  EXPECT_TRUE(registry.has("SELECTTRANTYPE"));
}

TEST_F(AnimalTagWindowTest, ClosingWithoutActingChangesNoFlag) {
  AnimalTagWindow& w = openWindow();
  showTab(AnimalTagTab::SaleSite);
  click("?CLOSE");
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(flags(), kSeeded);
}

} // namespace

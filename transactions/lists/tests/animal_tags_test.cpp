#include "transactions/lists/animal_tags.h"

#include "data/tests/data_set_test.h"
#include "masters/tables/code_tables_windows.h"
#include "platform/framework/procedure_registry.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/posting/posting_model.h"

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

namespace {

using Flags = std::map<std::string, int>;

struct Animal {
  const char* code;
  const char* camp;
  ULONG group;
  const char* breed;
  const char* site;
  BYTE status;
  BYTE checked;
};

// Four animals in the herd (one with a blank camp, one whose flag holds 7) and two out of it.
const Animal kHerd[] = {
    {"A1", "K1", 1, "BR", "S1", kInHerd, 0},    {"A2", "K2", 2, "BR", "S2", kInHerd, 1},
    {"A3", "", 1, "HF", "S1", kInHerd, 1},      {"A4", "K1", 2, "HF", "S2", kInHerd, 7},
    {"O1", "K1", 1, "BR", "S1", kOutOfHerd, 1}, {"O2", "K1", 2, "HF", "S2", kAwaitingGrading, 0},
};
const Flags kSeeded = {{"A1", 0}, {"A2", 1}, {"A3", 1}, {"A4", 7}, {"O1", 1}, {"O2", 0}};

class AnimalTagsTest : public test::DataSetTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
    auto& a = s->access<FLA01>();
    for (const Animal& x : kHerd) {
      a.record.clear();
      a.record.AnimalCode = x.code;
      a.record.CampCode = x.camp;
      a.record.PurchaseGroup = x.group;
      a.record.Breedcode = x.breed;
      a.record.SaleSiteCode = x.site;
      a.record.Status = x.status;
      a.record.Checked = x.checked;
      ASSERT_EQ(a.insert(), Level::Benign);
    }
    a.record.clear();
  }

  // The stored flags, read by another session as another user of the data set sees them.
  Flags flags() {
    auto other = newSession();
    auto& a = other->access<FLA01>();
    Flags out;
    a.set(FLA01::AnimalCodeKey);
    while (a.next() == Level::Benign)
      out[a.record.AnimalCode.str()] = a.record.Checked;
    return out;
  }
  void setFlags(const Flags& wanted) {
    auto other = newSession();
    auto& a = other->access<FLA01>();
    for (const auto& [code, flag] : wanted) {
      a.record.clear();
      a.record.AnimalCode = code;
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.Checked = static_cast<BYTE>(flag);
      ASSERT_EQ(a.update(), Level::Benign);
    }
  }

  std::unique_ptr<Session> s;
};

TEST_F(AnimalTagsTest, ABulkTagReplacesTheSelectionOfTheHerdOnly) {
  struct Case {
    const char* name;
    AnimalTagChoice choice;
    Flags expected; // animals out of the herd (O1 tagged, O2 not) always keep their flags
  };
  const Case cases[] = {
      {"all",
       {AnimalTagTab::AnimalCode, "", 0},
       {{"A1", 1}, {"A2", 1}, {"A3", 1}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      {"camp K1",
       {AnimalTagTab::Camp, "K1", 0},
       {{"A1", 1}, {"A2", 0}, {"A3", 0}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      // No camp picked: the animals with a blank camp.
      {"no camp",
       {AnimalTagTab::Camp, "", 0},
       {{"A1", 0}, {"A2", 0}, {"A3", 1}, {"A4", 0}, {"O1", 1}, {"O2", 0}}},
      {"group 2",
       {AnimalTagTab::PurchaseGroup, "", 2},
       {{"A1", 0}, {"A2", 1}, {"A3", 0}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      {"breed HF",
       {AnimalTagTab::Breed, "HF", 0},
       {{"A1", 0}, {"A2", 0}, {"A3", 1}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      {"site S1",
       {AnimalTagTab::SaleSite, "S1", 0},
       {{"A1", 1}, {"A2", 0}, {"A3", 1}, {"A4", 0}, {"O1", 1}, {"O2", 0}}},
      // A code no animal has untags the whole herd.
      {"unknown breed",
       {AnimalTagTab::Breed, "XX", 0},
       {{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 1}, {"O2", 0}}},
  };
  for (const Case& c : cases) {
    setFlags(kSeeded);
    AnimalTags tags(*s);
    EXPECT_EQ(tags.tagBy(c.choice), Level::Benign) << c.name;
    EXPECT_EQ(flags(), c.expected) << c.name;
    // What a group posting then takes: exactly the tagged animals in the herd.
    std::vector<std::string> taken;
    for (const auto& [code, flag] : c.expected)
      if (flag == 1 && code[0] == 'A')
        taken.push_back(code);
    std::vector<std::string> chosen;
    EXPECT_TRUE(chosenAnimals(*s, false, chosen));
    EXPECT_EQ(chosen, taken) << c.name;
  }
}

TEST_F(AnimalTagsTest, RemoveAllClearsEveryAnimalAndTagOneTurnsOneOver) {
  AnimalTags tags(*s);
  // The flag 7 is no tag: turning it over tags the animal.
  EXPECT_EQ(tags.tagOne("A4"), 1);
  EXPECT_EQ(tags.tagOne("A1"), 1);
  EXPECT_EQ(tags.tagOne("A1"), 0); // twice: as it was
  EXPECT_EQ(tags.tagOne("A2"), 0);
  EXPECT_EQ(tags.tagOne("ZZ"), -1); // not on file: nothing changes
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 1}, {"A4", 1}, {"O1", 1}, {"O2", 0}}));

  EXPECT_EQ(tags.removeAll(), Level::Benign);
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 0}, {"O2", 0}}));
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(AnimalTagsTest, AWriteErrorLeavesEveryFlagAsItWasAndIsToldOnce) {
  auto& a = s->access<FLA01>();
  ASSERT_EQ(a.open(), Level::Benign);
  // The store refuses the last animal to be written, after the others were.
  test::FailWrites refuse(a.table(),
                          {.write = test::Write::Update, .field = "AnimalCode", .value = "A4"});
  a.close();
  AnimalTags tags(*s);
  EXPECT_NE(tags.tagBy({AnimalTagTab::Camp, "K2", 0}), Level::Benign);
  EXPECT_EQ(flags(), kSeeded);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("disk full"), std::string::npos);
}

TEST_F(AnimalTagsTest, TitlesNameThePickedRow) {
  struct Case {
    AnimalTagTab tab;
    bool afterPick;
    bool picked;
    const char* title;
  };
  const Case cases[] = {
      {AnimalTagTab::AnimalCode, false, true, "All animals"},
      {AnimalTagTab::Camp, false, true, "Animals in Camp: K2"},
      {AnimalTagTab::Camp, true, true, "Animals in Camp: K2"},
      {AnimalTagTab::PurchaseGroup, false, false, "Animals from Purchase group: "},
      {AnimalTagTab::PurchaseGroup, true, false, "Animals from Purchase group: 0"},
      {AnimalTagTab::PurchaseGroup, false, true, "Animals from Purchase group: 12"},
      {AnimalTagTab::Breed, false, true, "Animals of breed: HF"},
      {AnimalTagTab::Breed, true, true, "Animals from breed: HF"},
      {AnimalTagTab::SaleSite, true, true, "Animals from sale site: Vryburg sale"},
  };
  for (const Case& c : cases) {
    s->buffer<FLC10>().CampCode = c.picked ? "K2 " : "";
    s->buffer<FLB10>().PurchaseGroup = c.picked ? 12 : 0;
    s->buffer<FLR01>().BreedCode = c.picked ? "HF" : "";
    s->buffer<FLS01>().Description = c.picked ? "Vryburg sale" : "";
    EXPECT_EQ(animalTagTitle(*s, c.tab, c.afterPick), c.title) << c.title;
  }
}

// ---- the window ----

class AnimalTagWindowTest : public AnimalTagsTest {
protected:
  void TearDown() override {
    window.reset();
    AnimalTagsTest::TearDown();
  }

  AnimalTagWindow& openWindow() {
    window = makeSelectAnimalsWindow(*s);
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  std::vector<std::string> animalsListed() {
    std::vector<std::string> out;
    for (int r = 0; r < window->model()->rowCount(); ++r)
      out.push_back(window->model()->text(r, 1));
    return out;
  }
  QPushButton* button(const char* name) {
    auto* b = window->findChild<QPushButton*>(name);
    EXPECT_TRUE(b) << name;
    return b;
  }
  void click(const char* name) {
    QPushButton* b = button(name);
    ASSERT_TRUE(b && b->isVisible()) << name;
    b->click();
  }
  void showTab(AnimalTagTab tab) {
    window->findChild<QTabBar*>("?SHEET1")->setCurrentIndex(static_cast<int>(tab));
  }
  QPoint cellCentre(int row) {
    QTableView* v = window->list();
    return v->visualRect(window->model()->index(row, 1)).center();
  }
  void picture(QWidget& w, const std::string& name) {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path folder = out ? out : (dir / "artifacts").string();
    std::filesystem::create_directories(folder);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / name).string())));
  }

  std::unique_ptr<AnimalTagWindow> window;
};

TEST_F(AnimalTagWindowTest, TabsShowTheirButtonsAndTagTheHerdTheyList) {
  s->buffer<FLB10>().PurchaseGroup = 2;
  s->buffer<FLR01>().BreedCode = "HF";
  AnimalTagWindow& w = openWindow();
  EXPECT_EQ(w.windowTitle(), "Select animals");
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
        EXPECT_EQ(f[x.code] == 1, std::count(c.listed.begin(), c.listed.end(), x.code) == 1)
            << c.title << " " << x.code;
      }
    }
    EXPECT_EQ(f["O1"], 1);
    for (int r = 0; r < w.model()->rowCount(); ++r)
      EXPECT_EQ(w.model()->text(r, 0), "1") << c.title;
  }
  click("?REMALLANIM");
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 0}, {"O2", 0}}));
}

TEST_F(AnimalTagWindowTest, APickedCampNarrowsTheListAndItsTagAndNamesTheWindow) {
  {
    auto& c = s->access<FLC10>();
    for (const char* code : {"K1", "K2"}) {
      c.record.clear();
      c.record.CampCode = code;
      c.record.CampDesc = "Camp";
      ASSERT_EQ(c.insert(), Level::Benign);
    }
  }
  ScopedProcedure camps("CAMPS", CAMPS);
  AnimalTagWindow& w = openWindow();
  showTab(AnimalTagTab::Camp);
  bool picked = false;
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
  EXPECT_EQ(w.currentRow(), 0);
  picture(w, "select_animals_camp.png");
  click("?TAGCAMPANIM");
  EXPECT_EQ(flags(), (Flags{{"A1", 1}, {"A2", 0}, {"A3", 0}, {"A4", 1}, {"O1", 1}, {"O2", 0}}));

  // "Tag one" turns over the highlighted animal.
  w.selectRow(1);
  click("?TAGONEA");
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
  ASSERT_TRUE(test::letTimersDueWithin(2 * QApplication::doubleClickInterval()));
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 0}, {"O2", 0}}));
  // A single right click tags by the tab, once it is known to be no double click.
  QTest::mouseClick(cells, Qt::RightButton, {}, cellCentre(1));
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
    s->GLOBALREQUEST = c.request;
    ASSERT_TRUE(registry.call("SelectAnimals", *s, nullptr));
    ASSERT_TRUE(acted);
    EXPECT_EQ(s->GLOBALRESPONSE, c.response);
    EXPECT_EQ(s->GLOBALREQUEST, NoRequest);
    EXPECT_EQ(flags()["A1"], 1);
    std::vector<std::string> chosen;
    EXPECT_TRUE(chosenAnimals(*s, false, chosen));
    EXPECT_EQ(chosen, (std::vector<std::string>{"A1", "A2", "A3"}));
  }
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

#include "transactions/camps/camp_changes.h"

#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/framework/procedure_registry.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/posting/posting_model.h"
#include "transactions/posting/tests/books_check.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace ptl;

namespace {

int32_t day(int m, int d) {
  return dateFromYmd(2026, m, d);
}
// A move as moves() lists it.
std::string move(int32_t date, const char* to, const char* from) {
  return formatDate("@d6", date) + ":" + to + "<" + from;
}
std::string d6(int32_t date) {
  return formatDate("@d6", date);
}

class CampChangesTest : public test::WindowTest<ChangeCampsWindow> {
protected:
  // Whatever a scenario posted, the books must still agree.
  void TearDown() override {
    window.reset();
    ptl::test::expectBooksAgreeUnder(dir.path());
    test::WindowTest<ChangeCampsWindow>::TearDown();
  }

  CampChangesTest() : WindowTest("ptl-camps") {}

  void SetUp() override {
    WindowTest::SetUp();
    for (auto [code, desc] : {std::pair{"K1", "North camp"}, std::pair{"K2", "River camp"},
                              std::pair{"K3", "Feedlot pens"}}) {
      auto& c = session.access<FLC10>();
      c.record.clear();
      c.record.CampCode = code;
      c.record.CampDesc = desc;
      ASSERT_EQ(c.insert(), Level::Benign);
    }
  }
  // An animal bought into `camp` on 5 January, with its purchase line.
  void addAnimal(const char* code, const char* camp, BYTE checked = 0, BYTE status = kInHerd) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.CampCode = camp;
    a.record.PurchaseDate = day(1, 5);
    a.record.PurchaseGroup = 3;
    a.record.PurchaseMass = Number(212);
    a.record.Checked = checked;
    a.record.Status = status;
    ASSERT_EQ(a.insert(), Level::Benign);
    addLine(code, day(1, 5), kTrPurchase, Number(212));
  }
  void addLine(const char* code, int32_t date, BYTE trCode, const Number& weight = Number()) {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.Date = date;
    t.record.TrCode = trCode;
    t.record.Weight = weight;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  FLA01 animal(const char* code) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign) << code;
    return a.record;
  }
  // The animal's camp-change lines as "date:camp<from".
  std::vector<std::string> moves(const char* code) {
    std::vector<std::string> out;
    auto& t = session.access<FLT10>();
    Cursor c(t.table(), FLT10::AnimDateKey);
    FLT10 l;
    while (c.next(&l))
      if (l.AnimalCode == std::string_view(code) && l.TrCode == kTrCampChange)
        out.push_back(move(l.Date, l.CampCode.str().c_str(), l.CampChangedFrom.str().c_str()));
    return out;
  }
  void setLanguage(int language) {
    globals().update([&](Globals& g) { g.LANGUAGENO = static_cast<SHORT>(language); });
  }
};

TEST_F(CampChangesTest, OneAnimalMovesOnlyWhenTheMoveWouldBeItsLatestLine) {
  struct Case {
    const char* name;
    BYTE laterCode; // a line of the animal on `laterDate` (0: none)
    int32_t laterDate;
    const char* camp;
    int language;
    std::string refusal; // "" when moved
  };
  const Case cases[] = {
      {"moves", 0, 0, "K2", 1, ""},
      {"moves after earlier lines", kTrWeighing, day(2, 9), "K2", 1, ""},
      {"already there", 0, 0, "k1", 1, "Animal : A1 already in that camp. No transaction."},
      {"already there, Afrikaans", 0, 0, "K1", 2,
       "Dier : A1 alreeds in daardie kamp. Geen transaksie."},
      {"a line on the day itself", kTrWeighing, day(2, 10), "K2", 1,
       "Transactions on/after " + d6(day(2, 10)) + " on animal | No camp change for: A1"},
      {"a later line, Afrikaans", kTrFeeding, day(2, 15), "K2", 2,
       "Transaksies op/na " + d6(day(2, 15)) + " op dier | Geen kamp verandering vir: A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(session.access<FLA01>().table().removeAll().status, DbStatus::Ok);
    ASSERT_EQ(session.access<FLT10>().table().removeAll().status, DbStatus::Ok);
    addAnimal("A1", "K1");
    if (c.laterCode)
      addLine("A1", c.laterDate, c.laterCode);
    setLanguage(c.language);
    CampChangeOutcome out = changeAnimalCamp(session, "A1", day(2, 10), c.camp);
    setLanguage(1);
    EXPECT_FALSE(out.failed()) << out.error;
    FLA01 a = animal("A1");
    if (!c.refusal.empty()) {
      EXPECT_EQ(out.moved, 0);
      EXPECT_EQ(out.refusals, std::vector<std::string>{c.refusal});
      EXPECT_EQ(a.CampCode.str(), "K1");
      EXPECT_EQ(a.LastCampChangeDate, 0);
      EXPECT_TRUE(moves("A1").empty());
    } else {
      EXPECT_EQ(out.moved, 1);
      EXPECT_TRUE(out.refusals.empty());
      EXPECT_EQ(a.CampCode.str(), "K2");
      EXPECT_EQ(a.LastCampChangeDate, day(2, 10));
      EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 10), "K2", "K1")});
    }
  }
}

TEST_F(CampChangesTest, AGroupChangeMovesTheTaggedAnimalsInTheHerdAndTellsOfEachOneLeft) {
  addAnimal("A1", "K1", 1);
  addAnimal("A2", "K2", 1); // there already
  addAnimal("A3", "K1", 1);
  addLine("A3", day(3, 1), kTrWeighing); // after the change
  addAnimal("A4", "K1", 0);              // not tagged
  addAnimal("A5", "K1", 1, kOutOfHerd);  // out of the herd
  addAnimal("A6", "K3", 1);

  CampChangeOutcome out = changeTaggedAnimalsCamp(session, day(2, 10), "K2");
  EXPECT_FALSE(out.failed());
  EXPECT_EQ(out.moved, 2);
  EXPECT_EQ(out.refusals,
            (std::vector<std::string>{"Animal : A2 already in that camp. No transaction",
                                      "Transactions after " + d6(day(2, 10)) +
                                          " on animal | No camp change for: A3"}));
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 10), "K2", "K1")});
  EXPECT_EQ(moves("A6"), std::vector<std::string>{move(day(2, 10), "K2", "K3")});
  for (const char* code : {"A2", "A3", "A4", "A5"})
    EXPECT_TRUE(moves(code).empty()) << code;
  EXPECT_EQ(animal("A4").CampCode.str(), "K1");
  EXPECT_EQ(animal("A5").CampCode.str(), "K1");

  // A date of 0 is refused for every animal: each has its purchase line.
  CampChangeOutcome none = changeTaggedAnimalsCamp(session, 0, "K3");
  EXPECT_EQ(none.moved, 0);
  EXPECT_EQ(none.refusals.size(), 4u);
}

TEST_F(CampChangesTest, AFailedWriteLeavesEveryAnimalAndLineAsBefore) {
  addAnimal("A1", "K1", 1);
  addAnimal("A2", "K1", 1);
  addAnimal("A3", "K1", 1);
  auto& a = session.access<FLA01>();
  test::FailWrites refuse(a.table(),
                          {.write = test::Write::Update, .field = "AnimalCode", .value = "A3"});
  CampChangeOutcome out = changeTaggedAnimalsCamp(session, day(2, 10), "K2");
  EXPECT_TRUE(out.failed());
  EXPECT_NE(out.error.find("disk full"), std::string::npos) << out.error;
  EXPECT_EQ(out.moved, 0);
  for (const char* code : {"A1", "A2", "A3"}) {
    EXPECT_EQ(animal(code).CampCode.str(), "K1") << code;
    EXPECT_TRUE(moves(code).empty()) << code;
  }
  showCampOutcome(session, out);
  ASSERT_EQ(port.shown.size(), 1u); // the failure, once
  EXPECT_EQ(port.shown[0].kind, "stop");
}

TEST_F(CampChangesTest, TakingBackRestoresTheCampAndThePreviousChangeDate) {
  addAnimal("A1", "K1");
  ASSERT_EQ(changeAnimalCamp(session, "A1", day(2, 1), "K2").moved, 1);
  ASSERT_EQ(changeAnimalCamp(session, "A1", day(3, 1), "K3").moved, 1);

  // The earlier move is followed by the later one.
  TakeBackOutcome early = takeBackCampChange(session, "A1", day(2, 1));
  EXPECT_FALSE(early.done);
  EXPECT_EQ(early.refusal, "Transactions posted after camp change.|Can not delete!");
  // No move on that day.
  EXPECT_EQ(takeBackCampChange(session, "A1", day(3, 2)).refusal, kNoCampChangeText);

  struct Step {
    int32_t date;
    const char* camp;
    int32_t lastChange;
    std::size_t movesLeft;
  };
  for (const Step& s : {Step{day(3, 1), "K2", day(2, 1), 1}, Step{day(2, 1), "K1", 0, 0}}) {
    TakeBackOutcome out = takeBackCampChange(session, "A1", s.date);
    EXPECT_TRUE(out.done) << out.refusal << out.error;
    FLA01 a = animal("A1");
    EXPECT_EQ(a.CampCode.str(), s.camp);
    EXPECT_EQ(a.LastCampChangeDate, s.lastChange);
    EXPECT_EQ(moves("A1").size(), s.movesLeft);
  }

  // A move followed by any other line of the animal stays.
  ASSERT_EQ(changeAnimalCamp(session, "A1", day(4, 1), "K2").moved, 1);
  addLine("A1", day(4, 1), kTrWeighing);
  EXPECT_EQ(takeBackCampChange(session, "A1", day(4, 1)).refusal,
            "Transactions posted after camp change.|Can not delete!");
  EXPECT_EQ(animal("A1").CampCode.str(), "K2");
}

// ---- windows ----

TEST_F(CampChangesTest, TheHerdWindowEditsAndTakesBackAnAnimalsMove) {
  addAnimal("A1", "K1");
  addAnimal("A2", "K2");
  addAnimal("A9", "K1", 0, kOutOfHerd);
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  EXPECT_EQ(w.windowTitle(), "Change Animal Camps");
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(w.findChild<QLabel*>("?Count")->text(), "2");
  auto* edit = w.findChild<QPushButton*>("?Change");
  auto* remove = w.findChild<QPushButton*>("?Delete");
  EXPECT_FALSE(shown(w, "?Insert"));
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_FALSE(remove->isEnabled()); // A1 has not moved yet

  w.selectRow(0);
  bool formShown = false;
  whenShown<CampChangeForm>("CampChangeForm", [&](CampChangeForm& f) {
    formShown = true;
    EXPECT_EQ(f.windowTitle(), "Camp change for animal: A1");
    EXPECT_EQ(f.campEntry()->text(), "K1");
    typeInto(f, "?LOC:DATE", d6(day(2, 12)));
    typeInto(f, "?LOC:CAMPCODE", "K3");
    f.campEntry()->editingFinished();
    EXPECT_EQ(f.findChild<QLabel*>("?C10:CAMPDESC")->text(), "Feedlot pens");
    picture(f, "camp_change_form.png");
    f.findChild<QPushButton*>("?OK")->click();
  });
  edit->click();
  EXPECT_TRUE(formShown);
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 12), "K3", "K1")});
  w.selectRow(0);
  EXPECT_EQ(column(1)[0], "K3");
  EXPECT_TRUE(remove->isEnabled());
  picture(w, "change_camps.png");

  port.answerButton(ButtonNo);
  remove->click(); // not confirmed: stays
  EXPECT_EQ(moves("A1").size(), 1u);
  remove->click(); // confirmed (the default answer)
  EXPECT_EQ(port.shown.back().text, "Are you sure you want to delete the last camp change ? ");
  EXPECT_TRUE(moves("A1").empty());
  EXPECT_EQ(animal("A1").CampCode.str(), "K1");
  w.selectRow(0);
  EXPECT_FALSE(remove->isEnabled());
}

TEST_F(CampChangesTest, TheFormSaysItReadsTheDayFirstAndRefusesADateOfAnotherOrder) {
  addAnimal("A1", "K1");
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  w.selectRow(0);
  bool formShown = false;
  whenShown<CampChangeForm>("CampChangeForm", [&](CampChangeForm& f) {
    formShown = true;
    auto* order = f.findChild<QLabel*>("?LOC:DATE:Order");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->text(), "DD/MM/YYYY, day first");
    // The twelfth of February, month first as other forms may read it: no 12th month's 2nd day
    // is meant, and 2/30 is no date at all.
    typeInto(f, "?LOC:DATE", "2/30/2026");
    typeInto(f, "?LOC:CAMPCODE", "K3");
    f.campEntry()->editingFinished();
    port.shown.clear();
    f.findChild<QPushButton*>("?OK")->click();
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_TRUE(port.shown[0].text.starts_with(
        "\"2/30/2026\" is not a date.|Type the date as DD/MM/YYYY, day first (for example "))
        << port.shown[0].text;
    EXPECT_TRUE(f.isVisible());
    picture(f, "camp_change_form_date_order.png");
    typeInto(f, "?LOC:DATE", "12/2/2026");
    f.findChild<QPushButton*>("?OK")->click();
  });
  w.findChild<QPushButton*>("?Change")->click();
  EXPECT_TRUE(formShown);
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 12), "K3", "K1")});
}

TEST_F(CampChangesTest, TheLinesWindowRunsTheGroupFormAndTakesBackALine) {
  addAnimal("A1", "K1");
  addAnimal("A2", "K1");
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  bool linesShown = false;
  whenModal([&](BrowseWindow& lines) {
    linesShown = true;
    EXPECT_EQ(lines.windowTitle(), "Camp change transactions");
    EXPECT_FALSE(shown(lines, "?Change"));
    bool formShown = false;
    whenShown<GroupCampChangeForm>("GroupCampChange", [&](GroupCampChangeForm& f) {
      formShown = true;
      EXPECT_EQ(f.windowTitle(), "Camp change");
      EXPECT_EQ(f.dateEntry()->text(), "");
      typeInto(f, "?LOC:DATE", formatDate("@d17", day(2, 20)));
      typeInto(f, "?LOC:CAMPCODE", "K2");
      f.campEntry()->editingFinished();
      picture(f, "group_camp_change.png");
      // Nothing tagged: the form tells so and stays open.
      f.findChild<QPushButton*>("?OK")->click();
      EXPECT_EQ(port.shown.back().text, kNothingMovedText);
      EXPECT_TRUE(f.isVisible());
      auto& a = session.access<FLA01>();
      Cursor c(a.table(), -1);
      FLA01 r;
      while (c.next(&r)) {
        r.Checked = 1;
        ASSERT_TRUE(a.table().update(c.position(), &r));
      }
      f.findChild<QPushButton*>("?OK")->click();
    });
    lines.findChild<QPushButton*>("?Insert")->click();
    EXPECT_TRUE(formShown);
    EXPECT_EQ(lines.model()->rowCount(), 2);
    lines.selectRow(1);
    picture(lines, "camp_change_lines.png");
    lines.findChild<QPushButton*>("?Delete")->click();
    EXPECT_EQ(port.shown.back().text, "Are you sure you want to delete the record? ");
    EXPECT_EQ(lines.model()->rowCount(), 1);
    lines.closeWindow();
  });
  w.findChild<QPushButton*>("?GroupChange")->click();
  EXPECT_TRUE(linesShown);
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 20), "K2", "K1")});
  EXPECT_TRUE(moves("A2").empty());
  EXPECT_EQ(animal("A2").CampCode.str(), "K1");
  EXPECT_EQ(column(1), (std::vector<std::string>{"K2", "K1"}));
}

TEST_F(CampChangesTest, ProceduresAreKnownByName) {
  ProcedureRegistry r;
  registerCampInterestProcedures(r);
  for (const char* name : {"CHANGECAMPS", "CAMPCHANGEFORM", "GROUPCMPCHGTRANS", "GROUPCAMPCHANGE",
                           "INTEREST", "INTERESTFORM", "RECALCULATEINTEREST"})
    EXPECT_TRUE(r.has(name)) << name;
}

} // namespace

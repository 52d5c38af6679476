#include "transactions/weighing/weighings_windows.h"

#include "platform/base/picture.h"
#include "platform/windows/record_list.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/weighing/tests/weighings_fixture.h"

#include <QHeaderView>
#include <QTableView>

using namespace ptl;
using namespace ptl::test::weighings;

namespace {

TEST_F(WeighingTest, TheWindowPostsEditsAndDeletesWeighingsOfTheHighlightedAnimal) {
  addAnimal("A1");
  addLine("A1", {kTrPurchase, 0, "200"});
  addAnimal("B2", "300");
  AnimalLinesBrowse& w = open(makeAnimalWeighingWindow(session));
  EXPECT_EQ(w.windowTitle(), "Animal weights");
  ASSERT_EQ(w.animalModel()->rowCount(), 2);
  EXPECT_EQ(w.animalCode(), "A1");
  auto* group = w.findChild<QPushButton*>("?BUTTON7");
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->isEnabled());

  // A row typed in the list: date, mass, and Tab into the gains completes it.
  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 30).c_str(), "230"});
  std::vector<FLT10> got = lines("A1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Weight, num("230"));
  EXPECT_EQ(got[0].ADG, num("1"));
  EXPECT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(w.model()->text(0, 2).find("1.000") != std::string::npos, true)
      << w.model()->text(0, 2);
  EXPECT_NE(w.animalModel()->text(0, 5).find("230"), std::string::npos);

  // A row refused (without a mass, dated before the purchase) is told and not written, and stays
  // as typed with the user in the cell to put right.
  for (LONG date : {kBought + 40, kBought - 3}) {
    port.shown.clear();
    w.insertRecord();
    const std::string typed = formatDate("@d17", date);
    typeRow({typed.c_str(), date > kBought ? "0" : "240"}, Qt::Key_Return);
    ASSERT_EQ(port.shown.size(), 1u);
    if (date > kBought) {
      EXPECT_EQ(port.shown.back().text, "Mass: type a value above 0.");
    }
    EXPECT_EQ(lines("A1").size(), 1u);
    ASSERT_TRUE(w.editing());
    EXPECT_EQ(editColumn(), date > kBought ? 1 : 0);
    if (date < kBought) {
      EXPECT_EQ(w.model()->text(w.editRow(), 1), "240.00") << "the mass as typed";
    }
    if (date > kBought)
      picture(w, "animal_weighing.png");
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
  EXPECT_EQ(lines("A1").size(), 1u);

  // Deleting the only weighing: the purchase is the last mass again.
  w.selectRow(0);
  w.deleteLine();
  EXPECT_TRUE(lines("A1").empty());
  EXPECT_EQ(animal("A1").LastMass, num("200"));
  EXPECT_EQ(w.model()->rowCount(), 0);

  // The second animal's lines, once it is highlighted.
  w.selectAnimal(1);
  EXPECT_EQ(w.animalCode(), "B2");
  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 10).c_str(), "310"}, Qt::Key_Return);
  EXPECT_EQ(lines("B2").size(), 1u);
  EXPECT_TRUE(lines("A1").empty());
}

// Two computers on one weighing: this one is editing A1's 280 kg to 300 when the other saves 290
// over it; this one's Enter writes nothing, says so, and the row shows the 290 stored. Edited again
// while the other deletes the line, Enter says so too and the row goes.
TEST_F(WeighingTest, ARowAnotherUserSavedOrDeletedMeanwhileIsToldAndShowsWhatIsStored) {
  addAnimal("A1");
  const std::int64_t at = addLine("A1", {kTrWeighing, 10, "280"});
  AnimalLinesBrowse& w = open(makeAnimalWeighingWindow(session));
  ASSERT_EQ(w.model()->rowCount(), 1);
  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  const std::string date = formatDate("@d17", kBought + 10);
  const std::string told =
      "This record was changed by another window or user since it was read, so your changes "
      "were not saved.|The values now on file are shown: make your changes again.";

  w.selectRow(0);
  w.changeRecord();
  type(QString::fromStdString(date), Qt::Key_Tab);
  ASSERT_TRUE(postWeighingRow(other, {"A1", at, kBought + 10, num("290")}).posting);
  port.shown.clear();
  type("300", Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.front().text, told);
  EXPECT_FALSE(w.editing());
  ASSERT_EQ(lines("A1").size(), 1u);
  EXPECT_EQ(lines("A1")[0].Weight, num("290"));
  EXPECT_EQ(animal("A1").LastMass, num("290"));
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(w.model()->text(0, 1), "290.00");

  w.selectRow(0);
  w.changeRecord();
  type(QString::fromStdString(date), Qt::Key_Tab);
  ASSERT_TRUE(deleteWeighingLine(other, at));
  port.shown.clear();
  type("310", Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.front().text, told);
  EXPECT_FALSE(w.editing());
  EXPECT_TRUE(lines("A1").empty());
  EXPECT_EQ(animal("A1").LastMass, num("200"));
  EXPECT_EQ(w.model()->rowCount(), 0);
}

// Another user changes the highlighted animal and adds one above it: the animals show both once
// the change is told, and the animal and the weighing the user is on stay highlighted.
TEST_F(WeighingTest, TheAnimalsFollowAnotherUsersWritesKeepingTheAnimalAndItsLine) {
  addAnimal("B2", "300");
  addLine("B2", {kTrWeighing, 10, "310"});
  addLine("B2", {kTrWeighing, 20, "320"});
  addAnimal("C3");
  AnimalLinesBrowse& w = open(makeAnimalWeighingWindow(session));
  w.selectAnimal(0);
  ASSERT_EQ(w.animalCode(), "B2");
  ASSERT_EQ(w.model()->rowCount(), 2);
  w.selectRow(1);

  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  auto& a = other.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "A1";
  a.record.PurchaseDate = kBought;
  a.record.CampCode = "C1";
  ASSERT_EQ(a.insert(), Level::Benign);
  a.record.AnimalCode = "B2";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.LastMass = num("333");
  ASSERT_EQ(a.update(), Level::Benign);

  ASSERT_TRUE(test::waitUntil([&] { return w.animalModel()->rowCount() == 3; }));
  EXPECT_EQ(w.animalCode(), "B2");
  EXPECT_EQ(w.animalModel()->text(0, 0).find("A1") != std::string::npos, true);
  EXPECT_NE(w.animalModel()->text(1, 5).find("333"), std::string::npos)
      << w.animalModel()->text(1, 5);
  EXPECT_EQ(w.currentRow(), 1) << "the weighing the user is on";
}

// The animals sort by a heading (a second click gives the tab's order back) and are located by
// what is typed on them, a character at a time; a weighing saved on an animal of the list sorted
// by its mass moves the animal to its new place, still highlighted with its lines.
TEST_F(WeighingTest, TheAnimalsSortByAHeadingLocateByAKeyAndKeepTheAnimalAfterASave) {
  addAnimal("A3", "300");
  addAnimal("A1", "250");
  addAnimal("B2", "200");
  AnimalLinesBrowse& w = open(makeAnimalWeighingWindow(session));
  using Codes = std::vector<std::string>;
  auto codes = [&] {
    Codes out;
    for (int r = 0; r < w.animalModel()->rowCount(); ++r)
      out.emplace_back(clipped(w.animalModel()->text(r, 0)));
    return out;
  };
  EXPECT_EQ(codes(), (Codes{"A1", "A3", "B2"}));
  QHeaderView* header = w.animalList()->horizontalHeader();
  emit header->sectionClicked(5); // by the last mass
  EXPECT_EQ(codes(), (Codes{"B2", "A1", "A3"}));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(w.animalCode(), "B2");
  emit header->sectionClicked(5);
  EXPECT_EQ(codes(), (Codes{"A1", "A3", "B2"}));
  EXPECT_FALSE(header->isSortIndicatorShown());

  // A step locator: each character locates on its own, the one before it forgotten.
  QTest::keyClick(w.animalList(), 'B');
  EXPECT_EQ(w.animalCode(), "B2");
  QTest::keyClick(w.animalList(), 'A');
  EXPECT_EQ(w.animalCode(), "A1");
  QTest::keyClick(w.animalList(), '3');
  EXPECT_EQ(w.animalCode(), "A1");

  emit header->sectionClicked(5);
  w.selectAnimal(0);
  ASSERT_EQ(w.animalCode(), "B2");
  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 30).c_str(), "400"}, Qt::Key_Return);
  ASSERT_EQ(lines("B2").size(), 1u);
  ASSERT_TRUE(test::waitUntil([&] { return codes() == Codes{"A1", "A3", "B2"}; })) << codes()[0];
  EXPECT_EQ(w.animalCode(), "B2");
  EXPECT_EQ(w.animalList()->currentIndex().row(), 2);
  EXPECT_EQ(w.model()->rowCount(), 1);
  EXPECT_TRUE(header->isSortIndicatorShown());
}

// The list shows each mass as stored, to the gram's tens: one from the scale import or the group
// weighing with decimals is not rounded, and one typed with decimals is posted as typed.
TEST_F(WeighingTest, TheListShowsEachMassAsStored) {
  addAnimal("A1");
  struct Case {
    int day;
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {{10, "355.50", "355.50"}, {20, "356", "356.00"}, {30, "1500", "1,500.00"}};
  for (const Case& c : cases)
    addLine("A1", {kTrWeighing, c.day, c.stored});
  AnimalLinesBrowse& w = open(makeAnimalWeighingWindow(session));
  ASSERT_EQ(w.model()->rowCount(), 3);
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(trimmed(w.model()->text(row, 1)), cases[row].shown) << cases[row].stored;
  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 40).c_str(), "360.25"}, Qt::Key_Return);
  const std::vector<FLT10> got = lines("A1");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got.back().Weight, num("360.25"));
  picture(w, "animal_weighing_masses.png");
}

// A mass the cell cannot take ("2,5": the decimal point is a point) is told once, and the row
// stays in editing in the mass with what was typed, however the cell is left: nothing is posted
// and no second message follows.
TEST_F(WeighingTest, AMassRefusedInTheListKeepsTheRowInEditing) {
  addAnimal("A1");
  AnimalLinesBrowse& w = open(makeAnimalWeighingWindow(session));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
    QApplication::processEvents(); // a keystroke of its own, as the user's next one is
    port.shown.clear();
    w.insertRecord();
    type(QString::fromStdString(formatDate("@d17", kBought + 30)), Qt::Key_Tab);
    type("2,5", key);
    ASSERT_TRUE(w.editing());
    EXPECT_EQ(editColumn(), 1);
    EXPECT_EQ(editor()->text().toStdString(), "2,5");
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_NE(port.shown[0].text.find("\"2,5\""), std::string::npos) << port.shown[0].text;
    EXPECT_TRUE(lines("A1").empty());
    QTest::keyClick(editor(), Qt::Key_Escape);
  }
}

} // namespace

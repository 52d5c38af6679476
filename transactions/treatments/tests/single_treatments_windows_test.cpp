#include "transactions/treatments/single_treatments_windows.h"

#include "platform/windows/record_list.h"
#include "transactions/treatments/tests/single_treatments_fixture.h"

#include <QLineEdit>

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

  // A row without a dosage is refused with the message and not written.
  port.shown.clear();
  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 4).c_str(), "VET", "DIP", "0"}, Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, kNoDateAccountDosage);
  EXPECT_EQ(singles("A1").size(), 1u);
}

} // namespace

// The weighing window on a data set whose server goes away while it is open: another animal
// chosen then cannot have its weighings read, and the list below never shows the weighings of the
// animal chosen before under it. Runs beside a test server only.

#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"
#include "platform/windows/record_list.h"
#include "transactions/weighing/tests/weighings_fixture.h"

#include <QApplication>

#include <cctype>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test::weighings;

namespace {

class WeighingServerAwayTest : public WeighingTest {
protected:
  void SetUp() override {
    WeighingTest::SetUp();
    server = test::OwnServer::shared(&why);
    if (!server)
      GTEST_SKIP() << why;
    server->start();
    std::string schema = std::string("weighing_away_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(recordServerStore(session.dataDir, server->store(schema)));
  }
  void TearDown() override {
    if (server)
      server->start();
    WeighingTest::TearDown();
  }
  // The rows the lower list shows, each its cells' texts one after the other.
  std::vector<std::string> massesShown() {
    std::vector<std::string> out;
    for (int r = 0; r < window->model()->rowCount(); ++r) {
      std::string row;
      for (int c = 0; c < window->model()->columnCount(); ++c)
        row += window->model()->text(r, c) + " ";
      out.push_back(row);
    }
    return out;
  }

  test::OwnServer* server = nullptr;
  std::string why;
};

} // namespace

TEST_F(WeighingServerAwayTest, AnotherAnimalChosenShowsNoneOfTheWeighingsBefore) {
  addAnimal("A1");
  addLine("A1", {kTrWeighing, 10, "230"});
  addAnimal("B2", "300");
  addLine("B2", {kTrWeighing, 20, "330"});
  AnimalLinesBrowse& w = open(makeAnimalWeighingWindow(session));
  ASSERT_EQ(w.animalModel()->rowCount(), 2);
  ASSERT_EQ(w.animalCode(), "A1");
  ASSERT_EQ(massesShown().size(), 1u);
  const std::string a1Mass = massesShown().front();
  ASSERT_NE(a1Mass.find("230"), std::string::npos) << a1Mass;

  ASSERT_TRUE(server->stop());
  errors.newAction();
  port.shown.clear();
  w.selectAnimal(1);
  QApplication::processEvents();
  for (const std::string& mass : massesShown())
    EXPECT_EQ(mass.find("230"), std::string::npos) << "A1's weighing under B2";
  EXPECT_LE(port.shown.size(), 1u) << "told once at most";

  // Back, the animal chosen shows its own weighings.
  ASSERT_TRUE(server->start());
  errors.newAction();
  w.selectAnimal(0);
  w.selectAnimal(1);
  ASSERT_EQ(w.animalCode(), "B2");
  ASSERT_EQ(massesShown().size(), 1u);
  EXPECT_NE(massesShown().front().find("330"), std::string::npos) << massesShown().front();
}

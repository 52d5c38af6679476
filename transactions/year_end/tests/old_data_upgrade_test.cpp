#include "transactions/year_end/old_data_upgrade.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "transactions/posting/field_codes.h"
#include "transactions/year_end/tests/old_data_upgrade_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test::old_data_upgrade;

TEST_F(OldDataUpgradeTest, EachAnimalGetsAnOpeningLineStatingItsTotals) {
  // Out of the herd: dated on its out date, with its sales group, removable, and now out.
  FLA01& out = newAnimal("OUT1");
  out.OutDate = dateFromYmd(2004, 8, 1);
  out.SalesGroup = 12;
  out.PurchaseDate = dateFromYmd(2004, 3, 1);
  out.AnimalIncome = num("9000.00");
  save();
  // In the herd: dated on the latest of its dates; the purchase price stays out of the debit.
  FLA01& in = newAnimal("IN1");
  in.PurchaseDate = dateFromYmd(2004, 3, 1);
  in.LastMassDate = dateFromYmd(2004, 5, 10);
  in.LastFeedDate = dateFromYmd(2004, 6, 30);
  in.LastInterestDate = dateFromYmd(2004, 6, 15);
  in.PurchasePrice = num("5000.00");
  in.AnimalFeedCosts = num("1200.00");
  in.AnimalInterest = num("35.50");
  in.AnimalOtherCosts = num("10.00");
  in.AnimalVetCosts = num("22.25");
  in.LastMass = num("412");
  in.KgFeedIntake = num("123456.78"); // more than a line's layout once held
  in.CampCode = "K1";
  save();
  weighing("IN1", dateFromYmd(2004, 4, 1), 1.1f, 0.9f);
  weighing("IN1", dateFromYmd(2004, 5, 10), 1.234f, 1.456f);
  // Without rows in the old weight file, even after an animal that has them.
  newAnimal("IN2").PurchaseDate = dateFromYmd(2004, 3, 1);
  save();

  ASSERT_TRUE(convertOldAnimals(*s));

  FLT10 o = openingLineOf("OUT1");
  EXPECT_EQ(o.TrCode, kTrOpening);
  EXPECT_EQ(o.DocumentNumber, 0u);
  EXPECT_EQ(o.Date, dateFromYmd(2004, 8, 1));
  EXPECT_EQ(o.SalesGroup, 12);
  EXPECT_EQ(o.Removable, 1);
  EXPECT_EQ(o.Credit, num("9000.00"));
  auto& a = s->access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "OUT1";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a.record.Status, kOutOfHerd);

  FLT10 i = openingLineOf("IN1");
  EXPECT_EQ(i.Date, dateFromYmd(2004, 6, 30));
  EXPECT_EQ(i.Debit, num("1267.75"));
  EXPECT_EQ(i.Weight, num("412"));
  EXPECT_EQ(i.KgFeed, num("123456.78"));
  EXPECT_EQ(i.CampCode, "K1");
  EXPECT_EQ(i.ADG, num("1.23"));
  EXPECT_EQ(i.PDG, num("1.46"));
  EXPECT_EQ(i.Removable, 0);
  EXPECT_EQ(i.SalesGroup, 0);

  FLT10 none = openingLineOf("IN2");
  EXPECT_TRUE(none.ADG.isZero());
  EXPECT_TRUE(none.PDG.isZero());
  EXPECT_EQ(lines(), 3);
}

TEST_F(OldDataUpgradeTest, ASecondRunIsRefusedAndChangesNothing) {
  // An empty set, as a new one is when it is first opened, is upgraded to nothing at all: no line
  // and no document, which would show as an empty posting.
  ASSERT_TRUE(convertOldAnimals(*s));
  EXPECT_EQ(lines(), 0);
  EXPECT_EQ(documents(), 0);
  newAnimal("A1");
  save();
  ASSERT_TRUE(convertOldAnimals(*s));
  EXPECT_EQ(lines(), 1);
  EXPECT_EQ(documents(), 0);

  // Once it holds lines, a set is not upgraded again.
  newAnimal("A2").OutDate = dateFromYmd(2004, 8, 1);
  save();
  const PostingResult again = convertOldAnimals(*s);
  EXPECT_EQ(again.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(again.message,
            "The data set holds transaction lines already: its animals are not upgraded again.");
  EXPECT_TRUE(port.shown.empty()) << "the window shows the result";
  EXPECT_EQ(lines(), 1);
  auto& a = s->access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "A2";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a.record.Status, kInHerd); // rolled back with the rest
}

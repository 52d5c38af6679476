#include "masters/tables/treatments.h"

#include "data/dictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ptl;

TEST(TreatmentUnitCost, IsThePackagePriceOverItsUnitsWhenThereIsOne) {
  struct Case {
    double cost;
    float units;
    const char* expected; // nullptr: no unit cost
  } cases[] = {
      {300.0, 12.0f, "25.00"},
      {100.0, 3.0f, "33.33"},
      {2.0, 3.0f, "0.67"},
      {-50.0, 4.0f, "-12.50"},
      {300.0, 0.0f, nullptr},
      {1e12, 1.0f, nullptr}, // wider than the unit cost holds
      {std::numeric_limits<double>::quiet_NaN(), 2.0f, nullptr},
  };
  for (const auto& c : cases) {
    auto cost = treatmentUnitCost(c.cost, c.units);
    if (!c.expected) {
      EXPECT_FALSE(cost) << c.cost << " / " << c.units;
      continue;
    }
    ASSERT_TRUE(cost) << c.cost << " / " << c.units;
    EXPECT_EQ(cost->toString(2), c.expected);
  }

  FLV01 t;
  t.clear();
  t.UnitCost = Number(99);
  t.Cost = 10;
  t.Units = 0;
  computeUnitCost(t);
  EXPECT_TRUE(t.UnitCost.isZero()) << "no quotient leaves no stale unit cost";
}

TEST(TreatmentUnitCost, ARowNeedsCodeDescriptionCostAndUnits) {
  struct Case {
    const char* code;
    const char* desc;
    double cost;
    float units;
    bool complete;
  } cases[] = {
      {"DIP", "Dip", 300, 12, true}, {"DIP", "Dip", -1, -2, true}, {"", "Dip", 300, 12, false},
      {"DIP", " ", 300, 12, false},  {"DIP", "Dip", 0, 12, false}, {"DIP", "Dip", 300, 0, false},
  };
  for (const auto& c : cases) {
    FLV01 t;
    t.clear();
    t.TreatmentCode = c.code;
    t.TreatDesc = c.desc;
    t.Cost = c.cost;
    t.Units = c.units;
    EXPECT_EQ(treatmentComplete(t), c.complete) << c.code << "/" << c.desc << "/" << c.cost;
  }
}

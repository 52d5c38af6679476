#pragma once
// Old feed data (feeds without a unit, rations without a cost per ton, lines without an amount)
// written straight to the files, and the three files read back as text, for the upgrade's tests.

#include "masters/tests/masters_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ptl::test::feed_upgrade {

class FeedUpgradeTest : public test::DataSetTest {
protected:
  FeedUpgradeTest() : DataSetTest("ptl-convfeeds") {}

  void addFeed(const char* code, const char* unit, const char* perTon, const char* perUnit) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    f.record.UnitCode = unit;
    f.record.FeedCost = *Number::parse(perTon);
    f.record.CostPerUnit = *Number::parse(perUnit);
    f.record.ProteinPerc = *Number::parse("9.5");
    ASSERT_EQ(f.insert(), Level::Benign) << code;
  }
  void addRation(const char* code, const char* feedCost, const char* perTon) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    r.record.FeedCost = *Number::parse(feedCost);
    r.record.RationCostPerTon = *Number::parse(perTon);
    ASSERT_EQ(r.insert(), Level::Benign) << code;
  }
  void addLine(const char* ration, const char* feed, const char* perc, const char* amount) {
    auto& l = session.access<FLF03>();
    l.record.clear();
    l.record.RationCode = ration;
    l.record.FeedCode = feed;
    l.record.FeedPerc = *Number::parse(perc);
    l.record.FeedAmount = *Number::parse(amount);
    l.record.FeedTonAmount = *Number::parse(amount);
    ASSERT_EQ(l.insert(), Level::Benign) << ration << "/" << feed;
  }
  // An old data set: one record of each kind that matches a test and one that does not.
  void oldDataSet() {
    addFeed("MLT", "", "2400.00", "0");     // old: no unit
    addFeed("HAY", "kg", "1500.00", "0");   // has a unit, even without a cost per unit
    addRation("R1", "2150.00", "0");        // old: no cost per ton
    addRation("R2", "2150.00", "1800.00");  // has its own cost per ton
    addLine("R1", "MLT", "35.0", "0");      // old: no amount
    addLine("R1", "HAY", "0", "0");         // no amount and no percentage
    addLine("R2", "MLT", "60.0", "0.2500"); // has its amount
  }

  // Every record of the three files as text, in key order.
  std::vector<std::string> contents() {
    std::vector<std::string> out;
    auto& f = session.access<FLF01>();
    f.set(FLF01::FeedCodeKey);
    while (f.tryNext() == Level::Benign)
      out.push_back("F " + f.record.FeedCode.str() + " " + f.record.UnitCode.str() + " " +
                    f.record.FeedCost.toString() + " " + f.record.CostPerUnit.toString() + " " +
                    f.record.ProteinPerc.toString());
    auto& r = session.access<FLF02>();
    r.set(FLF02::RationCodeKey);
    while (r.tryNext() == Level::Benign)
      out.push_back("R " + r.record.RationCode.str() + " " + r.record.FeedCost.toString() + " " +
                    r.record.RationCostPerTon.toString());
    auto& l = session.access<FLF03>();
    l.set(FLF03::RationCodeKey);
    while (l.tryNext() == Level::Benign)
      out.push_back("L " + l.record.RationCode.str() + " " + l.record.FeedCode.str() + " " +
                    l.record.FeedPerc.toString() + " " + l.record.FeedAmount.toString() + " " +
                    l.record.FeedTonAmount.toString());
    return out;
  }

  const std::vector<std::string> kConverted = {
      "F HAY kg 1500.00 0.00 9.50", "F MLT t 2400.00 2400.00 9.50", "R R1 2150.00 2150.00",
      "R R2 2150.00 1800.00",       "L R1 HAY 0.0 0.0000 0.0000",   "L R1 MLT 35.0 0.3500 0.3500",
      "L R2 MLT 60.0 0.2500 0.2500"};
};

} // namespace ptl::test::feed_upgrade

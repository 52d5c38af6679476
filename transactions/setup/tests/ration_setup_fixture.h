#pragma once
// The data set of the ration tests: two units, three feeds, and the rations and lines the tests
// add to it, lines priced and finished as the line form does.

#include "masters/tests/masters_test.h"
#include "transactions/setup/ration_setup.h"

namespace ptl::test {

class RationSetupTest : public test::DataSetTest {
protected:
  static Number num(const char* text) { return *Number::parse(text); }

  RationSetupTest() : DataSetTest("ptl-ration-setup") {}

  void SetUp() override {
    DataSetTest::SetUp();
    addUnit("t", "Ton", "1");
    addUnit("50kg", "50 kilogram bag", "20");
    // Feed cost per ton = cost per unit x units per ton.
    addFeed("A", "Maize", "2000.00", "t", "2000.00", "10.00", "12.00");
    addFeed("B", "Hay", "1500.00", "t", "1500.00", "20.00", "12.00");
    addFeed("C", "Pellets", "1600.00", "50kg", "80.00", "16.00", "0.00");
  }

  void addUnit(const char* code, const char* desc, const char* perTon) {
    auto& u = session.access<FLU01>();
    u.record.clear();
    u.record.UnitCode = code;
    u.record.Description = desc;
    u.record.UnitsPerTon = num(perTon);
    ASSERT_EQ(u.insert(), Level::Benign);
  }
  void addFeed(const char* code, const char* desc, const char* perTon, const char* unit,
               const char* perUnit, const char* protein, const char* energy) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    f.record.Description = desc;
    f.record.FeedCost = num(perTon);
    f.record.UnitCode = unit;
    f.record.CostPerUnit = num(perUnit);
    f.record.ProteinPerc = num(protein);
    f.record.MegaJoules = num(energy);
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  void addRation(const char* code, BYTE type) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    r.record.Description = "Ration";
    r.record.CompType = type;
    ASSERT_EQ(r.insert(), Level::Benign);
  }
  FLF01 feed(const char* code) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    EXPECT_EQ(f.tryFetch(FLF01::FeedCodeKey), Level::Benign);
    return f.record;
  }
  FLU01 unit(const FLF01& f) {
    auto& u = session.access<FLU01>();
    u.record.clear();
    u.record.UnitCode = f.UnitCode;
    EXPECT_EQ(u.tryFetch(FLU01::UnitCodeKey), Level::Benign);
    return u.record;
  }
  // A line as the form builds it: priced on entry, finished on OK.
  void addLine(const char* ration, BYTE type, const char* feedCode, const char* value) {
    FLF03 l{};
    l.clear();
    l.RationCode = ration;
    l.FeedCode = feedCode;
    if (type == kCompByPercentage)
      l.FeedPerc = num(value);
    else
      l.FeedAmount = num(value);
    FLF01 f = feed(feedCode);
    priceRationLine(l, f, type);
    finishRationLine(l, f, unit(f));
    auto& lines = session.access<FLF03>();
    lines.record = l;
    ASSERT_EQ(lines.insert(), Level::Benign);
  }
  FLF02 ration(const char* code) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    EXPECT_EQ(r.tryFetch(FLF02::RationCodeKey), Level::Benign);
    return r.record;
  }
};

} // namespace ptl::test

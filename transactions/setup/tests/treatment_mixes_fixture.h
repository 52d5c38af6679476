/*
 * Sets up a fresh data set named for the treatment-mix tests before each test, with the records
 * every test starts from; each helper clears one record buffer, fills it and inserts it.
 */
#pragma once
// The data set of the treatment-mix tests: an account, two treatments and the mix INTAKE, and the
// mixes and lines the tests add to it.

#include "masters/tests/masters_test.h"

namespace ptl::test {

class TreatmentMixesTest : public test::DataSetTest {
protected:
  // Dereferences the parse result unchecked, so each text passed must be a number.
  static Number num(const char* text) { return *Number::parse(text); }

  TreatmentMixesTest() : DataSetTest("ptl-treatment-mixes") {}

  // The account goes in first: every mix that addMix writes names account 4000.
  void SetUp() override {
    DataSetTest::SetUp();
    addAccount("4000", "Veterinary");
    addTreatment("DIP", "Dip", "12.40");
    addTreatment("VAC", "Vaccine", "5.00");
    addMix("INTAKE", "Intake mix");
  }

  void addTreatment(const char* code, const char* desc, const char* unitCost) {
    auto& v = session.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = code;
    v.record.TreatDesc = desc;
    v.record.UnitCost = num(unitCost);
    // A failed ASSERT here ends only this helper, not the test that called it; the same holds for
    // the other add helpers.
    ASSERT_EQ(v.insert(), Level::Benign);
  }
  void addMix(const char* code, const char* desc) {
    auto& p = session.access<FLP01>();
    p.record.clear();
    p.record.ProcessCode = code;
    p.record.Description = desc;
    p.record.AccCode = "4000";
    ASSERT_EQ(p.insert(), Level::Benign);
  }
  void addLine(const char* mix, const char* treatment, const char* dosage, const char* cost) {
    auto& l = session.access<FLP02>();
    l.record.clear();
    l.record.ProcessCode = mix;
    l.record.TreatCode = treatment;
    l.record.Quantity = num(dosage);
    l.record.Cost = num(cost);
    ASSERT_EQ(l.insert(), Level::Benign);
  }
  FLP01 mix(const char* code) {
    auto& p = session.access<FLP01>();
    p.record.clear();
    p.record.ProcessCode = code;
    EXPECT_EQ(p.tryFetch(FLP01::ProcessCodeKey), Level::Benign);
    return p.record;
  }
};

} // namespace ptl::test

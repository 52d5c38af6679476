/*
 * Checks checkAnimalField one field at a time on FLA01's buffer, passing the field's dictionary
 * index plus one. A code field passes when it is blank (0 for the groups) or found in its file in
 * any case, and otherwise fails with one message. A field that is not looked up passes whatever it
 * holds.
 */
#include "masters/tables/animals.h"
#include "masters/tables/tests/animals_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test;

TEST_F(AnimalsTest, CodesMustBeBlankOrFoundInTheirFiles) {
  auto& a = session.access<FLA01>();
  const FileDesc& d = FLA01::desc();
  struct Case {
    const char* field;
    std::function<void(FLA01&)> set;
    bool passes;
  } cases[] = {
      {"CampCode", [](FLA01& r) { r.CampCode = "K1"; }, true},
      {"CampCode", [](FLA01& r) { r.CampCode = "k1"; }, true},
      {"CampCode", [](FLA01& r) { r.CampCode = ""; }, true},
      {"CampCode", [](FLA01& r) { r.CampCode = "ZZ"; }, false},
      {"GradeCode", [](FLA01& r) { r.GradeCode = "A2"; }, true},
      {"GradeCode", [](FLA01& r) { r.GradeCode = "B9"; }, false},
      {"OutCode", [](FLA01& r) { r.OutCode = "SL"; }, true},
      {"OutCode", [](FLA01& r) { r.OutCode = "XX"; }, false},
      {"SaleSiteCode", [](FLA01& r) { r.SaleSiteCode = "BFN"; }, true},
      {"SaleSiteCode", [](FLA01& r) { r.SaleSiteCode = "JHB"; }, false},
      {"PurchaseGroup", [](FLA01& r) { r.PurchaseGroup = 12; }, true},
      {"PurchaseGroup", [](FLA01& r) { r.PurchaseGroup = 0; }, true},
      {"PurchaseGroup", [](FLA01& r) { r.PurchaseGroup = 13; }, false},
      {"SalesGroup", [](FLA01& r) { r.SalesGroup = 34; }, true},
      {"SalesGroup", [](FLA01& r) { r.SalesGroup = 0; }, true},
      {"SalesGroup", [](FLA01& r) { r.SalesGroup = 35; }, false},
      // Other fields are not looked up.
      {"Breedcode", [](FLA01& r) { r.Breedcode = "ZZZ"; }, true},
  };
  for (const Case& c : cases) {
    a.record.clear();
    c.set(a.record);
    port.shown.clear();
    Level l = checkAnimalField(a, d.fieldIndex(c.field) + 1);
    EXPECT_EQ(l == Level::Benign, c.passes) << c.field;
    // A pass shows nothing; a failure shows at least one message.
    EXPECT_EQ(port.shown.empty(), c.passes) << c.field;
    if (!c.passes && !port.shown.empty()) {
      EXPECT_EQ(port.shown.back().caption, "Field contents error") << c.field;
    }
    // Called again with false, the verdict must be the same; the messages of that call are not
    // checked.
    EXPECT_EQ(checkAnimalField(a, d.fieldIndex(c.field) + 1, false) == Level::Benign, c.passes);
  }
  port.shown.clear();
  a.record.clear();
  // The single message names the field by its label and the file it must be found in.
  a.record.CampCode = "ZZ";
  checkAnimalField(a, d.fieldIndex("CampCode") + 1);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown.back().text, "The value of Camp must be found in the Camps file.");
}

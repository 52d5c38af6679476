#include "masters/tables/code_tables.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

struct Case {
  const char* code;
  const char* description;
  bool complete;
};

// A row of `R` holding the case's code and description in the two fields named.
template <class R, class C, class D> R row(C R::*code, D R::*description, const Case& c) {
  R r;
  r.clear();
  r.*code = c.code;
  r.*description = c.description;
  return r;
}

} // namespace

// Each table's row is written only with its code and description, and a grade with its price
// too; blanks count as nothing.
TEST(CodeTableRows, AreCompleteWithTheirCodeDescriptionAndAGradesPrice) {
  const Case cases[] = {{"K1", "North camp", true},
                        {"", "North camp", false},
                        {"K1", "", false},
                        {"  ", "North camp", false},
                        {"K1", "   ", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(campComplete(row(&FLC10::CampCode, &FLC10::CampDesc, c)), c.complete)
        << c.code << "/" << c.description;
    EXPECT_EQ(leftHerdReasonComplete(row(&FLO01::OutCode, &FLO01::Description, c)), c.complete)
        << c.code << "/" << c.description;
    EXPECT_EQ(saleSiteComplete(row(&FLS01::SaleSiteCode, &FLS01::Description, c)), c.complete)
        << c.code << "/" << c.description;
    FLG01 grade = row(&FLG01::GradeCode, &FLG01::Description, c);
    EXPECT_FALSE(gradeComplete(grade)) << "a grade without a price";
    grade.SalesUnitPrice = *Number::parse("12.50");
    EXPECT_EQ(gradeComplete(grade), c.complete) << c.code << "/" << c.description;
  }
}

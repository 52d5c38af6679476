#include "masters/tables/code_tables.h"

#include <gtest/gtest.h>

using namespace ptl;

// Each table's row is written only with its code and description, and a grade with its price
// too; blanks count as nothing.
TEST(CodeTableRows, AreCompleteWithTheirCodeDescriptionAndAGradesPrice) {
  struct Case {
    const char* code;
    const char* description;
    bool complete;
  } cases[] = {{"K1", "North camp", true},
               {"", "North camp", false},
               {"K1", "", false},
               {"  ", "North camp", false},
               {"K1", "   ", false}};
  for (const Case& c : cases) {
    FLC10 camp;
    camp.clear();
    camp.CampCode = c.code;
    camp.CampDesc = c.description;
    EXPECT_EQ(campComplete(camp), c.complete) << c.code << "/" << c.description;
    FLO01 reason;
    reason.clear();
    reason.OutCode = c.code;
    reason.Description = c.description;
    EXPECT_EQ(leftHerdReasonComplete(reason), c.complete) << c.code << "/" << c.description;
    FLS01 site;
    site.clear();
    site.SaleSiteCode = c.code;
    site.Description = c.description;
    EXPECT_EQ(saleSiteComplete(site), c.complete) << c.code << "/" << c.description;
    FLG01 grade;
    grade.clear();
    grade.GradeCode = c.code;
    grade.Description = c.description;
    EXPECT_FALSE(gradeComplete(grade)) << "a grade without a price";
    grade.SalesUnitPrice = *Number::parse("12.50");
    EXPECT_EQ(gradeComplete(grade), c.complete) << c.code << "/" << c.description;
  }
}

/*
 * Checks two rules of the animal query on bare records: when a corrected animal may be saved, and
 * when an animal still has lines to show.
 */
#include "masters/figures/animal_query.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// A cleared record holding just the fields the two rules read.
FLA01 animalOf(const char* code, const char* sex, BYTE status = 0, ULONG yearEnd = 0) {
  FLA01 a;
  a.clear();
  a.AnimalCode = code;
  a.Sex = sex;
  a.Status = status;
  a.YearEndNumber = yearEnd;
  return a;
}

} // namespace

TEST(AnimalQueryRules, ACorrectedAnimalNeedsACodeAndASexOfOneOrTwo) {
  struct Case {
    const char* code;
    const char* sex;
    bool complete;
  } cases[] = {{"A1", "1", true}, {"A1", "2", true}, {"A1", "3", false},
               {"A1", "", false}, {"", "1", false},  {"   ", "2", false}};
  // A code of spaces counts as no code.
  for (const Case& c : cases)
    EXPECT_EQ(animalEditComplete(animalOf(c.code, c.sex)), c.complete) << c.code << "/" << c.sex;
}

TEST(AnimalQueryRules, AnAnimalPutAwayByAYearEndHasNoLinesLeft) {
  struct Case {
    const char* code;
    BYTE status;
    ULONG yearEnd;
    bool left;
  } cases[] = {{"A1", 0, 0, true},
               {"A1", 1, 3, true},
               {"A1", 2, 0, true},
               {"A1", 2, 3, false},
               {"", 0, 0, false}};
  // Only status 2 with a year-end number, or no code, leaves no lines; status 1 with a year-end
  // number still has them.
  for (const Case& c : cases)
    EXPECT_EQ(animalLinesLeft(animalOf(c.code, "1", c.status, c.yearEnd)), c.left)
        << c.code << " status " << int(c.status) << " year end " << c.yearEnd;
}

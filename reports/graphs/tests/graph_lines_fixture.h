#pragma once
// The graph tests' data set: transaction lines of March 2024 with a weight and a feed mass.

#include "../../lists/tests/list_fixture.h"

namespace ptl::test {

class GraphLinesTest : public ListTest {
protected:
  void line(const char* animal, int day, BYTE code, const char* weight, const char* kg) {
    add<FLT10>([&](FLT10& l) {
      l.AnimalCode = animal;
      l.Date = date(2024, 3, day);
      l.TrCode = code;
      l.Weight = num(weight);
      l.KgFeed = num(kg);
    });
  }
};

} // namespace ptl::test

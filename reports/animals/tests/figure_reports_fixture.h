#pragma once
// The tests of the ADG report, the weigh list and the animal cost report: the lists' data-set
// fixture (a fixed today, 15 July 2024, and a pinned locale) with animals and their weighing lines
// written straight to the files.

#include "reports/lists/tests/list_fixture.h"
#include "reports/report_calls.h"

#include <functional>
#include <string>

namespace ptl::test {

class FigureReportTest : public ListTest {
protected:
  // An animal; `more` fills in what a test needs beyond its code, sex, tag and status.
  void animal(const char* code, const char* sex, BYTE checked, BYTE status = 0,
              const std::function<void(FLA01&)>& more = {}) {
    add<FLA01>([&](FLA01& a) {
      a.AnimalCode = code;
      a.Sex = sex;
      a.Checked = checked;
      a.Status = status;
      a.PurchaseDate = date(2024, 1, 10);
      if (more)
        more(a);
    });
  }
  // A transaction line of an animal: a weighing (code 9) unless told otherwise.
  void weighing(const char* code, int32_t day, const char* mass, const char* adg, const char* pdg,
                BYTE removable = 0, BYTE trCode = 9) {
    add<FLT10>([&](FLT10& t) {
      t.AnimalCode = code;
      t.Date = day;
      t.Weight = num(mass);
      t.ADG = num(adg);
      t.PDG = num(pdg);
      t.Removable = removable;
      t.TrCode = trCode;
    });
  }

  // The lines the report prints in its report area, or {"no records"} / {"cancelled"}.
  std::vector<std::string> printed(const reporting::Report& report) {
    Run r = run(report);
    if (r.outcome == reporting::Outcome::NoRecords)
      return {"no records"};
    if (r.outcome != reporting::Outcome::Completed)
      return {"not completed"};
    return body(report, r.doc);
  }
};

} // namespace ptl::test

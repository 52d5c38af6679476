#pragma once
// The tests of the reports on a selection of animals: the lists' data set (a fixed today, 15 July
// 2024, and a pinned locale), animals written straight to the animals file, and the report
// procedures run through the frame with the pages they made kept for the test.

#include "reports/lists/tests/list_fixture.h"
#include "reports/print_report.h"

#include <optional>
#include <string>
#include <vector>

namespace ptl::test {

class AnimalReportTest : public ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    // The frame's run for the user, without windows: the pages are laid out and kept here.
    services.set(ReportFrameHooks{[this](Session& s, const reporting::Report& report) {
      Run r = run(report);
      if (r.outcome == reporting::Outcome::NoRecords)
        noRecords(s);
      framed = r.doc;
      framedLines = r.outcome == reporting::Outcome::Completed ? body(report, r.doc)
                                                               : std::vector<std::string>{};
      return responseOf(r.outcome);
    }});
  }
  void TearDown() override {
    ListTest::TearDown();
  }

  // An animal in the herd ("2" male), with whatever `fill` sets besides.
  template <class Fill> void animal(const char* code, Fill fill) {
    add<FLA01>([&](FLA01& a) {
      a.AnimalCode = code;
      a.Sex = "2";
      a.Status = 0;
      fill(a);
    });
  }

  // The first column (the animal code) of each printed detail line.
  static std::vector<std::string> codes(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      out.push_back(l.substr(0, l.find('|')));
    return out;
  }

  std::optional<reporting::Document> framed;
  std::vector<std::string> framedLines;
};

} // namespace ptl::test

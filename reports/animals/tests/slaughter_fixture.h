#pragma once
// The slaughter report's tests: the lists' data set (a temporary program folder and data set, a
// fixed today and locale, a run read back as printed lines) with sales groups, grades and
// slaughtered animals written straight to their files.

#include "reports/animals/slaughter_report.h"
#include "reports/lists/tests/list_fixture.h"
#include "reports/print_report.h"

namespace ptl::test {

class SlaughterTest : public ListTest {
protected:
  // Runs through the frame are the headless ones, whatever an earlier test connected.
  void SetUp() override {
    ListTest::SetUp();
  }
  void TearDown() override {
    ListTest::TearDown();
  }

  // A sales group, tagged for the report or not.
  void salesGroup(LONG number, int32_t outDate, bool tagged) {
    add<FLS10>([&](FLS10& s) {
      s.SalesGroup = number;
      s.OutDate = outDate;
      s.OutType = 3;
      s.Checked = tagged ? 1 : 0;
    });
  }
  void grade(const char* code, const char* description, const char* unitPrice) {
    add<FLG01>([&](FLG01& g) {
      g.GradeCode = code;
      g.Description = description;
      g.SalesUnitPrice = num(unitPrice);
    });
  }
  // An animal of sales group `group`; a slaughter mass of "0" means it was not slaughtered.
  void animal(const char* code, ULONG group, const char* gradeCode, const char* slaughterMass,
              const char* lastMass, const char* income) {
    add<FLA01>([&](FLA01& a) { fill(a, code, group, gradeCode, slaughterMass, lastMass, income); });
  }
  static void fill(FLA01& a, const std::string& code, ULONG group, const char* gradeCode,
                   const char* slaughterMass, const char* lastMass, const char* income) {
    a.AnimalCode = code;
    a.SalesGroup = group;
    a.GradeCode = gradeCode;
    a.SlaughterMass = num(slaughterMass);
    a.LastMass = num(lastMass);
    a.SlaughterIncome = num(income);
    a.Status = 2;
  }

  // Two slaughtered sales groups, 3 and 5, tagged; group 7 slaughtered but not tagged. Grades
  // are met in the order C, A, C, B; one animal of group 3 was never slaughtered.
  void twoTaggedGroups() {
    grade("A", "Prime", "55.00");
    grade("B", "Good", "50.00");
    grade("C", "Commercial", "45.00");
    salesGroup(3, date(2024, 5, 2), true);
    salesGroup(5, date(2024, 6, 3), true);
    salesGroup(7, date(2024, 6, 20), false);
    animal("A1", 3, "C", "250.00", "500.00", "11250.00"); // 50.00 %
    animal("A2", 3, "A", "300.00", "500.00", "16500.00"); // 60.00 %
    animal("A3", 3, "", "0", "480.00", "0");              // still in the herd
    animal("B1", 5, "C", "220.00", "400.00", "9900.00");  // 55.00 %
    animal("B2", 5, "B", "260.00", "400.00", "13000.00"); // 65.00 %
    animal("C1", 7, "A", "280.00", "500.00", "15400.00"); // untagged group
  }

  Run runSlaughter() { return run(*report); }

  // The printed lines of the report area of every page, as ListTest::body gives them, but each
  // line's texts in the order they read: a number placed by its right edge (its rectangle wide
  // enough for the largest total) stands where that edge is.
  std::vector<std::string> bodyOf(const Run& r) const {
    std::vector<std::string> out;
    for (const reporting::Page& page : r.doc.pages) {
      LineCells byLine;
      for (const reporting::Item& i : page.items) {
        if (i.kind != reporting::Item::Kind::Text || i.rect.y < report->page.area.y ||
            i.rect.y >= report->page.footer.y)
          continue;
        const bool fromLeft = i.align == reporting::Align::Left;
        byLine[i.line].emplace_back(fromLeft ? i.rect.x : i.rect.x + i.rect.width, trimmed(i.text));
      }
      joinLines(byLine, out);
    }
    return out;
  }

  std::unique_ptr<reporting::Report> report = animals::slaughterReport();
};

} // namespace ptl::test

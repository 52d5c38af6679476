#include "reports/animals/slaughter_report.h"

#include "data/dictionary.h"
#include "platform/base/picture.h"
#include "platform/reporting/column_table.h"
#include "platform/reporting/paginator.h"
#include "reports/lists/list_page.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ptl::animals {

using reporting::Band;
using reporting::CellValue;
using reporting::ColumnTable;
using reporting::Control;
using reporting::Group;
using reporting::Mils;
using reporting::NoValue;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Take;

namespace {

constexpr int kPoints = 10;

struct GradeCount {
  std::string code;
  std::string description;
  std::int64_t counter = 0;
};

// The report's own variables. They are counted while the run prints the animals, so the grade
// lines hold exactly the animals printed, whatever happens to the files meanwhile; counts are 64
// bits and sums exact, so no total is ever cut.
struct Figures {
  // LOC:PERCENTAGE: the animal's slaughter percentage; none when its last mass is 0, which then
  // prints blank and leaves the animal out of the averages.
  std::optional<Number> percentage;
  // The averages of the percentages, over the current sales group and over the report.
  std::int64_t salesGroup = -1;
  Number groupSum;
  std::int64_t groupCount = 0;
  Number reportSum;
  std::int64_t reportCount = 0;
  // One entry a grade, in the order each grade was first met.
  std::vector<GradeCount> grades;
  std::unordered_map<std::string, std::size_t> gradeIndex;
  // The grade line being printed: its entry, its share, and the two texts only the first shows.
  std::size_t gradeLine = 0;
  std::optional<Number> share;
  std::string equalsText;
  std::optional<Number> price;

  void clear() { *this = Figures(); }

  void count(const std::string& code, const std::string& description) {
    auto [at, added] = gradeIndex.try_emplace(code, grades.size());
    if (added)
      grades.push_back({code, description, 0});
    ++grades[at->second].counter;
  }
};

CellValue optionalCell(const std::optional<Number>& n) {
  return n ? CellValue(*n) : CellValue(NoValue{});
}

CellValue average(const Number& sum, std::int64_t count) {
  if (count == 0)
    return NoValue{};
  return sum / Number(static_cast<long long>(count));
}

// A heading's underline, drawn as a rule of the heading's width (Arial bold 10 points): the
// painter's underline of a text lands beside the text on a preview or printer page.
void underline(Band& band, Mils x, Mils y, Mils width) {
  band.line(x, y + 142, width).pen(10);
}

// Places a number by the right edge of its picture's room: a wide total grows to the left, into
// its column's empty side, and never runs into the text on its right nor is cut.
Control& endingAt(Control& c, Mils right) {
  const int characters = std::max(Picture::parse(c.picture()).width(), 1);
  const Mils width = characters * reporting::characterWidth(kPoints);
  return c.at(right - width, c.rect().y).width(width);
}

// Right edges of the number columns: the percentages' points stand under each other, and so do
// the incomes' and their totals'.
constexpr Mils kPercentRight = 2460;
constexpr Mils kIncomeRight = 5849;

// An animal's line under the page's headings, its income summed in each closing band.
ColumnTable animalColumns(const std::shared_ptr<Figures>& f) {
  using reporting::Align;
  using reporting::numberColumn;
  using reporting::textColumn;
  const reporting::Column grade{"Grade", "A01:GradeCode", "s2", 2990};
  const Mils gradeName = std::max<Mils>(3219, lists::after(kPoints, grade));
  return ColumnTable(
      kPoints,
      {reporting::Column("Animal", "A01:AnimalCode", "s8", 42).headedAt(21),
       // Masses to their field's full width (99,999.99 kg), each ending just before its sign.
       numberColumn("Slaugh mass / Last mass = %", "A01:SlaughterMass", "N9.2B", 1130, 0,
                    Align::Decimal)
           .headedAt(708),
       textColumn("/", 1160),
       numberColumn("", "A01:LastMass", "N9.2B", 1850, 0, Align::Decimal),
       textColumn("=", 1875),
       numberColumn(
           "", [f](const Row&) { return optionalCell(f->percentage); }, "N6.2B", kPercentRight, 0,
           Align::Decimal),
       // A single wide letter is given its room, or it would be cut to the width of a narrow one.
       textColumn("%", 2479, 150),
       grade,
       // A long description stops where the unit price starts; it starts clear of the grade.
       {"", "G01:Description", "s25", gradeName, 4400 - gradeName},
       numberColumn("Unit price", "G01:SalesUnitPrice", "N9.2", 5018, 0, Align::Decimal)
           .headedAt(4500),
       numberColumn("Income", "A01:SlaughterIncome", "N15.2B", kIncomeRight)
           .headedAt(5396)
           .withTotal("N15.2B")});
}

// The sales group's line: its number and the day its animals left.
void salesGroupHeader(Band& header) {
  header.text("Sales group :", 0, 60).bold();
  underline(header, 0, 60, 880);
  // Ending short of the date, clear of the label in either language ("Verkoopgroep :" is the
  // longer), however many groups the yard has had.
  header.field("A01:SalesGroup", "n6", 1000, 60).width(450).right().bold();
  header.field("S10:OutDate", "d17", 1500, 60).bold();
}

// Each group's averages and income, its totals starting again with the group.
void salesGroupClosing(Band& closing, const ColumnTable& columns,
                       const std::shared_ptr<Figures>& f) {
  closing.text("Average :", 1344, 40);
  closing.line(2042, 10, kPercentRight - 2042);
  endingAt(
      closing.field([f](const Row&) { return average(f->groupSum, f->groupCount); }, "N6.2B", 0, 40)
          .decimal(),
      kPercentRight);
  closing.text("%", 2500, 40).width(150);
  closing.line(5156, 10, kIncomeRight - 5156);
  columns.totals(closing, 40);
}

// The totals of the report's closing band that its grade lines divide.
struct ClosingTotals {
  const Control* animals;
  const Control* income;
  const Control* mass;
};

// The report's closing band: its totals run over every animal printed.
ClosingTotals reportClosing(Band& totals, const ColumnTable& columns, Mils line, Mils areaWidth,
                            const std::shared_ptr<Figures>& f) {
  totals.text("Total average :", 917, 40).bold();
  totals.line(1948, 10, kPercentRight - 1948);
  endingAt(
      totals
          .field([f](const Row&) { return average(f->reportSum, f->reportCount); }, "N6.2B", 0, 40)
          .decimal()
          .bold(),
      kPercentRight);
  totals.text("%", 2500, 40).bold().width(150);
  const Control& animalCount = endingAt(totals.count("n11", 0, 40).right().bold(), 3380);
  totals.text("Animals", 3417, 40).bold();
  // Well left of the income, so that an income of millions does not run into it.
  totals.text("Total", 4400, 40).bold();
  totals.line(5156, 10, kIncomeRight - 5156);
  columns.totals(totals, 40).front()->bold();
  const Mils second = 40 + line + 40;
  totals.line(0, second - 20, areaWidth);
  totals.text("Grade counts :", 63, second).bold();
  underline(totals, 63, second, 980);
  // "income total / slaughter mass total", continued by the first grade line's "= average price":
  // the heading stands far enough left to leave the figures room for large herds.
  totals.text("Average price per mass :", 2250, second).bold();
  underline(totals, 2250, second, 1652);
  const Control& incomeTotal =
      endingAt(totals.sum("A01:SlaughterIncome", "N17.2B", 0, second).decimal(), 5000);
  totals.text("/", 5040, second);
  const Control& massTotal =
      endingAt(totals.sum("A01:SlaughterMass", "N13.2B", 0, second).decimal(), 6000);
  return {&animalCount, &incomeTotal, &massTotal};
}

// A line a grade, printed after the closing band.
Band& gradeLine(Band& grade, Mils line, const std::shared_ptr<Figures>& f) {
  grade.field([f](const Row&) { return f->grades[f->gradeLine].code; }, "s2", 73, 10);
  grade.field([f](const Row&) { return f->grades[f->gradeLine].description; }, "s25", 313, 10)
      .width(1500 - 313);
  endingAt(grade.field([f](const Row&) { return f->grades[f->gradeLine].counter; }, "n-13", 0, 10)
               .right(),
           2060);
  grade.text("=", 2125, 10);
  endingAt(
      grade.field([f](const Row&) { return optionalCell(f->share); }, "N7.2B", 0, 10).decimal(),
      2700);
  grade.text("%", 2740, 10).width(150);
  grade.field([f](const Row&) { return f->equalsText; }, "s20", 0, 10)
      .right()
      .at(4075, 10)
      .width(1000);
  // A number, so that a spreadsheet holds it as one; shown without thousands separators.
  grade.field([f](const Row&) { return optionalCell(f->price); }, "n-_20.2", 0, 10)
      .right()
      .at(4460, 10)
      .width(1540);
  grade.line(63, 10 + line, 2865 - 63);
  return grade;
}

// Counts an animal as it prints: its percentage in the averages, its grade in the grade lines.
void countAnimal(Figures& f, RunContext& run, const Control& animalCount) {
  // Nothing printed yet: a new run starts from nothing.
  if (run.totalCount(animalCount) == 0)
    f.clear();
  const FLA01& a01 = run.get<FLA01>();
  if (static_cast<std::int64_t>(a01.SalesGroup) != f.salesGroup) {
    f.salesGroup = a01.SalesGroup;
    f.groupSum = Number();
    f.groupCount = 0;
  }
  f.percentage.reset();
  if (!a01.LastMass.isZero()) {
    const Number p = (a01.SlaughterMass.value() / a01.LastMass.value() * Number(100)).rounded(2);
    f.percentage = p;
    f.groupSum += p;
    ++f.groupCount;
    f.reportSum += p;
    ++f.reportCount;
  }
  // Counted as the animal prints: an animal without a grade under a blank code and description.
  const std::string code(a01.GradeCode.clip());
  f.count(code, run.row().found(FLG01::desc()) ? std::string(run.get<FLG01>().Description.clip())
                                               : std::string());
}

// The grade lines: each grade's count and share, the first with the average price.
void printGrades(Figures& f, RunContext& run, const Band& grade, const ClosingTotals& totals) {
  const std::int64_t animals = run.totalCount(*totals.animals);
  const Number mass = run.total(*totals.mass);
  // Income total / slaughter mass total, kept to two places; blank when there is no mass.
  std::optional<Number> price;
  if (!mass.isZero())
    price = (run.total(*totals.income) / mass).rounded(2);
  for (std::size_t i = 0; i < f.grades.size(); ++i) {
    f.gradeLine = i;
    f.share.reset();
    if (animals != 0)
      f.share = (Number(static_cast<long long>(f.grades[i].counter)) /
                 Number(static_cast<long long>(animals)) * Number(100))
                    .rounded(2);
    f.equalsText = i == 0 ? "=" : "";
    f.price = i == 0 ? price : std::nullopt;
    run.print(grade);
  }
}

} // namespace

std::unique_ptr<Report> slaughterReport() {
  auto r = std::make_unique<Report>("PrintSlaughter", "Slaughter report");
  r->font = {"Arial", kPoints};
  reporting::ViewFile& animals = r->view<FLA01>(FLA01::SalesGroupKey);
  animals.lookup<FLS10>(FLS10::SalesGroupKey, {"A01:SalesGroup"});
  animals.lookup<FLG01>(FLG01::GradeCodeKey, {"A01:GradeCode"});
  // The groups the launcher or the tag list tagged; an animal whose group is gone reads an
  // untagged blank group and is left out.
  r->filter("A01:SlaughterMass <> 0 AND S10:Checked = 1");

  auto f = std::make_shared<Figures>();
  const ColumnTable columns = animalColumns(f);
  lists::listPage(*r, "Page", columns);
  const Mils line = lists::rowHeight(*r);

  Group& group = r->group("A01:SalesGroup");
  // Its headings, like every text of the report, are 10 points: a PDF whose texts mix 9 and 10
  // points is written at a resolution at which its texts drift off their rules.
  salesGroupHeader(group.header(line + 80));
  columns.values(r->detail(line));
  salesGroupClosing(group.footer(line + 100), columns, f);
  const ClosingTotals totals =
      reportClosing(r->reportFooter(2 * line + 140), columns, line, r->page.area.width, f);
  const Band& grade = gradeLine(r->band(line + 40), line, f);

  r->onRecord([f, totals](RunContext& run) {
    countAnimal(*f, run, *totals.animals);
    return Take::Print;
  });
  r->onEnd([f, &grade, totals](RunContext& run) { printGrades(*f, run, grade, totals); });
  return r;
}

} // namespace ptl::animals

namespace ptl {

int PRINTSLAUGHTER(Session& session) {
  return printReport(session, *animals::slaughterReport());
}

void registerSlaughterReports(ReportCalls& calls) {
  calls.add("PRINTSLAUGHTER",
            [](Session& session, const ReportArguments&) { return PRINTSLAUGHTER(session); });
}

} // namespace ptl

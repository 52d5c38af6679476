#include "reports/animals/adg_report.h"

#include "data/dictionary.h"
#include "platform/reporting/column_table.h"
#include "reports/animals/figure_report_page.h"
#include "reports/report_frame.h"

namespace ptl::animals {

using reporting::Band;
using reporting::Group;
using reporting::Report;

namespace {

// The weighing postings write transaction code 9.
constexpr BYTE kWeighing = 9;

// A weighing across the page: three to a row, each as wide as this.
constexpr Mils kWeighingWidth = 2000;
// Its columns: the date on the left, then the right edges of the mass, ADG and PDG.
constexpr Mils kMassRight = 1080;
constexpr Mils kAdgRight = 1500;
constexpr Mils kPdgRight = 1920;
constexpr Mils kFigureWidth = 420;

} // namespace

std::unique_ptr<Report> adgReport(bool outAnimals, BYTE sexCode) {
  auto r = std::make_unique<Report>("PrintADG", "Average Daily Gains");
  r->font = {"Arial", 8};
  r->view<FLA01>(FLA01::AnimalCodeKey).children<FLT10>(FLT10::AnimKey, {"A01:AnimalCode"});
  // The lines of weighings only, still in the herd and of tagged animals, or left with their
  // animals. The tag is tested before an animal's lines are read: most of a large herd may be
  // untagged.
  // An animal of another sex is no row of the report either: a choice that leaves no animal says
  // "No Records".
  const BYTE removable = outAnimals ? 1 : 0;
  if (!outAnimals)
    r->filter("A01:Checked = 1");
  r->filter([removable, sexCode](const reporting::Row& row) {
    const FLT10& t = row.get<FLT10>();
    return t.Removable == removable && t.TrCode == kWeighing && ofSex(row.get<FLA01>(), sexCode);
  });

  // The animal's line, and its weighings three across under it.
  const reporting::ColumnTable animalColumns(
      8, {{"Animal", {}, "", 0},
          {"Purc Date", "A01:PurchaseDate", "d17", 700},
          reporting::numberColumn("Mass", "A01:PurchaseMass", "N7.2B", 1780, 500)});
  const reporting::ColumnTable weighingColumns(
      8, {{"Date", "T10:Date", "d17", 0},
          reporting::numberColumn("Mass", "T10:Weight", "N7.2B", kMassRight, kFigureWidth),
          reporting::numberColumn("ADG", "T10:ADG", "N-7.3", kAdgRight, kFigureWidth),
          reporting::numberColumn("PDG", "T10:PDG", "N-7.3", kPdgRight, kFigureWidth)});
  figureColumnsPage(*r, {{&animalColumns}, {&weighingColumns, 3, kWeighingWidth}});

  const Mils step = lineStep(*r);
  Group& animal = r->group("A01:AnimalCode");
  Band& head = animal.header(step + 20);
  head.field("A01:AnimalCode", "s8", 0, 20).bold();
  animalColumns.values(head, 20);
  weighingColumns.values(r->detail(step, kWeighingWidth));

  // Each animal's own averages under it, and the averages over every animal printed at the end.
  // A weighing's gains count once a printed weighing; an animal's last gains once an animal, when
  // its header prints.
  const auto averages = [&](Band& band, Mils top, bool overAll) {
    const Mils y1 = top, y2 = top + step;
    const auto average = [&](const char* field, Mils right, Mils y, bool onceAnAnimal) {
      reporting::Control& c = rightIn(band.average(field, "N-7.3", 0, y), right, 500);
      if (overAll)
        c.neverReset();
      if (onceAnAnimal)
        c.tallyOn(head);
    };
    band.text("Average ADG", 0, y1);
    average("T10:ADG", 1780, y1, false);
    band.text("Average of last ADG", 2500, y1);
    average("A01:LastADG", 4400, y1, true);
    band.text("Average PDG", 0, y2);
    average("T10:PDG", 1780, y2, false);
    band.text("Average of last PDG", 2500, y2);
    average("A01:LastPDG", 4400, y2, true);
  };
  Band& foot = animal.footer(2 * step + 40);
  foot.line(0, 10, 5900).pen(5);
  averages(foot, 30, false);
  Band& end = r->reportFooter(2 * step + 60);
  end.line(0, 10, 5900).pen(15);
  averages(end, 50, true);
  return r;
}

} // namespace ptl::animals

namespace ptl {

int PRINTADG(Session& session, bool outAnimals, BYTE sexCode) {
  return printReport(session, *animals::adgReport(outAnimals, sexCode));
}

} // namespace ptl

#include "reports/animals/adg_report.h"

#include "data/dictionary.h"
#include "platform/reporting/column_table.h"
#include "reports/animals/figure_report_page.h"
#include "reports/print_report.h"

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
      8, {reporting::Column("Animal", "A01:AnimalCode", "s8", 0).boldValues(),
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
  animalColumns.values(head, 20);
  weighingColumns.values(r->detail(step, kWeighingWidth));

  // Each animal's own averages under it, and the averages over every animal printed at the end.
  // A weighing's gains count once a printed weighing; an animal's last gains once an animal, when
  // its header prints.
  const auto averages = [&head](const char* label, const char* gain, const char* lastLabel,
                                const char* lastGain) {
    using reporting::TotalKind;
    return reporting::ColumnTable(
        8, {reporting::textColumn(label, 0),
            reporting::numberColumn("", gain, "N-7.3", 1780, 500).tallied(TotalKind::Average),
            reporting::textColumn(lastLabel, 2500),
            reporting::numberColumn("", lastGain, "N-7.3", 4400, 500)
                .tallied(TotalKind::Average, &head)});
  };
  const reporting::ColumnTable adg =
      averages("Average ADG", "T10:ADG", "Average of last ADG", "A01:LastADG");
  const reporting::ColumnTable pdg =
      averages("Average PDG", "T10:PDG", "Average of last PDG", "A01:LastPDG");
  Band& foot = animal.footer(2 * step + 40);
  foot.line(0, 10, 5900).pen(5);
  adg.values(foot, 30);
  pdg.values(foot, 30 + step);
  Band& end = r->reportFooter(2 * step + 60);
  end.line(0, 10, 5900).pen(15);
  adg.values(end, 50);
  pdg.values(end, 50 + step);
  return r;
}

} // namespace ptl::animals

namespace ptl {

int PRINTADG(Session& session, bool outAnimals, BYTE sexCode) {
  return printReport(session, *animals::adgReport(outAnimals, sexCode));
}

} // namespace ptl

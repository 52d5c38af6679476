#include "reports/animals/dmi_report.h"

#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/reporting/column_table.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"

#include <string>
#include <vector>

namespace ptl {

namespace dmi {

using reporting::Band;
using reporting::ColumnTable;
using reporting::Control;
using reporting::Mils;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Take;

namespace {

constexpr BYTE kWeighing = 9;

// Where the columns of a line stand (mils from the report area's left edge) and how wide the
// numbers are. The kilograms and dry matter are wider than a day's feeding needs: an upgraded
// animal's opening line holds its whole stay, and the sums hold a whole herd's.
constexpr Mils kDate = 0, kCamp = 700, kWeight = 1000, kAdg = 1500, kPdg = 2000, kRation = 2550,
               kRationDesc = 2950, kMoisture = 4350, kKgFeed = 4900, kDryMatter = 5900;
constexpr Mils kNumber = 430, kMass = 700;
constexpr const char* kLinePicture = "N10.2B";
constexpr const char* kSumPicture = "N13.2B";

// A line of the report as it was read, kept until its run prints.
struct Line {
  LONG date = 0;
  std::string camp;
  Number weight, adg, pdg;
  std::string ration, rationDescription;
  Number moisture, kgFeed, dryMatter;
  BYTE trCode = 0;
};

struct Animal {
  std::string code;
  Number purchaseMass;
  std::string breed, breedDescription, sex, camp;
  LONG daysIn = 0;
};

// The report's own values: the animal and the run being gathered, the line being printed and the
// sums, all exact.
struct State {
  DmiOptions options;
  bool inAnimal = false;
  Animal animal;
  std::vector<Line> run;
  BYTE runCode = 0;
  std::string runDescription;
  const Line* line = nullptr;
  std::string dateString;
  Number runKgFeed, runDryMatter;       // the run that ends
  Number animalKgFeed, animalDryMatter; // the animal that ends
};

// The kilograms fed less the ration's moisture, to two places (rounded half away from zero). A
// line without a ration (a weighing) has none.
Number dryMatterOf(const Number& moisture, const Number& kgFeed) {
  return ((Number(100) - moisture) / Number(100) * kgFeed).rounded(2);
}

// Days from purchase to the end of the period, or to the day the animal left when that came
// first; blank when the animal has no purchase date or came after the period.
LONG daysInOf(const FLA01& a, LONG end) {
  LONG until = end;
  if (a.OutDate > 0 && a.OutDate < until)
    until = a.OutDate;
  if (a.PurchaseDate <= 0 || until < a.PurchaseDate)
    return 0;
  return until - a.PurchaseDate;
}

bool sameCode(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i]))
      return false;
  }
  return true;
}

std::string filterOf(const DmiOptions& o) {
  if (!o.outAnimals)
    return o.withWeights
               ? "(T10:Removable = 0) AND (A01:Checked = 1) AND ((T10:TrCode = 6) OR (T10:TrCode "
                 "=9)) AND (T10:Date >= Loc:StartDate) AND (T10:Date <= Loc:EndDate)"
               : "(T10:Removable = 0) AND (A01:Checked = 1) AND (T10:TrCode = 6) AND (T10:Date >= "
                 "Loc:StartDate) AND (T10:Date <= Loc:EndDate)";
  return o.withWeights
             ? "(T10:Removable = 1) AND ((T10:TrCode = 6) OR (T10:TrCode = 9)) AND (T10:Date >= "
               "Loc:StartDate) AND (T10:Date <= Loc:EndDate)"
             : "(T10:Removable = 1) AND (T10:TrCode = 6) AND (T10:Date >= Loc:StartDate) AND "
               "(T10:Date <= Loc:EndDate)";
}

// A value of the line being printed.
template <class Get> auto ofLine(const std::shared_ptr<State>& st, Get get) {
  return [st, get](const Row&) { return get(*st->line); };
}
// A value of the animal being printed.
template <class Get> auto ofAnimal(const std::shared_ptr<State>& st, Get get) {
  return [st, get](const Row&) { return get(st->animal); };
}

// A column of numbers `width` wide starting at `x`, its heading ending where they end.
reporting::Column numberFrom(const char* heading, reporting::Source value, const char* picture,
                             Mils x, Mils width) {
  return reporting::numberColumn(heading, std::move(value), picture, x + width, width);
}

// The animal's line, under the first row of headings (its code, in bold, is placed apart).
ColumnTable animalColumns(const std::shared_ptr<State>& st) {
  return ColumnTable(
      8, {{"Animal Code", {}, "", 0},
          numberFrom("Purchase mass", ofAnimal(st, [](const Animal& a) { return a.purchaseMass; }),
                     "N7.2B", 850, 900),
          {"Breed", ofAnimal(st, [](const Animal& a) { return a.breed; }), "s3", 1900},
          {"", ofAnimal(st, [](const Animal& a) { return a.breedDescription; }), "s20", 2150},
          {"Sex (1-F 2-M)", ofAnimal(st, [](const Animal& a) { return a.sex; }), "s1", 3350},
          {"Current camp", ofAnimal(st, [](const Animal& a) { return a.camp; }), "s3", 4300},
          numberFrom("Days in", ofAnimal(st, [](const Animal& a) { return a.daysIn; }), "N6B",
                     5150, 500)});
}

// A feeding or weighing line, under the second row of headings.
ColumnTable lineColumns(const std::shared_ptr<State>& st) {
  return ColumnTable(
      8,
      {{"Date", ofLine(st, [](const Line& l) { return reporting::dateCell(l.date); }), "d17",
        kDate},
       {"Camp", ofLine(st, [](const Line& l) { return l.camp; }), "s3", kCamp},
       numberFrom("Weight", ofLine(st, [](const Line& l) { return l.weight; }), "N7.2B", kWeight,
                  kNumber),
       numberFrom("ADG", ofLine(st, [](const Line& l) { return l.adg; }), "N-7.3B", kAdg, kNumber),
       numberFrom("PDG", ofLine(st, [](const Line& l) { return l.pdg; }), "N-7.3B", kPdg, kNumber),
       {"Ration", ofLine(st, [](const Line& l) { return l.ration; }), "s6", kRation},
       {"", ofLine(st, [](const Line& l) { return l.rationDescription; }), "s25", kRationDesc,
        kMoisture - 100 - kRationDesc},
       numberFrom("Moisture%", ofLine(st, [](const Line& l) { return l.moisture; }), "N5.2B",
                  kMoisture, kNumber)
           .headingAtLeast(kNumber + 200),
       numberFrom("KgFeed", ofLine(st, [](const Line& l) { return l.kgFeed; }), kLinePicture,
                  kKgFeed, kMass),
       numberFrom("Dry matter (kg)", ofLine(st, [](const Line& l) { return l.dryMatter; }),
                  kLinePicture, kDryMatter, kMass)
           .headingAtLeast(kMass + 300)});
}

void pageHeader(Report& r, const std::shared_ptr<State>& st, const ColumnTable& animal,
                const ColumnTable& lines) {
  Band& h = r.pageHeader();
  const Mils w = r.page.header.width;
  h.text(r.title(), 0, 0).size(w, 0).center().bold().fontSize(r.font.size + 2);
  h.text("for period from :", 0, 280);
  h.field([st](const Row&) { return reporting::dateCell(st->options.startDate); }, "d17", 1000,
          280);
  h.text("to", 1700, 280);
  h.field([st](const Row&) { return reporting::dateCell(st->options.endDate); }, "d17", 1900, 280);
  h.text("Page", w - 1000, 280);
  h.pageNumber(reporting::kPageNumberPicture, w - 600, 280).width(600).right();
  h.line(0, 480, w);
  animal.headings(h, 520);
  lines.headings(h, 670);
  h.line(0, 670 + 160, w);
}

// The bands the report's code prints, and the pieces of the run's footer it hides.
struct Bands {
  const Band* animalHeader;
  const Band* runHeader;
  const Band* detail;
  const Band* summaryLine;
  const Band* runFooter;
  const Band* animalFooter;
  const Control* kgLabel = nullptr;
  const Control* dmLabel = nullptr;
  const Control* runRule = nullptr;
  Mils footerHeight = 0;
};

// The footers: in the full form the sums of the lines printed, under rules; in the summary form
// the same sums, each on a line of its own after its label (a run of weighings shows no figures).
void addFooters(Report& r, const std::shared_ptr<State>& st, Bands& bands) {
  const bool summarise = st->options.summarise;
  Band& runFooter = r.band(summarise ? 330 : 200);
  Band& animalFooter = r.band(summarise ? 380 : 260);
  auto sums = [&st](Band& b, Mils kgY, Mils dmY, Number State::*kg, Number State::*dm) {
    b.field([st, kg](const Row&) { return (*st).*kg; }, kSumPicture, kKgFeed, kgY)
        .width(kMass)
        .right();
    b.field([st, dm](const Row&) { return (*st).*dm; }, kSumPicture, kDryMatter, dmY)
        .width(kMass)
        .right();
  };
  if (summarise) {
    bands.kgLabel = &runFooter.text("Kg feed :", kKgFeed - 1000, 10).width(1000 - 60).right();
    bands.dmLabel =
        &runFooter.text("Dry matter :", kDryMatter - 1000, 170).width(1000 - 60).right();
    sums(runFooter, 10, 170, &State::runKgFeed, &State::runDryMatter);
    animalFooter.text("Total kg feed :", kKgFeed - 1200, 20).width(1200 - 60).right().bold();
    animalFooter.text("Total dry matter :", kDryMatter - 1200, 180)
        .width(1200 - 60)
        .right()
        .bold();
    sums(animalFooter, 20, 180, &State::animalKgFeed, &State::animalDryMatter);
    animalFooter.line(0, 350, r.page.area.width);
  } else {
    bands.runRule = &runFooter.line(kKgFeed, 10, kDryMatter + kMass - kKgFeed);
    sums(runFooter, 30, 30, &State::runKgFeed, &State::runDryMatter);
    animalFooter.line(kKgFeed, 10, kDryMatter + kMass - kKgFeed);
    sums(animalFooter, 40, 40, &State::animalKgFeed, &State::animalDryMatter);
    animalFooter.line(0, 230, r.page.area.width);
  }
  bands.runFooter = &runFooter;
  bands.animalFooter = &animalFooter;
  bands.footerHeight = runFooter.height();
}

// Prints the run gathered: its header, its lines (or in the summary form the first and last of a
// feeding run), its footer.
void printRun(State& st, const Bands& b, RunContext& run) {
  if (st.run.empty())
    return;
  const bool weighings = st.runCode == kWeighing;
  run.print(*b.runHeader);
  Number kg, dm;
  for (const Line& l : st.run) {
    kg += l.kgFeed;
    dm += l.dryMatter;
  }
  if (!st.options.summarise || weighings) {
    for (const Line& l : st.run) {
      st.line = &l;
      run.print(*b.detail);
    }
  } else {
    st.line = &st.run.front();
    st.dateString = "Start date :";
    run.print(*b.summaryLine);
    if (st.run.size() > 1) {
      st.line = &st.run.back();
      st.dateString = " End date :";
      run.print(*b.summaryLine);
    }
  }
  st.animalKgFeed += kg;
  st.animalDryMatter += dm;
  const bool noFigures = st.options.summarise && weighings;
  st.runKgFeed = noFigures ? Number() : kg;
  st.runDryMatter = noFigures ? Number() : dm;
  if (b.kgLabel) {
    run.hide(*b.kgLabel, noFigures);
    run.hide(*b.dmLabel, noFigures);
  }
  // Weighings have no kilograms to add up: their footer leaves no empty space.
  if (b.runRule)
    run.hide(*b.runRule, weighings);
  run.setHeight(*b.runFooter, weighings ? 0 : b.footerHeight);
  st.line = &st.run.back();
  run.print(*b.runFooter);
  st.run.clear();
}

void endAnimal(State& st, const Bands& b, RunContext& run) {
  if (!st.inAnimal)
    return;
  printRun(st, b, run);
  run.print(*b.animalFooter);
  st.inAnimal = false;
}

// Gathers a line into its animal's current run; the run prints whole once it is known to have
// ended, and the animal's header before its first run.
void gatherLine(State& st, const Bands& b, RunContext& run) {
  const FLT10& t = run.get<FLT10>();
  const std::string code(t.AnimalCode.clip());
  if (st.inAnimal && !sameCode(code, st.animal.code))
    endAnimal(st, b, run);
  if (!st.inAnimal) {
    const FLA01& a = run.get<FLA01>();
    st.animal = {code,
                 a.PurchaseMass.value(),
                 std::string(a.Breedcode.clip()),
                 std::string(run.get<FLR01>().BreedDesc.clip()),
                 std::string(a.Sex.clip()),
                 std::string(a.CampCode.clip()),
                 daysInOf(a, st.options.endDate)};
    st.animalKgFeed = st.animalDryMatter = Number();
    st.inAnimal = true;
    run.print(*b.animalHeader);
  }
  if (!st.run.empty() && t.TrCode != st.runCode)
    printRun(st, b, run);
  if (st.run.empty()) {
    st.runCode = t.TrCode;
    st.runDescription = std::string(run.get<FLT90>().Description.clip());
  }
  const FLF02& ration = run.get<FLF02>();
  Line l;
  l.date = t.Date;
  l.camp = std::string(t.CampCode.clip());
  l.weight = t.Weight.value();
  l.adg = t.ADG.value();
  l.pdg = t.PDG.value();
  l.ration = std::string(t.RationCode.clip());
  l.rationDescription = std::string(ration.Description.clip());
  l.moisture = ration.MoisturePerc.value();
  l.kgFeed = t.KgFeed.value();
  l.dryMatter = l.ration.empty() ? Number() : dryMatterOf(l.moisture, l.kgFeed);
  l.trCode = t.TrCode;
  st.run.push_back(std::move(l));
}

} // namespace

std::unique_ptr<Report> dryMatterReport(const DmiOptions& options) {
  auto st = std::make_shared<State>();
  st->options = options;

  auto r = std::make_unique<Report>("PrintDMI", "List of feeding and weighing");
  r->font = {"Arial", 8};
  r->page = {false, {750, 1450, 7000, 8550}, {750, 500, 7000, 900}, {750, 10000, 7000, 219}};

  reporting::ViewFile& lines = r->view<FLT10>(FLT10::AnimDateTrCodeKey);
  lines.lookup<FLF02>(FLF02::RationCodeKey, {"T10:RationCode"});
  lines.lookup<FLA10>(FLA10::AccCodeKey, {"T10:AccountCode"});
  lines.lookup<FLA01>(FLA01::AnimalCodeKey, {"T10:AnimalCode"})
      .lookup<FLR01>(FLR01::KeyBreedCode, {"A01:Breedcode"});
  lines.lookup<FLT90>(FLT90::TrCodeKey, {"T10:TrCode"});
  r->bind("Loc:StartDate",
          [st] { return ptl::Value(static_cast<long long>(st->options.startDate)); });
  r->bind("Loc:EndDate", [st] { return ptl::Value(static_cast<long long>(st->options.endDate)); });
  r->filter(filterOf(options));

  const ColumnTable animal = animalColumns(st);
  const ColumnTable line = lineColumns(st);
  pageHeader(*r, st, animal, line);
  r->standardPageFooter();

  Bands bands;
  // The animal: its code, purchase mass, breed, sex, camp and days in, and a rule.
  Band& animalHeader = r->band(230);
  animalHeader.field([st](const Row&) { return st->animal.code; }, "s10", 0, 20).bold();
  animal.values(animalHeader, 20).line(0, 200, r->page.area.width);
  bands.animalHeader = &animalHeader;
  Band& runHeader = r->band(170);
  runHeader.field([st](const Row&) { return st->runDescription; }, "s25", 200).italic();
  bands.runHeader = &runHeader;
  bands.detail = &line.values(r->band(160));
  Band& summaryLine = r->band(160);
  summaryLine.field([st](const Row&) { return st->dateString; }, "s20", kDate);
  summaryLine.field(ofLine(st, [](const Line& l) { return reporting::dateCell(l.date); }), "d17",
                    kCamp);
  // The summary's first and last line of a run: its dates and the gains under their headings.
  const ColumnTable gains(8, {line.columns()[3], line.columns()[4]}); // ADG, PDG
  gains.values(summaryLine);
  bands.summaryLine = &summaryLine;
  addFooters(*r, st, bands);

  r->onRecord([st, bands](RunContext& run) {
    gatherLine(*st, bands, run);
    // Nothing prints yet: the run prints whole once it is known to have ended.
    return Take::Skip;
  });
  r->onEnd([st, bands](RunContext& run) { endAnimal(*st, bands, run); });
  return r;
}

} // namespace dmi

int PRINTDMI(Session& session, LONG start, LONG end, bool outAnimals, bool summarise,
             bool withWeights) {
  std::unique_ptr<reporting::Report> r =
      dmi::dryMatterReport({start, end, outAnimals, summarise, withWeights});
  return printReport(session, *r);
}

void registerDryMatterReport(ReportCalls& calls) {
  calls.add("PRINTDMI", [](Session& session, const ReportArguments& a) {
    return PRINTDMI(session, a.startDate, a.endDate, a.outAnimals, a.summarise, a.withWeights);
  });
}

} // namespace ptl

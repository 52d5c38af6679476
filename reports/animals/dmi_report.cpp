#include "reports/animals/dmi_report.h"

#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "reports/report_calls.h"
#include "reports/report_frame.h"

#include <string>
#include <vector>

namespace ptl {

namespace dmi {

using reporting::Band;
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

void pageHeader(Report& r, const std::shared_ptr<State>& st) {
  Band& h = r.pageHeader();
  const Mils w = r.page.header.width;
  h.text(r.title(), 0, 0).size(w, 0).center().bold().fontSize(r.font.size + 2);
  h.text("for period from :", 0, 280);
  h.field([st](const Row&) { return reporting::dateCell(st->options.startDate); }, "d17", 1000,
          280);
  h.text("to", 1700, 280);
  h.field([st](const Row&) { return reporting::dateCell(st->options.endDate); }, "d17", 1900, 280);
  h.text("Page", w - 1000, 280);
  h.pageNumber("p<<<#p", w - 600, 280).width(600).right();
  h.line(0, 480, w);
  auto over = [&](const char* text, Mils x, Mils width, Mils y) {
    h.text(text, x, y).width(width).right().bold();
  };
  Mils y = 520;
  h.text("Animal Code", 0, y).bold();
  over("Purchase mass", 850, 900, y);
  h.text("Breed", 1900, y).bold();
  h.text("Sex (1-F 2-M)", 3350, y).bold();
  h.text("Current camp", 4300, y).bold();
  over("Days in", 5150, 500, y);
  y += 150;
  h.text("Date", kDate, y).bold();
  h.text("Camp", kCamp, y).bold();
  over("Weight", kWeight, kNumber, y);
  over("ADG", kAdg, kNumber, y);
  over("PDG", kPdg, kNumber, y);
  h.text("Ration", kRation, y).bold();
  over("Moisture%", kMoisture - 200, kNumber + 200, y);
  over("KgFeed", kKgFeed, kMass, y);
  over("Dry matter (kg)", kDryMatter - 300, kMass + 300, y);
  h.line(0, y + 160, w);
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

  pageHeader(*r, st);
  r->standardPageFooter();

  // The animal: its code, purchase mass, breed, sex, camp and days in, and a rule.
  Band& animalHeader = r->band(230);
  animalHeader.field([st](const Row&) { return st->animal.code; }, "s10", 0, 20).bold();
  animalHeader.field([st](const Row&) { return st->animal.purchaseMass; }, "N7.2B", 850, 20)
      .width(900)
      .right();
  animalHeader.field([st](const Row&) { return st->animal.breed; }, "s3", 1900, 20);
  animalHeader.field([st](const Row&) { return st->animal.breedDescription; }, "s20", 2150, 20);
  animalHeader.field([st](const Row&) { return st->animal.sex; }, "s1", 3350, 20);
  animalHeader.field([st](const Row&) { return st->animal.camp; }, "s3", 4300, 20);
  animalHeader.field([st](const Row&) { return st->animal.daysIn; }, "N6B", 5150, 20)
      .width(500)
      .right();
  animalHeader.line(0, 200, r->page.area.width);

  Band& runHeader = r->band(170);
  runHeader.field([st](const Row&) { return st->runDescription; }, "s25", 200).italic();

  auto line = [st](auto get) { return [st, get](const Row&) { return get(*st->line); }; };
  Band& detail = r->band(160);
  detail.field(line([](const Line& l) { return reporting::dateCell(l.date); }), "d17", kDate);
  detail.field(line([](const Line& l) { return l.camp; }), "s3", kCamp);
  detail.field(line([](const Line& l) { return l.weight; }), "N7.2B", kWeight)
      .width(kNumber)
      .right();
  detail.field(line([](const Line& l) { return l.adg; }), "N-7.3B", kAdg).width(kNumber).right();
  detail.field(line([](const Line& l) { return l.pdg; }), "N-7.3B", kPdg).width(kNumber).right();
  detail.field(line([](const Line& l) { return l.ration; }), "s6", kRation);
  detail.field(line([](const Line& l) { return l.rationDescription; }), "s25", kRationDesc)
      .width(kMoisture - 100 - kRationDesc);
  detail.field(line([](const Line& l) { return l.moisture; }), "N5.2B", kMoisture)
      .width(kNumber)
      .right();
  detail.field(line([](const Line& l) { return l.kgFeed; }), kLinePicture, kKgFeed)
      .width(kMass)
      .right();
  detail.field(line([](const Line& l) { return l.dryMatter; }), kLinePicture, kDryMatter)
      .width(kMass)
      .right();

  Band& summaryLine = r->band(160);
  summaryLine.field([st](const Row&) { return st->dateString; }, "s20", kDate);
  summaryLine.field(line([](const Line& l) { return reporting::dateCell(l.date); }), "d17", kCamp);
  summaryLine.field(line([](const Line& l) { return l.adg; }), "N-7.3B", kAdg)
      .width(kNumber)
      .right();
  summaryLine.field(line([](const Line& l) { return l.pdg; }), "N-7.3B", kPdg)
      .width(kNumber)
      .right();

  // The footers: in the full form the sums of the lines printed, under rules; in the summary
  // form the same sums, each on a line of its own after its label (a run of weighings shows no
  // figures).
  const bool summarise = options.summarise;
  Band* runFooter = &r->band(summarise ? 330 : 200);
  Band* animalFooter = &r->band(summarise ? 380 : 260);
  auto kgOf = [st](Number State::*sum) { return [st, sum](const Row&) { return (*st).*sum; }; };
  auto sums = [&](Band& b, Mils kgY, Mils dmY, Number State::*kg, Number State::*dm) {
    b.field(kgOf(kg), kSumPicture, kKgFeed, kgY).width(kMass).right();
    b.field(kgOf(dm), kSumPicture, kDryMatter, dmY).width(kMass).right();
  };
  const Control* kgLabel = nullptr;
  const Control* dmLabel = nullptr;
  const Control* runRule = nullptr;
  if (summarise) {
    kgLabel = &runFooter->text("Kg feed :", kKgFeed - 1000, 10).width(1000 - 60).right();
    dmLabel = &runFooter->text("Dry matter :", kDryMatter - 1000, 170).width(1000 - 60).right();
    sums(*runFooter, 10, 170, &State::runKgFeed, &State::runDryMatter);
    animalFooter->text("Total kg feed :", kKgFeed - 1200, 20).width(1200 - 60).right().bold();
    animalFooter->text("Total dry matter :", kDryMatter - 1200, 180)
        .width(1200 - 60)
        .right()
        .bold();
    sums(*animalFooter, 20, 180, &State::animalKgFeed, &State::animalDryMatter);
    animalFooter->line(0, 350, r->page.area.width);
  } else {
    runRule = &runFooter->line(kKgFeed, 10, kDryMatter + kMass - kKgFeed);
    sums(*runFooter, 30, 30, &State::runKgFeed, &State::runDryMatter);
    animalFooter->line(kKgFeed, 10, kDryMatter + kMass - kKgFeed);
    sums(*animalFooter, 40, 40, &State::animalKgFeed, &State::animalDryMatter);
    animalFooter->line(0, 230, r->page.area.width);
  }

  // Prints the run gathered: its header, its lines (or in the summary form the first and last
  // of a feeding run), its footer.
  Band* runHeaderBand = &runHeader;
  Band* detailBand = &detail;
  Band* summaryBand = &summaryLine;
  const Mils footerHeight = runFooter->height();
  auto printRun = [st, runHeaderBand, detailBand, summaryBand, runFooter, kgLabel, dmLabel, runRule,
                   footerHeight](RunContext& run) {
    if (st->run.empty())
      return;
    const bool weighings = st->runCode == kWeighing;
    run.print(*runHeaderBand);
    Number kg, dm;
    for (const Line& l : st->run) {
      kg += l.kgFeed;
      dm += l.dryMatter;
    }
    if (!st->options.summarise || weighings) {
      for (const Line& l : st->run) {
        st->line = &l;
        run.print(*detailBand);
      }
    } else {
      st->line = &st->run.front();
      st->dateString = "Start date :";
      run.print(*summaryBand);
      if (st->run.size() > 1) {
        st->line = &st->run.back();
        st->dateString = " End date :";
        run.print(*summaryBand);
      }
    }
    st->animalKgFeed += kg;
    st->animalDryMatter += dm;
    const bool noFigures = st->options.summarise && weighings;
    st->runKgFeed = noFigures ? Number() : kg;
    st->runDryMatter = noFigures ? Number() : dm;
    if (kgLabel) {
      run.hide(*kgLabel, noFigures);
      run.hide(*dmLabel, noFigures);
    }
    // Weighings have no kilograms to add up: their footer leaves no empty space.
    if (runRule)
      run.hide(*runRule, weighings);
    run.setHeight(*runFooter, weighings ? 0 : footerHeight);
    st->line = &st->run.back();
    run.print(*runFooter);
    st->run.clear();
  };
  auto endAnimal = [st, printRun, animalFooter](RunContext& run) {
    if (!st->inAnimal)
      return;
    printRun(run);
    run.print(*animalFooter);
    st->inAnimal = false;
  };

  Band* animalHeaderBand = &animalHeader;
  r->onRecord([st, printRun, endAnimal, animalHeaderBand](RunContext& run) {
    const FLT10& t = run.get<FLT10>();
    const std::string code(t.AnimalCode.clip());
    if (st->inAnimal && !sameCode(code, st->animal.code))
      endAnimal(run);
    if (!st->inAnimal) {
      const FLA01& a = run.get<FLA01>();
      st->animal = {code,
                    a.PurchaseMass.value(),
                    std::string(a.Breedcode.clip()),
                    std::string(run.get<FLR01>().BreedDesc.clip()),
                    std::string(a.Sex.clip()),
                    std::string(a.CampCode.clip()),
                    daysInOf(a, st->options.endDate)};
      st->animalKgFeed = st->animalDryMatter = Number();
      st->inAnimal = true;
      run.print(*animalHeaderBand);
    }
    if (!st->run.empty() && t.TrCode != st->runCode)
      printRun(run);
    if (st->run.empty()) {
      st->runCode = t.TrCode;
      st->runDescription = std::string(run.get<FLT90>().Description.clip());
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
    st->run.push_back(std::move(l));
    // Nothing prints yet: the run prints whole once it is known to have ended.
    return Take::Skip;
  });
  r->onEnd([endAnimal](RunContext& run) { endAnimal(run); });
  return r;
}

} // namespace dmi

int PRINTDMI(Session& session, LONG start, LONG end, bool outAnimals, bool summarise,
             bool withWeights) {
  std::unique_ptr<reporting::Report> r =
      dmi::dryMatterReport({start, end, outAnimals, summarise, withWeights});
  return printReport(session, *r);
}

void registerDryMatterReport() {
  registerReportCall("PRINTDMI", [](Session& session, const ReportArguments& a) {
    return PRINTDMI(session, a.startDate, a.endDate, a.outAnimals, a.summarise, a.withWeights);
  });
}

} // namespace ptl

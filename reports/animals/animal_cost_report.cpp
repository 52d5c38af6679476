#include "reports/animals/animal_cost_report.h"

#include "masters/figures/animal_figures.h"
#include "platform/base/date_time.h"
#include "reports/animals/figure_report_page.h"
#include "reports/print_report.h"

namespace ptl::animals {

using reporting::Band;
using reporting::CellValue;
using reporting::ColumnTable;
using reporting::NoValue;
using reporting::numberColumn;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Take;

namespace {

constexpr int kPlaces = 2;

CellValue shown(const std::optional<Number>& n) {
  if (!n)
    return NoValue{};
  return *n;
}

CellValue shown(const std::optional<std::int64_t>& n) {
  if (!n)
    return NoValue{};
  return Number(static_cast<long long>(*n));
}

// A mean of the values that could be computed; empty when none could.
struct Mean {
  Number sum;
  std::int64_t count = 0;
  void add(const Number& n) {
    sum += n;
    ++count;
  }
  void add(const std::optional<Number>& n) {
    if (n)
      add(*n);
  }
  // The mean to `places` decimals, as it prints: an export carries the figure the page shows.
  CellValue value(int places) const {
    if (count == 0)
      return NoValue{};
    return (sum / Number(static_cast<long long>(count))).rounded(places);
  }
};

// The run's variables: the animal being printed, and the totals and means over the animals
// printed so far.
struct CostRun {
  std::shared_ptr<PurchaseShares> shares;
  AnimalCostFigures animal;
  std::optional<AnimalTotalsWalk> money;
  Mean days, massChange, totalCost, costPerKg, costPerKgPerDay;

  AnimalTotals totals() const { return money ? money->totals() : AnimalTotals{}; }
  void clear() { *this = CostRun{}; }
};

// The columns, by the right edge of their figures.
constexpr Mils kCodeX = 0;
constexpr Mils kPurchRight = 1250, kFeedRight = 1900, kVetRight = 2550, kOtherRight = 3200,
               kInterestRight = 3850, kIncomeRight = 4500, kDaysRight = 4950, kProfitRight = 5950;
constexpr Mils kMoneyWidth = 620, kDaysWidth = 420, kProfitWidth = 950;
// The second line: the mass gained as a sum, then the costs.
constexpr Mils kLastMassRight = 450, kPurchaseMassRight = 1000, kMassChangeRight = 1600;
constexpr Mils kTotalCostRight = kVetRight, kCostPerKgRight = kInterestRight,
               kPerDayRight = kIncomeRight;
constexpr Mils kMassWidth = 450;

} // namespace

AnimalCostFigures animalCostFigures(const FLA01& a, std::int32_t today,
                                    const PurchaseShare& share) {
  AnimalCostFigures f;
  // Costs and profit are the animal query's, so the two never disagree on an animal.
  const AnimalCosts costs = animalCosts(a, share);
  f.otherCosts = costs.other;
  f.totalCost = costs.total();
  f.profit = animalRowFigures(a, today, share).profit;

  // An animal that has left the herd stays as long as it stayed, whatever the run asks for.
  const std::int32_t end = a.Status != 0 ? a.OutDate : today;
  if (a.PurchaseDate != kNoDate && end != kNoDate)
    f.days = std::int64_t(end) - a.PurchaseDate;

  f.massChange = a.LastMass.value() - a.PurchaseMass.value();
  // Never weighed since purchase, or bought today: no gain, or no day, to share the cost over.
  const Number growthCost = f.totalCost - costs.purchase;
  if (!f.massChange.isZero()) {
    const Number perKg = growthCost / f.massChange;
    f.costPerKg = perKg.rounded(kPlaces);
    if (f.days && *f.days != 0)
      f.costPerKgPerDay = (perKg / Number(static_cast<long long>(*f.days))).rounded(kPlaces);
  }
  return f;
}

namespace {

// Works out each animal's figures as it is read, and adds them to the totals and means.
std::shared_ptr<CostRun> countCosts(Report& r) {
  auto run = std::make_shared<CostRun>();
  r.onRecord([run](RunContext& context) {
    const FLA01& a = context.get<FLA01>();
    CostRun& s = *run;
    if (!s.shares)
      s.shares = std::make_shared<PurchaseShares>(context.session());
    const PurchaseShare share = s.shares->of(a);
    s.animal = animalCostFigures(a, context.today(), share);
    if (!s.money)
      s.money.emplace(context.today());
    s.money->add(a, share);
    if (s.animal.days)
      s.days.add(Number(static_cast<long long>(*s.animal.days)));
    s.massChange.add(s.animal.massChange);
    s.totalCost.add(s.animal.totalCost);
    s.costPerKg.add(s.animal.costPerKg);
    s.costPerKgPerDay.add(s.animal.costPerKgPerDay);
    return Take::Print;
  });
  // Ready for another run once this one has printed its totals.
  r.onEnd([run](RunContext&) { run->clear(); });
  return run;
}

// Sums and means over every animal listed, each animal once, under the animals' columns; the
// money sums as the animal query adds them, as wide as they need to be. A sum stays within its
// column, short of the one before it: a yard's sums of nine digits and more print whole in a
// smaller font there (figures.h).
void costTotals(Report& r, const CostRun& s, Mils step) {
  const auto money = [&s](const char* heading, Number AnimalTotals::*member, Mils right) {
    return numberColumn(
        heading, [&s, member](const Row&) { return s.totals().*member; }, "n15.2b", right,
        kMoneyWidth);
  };
  const ColumnTable sums(
      r.font.size,
      {money("Purch", &AnimalTotals::purchases, kPurchRight),
       money("Feed", &AnimalTotals::feed, kFeedRight), money("Vet", &AnimalTotals::vet, kVetRight),
       money("Other", &AnimalTotals::other, kOtherRight),
       money("Interest", &AnimalTotals::interest, kInterestRight),
       money("Income", &AnimalTotals::income, kIncomeRight),
       numberColumn(
           "Days", [&s](const Row&) { return s.days.value(0); }, "n-6b", kDaysRight, kDaysWidth),
       numberColumn(
           "Profit/(Loss)", [&s](const Row&) { return s.totals().profit; }, "N(16.2)B",
           kProfitRight, kProfitWidth)});
  // Under the animals' second line: the total cost summed, then the means of that line, each
  // under its heading.
  const ColumnTable sums2(r.font.size,
                          {numberColumn(
                              "Total cost", [&s](const Row&) { return s.totals().totalCost(); },
                              "N15.2B", kTotalCostRight, kMoneyWidth + 300)});
  const ColumnTable means(r.font.size,
                          // Shown when 0 too: blank, its label would seem to name the
                          // total cost beside it.
                          {numberColumn(
                               "Mass change", [&s](const Row&) { return s.massChange.value(2); },
                               "N-8.2", kMassChangeRight, 520),
                           numberColumn(
                               "Total cost", [&s](const Row&) { return s.totalCost.value(2); },
                               "N15.2B", kTotalCostRight, kMoneyWidth + 300),
                           numberColumn(
                               "Cost/mass", [&s](const Row&) { return s.costPerKg.value(2); },
                               "N(13.2)B", kCostPerKgRight, kMoneyWidth + 200),
                           numberColumn(
                               "/ day", [&s](const Row&) { return s.costPerKgPerDay.value(2); },
                               "n(13.2)B", kPerDayRight, kMoneyWidth)});

  Band& totals = r.reportFooter(3 * step + 60);
  totals.line(0, 10, r.page.area.width);
  const Mils t1 = 40, t2 = 40 + step, t3 = 40 + 2 * step;
  totals.text("Totals :", kCodeX, t1).bold();
  sums.values(totals, t1);
  sums2.values(totals, t2);
  totals.text("Means :", kCodeX, t3).bold();
  means.values(totals, t3);
}

} // namespace

std::unique_ptr<Report> animalCostReport(bool outAnimals) {
  auto r = std::make_unique<Report>("PrintAnimalCost", "List of Animal costs");
  r->font = {"Arial", 8};
  r->view<FLA01>();
  // The tag alone does not make an animal's costs current: an animal that has gone out is
  // reported with the out animals.
  r->filter(outAnimals ? "(A01:Status <> 0)" : "(A01:Checked = 1) AND (A01:Status = 0)");
  const std::shared_ptr<CostRun> run = countCosts(*r);
  const auto& f = run->animal;

  // An animal's two lines: its costs, income, days and profit; then the mass it gained as a sum
  // and what the gain cost.
  const ColumnTable costs(
      r->font.size,
      {{"Code", {}, "s8", kCodeX},
       numberColumn("Purch", "A01:PurchasePrice", "N10.2", kPurchRight, kMoneyWidth),
       numberColumn("Feed", "A01:AnimalFeedCosts", "N10.2B", kFeedRight, kMoneyWidth),
       numberColumn("Vet", "A01:AnimalVetCosts", "N10.2B", kVetRight, kMoneyWidth),
       numberColumn(
           "Other", [&f](const Row&) { return f.otherCosts; }, "N10.2B", kOtherRight, kMoneyWidth),
       numberColumn("Interest", "A01:AnimalInterest", "N10.2b", kInterestRight, kMoneyWidth),
       numberColumn("Income", "A01:AnimalIncome", "N10.2b", kIncomeRight, kMoneyWidth),
       // Signed: an out date before the purchase shows as it is.
       numberColumn(
           "Days", [&f](const Row&) { return shown(f.days); }, "N-6b", kDaysRight, kDaysWidth),
       numberColumn(
           "Profit/(Loss)", [&f](const Row&) { return f.profit; }, "N(12.2)B", kProfitRight,
           kProfitWidth)});
  const ColumnTable gain(
      r->font.size,
      {{"Last mass - Purchase mass", {}, "", 0},
       numberColumn("", "A01:LastMass", "N7.2B", kLastMassRight, kMassWidth),
       reporting::textColumn("-", kLastMassRight + 40),
       numberColumn("", "A01:PurchaseMass", "N7.2B", kPurchaseMassRight, kMassWidth),
       reporting::textColumn("=", kPurchaseMassRight + 40),
       numberColumn(
           "", [&f](const Row&) { return f.massChange; }, "N-8.2B", kMassChangeRight, 520),
       numberColumn(
           "Total cost", [&f](const Row&) { return f.totalCost; }, "N12.2b", kTotalCostRight,
           kMoneyWidth + 200),
       // As wide as its figures: "Koste/massa" takes more room than "Cost/mass".
       numberColumn(
           "Cost/mass", [&f](const Row&) { return shown(f.costPerKg); }, "N(13.2)B",
           kCostPerKgRight, kMoneyWidth + 200),
       // Headed over the width of the money columns above it.
       numberColumn("/ day", {}, "", kPerDayRight, kMoneyWidth),
       numberColumn(
           "", [&f](const Row&) { return shown(f.costPerKgPerDay); }, "n(13.2)B", kPerDayRight,
           kMoneyWidth)});
  figureColumnsPage(*r, {{&costs}, {&gain, 1, 0, true}});

  const Mils step = lineStep(*r);
  Band& d = r->detail(2 * step + 40);
  costs.field(d, "Code", "A01:AnimalCode").bold();
  costs.values(d);
  gain.values(d, step);
  costTotals(*r, *run, step);
  return r;
}

} // namespace ptl::animals

namespace ptl {

int PRINTANIMALCOST(Session& session, bool outAnimals) {
  return printReport(session, *animals::animalCostReport(outAnimals));
}

} // namespace ptl

#include "reports/animals/animal_cost_report.h"

#include "masters/figures/animal_figures.h"
#include "platform/base/date_time.h"
#include "reports/animals/figure_report_page.h"
#include "reports/report_frame.h"

namespace ptl::animals {

using reporting::Band;
using reporting::CellValue;
using reporting::NoValue;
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
  CellValue value() const {
    if (count == 0)
      return NoValue{};
    return sum / Number(static_cast<long long>(count));
  }
};

// The run's variables: the animal being printed, and the totals and means over the animals
// printed so far.
struct CostRun {
  std::shared_ptr<PurchaseShares> shares;
  AnimalCostFigures animal;
  std::optional<AnimalTotalsWalk> money;
  Mean days, massChange, costPerKg, costPerKgPerDay;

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

std::unique_ptr<Report> animalCostReport(bool outAnimals) {
  auto r = std::make_unique<Report>("PrintAnimalCost", "List of Animal costs");
  r->font = {"Arial", 8};
  r->view<FLA01>();
  // The tag alone does not make an animal's costs current: an animal that has gone out is
  // reported with the out animals.
  r->filter(outAnimals ? "(A01:Status <> 0)" : "(A01:Checked = 1) AND (A01:Status = 0)");

  auto run = std::make_shared<CostRun>();
  r->onRecord([run](RunContext& context) {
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
    s.costPerKg.add(s.animal.costPerKg);
    s.costPerKgPerDay.add(s.animal.costPerKgPerDay);
    return Take::Print;
  });
  // Ready for another run once this one has printed its totals.
  r->onEnd([run](RunContext&) { run->clear(); });

  figurePage(*r, {{{{"Code", kCodeX},
                    {"Purch", 0, kPurchRight, kMoneyWidth},
                    {"Feed", 0, kFeedRight, kMoneyWidth},
                    {"Vet", 0, kVetRight, kMoneyWidth},
                    {"Other", 0, kOtherRight, kMoneyWidth},
                    {"Interest", 0, kInterestRight, kMoneyWidth},
                    {"Income", 0, kIncomeRight, kMoneyWidth},
                    {"Days", 0, kDaysRight, kDaysWidth},
                    {"Profit/(Loss)", 0, kProfitRight, kProfitWidth}}},
                  {{{"Last mass - Purchase mass", 0},
                    {"Total cost", 0, kTotalCostRight, kMoneyWidth + 200},
                    {"Cost/mass", 0, kCostPerKgRight, kMoneyWidth},
                    {"/ day", 0, kPerDayRight, kMoneyWidth}},
                   true}});

  const Mils step = lineStep(*r);
  const auto& f = run->animal;
  Band& d = r->detail(2 * step + 40);
  d.field("A01:AnimalCode", "s8", kCodeX).bold();
  figure(d, "A01:PurchasePrice", "N10.2", kPurchRight, kMoneyWidth);
  figure(d, "A01:AnimalFeedCosts", "N10.2B", kFeedRight, kMoneyWidth);
  figure(d, "A01:AnimalVetCosts", "N10.2B", kVetRight, kMoneyWidth);
  figure(
      d, [&f](const Row&) { return f.otherCosts; }, "N10.2B", kOtherRight, kMoneyWidth);
  figure(d, "A01:AnimalInterest", "N10.2b", kInterestRight, kMoneyWidth);
  figure(d, "A01:AnimalIncome", "N10.2b", kIncomeRight, kMoneyWidth);
  // Signed: an out date before the purchase shows as it is.
  figure(
      d, [&f](const Row&) { return shown(f.days); }, "N-6b", kDaysRight, kDaysWidth);
  figure(
      d, [&f](const Row&) { return f.profit; }, "N(12.2)B", kProfitRight, kProfitWidth);
  const Mils y2 = step;
  figure(d, "A01:LastMass", "N7.2B", kLastMassRight, kMassWidth, y2);
  d.text("-", kLastMassRight + 40, y2);
  figure(d, "A01:PurchaseMass", "N7.2B", kPurchaseMassRight, kMassWidth, y2);
  d.text("=", kPurchaseMassRight + 40, y2);
  figure(
      d, [&f](const Row&) { return f.massChange; }, "N-8.2B", kMassChangeRight, 520, y2);
  figure(
      d, [&f](const Row&) { return f.totalCost; }, "N12.2b", kTotalCostRight, kMoneyWidth + 200,
      y2);
  figure(
      d, [&f](const Row&) { return shown(f.costPerKg); }, "N(13.2)B", kCostPerKgRight,
      kMoneyWidth + 200, y2);
  figure(
      d, [&f](const Row&) { return shown(f.costPerKgPerDay); }, "n(13.2)B", kPerDayRight,
      kMoneyWidth + 200, y2);

  // Sums and means over every animal listed, each animal once; the money sums as the animal
  // query adds them, as wide as they need to be.
  const CostRun& s = *run;
  Band& totals = r->reportFooter(2 * step + 60);
  totals.line(0, 10, r->page.area.width);
  const Mils t1 = 40, t2 = 40 + step;
  totals.text("Totals :", kCodeX, t1).bold();
  auto money = [&](Number AnimalTotals::*member, Mils right) {
    figure(
        totals, [&s, member](const Row&) { return s.totals().*member; }, "n15.2b", right,
        kMoneyWidth + 300, t1);
  };
  money(&AnimalTotals::purchases, kPurchRight);
  money(&AnimalTotals::feed, kFeedRight);
  money(&AnimalTotals::vet, kVetRight);
  money(&AnimalTotals::other, kOtherRight);
  money(&AnimalTotals::interest, kInterestRight);
  money(&AnimalTotals::income, kIncomeRight);
  figure(
      totals, [&s](const Row&) { return s.days.value(); }, "n-6b", kDaysRight, kDaysWidth, t1);
  figure(
      totals, [&s](const Row&) { return s.totals().profit; }, "N(16.2)B", kProfitRight,
      kProfitWidth, t1);
  totals.text("Mean mass change :", kCodeX, t2).bold();
  figure(
      totals, [&s](const Row&) { return s.massChange.value(); }, "N-8.2B", kMassChangeRight, 520,
      t2);
  figure(
      totals, [&s](const Row&) { return s.totals().totalCost(); }, "N15.2B", kTotalCostRight,
      kMoneyWidth + 300, t2);
  figure(
      totals, [&s](const Row&) { return s.costPerKg.value(); }, "N(13.2)B", kCostPerKgRight,
      kMoneyWidth + 200, t2);
  figure(
      totals, [&s](const Row&) { return s.costPerKgPerDay.value(); }, "n(13.2)B", kPerDayRight,
      kMoneyWidth + 200, t2);
  return r;
}

} // namespace ptl::animals

namespace ptl {

int PRINTANIMALCOST(Session& session, bool outAnimals) {
  return printReport(session, *animals::animalCostReport(outAnimals));
}

} // namespace ptl

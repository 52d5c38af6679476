#include "reports/analyses/sales_analyses.h"

#include "masters/figures/animal_figures.h"
#include "platform/base/date_time.h"
#include "platform/framework/session.h"
#include "platform/reporting/column_table.h"
#include "platform/reporting/paginator.h"
#include "reports/print_report.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace ptl {

namespace analyses {

using reporting::Band;
using reporting::CellValue;
using reporting::Column;
using reporting::ColumnTable;
using reporting::Mils;
using reporting::NoValue;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Take;

// ---- the sums and figures -------------------------------------------------------------------

namespace {

// A stored mass or feed intake in whole kilograms, rounded half away from zero.
template <class D> std::int64_t wholeKg(const D& d) {
  return d.value().rounded(0).toInt();
}

// The quotient's whole part; nothing when there is nothing to divide by.
std::optional<std::int64_t> wholeAverage(std::int64_t sum, std::int64_t count) {
  if (count == 0)
    return std::nullopt;
  return sum / count;
}

// An average mass in whole kilograms, rounded half away from zero; nothing when there is nothing
// to divide by.
std::optional<std::int64_t> wholeMassAverage(std::int64_t sum, std::int64_t count) {
  if (count == 0)
    return std::nullopt;
  return (Number(static_cast<long long>(sum)) / Number(static_cast<long long>(count)))
      .rounded(0)
      .toInt();
}

std::optional<Number> average(const Number& sum, std::int64_t count, int places = 2) {
  if (count == 0)
    return std::nullopt;
  return (sum / Number(static_cast<long long>(count))).rounded(places);
}

// Purchase, feed, interest, other and veterinary costs.
Number costsOf(const SalesSums& s) {
  return s.purchasePrice + s.feedCosts + s.interest + s.otherCosts + s.vetCosts;
}

// The profit on the costs, made yearly over the average stay: the quotient of 365 and the
// whole-day average is worked out first, as the yard has always reckoned it.
std::optional<Number> rentability(const Number& profit, const Number& costs,
                                  std::optional<std::int64_t> aveDaysIn) {
  if (costs.isZero() || !aveDaysIn || *aveDaysIn == 0)
    return std::nullopt;
  const Number yearShare = Number(365) / Number(static_cast<long long>(*aveDaysIn));
  return (profit / costs * Number(100) * yearShare).rounded(2);
}

void addCommon(SalesSums& s, const FLA01& a, const PurchaseShare& share, std::int32_t today) {
  s.daysIn += daysInYard(a, today);
  s.purchaseMass += wholeKg(a.PurchaseMass);
  s.kgFeed += wholeKg(a.KgFeedIntake);
  const AnimalCosts costs = animalCosts(a, share);
  s.purchasePrice += costs.purchase;
  s.feedCosts += costs.feed;
  s.interest += costs.interest;
  s.otherCosts += costs.other;
  s.vetCosts += costs.vet;
}

} // namespace

std::int64_t daysInYard(const FLA01& animal, std::int32_t today) {
  // The animal query ends the stay of an animal of a sales group at its out date; here an animal
  // with an out date has left, whatever its group says, and one without is still in the yard.
  FLA01 stay = animal;
  stay.SalesGroup =
      animal.OutDate != kNoDate ? (animal.SalesGroup != 0 ? animal.SalesGroup : 1) : 0;
  const std::optional<std::int32_t> days = animalDaysIn(stay, today);
  // The query counts both ends; the analyses add no day for the purchase day.
  return days ? *days - 1 : 0;
}

void addToMonth(SalesSums& s, const FLA01& a, const PurchaseShare& share, std::int32_t today) {
  ++s.animals;
  addCommon(s, a, share, today);
  s.soldMass += wholeKg(a.LastMass);
  s.slaughterMass += wholeKg(a.SlaughterMass);
  s.income += a.AnimalIncome.value();
}

void addToPurchaseGroup(SalesSums& s, const FLA01& a, const PurchaseShare& share,
                        std::int32_t today) {
  addCommon(s, a, share, today);
  s.income += a.AnimalIncome.value();
  if (a.OutDate == kNoDate) {
    ++s.notSold;
    return;
  }
  ++s.animals;
  s.soldMass += wholeKg(a.LastMass);
  s.slaughterMass += wholeKg(a.SlaughterMass);
  s.outPurchaseMass += wholeKg(a.PurchaseMass);
  s.outDays += daysInYard(a, today);
}

std::string monthText(std::int32_t date) {
  const Ymd d = ymdFromDate(date);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", d.year, d.month);
  return text;
}

namespace {

// What a month and a purchase group average alike: over `all` the animals counted, the sold and
// slaughter masses and the income over the `sold` ones that have left, the other costs as
// `otherCosts` says; the ADG is `gained` kilograms over `days` animal-days; the profit is the
// income less every cost.
SalesFigures averagedFigures(const SalesSums& s, std::int64_t all, std::int64_t sold,
                             const Number& otherCosts, std::int64_t gained, std::int64_t days) {
  SalesFigures f;
  f.avePurchMass = wholeMassAverage(s.purchaseMass, all);
  f.aveSoldMass = wholeMassAverage(s.soldMass, sold);
  f.aveSlaughMass = wholeMassAverage(s.slaughterMass, sold);
  f.aveKgFeed = wholeMassAverage(s.kgFeed, all);
  f.avePurchCosts = average(s.purchasePrice, all);
  f.aveFeedCosts = average(s.feedCosts, all);
  f.aveOtherCosts = average(otherCosts, all);
  f.aveInterestCosts = average(s.interest, all);
  f.aveDaysIn = wholeAverage(s.daysIn, all);
  f.aveSalesIncome = average(s.income, sold);
  if (days != 0)
    f.adg =
        (Number(static_cast<long long>(gained)) / Number(static_cast<long long>(days))).rounded(3);
  f.profit = s.income - costsOf(s);
  return f;
}

} // namespace

SalesFigures monthFigures(const SalesSums& m) {
  const std::int64_t n = m.animals;
  SalesFigures f = averagedFigures(m, n, n, m.otherCosts, m.soldMass - m.purchaseMass, m.daysIn);
  f.intCap = rentability(f.profit, costsOf(m), f.aveDaysIn);
  f.aveVetCosts = average(m.vetCosts, n);
  return f;
}

Number purchaseGroupOtherCosts(const SalesSums& g) {
  return g.otherCosts + g.vetCosts;
}

SalesFigures purchaseGroupFigures(const SalesSums& g) {
  const std::int64_t all = g.animals + g.notSold;
  SalesFigures f = averagedFigures(g, all, g.animals, purchaseGroupOtherCosts(g),
                                   g.soldMass - g.outPurchaseMass, g.outDays);
  // Without income there is nothing to earn a return: the rentability is 0, not a loss.
  if (g.income.isZero())
    f.intCap = Number(0).rounded(2);
  else
    f.intCap = rentability(f.profit, costsOf(g), f.aveDaysIn);
  f.aveProfit = average(f.profit, all);
  return f;
}

// ---- the reports ----------------------------------------------------------------------------

namespace {

template <class T> CellValue cell(const std::optional<T>& v) {
  if (!v)
    return NoValue{};
  return reporting::toCell(*v);
}

// Where the two blocks of a row print (mils from the report area's left edge): each line a label,
// a total and an average, the numbers ending at the right of their columns.
struct Columns {
  Mils label, total, average, end;
};
constexpr Columns kLeft{0, 1050, 1950, 2750};
constexpr Columns kRight{2900, 4000, 5000, 6000};

Mils lineStep(const Report& r) {
  return reporting::lineHeight(r.font.size) + 14;
}

// A block's figures: the totals, then the averages, each column ending where the next starts.
ColumnTable blockColumns(const Report& r, const Columns& c) {
  return ColumnTable(r.font.size,
                     {reporting::numberColumn("Total", {}, "", c.average, c.average - c.total),
                      reporting::numberColumn("Average", {}, "", c.end, c.end - c.average)});
}

// One line of a block: its label, its total and (when it has one) its average.
struct BlockLine {
  const char* label;
  std::function<CellValue()> total;
  const char* totalPicture;
  std::function<CellValue()> average = {};
  const char* averagePicture = "";
};

void printLines(Band& band, const Report& r, const Columns& c, Mils top, Mils step,
                const std::vector<BlockLine>& lines) {
  const ColumnTable columns = blockColumns(r, c);
  Mils y = top;
  for (const BlockLine& l : lines) {
    if (l.label) {
      band.text(l.label, c.label, y);
      columns.field(
          band, "Total", [f = l.total](const Row&) { return f(); }, y, l.totalPicture);
      if (l.average)
        columns.field(
            band, "Average", [f = l.average](const Row&) { return f(); }, y, l.averagePicture);
    }
    y += step;
  }
}

// The page: the headings of the row's heading line, bold, and a rule under them.
void analysisPage(Report& r, std::string pageLabel, const ColumnTable& heading) {
  const Mils y = r.standardPageHeader(std::move(pageLabel));
  Band& ph = r.pageHeader();
  heading.headings(ph, y);
  ph.line(0, y + 200, r.page.header.width);
  r.standardPageFooter();
}

// "Total" and "Average" over the figures of both blocks.
void blockHeadings(Band& band, const Report& r) {
  for (const Columns& c : {kLeft, kRight})
    blockColumns(r, c).headings(band, 0);
}

// The state of one run: the rows summed so far, and the row being printed.
struct MonthRun {
  std::shared_ptr<PurchaseShares> shares;
  std::map<std::string, SalesSums> months;
  std::string month;
  SalesSums sums;
  SalesFigures figures;
};

struct GroupRow {
  ULONG group = 0;
  LONG date = 0;
  std::string buyer, saleSite;
  SalesSums sums;
};

struct GroupRun {
  std::shared_ptr<PurchaseShares> shares;
  std::map<ULONG, GroupRow> groups;
  GroupRow row;
  SalesFigures figures;
};

} // namespace

std::unique_ptr<Report> monthlySalesAnalysis() {
  auto r = std::make_unique<Report>("PrnSalesAnalysis", "Monthly Sales Anaysis");
  r->font = {"Arial", 10};
  // Every animal of every sales group, group by group.
  r->view<FLS10>(FLS10::SalesGroupKey).children<FLA01>(FLA01::SalesGroupKey, {"S10:SalesGroup"});
  // A sales group without animals reads once, blank: it adds nothing. An animal without an out
  // date has no month to count in.
  r->filter([](const Row& row) {
    return row.found(FLA01::desc()) && row.get<FLS10>().SalesGroup != 0 &&
           row.get<FLA01>().OutDate != kNoDate;
  });

  auto st = std::make_shared<MonthRun>();
  const ColumnTable heading(r->font.size,
                            {{"Month", [st](const Row&) { return st->month; }, "s7", 0}});
  analysisPage(*r, "Page ", heading);

  const Mils step = lineStep(*r);
  // The month's heading and its two blocks print as one piece, never split across pages.
  Band& block = r->band(step * 9 + 80);
  heading.values(block, 0, true);
  blockHeadings(block, *r);
  const SalesSums& s = st->sums;
  const SalesFigures& f = st->figures;
  auto n = [](const std::int64_t& v) { return [&v] { return reporting::toCell(v); }; };
  auto num = [](const Number& v) { return [&v] { return reporting::toCell(v); }; };
  auto opt = [](const auto& v) { return [&v] { return cell(v); }; };
  printLines(block, *r, kLeft, step, step,
             {{"Purchase Mass :", n(s.purchaseMass), "N13", opt(f.avePurchMass), "n6"},
              {"Sold Mass :", n(s.soldMass), "n13", opt(f.aveSoldMass), "n6"},
              {"Slaughter Mass :", n(s.slaughterMass), "n13", opt(f.aveSlaughMass), "n6"},
              {"Kg feed :", n(s.kgFeed), "n13", opt(f.aveKgFeed), "n6"},
              // The average stay, in the total column.
              {"Days In :", opt(f.aveDaysIn), "n6"},
              {"Sales Income :", num(s.income), "N-11.2", opt(f.aveSalesIncome), "N-11.2"},
              {"ADG :", opt(f.adg), "n-10.3"}});
  printLines(block, *r, kRight, step, step,
             {{"Purchase Costs :", num(s.purchasePrice), "n-15.2", opt(f.avePurchCosts), "n-15.2"},
              {"Feed Costs :", num(s.feedCosts), "n-15.2", opt(f.aveFeedCosts), "n-15.2"},
              {"Other Costs :", num(s.otherCosts), "n-15.2", opt(f.aveOtherCosts), "n-15.2"},
              {"Interest Costs :", num(s.interest), "n-15.2", opt(f.aveInterestCosts), "n-15.2"},
              {"Veterinary Costs :", num(s.vetCosts), "N-15.2", opt(f.aveVetCosts), "N-15.2"},
              {"# of Animals :", n(s.animals), "n6"},
              {"Profit :", num(f.profit), "n-15.2"},
              {"Rentability % :", opt(f.intCap), "n-10.2"}});
  block.line(0, step * 9 + 40, r->page.area.width);

  r->onRecord([st](RunContext& run) {
    const FLA01& a = run.get<FLA01>();
    if (!st->shares)
      st->shares = std::make_shared<PurchaseShares>(run.session());
    addToMonth(st->months[monthText(a.OutDate)], a, st->shares->of(a), run.today());
    return Take::Skip;
  });
  // The months print in date order once every animal has been counted.
  r->onEnd([st, &block](RunContext& run) {
    for (const auto& [month, sums] : st->months) {
      st->month = month;
      st->sums = sums;
      st->figures = monthFigures(sums);
      run.print(block);
    }
    st->months.clear();
    st->shares.reset();
  });
  return r;
}

namespace {

// Sums each tagged group's animals as they are read; the groups print in number order, block by
// block, once every animal has been counted.
void sumPurchaseGroups(Report& r, const std::shared_ptr<GroupRun>& st, Band& block) {
  r.onRecord([st](RunContext& run) {
    const FLB10& g = run.get<FLB10>();
    auto [it, first] = st->groups.try_emplace(g.PurchaseGroup);
    GroupRow& row = it->second;
    if (first) {
      row.group = g.PurchaseGroup;
      row.date = g.PurchaseDate;
      row.buyer = std::string(run.get<FLB01>().Name.clip());
      row.saleSite = std::string(run.get<FLS01>().Description.clip());
    }
    if (!st->shares)
      st->shares = std::make_shared<PurchaseShares>(run.session());
    const FLA01& a = run.get<FLA01>();
    addToPurchaseGroup(row.sums, a, st->shares->of(a), run.today());
    return Take::Skip;
  });
  r.onEnd([st, printed = &block](RunContext& run) {
    for (const auto& [number, row] : st->groups) {
      st->row = row;
      st->figures = purchaseGroupFigures(row.sums);
      run.print(*printed);
    }
    st->groups.clear();
    st->shares.reset();
  });
}

} // namespace

std::unique_ptr<Report> purchaseGroupSalesAnalysis() {
  auto r = std::make_unique<Report>("PrintSalesAnPurcGroup", "Purchase Group Sales Analysis");
  r->font = {"Arial", 10};
  reporting::ViewFile& groups = r->view<FLB10>(FLB10::PurchaseGroupKey);
  groups.lookup<FLB01>(FLB01::BuyersCodeKey, {"B10:BuyersCode"});
  groups.lookup<FLS01>(FLS01::SaleSiteCodeKey, {"B10:SaleSiteCode"});
  groups.children<FLA01>(FLA01::PurchaseGroupKey, {"B10:PurchaseGroup"});
  // The tagged groups, tested before their animals are read; a group without animals adds no row.
  r->filter("B10:Mark <> 0");
  r->filter([](const Row& row) { return row.found(FLA01::desc()); });

  auto st = std::make_shared<GroupRun>();
  // Names stop where the next column starts.
  const ColumnTable heading(
      r->font.size,
      {{"Purc#", [st](const Row&) { return st->row.group; }, "n_6", 0},
       {"Date", [st](const Row&) { return reporting::dateCell(st->row.date); }, "d17", 650},
       Column(
           "Buyer", [st](const Row&) { return st->row.buyer; }, "s30", 1800, 4100 - 1800)
           .headedAt(1800),
       Column(
           "Sale Site", [st](const Row&) { return st->row.saleSite; }, "s25", 4100, 6000 - 4100)
           .headedAt(4100)});
  analysisPage(*r, "Page", heading);

  const Mils step = lineStep(*r);
  // The group's heading and its two blocks print as one piece, never split across pages.
  Band& block = r->band(step * 9 + 80);
  heading.values(block, 0, true);
  const SalesSums& s = st->row.sums;
  const SalesFigures& f = st->figures;
  auto n = [](const std::int64_t& v) { return [&v] { return reporting::toCell(v); }; };
  auto num = [](const Number& v) { return [&v] { return reporting::toCell(v); }; };
  auto opt = [](const auto& v) { return [&v] { return cell(v); }; };
  printLines(block, *r, kLeft, step, step,
             {{"Purchase Mass :", n(s.purchaseMass), "n13", opt(f.avePurchMass), "n6"},
              {"Sold Mass :", n(s.soldMass), "n13", opt(f.aveSoldMass), "n6"},
              {"Slaughter Mass :", n(s.slaughterMass), "n13", opt(f.aveSlaughMass), "n6"},
              {"Kg feed :", n(s.kgFeed), "n13", opt(f.aveKgFeed), "n6"},
              {"Days In :", opt(f.aveDaysIn), "n6"},
              {nullptr, {}, ""},
              {"Sales Income :", num(s.income), "N-11.2", opt(f.aveSalesIncome), "N-11.2"},
              {"ADG :", opt(f.adg), "n-10.3"}});
  printLines(
      block, *r, kRight, step, step,
      {{"Purchase Costs :", num(s.purchasePrice), "N-15.2", opt(f.avePurchCosts), "n-15.2"},
       {"Feed Costs :", num(s.feedCosts), "n-15.2", opt(f.aveFeedCosts), "n-15.2"},
       {"Other Costs :", [st] { return reporting::toCell(purchaseGroupOtherCosts(st->row.sums)); },
        "n-15.2", opt(f.aveOtherCosts), "n-15.2"},
       {"Interest Costs :", num(s.interest), "n-15.2", opt(f.aveInterestCosts), "n-15.2"},
       {"# of Animals Sold :", n(s.animals), "n6"},
       {"Not Sold :", n(s.notSold), "n6"},
       {"Profit :", num(f.profit), "n-15.2", opt(f.aveProfit), "n-15.2"},
       {"Rentability % :", opt(f.intCap), "n-10.2"}});
  block.line(0, step * 9 + 40, r->page.area.width);

  sumPurchaseGroups(*r, st, block);
  return r;
}

} // namespace analyses

// ---- the tags -------------------------------------------------------------------------------

PurchaseGroupMarks::PurchaseGroupMarks(Session& session)
    : m_session(session),
      m_tags(session.access<FLB10>(), FLB10::desc().fieldIndex("Mark"), TagFlags::Tagged::NonZero) {
}

TagToggle PurchaseGroupMarks::toggle(ULONG purchaseGroup) {
  auto& file = m_session.access<FLB10>();
  file.record.clear();
  file.record.PurchaseGroup = purchaseGroup;
  return m_tags.toggleFound(file.tryFetch(FLB10::PurchaseGroupKey));
}

FilePosting PurchaseGroupMarks::markAll() {
  return m_tags.setAll(1);
}

FilePosting PurchaseGroupMarks::clearAll() {
  return m_tags.setAll(0);
}

// ---- the procedures -------------------------------------------------------------------------

void PRNSALESANALYSIS(Session& session) {
  printReport(session, *analyses::monthlySalesAnalysis());
}

int PRINTSALESANPURCGROUP(Session& session) {
  return printReport(session, *analyses::purchaseGroupSalesAnalysis());
}

} // namespace ptl

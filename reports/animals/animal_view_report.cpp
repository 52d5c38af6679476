/*
 * Builds the landscape animals list. The animals are chosen by camp, sales group or purchase
 * group, or else every animal still in the herd. Each animal prints as two lines in code order,
 * and closing totals follow the last one. PRINTANIMALVIEW first checks with a cursor read of four
 * fields that some animal matches, and only then works out the heading, builds the report and
 * prints it. A RunState shared through a pointer carries the current row and the running
 * AnimalViewTotals: the record hook fills it, and the column sources and closing figures read it
 * as they print. The end hook drops the totals and purchase shares so the next run starts from
 * nothing.
 */
#include "reports/animals/animal_view_report.h"

#include "data/posting_runner.h"
#include "platform/base/message_texts.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/read_failure.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "platform/reporting/column_table.h"
#include "platform/reporting/paginator.h"
#include "reports/print_report.h"

#include <vector>

namespace ptl {

namespace animals {

using reporting::Align;
using reporting::Band;
using reporting::CellValue;
using reporting::Mils;
using reporting::NoValue;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Source;
using reporting::Take;

// The choices rank in this order. A camp code that is not empty once clipped wins over a sales
// group, and a sales group wins over a purchase group. With none set, every animal with Status 0
// is covered. For example, purchase group 4 together with sales group 7 covers sales group 7 only.
AnimalViewChoice::Cover AnimalViewChoice::cover() const {
  if (!clipped(campCode).empty())
    return Cover::Camp;
  if (salesGroup != 0)
    return Cover::SalesGroup;
  if (purchaseGroup != 0)
    return Cover::PurchaseGroup;
  return Cover::ActiveAnimals;
}

// This is the filter for both the report and the emptiness check, so the two agree on which
// animals count.
bool isChosen(const FLA01& a, const AnimalViewChoice& c) {
  switch (c.cover()) {
  case AnimalViewChoice::Cover::ActiveAnimals:
    return a.Status == 0;
  case AnimalViewChoice::Cover::PurchaseGroup:
    return a.Status == 0 && a.PurchaseGroup == c.purchaseGroup;
  case AnimalViewChoice::Cover::SalesGroup:
    // The animals of a sales group are those that have left the herd with it.
    return a.Status != 0 && static_cast<std::int64_t>(a.SalesGroup) == c.salesGroup;
  case AnimalViewChoice::Cover::Camp:
    // Camp codes match as their key does, without regard to case.
    return a.Status == 0 && compareNoCase(a.CampCode.clip(), clipped(c.campCode)) == 0;
  }
  // Reached only if cover() yields a value outside its four cases.
  return false;
}

// Returns true at the first matching animal, false when none matches, and nullopt when the file
// cannot be used or a read fails. Either failure has already been told to the user, so the caller
// only cancels.
std::optional<bool> anyAnimalChosen(Session& session, const AnimalViewChoice& choice) {
  auto& animals = session.access<FLA01>();
  if (animals.useFile() != Level::Benign)
    return std::nullopt; // reported by the file's manager
  // The field indexes are looked up once for the process. These four fields are all that isChosen
  // reads.
  static const std::vector<int> fields = [] {
    const FileDesc& d = FLA01::desc();
    return std::vector<int>{d.fieldIndex("Status"), d.fieldIndex("PurchaseGroup"),
                            d.fieldIndex("SalesGroup"), d.fieldIndex("CampCode")};
  }();
  // Reads in record order because only whether a match exists matters, not which animal comes
  // first.
  Cursor c(animals.table(), reporting::kRecordOrder);
  c.readOnly(fields);
  c.setFilter([&choice](const void* r) { return isChosen(*static_cast<const FLA01*>(r), choice); });
  FLA01 animal;
  DbResult failed;
  if (readNext(c, &animal, failed))
    return true;
  // A DbResult that tests false marks a failed read, as distinct from reaching the end without a
  // match.
  if (!failed) {
    reportReadFailure(animals, failed);
    return std::nullopt;
  }
  return false;
}

// Titles the page by the same cover() as the filter, so a camp code given together with a purchase
// group names the camp.
std::string animalViewHeading(Session& session, const AnimalViewChoice& choice) {
  switch (choice.cover()) {
  case AnimalViewChoice::Cover::ActiveAnimals:
    break;
  case AnimalViewChoice::Cover::PurchaseGroup:
    return userText("For purchase group - %1", {std::to_string(choice.purchaseGroup)});
  case AnimalViewChoice::Cover::SalesGroup:
    return userText("For sales group - %1", {std::to_string(choice.salesGroup)});
  case AnimalViewChoice::Cover::Camp: {
    // The camp buffer may be a window's: it is left as it was.
    auto& camps = session.access<FLC10>();
    FileManager::State kept = camps.saveState();
    // Clearing first leaves the camp code as the only field set for the keyed fetch.
    camps.record.clear();
    camps.record.CampCode = clipped(choice.campCode);
    // A camp that is not in the file is named by its code.
    std::string name = camps.tryFetch(FLC10::CampCodeKey) == Level::Benign
                           ? std::string(camps.record.CampDesc.clip())
                           : std::string(clipped(choice.campCode));
    // Restored whether or not the fetch found the camp, so the caller's buffer is unchanged either
    // way.
    camps.restoreState(kept);
    return userText("For camp - %1", {name});
  }
  }
  // Reached through the ActiveAnimals case's break.
  return userText("For all active animals");
}

namespace {

// Whole kilograms of a stored mass, rounded half away from zero. On the stored digits: it is
// done three times an animal, for every animal of the herd.
template <int D, int P> std::int64_t wholeKilograms(const Decimal<D, P>& mass) {
  static_assert(P > 0);
  // This is 10 to the power P, worked out at compile time: 100 for P = 2.
  constexpr std::int64_t unit = [] {
    std::int64_t u = 1;
    for (int i = 0; i < P; ++i)
      u *= 10;
    return u;
  }();
  const std::int64_t raw = mass.raw();
  // Half a unit is added, or subtracted for a negative mass, before the truncating division. With
  // P = 2, a raw 12350 (123.50) gives 124, -12350 gives -124, and 12349 gives 123.
  return raw >= 0 ? (raw + unit / 2) / unit : (raw - unit / 2) / unit;
}

} // namespace

// Profit, days in and slaughter percentage come from animalRowFigures, and the other costs from
// animalCosts, both using the same share. The three masses become whole kilograms.
AnimalViewRow animalViewRow(const FLA01& a, std::int32_t today, const PurchaseShare& share) {
  AnimalViewRow row;
  row.figures = animalRowFigures(a, today, share);
  row.otherCosts = animalCosts(a, share).other;
  row.purchaseMass = wholeKilograms(a.PurchaseMass);
  row.kgFeedIntake = wholeKilograms(a.KgFeedIntake);
  row.slaughterMass = wholeKilograms(a.SlaughterMass);
  // With a zero last mass there is no divisor, so DM % stays empty. For example, 1200 kg of feed
  // over a last mass of 400 gives 300.00.
  if (!a.LastMass.isZero())
    row.dmPercent = (a.KgFeedIntake.value() / a.LastMass.value() * Number(100)).rounded(2);
  return row;
}

// Each call adds one animal to the walk. The cached totals are dropped so the next totals() call
// sums afresh.
void AnimalViewTotals::add(const FLA01& a, const PurchaseShare& share) {
  m_walk.add(a, share);
  // The animals whose slaughter percentage the walk summed.
  if (!a.SlaughterMass.isZero() && !a.LastMass.isZero())
    ++m_withSlaughterMass;
  m_totals.reset();
}

// Works the walk's totals out on demand and keeps them until the next add. The many closing fields
// reading them in one footer print therefore share one computation.
const AnimalTotals& AnimalViewTotals::totals() const {
  if (!m_totals)
    m_totals = m_walk.totals();
  return *m_totals;
}

// Annualises the return on total cost: profit as a percentage of cost, divided by the average days
// in and scaled to 365. For example, a profit of 100 on a cost of 1000 over 73 days gives 10% / 73
// × 365 = 50.00.
std::optional<Number> AnimalViewTotals::interestOnCapital() const {
  const AnimalTotals& t = totals();
  const Number cost = t.totalCost();
  const std::optional<std::int32_t> days = t.averageDays();
  // A loss of the whole capital is -100% over the stay, not nothing.
  if (cost.isZero() || !days || *days == 0)
    return std::nullopt;
  return (t.profit / cost * Number(100) / Number(*days) * Number(365)).rounded(2);
}

// Divides the summed slaughter percentages by the count that add() kept of animals with both
// masses, to one decimal. For example, 52.4 and 55.0 give 107.4 / 2 = 53.7.
std::optional<Number> AnimalViewTotals::averageSlaughterPercent() const {
  if (m_withSlaughterMass == 0)
    return std::nullopt;
  return (totals().sumSlaughterPercent / Number(static_cast<long long>(m_withSlaughterMass)))
      .rounded(1);
}

namespace {

// The font size of the report and of all its column tables.
constexpr int kPoints = 8;

// A figure that could not be worked out becomes NoValue rather than zero.
CellValue optionalCell(const std::optional<Number>& n) {
  if (!n)
    return NoValue{};
  return *n;
}

CellValue optionalCell(const std::optional<std::int32_t>& n) {
  if (!n)
    return NoValue{};
  return Number(static_cast<long long>(*n));
}

// The report's own variables for one run: the row being printed and the totals so far.
struct RunState {
  // Held here so the page header's source can read it at print time.
  std::string heading;
  // Made on the first record from the run's session, reused for every animal after that, and
  // dropped at the end.
  std::shared_ptr<PurchaseShares> shares;
  AnimalViewRow row;
  // Empty until the first record, where it is made with the run's date.
  std::optional<AnimalViewTotals> totals;

  // Covers a footer printed when no record was read: the totals are then made with a zero date and
  // hold nothing.
  const AnimalViewTotals& closing() {
    if (!totals)
      totals.emplace(0);
    return *totals;
  }
};

// The width of every number column of the two animal lines, each ending at its right edge.
constexpr Mils kNumberWidth = 850;

// Text and date columns start at x and are left aligned within their width.
reporting::Column left(const char* heading, Source source, const char* picture, Mils x,
                       Mils width) {
  return {heading, std::move(source), picture, x, width, Align::Left};
}
// Numbers end at `right`: decimals on their point, whole numbers on their last digit.
reporting::Column number(const char* heading, Source source, const char* picture, Mils right,
                         Align align = Align::Decimal) {
  return reporting::numberColumn(heading, std::move(source), picture, right, kNumberWidth, align);
}

// The first line of an animal: its costs, income and profit.
reporting::ColumnTable firstLine(const std::shared_ptr<RunState>& st, Mils width) {
  // Wraps a field label such as "A01:Sex" as a column source. The lambda sources read the current
  // row from RunState instead.
  const auto field = [](const char* label) { return Source(label); };
  // The last column ends at the width passed in, so Sale grp sits against the header's right edge.
  return reporting::ColumnTable(
      kPoints,
      {left("Code", field("A01:AnimalCode"), "s8", 0, 560),
       left("Sex", field("A01:Sex"), "s1", 600, 420),
       number("Purchase price", field("A01:PurchasePrice"), "n-18.2", 1750),
       number("Feed cost", field("A01:AnimalFeedCosts"), "n-18.2", 2600),
       number("Vet cost", field("A01:AnimalVetCosts"), "N-13.2B", 3450),
       number(
           "Other cost", [st](const Row&) { return st->row.otherCosts; }, "n-18.2", 4300),
       number("Interest", field("A01:AnimalInterest"), "n-18.2", 5150),
       number("Income", field("A01:AnimalIncome"), "n-18.2", 6000),
       number(
           "Days in", [st](const Row&) { return optionalCell(st->row.figures.daysIn); }, "n13",
           6600, Align::Right),
       number(
           "Profit", [st](const Row&) { return st->row.figures.profit; }, "n-15.2", 7400),
       number("Purch grp", field("A01:PurchaseGroup"), "n6", 8000, Align::Right),
       left("Purch date", field("A01:PurchaseDate"), "d17", 8100, 750),
       left("Sale site", field("A01:SaleSiteCode"), "s6", 8900, 500),
       number("Sale grp", field("A01:SalesGroup"), "n6", width, Align::Right)});
}

// The second line of an animal: its dates, masses, gain, feed and slaughter.
reporting::ColumnTable secondLine(const std::shared_ptr<RunState>& st) {
  const auto field = [](const char* label) { return Source(label); };
  // Right edges 3450, 4300, 5150, 6000, 6600 and 8000 repeat those of the first line, so these
  // figures stand under the ones above.
  return reporting::ColumnTable(
      kPoints,
      {left("Out date", field("A01:OutDate"), "d17b", 600, 750),
       left("Out code", field("A01:OutCode"), "s2", 1450, 500),
       left("Last int date", field("A01:LastInterestDate"), "d17", 2000, 750),
       number(
           "Purch mass", [st](const Row&) { return st->row.purchaseMass; }, "n13", 3450,
           Align::Right),
       number("Last mass", field("A01:LastMass"), "n-10.2", 4300),
       number("Last ADG", field("A01:LastADG"), "n-10.2", 5150),
       number(
           "Kg feed intake", [st](const Row&) { return st->row.kgFeedIntake; }, "n13", 6000,
           Align::Right),
       // A feed intake of many times the mass has room.
       number(
           "DM %", [st](const Row&) { return optionalCell(st->row.dmPercent); }, "n-10.2", 6600),
       left("Gr code", field("A01:GradeCode"), "s2", 6750, 450),
       number(
           "Slaug mass", [st](const Row&) { return st->row.slaughterMass; }, "n13", 8000,
           Align::Right),
       number(
           "Slaug perc",
           [st](const Row&) { return optionalCell(st->row.figures.slaughterPercent); }, "n-6.1",
           8850)});
}

// A label and its value in one column of the totals band.
void closingLine(Band& band, Mils x, Mils y, const char* label, Source value, const char* picture,
                 Align align = Align::Decimal) {
  // The label takes 1500 from x and its figure the 1300 after that. shortRule draws over exactly
  // that figure span.
  band.text(label, x, y).width(1500);
  band.field(std::move(value), picture, x + 1500, y).width(1300).align(align);
}

// The closing figures, once after the last animal, in three columns of labelled figures. Sums
// have room for a large herd. Rows leave room for the short rules over the totals they close.
void closingFigures(Band& f, const std::shared_ptr<RunState>& st, Mils closingStep, Mils width) {
  f.line(0, 10, width);
  // total and count build sources that read the totals when the footer prints, not when the report
  // is built.
  const auto total = [st](Number AnimalTotals::*member) {
    return [st, member](const Row&) { return st->closing().totals().*member; };
  };
  const auto count = [st](std::uint32_t AnimalTotals::*member) {
    return [st, member](const Row&) { return st->closing().totals().*member; };
  };
  // A rule 15 above a row, over its figure only, closing the figures above it.
  const auto shortRule = [&f](Mils x, Mils rowY) { f.line(x + 1500, rowY - 15, 1300); };
  // The three columns start at 0, 3400 and 6900. Rows start at 60 and step down by closingStep.
  const Mils middle = 3400, right = 6900;
  Mils line = 60;
  closingLine(f, 0, line, "Purchases .:", total(&AnimalTotals::purchases), "N(20.2)B");
  closingLine(f, middle, line, "Total income .:", total(&AnimalTotals::income), "n(20.2)b");
  closingLine(f, right, line, "In Herd .:", count(&AnimalTotals::inHerd), "n13", Align::Right);
  line += closingStep;
  closingLine(f, 0, line, "Feeding cost .:", total(&AnimalTotals::feed), "N(20.2)B");
  closingLine(f, middle, line, "Profit/(Loss) .:", total(&AnimalTotals::profit), "n(20.2)b");
  closingLine(f, right, line, "Out Count .:", count(&AnimalTotals::outCount), "n13", Align::Right);
  line += closingStep;
  closingLine(f, 0, line, "Veterinary cost .:", total(&AnimalTotals::vet), "N(20.2)B");
  closingLine(
      f, middle, line, "Int on Capital % .:",
      [st](const Row&) { return optionalCell(st->closing().interestOnCapital()); }, "n(20.2)b");
  // A short rule above Count, under In Herd and Out Count.
  shortRule(right, line);
  closingLine(f, right, line, "Count .:", count(&AnimalTotals::count), "n13", Align::Right);
  line += closingStep;
  closingLine(f, 0, line, "Other cost .:", total(&AnimalTotals::other), "N(20.2)B");
  closingLine(
      f, middle, line, "Ave days in .:",
      [st](const Row&) { return optionalCell(st->closing().totals().averageDays()); }, "n6b",
      Align::Right);
  line += closingStep;
  closingLine(f, 0, line, "Interest .:", total(&AnimalTotals::interest), "N(20.2)B");
  closingLine(
      f, middle, line, "Ave Daily Gain .:",
      [st](const Row&) { return optionalCell(st->closing().totals().averageAdg()); }, "n(8.3)");
  line += closingStep;
  // A short rule above Total cost, under the five costs before it.
  shortRule(0, line);
  closingLine(
      f, 0, line, "Total cost .:", [st](const Row&) { return st->closing().totals().totalCost(); },
      "N(20.2)B");
  closingLine(
      f, middle, line, "Ave Slaughter % .:",
      [st](const Row&) { return optionalCell(st->closing().averageSlaughterPercent()); },
      "n(7.1)b");
  line += closingStep;
  // The middle column runs one row past the others, seven rows in all, which the footer height set
  // in animalViewReport leaves room for.
  closingLine(
      f, middle, line, "Ave Feed Intake .:",
      [st](const Row&) { return optionalCell(st->closing().totals().averageFeedIntake()); },
      "n13.2");
}

// An animal's figures for its line, added to the totals.
void figureAnimal(RunState& st, RunContext& run) {
  if (!st.totals)
    st.totals.emplace(run.today());
  const FLA01& a = run.get<FLA01>();
  if (!st.shares)
    st.shares = std::make_shared<PurchaseShares>(run.session());
  const PurchaseShare share = st.shares->of(a);
  st.row = animalViewRow(a, run.today(), share);
  st.totals->add(a, share);
}

} // namespace

// The heading arrives already worked out, so the page header only prints the stored string.
std::unique_ptr<Report> animalViewReport(const AnimalViewChoice& choice, std::string heading) {
  auto r = std::make_unique<Report>("PrintAnimalView", "Animals List");
  r->font = {"Arial", kPoints};
  r->page.landscape = true;
  r->page.header = {500, 400, 10000, 771};
  r->page.footer = {500, 7950, 10000, 219};
  // The header's width bounds the rules, the heading field and the last column.
  const Mils width = r->page.header.width;

  r->view<FLA01>(FLA01::AnimalCodeKey);
  // The choice is copied into the filter, so the report does not depend on the caller's choice
  // object.
  r->filter([choice](const Row& row) { return isChosen(row.get<FLA01>(), choice); });

  auto st = std::make_shared<RunState>();
  st->heading = std::move(heading);

  // A line's height at 8 points plus 14. The detail band holds two such lines plus 50.
  const Mils step = reporting::lineHeight(kPoints) + 14;
  // Column headings start at the y returned under the standard header.
  Mils y = r->standardPageHeader("Page");
  Band& ph = r->pageHeader();
  // Between "as at :" with the date and the page number.
  ph.field([st](const Row&) { return st->heading; }, "s80", 2000, 280)
      .width(width - 4000)
      .center()
      .bold();

  Band& d = r->detail(2 * step + 50);
  const reporting::ColumnTable first = firstLine(st, width);
  first.headings(ph, y);
  first.values(d, 0);
  const reporting::ColumnTable second = secondLine(st);
  second.headings(ph, y + step);
  second.values(d, step);
  // The rule under both heading rows. The header is then made 61 taller than the rule's y.
  const Mils rule = y + 2 * step + 10;
  ph.line(0, rule, width);
  r->standardPageFooter();
  r->page.header.height = rule + 61;
  // The page area starts 31 under the header and fills down to the footer, so it is set only once
  // the header's height is final.
  r->page.area = {500, r->page.header.y + r->page.header.height + 31, width, 0};
  r->page.area.height = r->page.footer.y - r->page.area.y;

  r->onRecord([st](RunContext& run) {
    figureAnimal(*st, run);
    return Take::Print;
  });
  // Every run starts from nothing.
  r->onEnd([st](RunContext&) {
    st->totals.reset();
    // Shares are dropped too, so a later run takes its shares from its own session.
    st->shares.reset();
  });

  // Seven closing rows of step + 30 each, with 80 more for the top rule and the first row's
  // offset.
  closingFigures(r->reportFooter(7 * (step + 30) + 80), st, step + 30, width);
  return r;
}

} // namespace animals

// Cancels without printing when the read fails or nothing matches. Both cases set GLOBALRESPONSE
// to kReportCancelled and also return it.
int PRINTANIMALVIEW(Session& session, ULONG purchaseGroup, LONG salesGroup,
                    const std::string& campCode) {
  animals::AnimalViewChoice choice{purchaseGroup, salesGroup, campCode};
  std::optional<bool> any;
  {
    // A failure to read the animals is told under the report's name, as the run's would be.
    std::optional<ErrorHandler::ProcedureGuard> named;
    if (session.errors)
      named.emplace(*session.errors, "PrintAnimalView");
    any = animals::anyAnimalChosen(session, choice);
  }
  // The failure has already been told, by the file's manager or by reportReadFailure.
  if (!any) {
    session.GLOBALRESPONSE = kReportCancelled;
    return kReportCancelled;
  }
  if (!*any) {
    tell(session, userText("No records to print"), Icon::Exclamation);
    session.GLOBALRESPONSE = kReportCancelled;
    return kReportCancelled;
  }
  // The heading needs the session for the camp's name, so it is worked out here, before the report
  // is built.
  auto report = animals::animalViewReport(choice, animals::animalViewHeading(session, choice));
  return printReport(session, *report);
}

} // namespace ptl

#include "reports/animals/selected_animals_report.h"

#include "platform/base/date_time.h"
#include "reports/lists/list_page.h"
#include "reports/print_report.h"

#include <string>

namespace ptl {

namespace animals {

using reporting::Align;
using reporting::Band;
using reporting::Mils;
using reporting::numberFrom;
using reporting::Report;
using reporting::RunContext;
using reporting::Take;

std::optional<std::int32_t> daysInYard(const FLA01& a, std::int32_t today) {
  // Without a purchase date the stay is unknown, not the thousands of days since day 0.
  if (a.PurchaseDate == kNoDate)
    return std::nullopt;
  return today - a.PurchaseDate;
}

Number weightGain(const FLA01& a) {
  return a.LastMass.value() - a.PurchaseMass.value();
}

bool isSelected(const FLA01& a) {
  // The tag alone would also list tagged animals that have since left the herd.
  return a.Checked == 1 && a.Status == 0;
}

bool passesCriteria(const FLA01& a, const AnimalCriteria& c, std::int32_t today) {
  if (c.leastMass && a.LastMass.value() < *c.leastMass)
    return false;
  if (c.leastDays) {
    const std::optional<std::int32_t> days = daysInYard(a, today);
    if (!days || *days < *c.leastDays)
      return false;
  }
  if (c.highestAdg && a.LastADG.value() > *c.highestAdg)
    return false;
  if (c.leastGain && weightGain(a) < *c.leastGain)
    return false;
  if (c.sexCode != 0) {
    // The stored sex is a digit: "1" female, "2" male; anything else is neither.
    const std::string sex(a.Sex.clip());
    if (sex.size() != 1 || sex[0] - '0' != c.sexCode)
      return false;
  }
  return true;
}

namespace {

// The report's own variables, for the animal being printed.
struct Printed {
  std::optional<std::int32_t> days;
  Number gain;
};

} // namespace

std::unique_ptr<Report> selectedAnimalsReport(const AnimalCriteria& criteria) {
  auto r = std::make_unique<Report>("PrintSelectedAnimals", "Animal List");
  r->font = {"Arial", 10};
  r->view<FLA01>(FLA01::AnimalCodeKey);
  r->filter([](const reporting::Row& row) { return isSelected(row.get<FLA01>()); });
  // No animal tagged in the herd: "No Records". Tagged animals of which none passes the
  // criteria: the page with its headings and no lines.

  auto printed = std::make_shared<Printed>();
  r->onRecord([criteria, printed](RunContext& run) {
    const FLA01& a = run.get<FLA01>();
    if (!passesCriteria(a, criteria, run.today()))
      return Take::Skip;
    printed->days = daysInYard(a, run.today());
    printed->gain = weightGain(a);
    return Take::Print;
  });

  const auto days = [printed](const reporting::Row&) -> reporting::CellValue {
    if (!printed->days)
      return reporting::NoValue{};
    return Number(static_cast<long long>(*printed->days));
  };
  const reporting::ColumnTable columns(
      r->font.size,
      {{"Code", "A01:AnimalCode", "s8", 21},
       {"Camp", "A01:CampCode", "s3", 1000},
       // Up to 99,999.99 kg: a heavy animal's mass is not shown as "#".
       numberFrom("Mass", "A01:LastMass", "N9.2B", 1300, 900, Align::Decimal).headedAt(1900),
       numberFrom("ADG", "A01:LastADG", "N-7.3", 2300, 700, Align::Decimal).headedAt(2720),
       numberFrom("Days in", days, "n6b", 3200, 600).headedAt(3280),
       // A lost mass is a negative gain and shows its sign.
       numberFrom(
           "Gain", [printed](const reporting::Row&) { return printed->gain; }, "n-10.2b", 3750, 800,
           Align::Decimal)
           .headedAt(3950),
       {"Notes", {}, "", 4700}});
  Band& d = lists::columnList(*r, "Page", columns, true, lists::rowHeight(*r) + 40);
  // A short ruled line to write notes on.
  const Mils notes = columns.valueRect(columns.column("Notes")).x;
  d.line(notes, lists::rowHeight(*r), r->page.area.width - notes);
  return r;
}

} // namespace animals

int PRINTSELECTEDANIMALS(Session& session, std::optional<Number> leastMass,
                         std::optional<USHORT> leastDays, std::optional<Number> highestAdg,
                         BYTE sexCode, std::optional<Number> leastGain) {
  animals::AnimalCriteria criteria;
  criteria.leastMass = leastMass;
  if (leastDays)
    criteria.leastDays = *leastDays;
  criteria.highestAdg = highestAdg;
  criteria.leastGain = leastGain;
  criteria.sexCode = sexCode;
  return printReport(session, *animals::selectedAnimalsReport(criteria));
}

} // namespace ptl

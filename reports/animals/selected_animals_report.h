#pragma once
// "Animal List": the tagged animals in the herd that pass up to four criteria - last mass at
// least, days in the yard at least, last ADG at most, weight gain since purchase at least - and,
// optionally, one sex. Its launcher tags the animals of the chosen camps first.

#include "data/dictionary.h"
#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/reporting/report.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace ptl {

class Session;

namespace animals {

// A criterion is on when it holds a value, whatever the value: "ADG <= 0.00" asks for the
// animals that did not grow.
struct AnimalCriteria {
  std::optional<Number> leastMass;
  std::optional<std::int32_t> leastDays;
  std::optional<Number> highestAdg;
  std::optional<Number> leastGain;
  BYTE sexCode = 0; // 0 both sexes, 1 females only, 2 males only
};

// An animal's days in the yard as this report counts them: today less the purchase date, the
// day of purchase not counted. Empty without a purchase date.
std::optional<std::int32_t> daysInYard(const FLA01& animal, std::int32_t today);
// Its weight gain since purchase: the last mass less the purchase mass.
Number weightGain(const FLA01& animal);

// Whether the report lists the animal: it is tagged and in the herd.
bool isSelected(const FLA01& animal);
// Whether a selected animal passes every criterion that is on, and the sex code.
bool passesCriteria(const FLA01& animal, const AnimalCriteria& criteria, std::int32_t today);

std::unique_ptr<reporting::Report> selectedAnimalsReport(const AnimalCriteria& criteria);

} // namespace animals

// The report procedure: runs "Animal List" the frame's way and returns its response.
int PRINTSELECTEDANIMALS(Session& session, std::optional<Number> leastMass,
                         std::optional<USHORT> leastDays, std::optional<Number> highestAdg,
                         BYTE sexCode, std::optional<Number> leastGain);

} // namespace ptl

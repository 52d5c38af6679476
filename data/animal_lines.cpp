#include "data/animal_lines.h"

#include "platform/records/cursor.h"

namespace ptl {

namespace {

// Places `c` on the lines whose first `components` key values are those of `probe`.
void placeOn(Cursor& c, const FLT10& probe, int components, const std::vector<int>& fields) {
  c.setRange(components, &probe, &probe);
  if (!fields.empty())
    c.readOnly(fields);
}

FLT10 probeOf(std::string_view animal) {
  FLT10 probe;
  probe.clear();
  probe.AnimalCode = animal;
  return probe;
}

} // namespace

DbResult forEachAnimalLine(Table& lines, std::string_view animal, int key,
                           const std::function<void(std::int64_t, const FLT10&)>& line,
                           const std::vector<int>& fields) {
  Cursor c(lines, key);
  placeOnAnimal(c, animal, fields);
  DbResult r;
  FLT10 l;
  while (readNext(c, &l, r))
    line(c.position(), l);
  return r;
}

void placeOnAnimal(Cursor& c, std::string_view animal, const std::vector<int>& fields) {
  placeOn(c, probeOf(animal), 1, fields);
}

void placeOnAnimalDocument(Cursor& c, std::string_view animal, ULONG document,
                           const std::vector<int>& fields) {
  FLT10 probe = probeOf(animal);
  probe.DocumentNumber = document;
  placeOn(c, probe, 2, fields);
}

void placeAtAnimalDate(Cursor& c, std::string_view animal, LONG date,
                       const std::vector<int>& fields) {
  FLT10 at = probeOf(animal);
  at.Date = date;
  placeOn(c, at, 1, fields);
  c.seek(&at);
}

} // namespace ptl

/*
 * Reads an animal's transaction lines from FLT10 through a cursor held to a key range on the
 * animal's code, optionally reading only the listed fields. forEachAnimalLine walks one animal's
 * lines and hands each callback the line and its position. AnimalsLinesAhead serves lines for a
 * list of codes, fetching a whole window of codes with one readOnKey call and keeping that
 * window's lines until an index outside it is asked for.
 */
#include "data/animal_lines.h"

#include "platform/records/compare_no_case.h"
#include "platform/records/cursor.h"

#include <map>
#include <utility>

namespace ptl {

namespace {

// Places `c` on the lines whose first `components` key values are those of `probe`.
void placeOn(Cursor& c, const FLT10& probe, int components, const std::vector<int>& fields) {
  // The same probe as both low and high bound limits the cursor to lines whose first `components`
  // key values equal the probe's.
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
  // The loop stops at the end of the range or on a failed read; `r` carries which, for the caller.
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
  // The range still spans all the animal's lines; the seek then moves the cursor to the probe,
  // whose Date is set.
  placeOn(c, at, 1, fields);
  c.seek(&at);
}

AnimalsLinesAhead::AnimalsLinesAhead(Table& lines, int key, std::vector<std::string> codes,
                                     std::vector<int> fields, Table::OneOf only)
    : m_lines(lines), m_key(key), m_codes(std::move(codes)), m_fields(std::move(fields)),
      m_only(std::move(only)) {}

const AnimalsLinesAhead::Lines* AnimalsLinesAhead::linesOf(std::size_t index, DbResult& read) {
  read = DbResult::ok();
  if (index >= m_codes.size())
    return nullptr;
  // Refetch only outside the cached window: with window [m_from, m_to) already read, any index
  // inside it is answered from m_read.
  if (index < m_from || index >= m_to) {
    m_from = index;
    m_to = std::min(m_codes.size(), index + kBatch);
    m_read.assign(m_to - m_from, {});
    // Each line goes to the animals whose code its key takes for its own.
    const bool foldsCase = m_lines.desc().keys[m_key].nocase;
    auto less = [foldsCase](const std::string& a, const std::string& b) {
      return foldsCase ? compareNoCase(a, b) < 0 : a < b;
    };
    // A code listed twice keeps both indices, so each copy gets every matching line.
    std::map<std::string, std::vector<std::size_t>, decltype(less)> animals(less);
    std::vector<FLT10> probes(m_to - m_from);
    std::vector<const void*> at;
    for (std::size_t i = m_from; i < m_to; ++i) {
      FLT10& p = probes[i - m_from];
      p = probeOf(m_codes[i]);
      at.push_back(&p);
      animals[m_codes[i]].push_back(i - m_from);
    }
    FLT10 line;
    line.clear();
    read = m_lines.readOnKey(m_key, at, m_only, m_fields, &line, [&](std::int64_t position) {
      auto it = animals.find(line.AnimalCode.str());
      if (it != animals.end())
        for (std::size_t i : it->second)
          m_read[i].emplace_back(position, line);
    });
    // Emptying the window makes the next call read again rather than serve partial lines.
    if (!read) {
      m_from = m_to = 0;
      return nullptr;
    }
  }
  return &m_read[index - m_from];
}

} // namespace ptl

/*
 * Buffers a posting's animal reads and writes and its new lines, so that each batch reaches the
 * table in one call. PostedAnimals::fetch reads up to kBatch chosen positions ahead into m_read.
 * Its put holds rewritten animals until kBatch have gathered. HeldLines does the same for inserted
 * lines. AnimalsBatchWriter::finish has to run after the last animal so that the held lines and
 * animals still waiting are written.
 */
#include "transactions/posting/batch_writes.h"

#include "transactions/posting/chosen_animals.h"

#include <algorithm>

namespace ptl {

DbResult PostedAnimals::fetch(std::size_t index, FLA01& a, std::int64_t& position) {
  // Outside the read-ahead window, one call reads the next kBatch chosen positions from index on.
  // For example, with 1000 chosen animals, index 600 reads positions 600 to 999.
  if (index < m_from || index >= m_to) {
    m_from = index;
    m_to = std::min(m_chosen.size(), index + kBatch);
    std::vector<std::int64_t> positions;
    for (std::size_t i = m_from; i < m_to; ++i)
      positions.push_back(m_chosen[i].second);
    m_read.clear();
    FLA01 record;
    if (DbResult r = m_animals.readAll(
            positions, &record, [&](std::int64_t at) { m_read[at] = record; });
        !r)
      return r;
  }
  const auto& [code, at] = m_chosen.at(index);
  // A record read at the chosen position counts only if it still carries the chosen code.
  // Otherwise the animal is looked up by its code.
  if (auto it = m_read.find(at); it != m_read.end() && it->second.AnimalCode.str() == code) {
    a = it->second;
    position = at;
    return {};
  }
  return fetchAnimal(m_animals, code, a, &position);
}

DbResult PostedAnimals::put(std::int64_t position, const FLA01& a) {
  m_held.emplace_back(position, a);
  return m_held.size() >= kBatch ? flush() : DbResult{};
}

DbResult PostedAnimals::flush() {
  std::vector<std::pair<std::int64_t, const void*>> records;
  records.reserve(m_held.size());
  for (const auto& [at, a] : m_held)
    records.emplace_back(at, &a);
  const DbResult r = m_animals.updateAll(records);
  // The held animals are dropped whether or not updateAll succeeded.
  m_held.clear();
  return r;
}

DbResult HeldLines::add(const FLT10& line) {
  m_held.push_back(line);
  return m_held.size() >= kBatch ? flush() : DbResult{};
}

DbResult HeldLines::flush() {
  std::vector<const void*> records;
  records.reserve(m_held.size());
  for (const FLT10& l : m_held)
    records.push_back(&l);
  const DbResult r = m_lines.insertAll(records);
  m_held.clear();
  return r;
}

DbResult AnimalsBatchWriter::finish() {
  // Lines go in before animals, and the first failure ends the call.
  if (DbResult r = m_added.flush(); !r)
    return r;
  return m_animals.flush();
}

DbResult AnimalsBatchWriter::posted(std::int64_t position, const FLA01& a) {
  if (DbResult r = m_animals.put(position, a); !r)
    return r;
  ++m_count;
  return {};
}

} // namespace ptl

#pragma once
// A posting over many animals writes in batches: on a server each statement is a round trip.

#include "data/dictionary.h"
#include "platform/records/store.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

// The animals a posting over many writes, inside its transaction: read a batch at a time and
// written back together, so that on a server each batch costs a round trip or two rather than
// each animal two.
class PostedAnimals {
public:
  // The posting's plans, each naming its animal by `code` and by the `position` it was read at
  // when it was chosen.
  template <class Plan>
  PostedAnimals(Table& animals, const std::vector<Plan>& plans) : m_animals(animals) {
    m_chosen.reserve(plans.size());
    for (const Plan& p : plans)
      m_chosen.emplace_back(p.code, p.position);
  }
  // The animal of plan `index` as stored now, and its position. One no longer at the position it
  // was chosen at is looked up by its code.
  DbResult fetch(std::size_t index, FLA01& a, std::int64_t& position);
  // Holds the animal to be written back over the one at `position`; the held ones go a batch at
  // a time.
  DbResult put(std::int64_t position, const FLA01& a);
  // Writes back the animals held.
  DbResult flush();

private:
  static constexpr std::size_t kBatch = 512;
  Table& m_animals;
  std::vector<std::pair<std::string, std::int64_t>> m_chosen;
  std::size_t m_from = 0, m_to = 0; // the chosen animals read ahead
  std::map<std::int64_t, FLA01> m_read;           // by position
  std::vector<std::pair<std::int64_t, FLA01>> m_held; // to be written back
};

// The new lines of a posting over many, held until a batch has come and then inserted together:
// on a server each statement costs a round trip and the opening of every index of the lines.
class HeldLines {
public:
  explicit HeldLines(Table& lines) : m_lines(lines) {}
  DbResult add(const FLT10& line);
  // Inserts the lines held.
  DbResult flush();

private:
  static constexpr std::size_t kBatch = 1024;
  Table& m_lines;
  std::vector<FLT10> m_held;
};

// What every writer of a document over animals (postDocumentOverAnimals) holds between its
// animals: the animals read and written back a batch at a time, its new lines held until a batch
// has come, the document's numbers and how many animals it posted. The writer itself takes the
// numbers, posts each animal and writes the document.
class AnimalsBatchWriter {
public:
  template <class Plan>
  AnimalsBatchWriter(Table& animals, Table& lines, const std::vector<Plan>& plans)
      : m_animals(animals, plans), m_added(lines) {}

  // The lines and animals still held go in.
  DbResult finish();

  int count() const { return m_count; }
  ULONG documentNumber() const { return m_documentNumber; }
  ULONG trNumber() const { return m_trNumber; }

protected:
  // Holds the posted animal to be written back over the one at `position`, and counts it.
  DbResult posted(std::int64_t position, const FLA01& a);

  PostedAnimals m_animals;
  HeldLines m_added; // new lines, of any animals
  ULONG m_documentNumber = 0;
  ULONG m_trNumber = 0;
  int m_count = 0;
};

} // namespace ptl

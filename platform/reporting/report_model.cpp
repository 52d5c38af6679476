/*
 * Hands out cells and text copies from blocks that are reused after clear. take moves forward past
 * any block whose remainder is too short, and makes a new block only once past the last one, so
 * spans already handed out never move.
 */
#include "platform/reporting/report_model.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace ptl::reporting {

template <class T>
T* CellStore::Blocks<T>::take(std::size_t count, std::size_t blockSize) {
  // With 3000 of 4000 cells used, a request for 1500 moves to the next block and leaves the last
  // 1000 unused.
  while (current < blocks.size() && used + count > blocks[current].size) {
    ++current;
    used = 0;
  }
  if (current == blocks.size()) {
    Block b;
    // A request larger than a block gets a block of exactly its own size.
    b.size = std::max(count, blockSize);
    if constexpr (std::is_same_v<T, char>)
      b.data = std::make_unique_for_overwrite<T[]>(b.size);
    else
      b.data = std::make_unique<T[]>(b.size);
    blocks.push_back(std::move(b));
    used = 0;
  }
  T* out = blocks[current].data.get() + used;
  used += count;
  return out;
}

std::span<Cell> CellStore::cells(std::size_t count) {
  if (count == 0)
    return {};
  Cell* first = m_cells.take(count, kCellBlock);
  // A block used again holds the cells of bands gone by.
  std::fill(first, first + count, Cell{});
  return {first, count};
}

std::string_view CellStore::keep(std::string_view text) {
  if (text.empty())
    return {};
  char* out = m_texts.take(text.size(), kTextBlock);
  std::memcpy(out, text.data(), text.size());
  return {out, text.size()};
}

void CellStore::clear() {
  m_cells.clear();
  m_texts.clear();
}

} // namespace ptl::reporting

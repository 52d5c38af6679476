#include "platform/reporting/report_model.h"

#include <algorithm>
#include <cstring>

namespace ptl::reporting {

std::span<Cell> CellStore::cells(std::size_t count) {
  if (count == 0)
    return {};
  if (count > m_cellsLeft) {
    const std::size_t size = std::max(count, kCellBlock);
    m_cellBlocks.push_back(std::make_unique<Cell[]>(size));
    m_nextCell = m_cellBlocks.back().get();
    m_cellsLeft = size;
  }
  std::span<Cell> out(m_nextCell, count);
  m_nextCell += count;
  m_cellsLeft -= count;
  return out;
}

std::string_view CellStore::keep(std::string_view text) {
  if (text.empty())
    return {};
  if (text.size() > m_textLeft) {
    const std::size_t size = std::max(text.size(), kTextBlock);
    m_textBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    m_nextText = m_textBlocks.back().get();
    m_textLeft = size;
  }
  std::memcpy(m_nextText, text.data(), text.size());
  std::string_view out(m_nextText, text.size());
  m_nextText += text.size();
  m_textLeft -= text.size();
  return out;
}

} // namespace ptl::reporting

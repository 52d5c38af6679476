#include "platform/records/compare_no_case.h"

#include "platform/base/fixed_string.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ptl {

namespace {

// Decodes one UTF-8 character; invalid bytes stand for themselves.
char32_t nextChar(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80)
    return c;
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (more == 0 || i + more > s.size())
    return c;
  char32_t cp = c & (0x3F >> more);
  for (int k = 0; k < more; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

char32_t fold(char32_t c) {
  if (c >= U'a' && c <= U'z')
    return c - 32;
  // Latin-1 letters: à..þ fold to À..Þ (÷ is not a letter).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return c - 32;
  if (c == 0xFF)
    return 0x178;
  return c;
}

} // namespace

int compareNoCase(std::string_view a, std::string_view b) {
  a = clipped(a);
  b = clipped(b);
  std::size_t i = 0;
  // A store's keys compare texts sharing long beginnings (animal codes of one yard), many times
  // for each record written: equal ASCII bytes fold alike and are passed over eight at a time, up
  // to the first byte that differs or is not ASCII.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const std::size_t common = std::min(a.size(), b.size());
    while (i + 8 <= common) {
      std::uint64_t x = 0, y = 0;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      const std::uint64_t stop = (x ^ y) | ((x | y) & kHighBits);
      if (stop != 0) {
        i += static_cast<std::size_t>(std::countr_zero(stop) / 8);
        break;
      }
      i += 8;
    }
  }
  std::size_t j = i;
  // Codes are mostly ASCII: compare byte by byte until a character that is not.
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    if ((x | y) >= 0x80)
      break;
    const int fx = x >= 'a' && x <= 'z' ? x - 32 : x, fy = y >= 'a' && y <= 'z' ? y - 32 : y;
    if (fx != fy)
      return fx < fy ? -1 : 1;
    ++i;
    ++j;
  }
  while (i < a.size() && j < b.size()) {
    char32_t x = fold(nextChar(a, i)), y = fold(nextChar(b, j));
    if (x != y)
      return x < y ? -1 : 1;
  }
  if (i < a.size())
    return 1;
  if (j < b.size())
    return -1;
  return 0;
}

} // namespace ptl

/*
 * Gives the program's data version and orders version texts by splitting each into its leading
 * dot-separated numbers and the uppercased letters after them.
 */
#include "data/data_version.h"
#include "platform/base/fixed_string.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace ptl {

std::string FCVERSION() {
  return "2.0c";
}

namespace {

// Without the blanks a fixed-width field pads it with.
std::string upper(std::string_view s) {
  return upperAscii(clipped(s));
}

// A version text as its numbers and the letters after the last one ("2.0c": 2, 0 and "C").
struct VersionParts {
  bool readable = false;
  std::vector<long> numbers;
  std::string letters;
};

VersionParts versionParts(const std::string& text) {
  VersionParts v;
  std::string t = upper(text);
  std::size_t i = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    v.readable = true;
    long n = 0;
    // Stops taking digits once n reaches 100000000, keeping n*10 within long; any digits left over
    // then begin the letters.
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && n < 100000000)
      n = n * 10 + (t[i++] - '0');
    v.numbers.push_back(n);
    // A dot counts only when a digit follows: "2.0c" gives 2, 0 and "C", while "2." gives 2 and
    // the letters ".".
    if (i + 1 < t.size() && t[i] == '.' && std::isdigit(static_cast<unsigned char>(t[i + 1])))
      ++i;
    else
      break;
  }
  v.letters = t.substr(i);
  return v;
}

} // namespace

int compareVersions(const std::string& a, const std::string& b) {
  const VersionParts x = versionParts(a), y = versionParts(b);
  // A text with no leading number sorts below any that has one.
  if (x.readable != y.readable)
    return x.readable ? 1 : -1;
  for (std::size_t i = 0; i < std::max(x.numbers.size(), y.numbers.size()); ++i) {
    // Missing parts count as 0, so "2" and "2.0" are equal here and only their letters can differ.
    const long p = i < x.numbers.size() ? x.numbers[i] : 0;
    const long q = i < y.numbers.size() ? y.numbers[i] : 0;
    if (p != q)
      return p < q ? -1 : 1;
  }
  // Letters compare byte by byte after uppercasing: "2.0c" is above "2.0", as "C" is above "".
  const int letters = x.letters.compare(y.letters);
  return letters < 0 ? -1 : letters > 0 ? 1 : 0;
}

} // namespace ptl

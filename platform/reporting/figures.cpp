#include "platform/reporting/figures.h"

#include "platform/base/picture.h"

#include <array>

namespace ptl::reporting {

namespace {

bool hidden(const std::string& shown) {
  return !shown.empty() && shown.find_first_not_of('#') == std::string::npos;
}

// Shows a value through `picture`, whole: `show` formats it through a picture.
template <class Show> std::string whole(const Picture& picture, Show show) {
  switch (picture.kind) {
  case Picture::Kind::Text:
    // A text picture would cut the number's digits at its size.
    if (picture.size > 0) {
      Picture unlimited = picture;
      unlimited.size = 0;
      return show(unlimited);
    }
    return show(picture);
  case Picture::Kind::Number: {
    std::string shown = show(picture);
    if (!hidden(shown))
      return shown;
    Picture unlimited = picture;
    unlimited.size = 0;
    return show(unlimited);
  }
  case Picture::Kind::Pattern: {
    std::string shown = show(picture);
    // A digit more in front at a time, each shown only when the value has it.
    Picture grown = picture;
    for (int more = 0; hidden(shown) && more < 40; ++more) {
      grown.pattern.insert(grown.pattern.begin(), '<');
      shown = show(grown);
    }
    return shown;
  }
  case Picture::Kind::Date:
  case Picture::Kind::Time:
    break;
  }
  return show(picture);
}

// Advance widths of printable ASCII (from the space) in thousandths of the font's size: Arial's,
// which Liberation Sans shares glyph for glyph.
constexpr std::array<short, 95> kRegular = {
    278, 278, 355, 556, 556, 889, 667,  191, 333, 333, 389, 584, 278, 333, 278, 278, // ' ' - '/'
    556, 556, 556, 556, 556, 556, 556,  556, 556, 556,                               // '0' - '9'
    278, 278, 584, 584, 584, 556, 1015,                                              // ':' - '@'
    667, 667, 722, 722, 667, 611, 778,  722, 278, 500, 667, 556, 833, 722, 778, 667, // 'A' - 'P'
    778, 722, 667, 611, 722, 667, 944,  667, 667, 611,                               // 'Q' - 'Z'
    278, 278, 278, 470, 556, 333,                                                    // '[' - '`'
    556, 556, 500, 556, 556, 278, 556,  556, 222, 222, 500, 222, 833, 556, 556, 556, // 'a' - 'p'
    556, 333, 500, 278, 556, 500, 722,  500, 500, 500,                               // 'q' - 'z'
    334, 260, 334, 584};                                                             // '{' - '~'
constexpr std::array<short, 95> kBold = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, // ' ' - '/'
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                               // '0' - '9'
    333, 333, 584, 584, 584, 611, 975,                                              // ':' - '@'
    722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, // 'A' - 'P'
    778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                               // 'Q' - 'Z'
    333, 278, 333, 584, 556, 333,                                                   // '[' - '`'
    556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611, 611, // 'a' - 'p'
    611, 389, 556, 333, 611, 556, 778, 556, 556, 500,                               // 'q' - 'z'
    389, 280, 389, 584};                                                            // '{' - '~'
constexpr int kOther = 778;

} // namespace

std::string formatFigure(const Picture& picture, std::int64_t scaled, int places) {
  return whole(picture, [&](const Picture& p) { return formatNumber(p, scaled, places); });
}

std::string formatFigure(const Picture& picture, std::string_view decimal) {
  return whole(picture, [&](const Picture& p) { return formatText(p, decimal); });
}

double textAdvance(std::string_view text, int points, bool bold) {
  const auto& widths = bold ? kBold : kRegular;
  long units = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127)
      units += widths[c - 32];
    else if ((c & 0xC0) != 0x80) // a character beyond ASCII counts once, at its first byte
      units += kOther;
  }
  return static_cast<double>(units) * points / 72.0;
}

Mils figureGap(int points) {
  return points * 278 / 72 + 1;
}

} // namespace ptl::reporting

#pragma once
// Where each text of a page stands, worked out once for every output that draws pages: the
// preview and the printer (through a painter) and the PDF writer (its own page contents). A text
// is measured with its font's own advance widths, so it is as wide on the screen as on paper and
// as in the PDF, whatever the resolution it is drawn at.

#include "platform/base/picture.h"
#include "platform/reporting/document.h"

#include <QRawFont>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ptl::reporting::detail {

// One glyph of a text: the font's glyph, the character it shows, where it stands from the text's
// start (mils).
struct Glyph {
  quint32 id = 0;
  char32_t code = 0;
  double x = 0;
};

// A report font with its glyphs and widths in the font's own units. Sizes in mils follow from
// the font's size in points.
class ReportFont {
public:
  explicit ReportFont(const Font& font);

  const Font& font() const { return m_font; }
  // The font the family resolves to; invalid when there is none.
  const QRawFont& raw() const { return m_raw; }
  bool valid() const { return m_raw.isValid() && m_unitsPerEm > 0; }
  int unitsPerEm() const { return m_unitsPerEm; }

  // The glyphs of `text` (UTF-8, read as Latin-1 where it is not), placed one after another from
  // 0. False when a character has no glyph in this font: such a text is measured and drawn as a
  // string, with the fallbacks the font system brings.
  bool glyphs(std::string_view text, std::vector<Glyph>& out) const;
  // A glyph's advance, in the font's units.
  double advanceUnits(quint32 glyph) const;

  // Font units to mils at this font's size.
  double mils(double units) const { return units * m_milsPerUnit; }
  double ascent() const { return mils(m_ascentUnits); }  // mils
  double descent() const { return mils(m_descentUnits); } // mils, positive
  // The width of a text that glyphs() does not take, measured by the font system (mils).
  double stringAdvance(std::string_view text) const;

private:
  static constexpr int kFirst = 32; // printable ASCII is looked up once
  static constexpr int kEnd = 127;

  Font m_font;
  QRawFont m_raw;
  int m_unitsPerEm = 0;
  double m_milsPerUnit = 0;
  double m_ascentUnits = 0, m_descentUnits = 0;
  std::array<quint32, kEnd> m_ascii{};
  std::array<double, kEnd> m_asciiAdvance{};
  mutable std::unordered_map<quint32, double> m_advances; // beyond ASCII, as met
};

// A text of a page where it stands, in mils from the page's top left corner.
struct PlacedText {
  const ReportFont* font = nullptr;
  std::string_view text;   // as drawn: without the blanks that pad it to its picture
  bool byGlyphs = false;   // glyphs holds it; else it is drawn as a string
  std::vector<Glyph> glyphs; // from x
  double x = 0;            // where the text starts
  double baseline = 0;
  double width = 0;        // its advance
  bool cut = false;        // wider than its rectangle: drawn inside clip
  double clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

// The part of an item's text that is drawn: without the blanks that pad it to its picture, which
// would shift aligned texts (a text aligned left keeps those before it).
std::string_view drawnText(const Item& item);

// Where a text `width` wide starts in `item`'s rectangle, by the item's alignment. On the point:
// the text's integer part (everything before its last decimal point, measured by
// `before(point)`, or the whole text when it has none) ends at the right edge less the width of
// the point and the number `picture`'s places (`pointAndPlaces()`), so the points of a column
// stand under each other whatever follows them (a trailing sign, fewer places). Without a number
// picture the text is right-aligned. Both measures are in the width's font and units.
template <class PointAndPlaces, class Before>
double alignedStart(const Item& item, std::string_view shown, double width, const Picture* picture,
                    PointAndPlaces pointAndPlaces, Before before) {
  const double left = item.rect.x;
  const double right = left + item.rect.width;
  switch (item.align) {
  case Align::Left:
    return left;
  case Align::Right:
    return right - width;
  case Align::Center:
    return left + (item.rect.width - width) / 2;
  case Align::Decimal:
    break;
  }
  if (!picture || picture->kind != Picture::Kind::Number)
    return right - width;
  const double anchor = picture->places > 0 ? right - pointAndPlaces() : right;
  const std::size_t point = shown.rfind(picture->point);
  return anchor - (point == std::string_view::npos ? width : before(point));
}

// Works out where texts stand; holds the fonts and pictures of a document, each made once.
class TextPlacer {
public:
  TextPlacer();
  ~TextPlacer();
  TextPlacer(const TextPlacer&) = delete;
  TextPlacer& operator=(const TextPlacer&) = delete;

  const ReportFont& font(const Font& font);
  // A text item as it is drawn; nothing for an item with no text to show.
  std::optional<PlacedText> place(const Item& item);
  // Every font made so far, in the order they were first met.
  const std::vector<std::unique_ptr<ReportFont>>& fonts() const { return m_fonts; }

private:
  const Picture& pictureOf(const std::string& format);
  double measure(const ReportFont& font, std::string_view text) const;
  // The width of a picture's point and places in a font, measured once.
  double pointWidth(const ReportFont& font, const Picture& picture);

  std::vector<std::unique_ptr<ReportFont>> m_fonts;
  const ReportFont* m_last = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Picture>> m_pictures;
  std::vector<Glyph> m_scratch;
  struct PointWidth {
    const ReportFont* font;
    char point;
    int places;
    double width;
  };
  std::vector<PointWidth> m_pointWidths;
};

} // namespace ptl::reporting::detail

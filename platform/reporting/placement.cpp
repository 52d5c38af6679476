/*
 * Measures and places report texts in mils so that every output positions them the same way. A
 * ReportFont loads its font once at one pixel per font unit. It keeps glyph ids and design
 * advances for printable ASCII from the start and caches other glyphs' advances the first time
 * they are asked for. TextPlacer holds one ReportFont per distinct font, one parsed Picture per
 * format and each point-and-places width, so place() reuses them from item to item. The PlacedText
 * it returns points into those fonts and into the item's text, so both must outlive it.
 */
#include "platform/reporting/placement.h"

#include "platform/reporting/fonts.h"
#include "platform/reporting/writer_support.h"

#include "platform/base/picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>

#include <algorithm>

namespace ptl::reporting::detail {

namespace {

// A point is 1/72 inch and a mil is 1/1000 inch, so one point is 1000/72 ≈ 13.89 mils.
constexpr double kMilsPerPoint = 1000.0 / 72.0;

// A font at a size of `pixels` to the em, as the font system lays out strings with it.
QFont layoutFont(const Font& font, int pixels) {
  QFont f(resolvedFontFamily(font.name));
  f.setPixelSize(pixels);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  // With kerning and hinting off, each glyph's advance is its design width, so summing advances
  // glyph by glyph gives the same width at any resolution.
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// An empty text counts as ASCII.
bool ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

} // namespace

ReportFont::ReportFont(const Font& font) : m_font(font) {
  // The size here only resolves family and style; the pixel size is reset to the font's units
  // below.
  m_raw = QRawFont::fromFont(layoutFont(font, 1000));
  if (!m_raw.isValid())
    return;
  m_unitsPerEm = static_cast<int>(m_raw.unitsPerEm());
  // Leaving early keeps m_unitsPerEm or m_milsPerUnit at 0, so valid() is false and ascent and
  // descent come out 0.
  if (m_unitsPerEm <= 0)
    return;
  // At a pixel size of one unit to the em, the font's metrics come out in its own units.
  m_raw.setPixelSize(m_unitsPerEm);
  // Example: a 10-point font of 2048 units to the em gives 10 × 13.89 / 2048 ≈ 0.068 mils a unit;
  // a size below 1 counts as 1.
  m_milsPerUnit = std::max(font.size, 1) * kMilsPerPoint / m_unitsPerEm;
  m_ascentUnits = m_raw.ascent();
  m_descentUnits = m_raw.descent();
  QString printable;
  for (char16_t c = kFirst; c < kEnd; ++c)
    printable += QChar(c);
  const QList<quint32> ids = m_raw.glyphIndexesForString(printable);
  const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
  // If the lookup does not give exactly one id and one advance per character, the tables stay 0,
  // and glyphs() then turns every ASCII text over to string measuring.
  if (ids.size() != kEnd - kFirst || advances.size() != ids.size())
    return;
  for (int c = kFirst; c < kEnd; ++c) {
    // The tables are indexed by the character itself, so entries below kFirst stay 0.
    m_ascii[c] = ids[c - kFirst];
    m_asciiAdvance[c] = advances[c - kFirst].x();
  }
}

// The map is mutable so a const font can fill it; a glyph with no advance is cached as 0.
double ReportFont::advanceUnits(quint32 glyph) const {
  if (auto found = m_advances.find(glyph); found != m_advances.end())
    return found->second;
  const QList<QPointF> advance =
      m_raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
  const double units = advance.isEmpty() ? 0.0 : advance.front().x();
  m_advances.emplace(glyph, units);
  return units;
}

bool ReportFont::glyphs(std::string_view text, std::vector<Glyph>& out) const {
  out.clear();
  if (!valid())
    return false;
  double x = 0;
  if (ascii(text)) {
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      // A control character or a glyph id of 0 (none in this font) fails the whole text.
      if (c < kFirst || m_ascii[c] == 0)
        return false;
      out.push_back({m_ascii[c], c, x});
      // Each glyph's x is the sum of the advances before it: in "AB", A stands at 0 and B at A's
      // advance.
      x += mils(m_asciiAdvance[c]);
    }
    return true;
  }
  const std::string utf8 = validUtf8(text);
  const QList<uint> codes = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4();
  for (const uint code : codes) {
    if (code < kFirst)
      return false;
    // Each code point is looked up alone; one that does not give exactly one nonzero glyph fails
    // the text.
    const QList<quint32> id = m_raw.glyphIndexesForString(QString::fromUcs4(
        reinterpret_cast<const char32_t*>(&code), 1));
    if (id.size() != 1 || id.front() == 0)
      return false;
    out.push_back({id.front(), char32_t(code), x});
    x += mils(advanceUnits(id.front()));
  }
  return true;
}

double ReportFont::stringAdvance(std::string_view text) const {
  // Measured at a thousand pixels to the em, then brought to the font's size.
  static constexpr int kPixels = 1000;
  const QFontMetricsF metrics(layoutFont(m_font, kPixels));
  const std::string utf8 = validUtf8(text);
  // Example: 5000 pixels at 1000 to the em is 5 em, which in a 10-point font is 5 × 10 × 13.89 ≈
  // 694 mils.
  return metrics.horizontalAdvance(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))) /
         kPixels * std::max(m_font.size, 1) * kMilsPerPoint;
}

TextPlacer::TextPlacer() = default;
TextPlacer::~TextPlacer() = default;

const ReportFont& TextPlacer::font(const Font& font) {
  const auto same = [&font](const Font& f) {
    return f.size == font.size && f.bold == font.bold && f.italic == font.italic &&
           f.underline == font.underline && f.name == font.name;
  };
  // All five fields must match. The last font returned is checked first, then the list. Fonts live
  // behind unique_ptr, so references handed out stay valid as the vector grows.
  if (m_last && same(m_last->font()))
    return *m_last;
  for (const auto& known : m_fonts)
    if (same(known->font()))
      return *(m_last = known.get());
  m_fonts.push_back(std::make_unique<ReportFont>(font));
  return *(m_last = m_fonts.back().get());
}

const Picture& TextPlacer::pictureOf(const std::string& format) {
  auto found = m_pictures.find(format);
  if (found == m_pictures.end())
    found = m_pictures.emplace(format, std::make_unique<Picture>(Picture::parse(format))).first;
  return *found->second;
}

double TextPlacer::pointWidth(const ReportFont& font, const Picture& picture) {
  for (const PointWidth& known : m_pointWidths)
    if (known.font == &font && known.point == picture.point && known.places == picture.places)
      return known.width;
  // Cached per font address, point and places: point '.' with 2 places measures ".00".
  const double width =
      measure(font, std::string(1, picture.point) + std::string(picture.places, '0'));
  m_pointWidths.push_back({&font, picture.point, picture.places, width});
  return width;
}

double TextPlacer::measure(const ReportFont& font, std::string_view text) const {
  std::vector<Glyph> glyphs;
  if (!font.glyphs(text, glyphs))
    return font.stringAdvance(text);
  // An empty text taken by glyphs() measures 0.
  return glyphs.empty() ? 0.0 : glyphs.back().x + font.mils(font.advanceUnits(glyphs.back().id));
}

std::string_view drawnText(const Item& item) {
  // Left alignment keeps leading blanks; for an all-blank text, find_last_not_of gives npos, and
  // npos + 1 wraps to 0, giving an empty view.
  return item.align == Align::Left
             ? std::string_view(item.text).substr(0, item.text.find_last_not_of(' ') + 1)
             : trimmedView(item.text);
}

std::optional<PlacedText> TextPlacer::place(const Item& item) {
  if (item.kind != Item::Kind::Text)
    return std::nullopt;
  const std::string_view shown = drawnText(item);
  if (shown.empty())
    return std::nullopt;
  PlacedText placed;
  // A figure made smaller to fit its room keeps the line's baseline.
  const bool fitted = item.fittedPoints > 0 && item.fittedPoints != item.font.size;
  Font drawn = item.font;
  if (fitted)
    drawn.size = item.fittedPoints;
  const ReportFont& f = font(drawn);
  placed.font = &f;
  placed.text = shown;
  placed.byGlyphs = f.glyphs(shown, placed.glyphs);
  if (placed.byGlyphs)
    placed.width = placed.glyphs.back().x + f.mils(f.advanceUnits(placed.glyphs.back().id));
  else
    placed.width = f.stringAdvance(shown);

  const Picture* picture =
      item.align == Align::Decimal && !item.format.empty() ? &pictureOf(item.format) : nullptr;
  // For ASCII glyphs, byte index equals glyph index, so the point's x is read directly; otherwise
  // multi-byte characters shift indexes and the prefix is measured.
  placed.x = alignedStart(
      item, shown, placed.width, picture, [&] { return pointWidth(f, *picture); },
      [&](std::size_t point) {
        return placed.byGlyphs && ascii(shown) ? placed.glyphs[point].x
                                               : measure(f, shown.substr(0, point));
      });
  const double width = item.rect.width;
  const double left = item.rect.x;
  // A fitted figure's baseline uses the unfitted font's ascent, so it sits on the same line as its
  // neighbours.
  placed.baseline = item.rect.y + (fitted ? font(item.font).ascent() : f.ascent());
  // A text wider than its rectangle is cut at the rectangle's sides; a decimal column lets a
  // trailing sign stand out to the right, where its picture leaves room for it.
  placed.cut = width > 0 && item.align != Align::Decimal && placed.width > width + 1;
  if (placed.cut) {
    placed.clipX = left;
    placed.clipY = item.rect.y;
    placed.clipWidth = width;
    // The clip is at least the font's ascent plus descent tall, so a low rectangle does not shave
    // glyph tops or bottoms.
    placed.clipHeight = std::max<double>(item.rect.height, f.ascent() + f.descent());
  }
  return placed;
}

} // namespace ptl::reporting::detail

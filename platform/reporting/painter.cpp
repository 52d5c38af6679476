// The one painter path of a laid-out report: the preview, the printer and the PDF all draw a page
// through paintPage, so what the user sees is what is printed.

#include "platform/reporting/fonts.h"
#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include "platform/base/picture.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ptl::reporting {

namespace {

bool sameFont(const Font& a, const Font& b) {
  return a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.name == b.name;
}

// A report font as drawn on one device. Report texts are nearly all plain ASCII, whose glyphs
// and widths are looked up once here, so such a text is measured and drawn as a run of glyphs
// without going through text shaping each time; any other text is drawn as a string, with the
// font fallbacks that brings.
class DrawnFont {
public:
  DrawnFont(const Font& font, double dotsPerInch, const QPaintDevice& device)
      : m_font(font), m_qfont(deviceFont(font, dotsPerInch, device)), m_metrics(m_qfont, &device),
        m_raw(QRawFont::fromFont(m_qfont)) {
    m_glyph.fill(0);
    m_advance.fill(0);
    if (!m_raw.isValid())
      return;
    m_raw.setPixelSize(std::max(font.size, 1) * dotsPerInch / 72.0);
    QString ascii;
    for (char16_t c = kFirst; c < kEnd; ++c)
      ascii += QChar(c);
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(ascii);
    const QList<QPointF> advances =
        m_raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    if (glyphs.size() != kEnd - kFirst || advances.size() != glyphs.size())
      return;
    for (int c = kFirst; c < kEnd; ++c) {
      m_glyph[c] = glyphs[c - kFirst];
      m_advance[c] = advances[c - kFirst].x();
    }
  }

  const Font& font() const { return m_font; }
  const QFont& qfont() const { return m_qfont; }
  const QFontMetricsF& metrics() const { return m_metrics; }

  // True when every character of `text` is printable ASCII with a glyph of its own.
  bool plain(std::string_view text) const {
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= kEnd || m_glyph[c] == 0)
        return false;
    }
    return true;
  }

  // Plain texts only.
  double advance(std::string_view text) const {
    double width = 0;
    for (const char ch : text)
      width += m_advance[static_cast<unsigned char>(ch)];
    return width;
  }

  // Plain texts only: appends the glyphs of `text` to a run, its first glyph at `at`.
  void addGlyphs(std::string_view text, QPointF at, QList<quint32>& glyphs,
                 QList<QPointF>& positions) const {
    double x = at.x();
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      glyphs.push_back(m_glyph[c]);
      positions.push_back(QPointF(x, at.y()));
      x += m_advance[c];
    }
  }

  QGlyphRun run(const QList<quint32>& glyphs, const QList<QPointF>& positions) const {
    QGlyphRun glyphRun;
    glyphRun.setRawFont(m_raw);
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    glyphRun.setUnderline(m_font.underline);
    return glyphRun;
  }

private:
  static constexpr int kFirst = 32; // printable ASCII
  static constexpr int kEnd = 127;

  Font m_font;
  QFont m_qfont;
  QFontMetricsF m_metrics;
  QRawFont m_raw;
  std::array<quint32, kEnd> m_glyph;
  std::array<double, kEnd> m_advance;
};

// A text as it will be drawn: plain (a run of looked-up glyphs) or as a string.
class ShownText {
public:
  ShownText(const DrawnFont& font, std::string_view text)
      : m_font(font), m_text(text), m_plain(font.plain(text)) {
    if (!m_plain)
      m_string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }

  double advance() const {
    return m_plain ? m_font.advance(m_text) : m_font.metrics().horizontalAdvance(m_string);
  }

  // The width of the text before the last `point`, or of all of it when it has none.
  double advanceBefore(char point) const {
    if (m_plain) {
      const std::size_t at = m_text.rfind(point);
      return m_font.advance(at == std::string_view::npos ? m_text : m_text.substr(0, at));
    }
    const qsizetype at = m_string.lastIndexOf(QLatin1Char(point));
    return m_font.metrics().horizontalAdvance(at < 0 ? m_string : m_string.left(at));
  }

  // The width of `text` (ASCII) in this font.
  double advanceOf(std::string_view text) const {
    return m_font.plain(text) ? m_font.advance(text)
                              : m_font.metrics().horizontalAdvance(QString::fromLatin1(text));
  }

  bool plain() const { return m_plain; }
  std::string_view text() const { return m_text; }

  void draw(QPainter& painter, QPointF baseline) const {
    if (m_plain) {
      QList<quint32> glyphs;
      QList<QPointF> positions;
      m_font.addGlyphs(m_text, QPointF(0, 0), glyphs, positions);
      painter.drawGlyphRun(baseline, m_font.run(glyphs, positions));
      return;
    }
    if (painter.font() != m_font.qfont())
      painter.setFont(m_font.qfont());
    painter.drawText(baseline, m_string);
  }

private:
  const DrawnFont& m_font;
  std::string_view m_text;
  bool m_plain;
  QString m_string;
};

// Draws the items of a page. The fonts of a report are few: each is made once.
class PagePainter {
public:
  PagePainter(QPainter& painter, double dotsPerInch)
      : m_painter(painter), m_dpi(dotsPerInch), m_scale(dotsPerInch / 1000.0) {}

  void draw(const Item& item) {
    switch (item.kind) {
    case Item::Kind::Text:
      drawText(item);
      break;
    case Item::Kind::Line:
      flush();
      drawLine(item);
      break;
    case Item::Kind::Box:
      flush();
      drawBox(item);
      break;
    }
  }

  // Draws the texts still gathered into a run.
  void flush() {
    if (!m_runFont)
      return;
    m_painter.drawGlyphRun(m_runOrigin, m_runFont->run(m_runGlyphs, m_runPositions));
    m_runFont = nullptr;
    m_runGlyphs.clear();
    m_runPositions.clear();
  }

private:
  double dots(Mils mils) const { return mils * m_scale; }

  const DrawnFont& fontFor(const Font& font) {
    if (m_last && sameFont(m_last->font(), font))
      return *m_last;
    for (const auto& known : m_fonts)
      if (sameFont(known->font(), font))
        return *(m_last = known.get());
    m_fonts.push_back(std::make_unique<DrawnFont>(font, m_dpi, *m_painter.device()));
    return *(m_last = m_fonts.back().get());
  }

  const Picture& pictureOf(const std::string& format) {
    auto found = m_pictures.find(format);
    if (found == m_pictures.end())
      found = m_pictures.emplace(format, Picture::parse(format)).first;
    return found->second;
  }

  // Decimal alignment: the text's integer part (everything before its last decimal point, or
  // the whole text when it has none) ends at the rectangle's right edge less the width of the
  // point and the places of the item's picture, so the points of a column stand under each
  // other whatever follows them (a trailing sign, fewer places). Without a number picture the
  // text is right-aligned.
  double decimalStart(const Item& item, const ShownText& text, double right) {
    const Picture& picture = pictureOf(item.format);
    if (item.format.empty() || picture.kind != Picture::Kind::Number)
      return right - text.advance();
    double anchor = right;
    if (picture.places > 0)
      anchor -= text.advanceOf(std::string(1, picture.point) + std::string(picture.places, '0'));
    return anchor - text.advanceBefore(picture.point);
  }

  void drawText(const Item& item) {
    // Blanks that pad a text to its picture's width would shift aligned texts.
    const std::string_view shown =
        item.align == Align::Left
            ? std::string_view(item.text).substr(0, item.text.find_last_not_of(' ') + 1)
            : detail::trimmedView(item.text);
    if (shown.empty())
      return;
    const DrawnFont& font = fontFor(item.font);
    const ShownText text(font, shown);
    const double left = dots(item.rect.x);
    const double width = dots(item.rect.width);
    const double right = left + width;
    const double advance = text.advance();
    double x = left;
    switch (item.align) {
    case Align::Left:
      break;
    case Align::Right:
      x = right - advance;
      break;
    case Align::Center:
      x = left + (width - advance) / 2;
      break;
    case Align::Decimal:
      x = decimalStart(item, text, right);
      break;
    }
    const QPointF baseline(x, dots(item.rect.y) + font.metrics().ascent());
    // A text wider than its rectangle is cut at the rectangle's sides; a decimal column lets a
    // trailing sign stand out to the right, where its picture leaves room for it.
    const bool cut = width > 0 && item.align != Align::Decimal && advance > width + m_scale;
    if (!cut && text.plain() && !font.font().underline) {
      // Texts one after another in the same font go out as one run of glyphs, each glyph where
      // its own text puts it, until a line, a box or another font comes between: a PDF then
      // holds a text object for many lines, not one a cell. Underlined texts stay apart, or the
      // underline would run through the gaps between them.
      if (m_runFont != &font) {
        flush();
        m_runFont = &font;
        m_runOrigin = baseline;
      }
      font.addGlyphs(text.text(), baseline - m_runOrigin, m_runGlyphs, m_runPositions);
      return;
    }
    flush();
    if (!cut) {
      text.draw(m_painter, baseline);
      return;
    }
    m_painter.save();
    m_painter.setClipRect(QRectF(left, dots(item.rect.y), width,
                                 std::max(dots(item.rect.height), font.metrics().height())),
                          Qt::IntersectClip);
    text.draw(m_painter, baseline);
    m_painter.restore();
  }

  QPen pen(const Item& item) const {
    // Width 0 is the device's thinnest line.
    QPen p(Qt::black, item.lineWidth > 0 ? dots(item.lineWidth) : 0.0);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
  }

  void drawLine(const Item& item) {
    m_painter.setPen(pen(item));
    m_painter.drawLine(
        QPointF(dots(item.rect.x), dots(item.rect.y)),
        QPointF(dots(item.rect.x + item.rect.width), dots(item.rect.y + item.rect.height)));
    m_painter.setPen(Qt::black);
  }

  void drawBox(const Item& item) {
    m_painter.setPen(pen(item));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(dots(item.rect.x), dots(item.rect.y), dots(item.rect.width),
                              dots(item.rect.height)));
    m_painter.setPen(Qt::black);
  }

  QPainter& m_painter;
  double m_dpi;
  double m_scale;
  std::vector<std::unique_ptr<DrawnFont>> m_fonts;
  const DrawnFont* m_last = nullptr;
  std::unordered_map<std::string, Picture> m_pictures;
  // The run being gathered: its font (none when empty), the baseline its positions count from.
  const DrawnFont* m_runFont = nullptr;
  QPointF m_runOrigin;
  QList<quint32> m_runGlyphs;
  QList<QPointF> m_runPositions;
};

} // namespace

namespace {

void paintItems(QPainter& painter, const Page& page, PagePainter& items) {
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  for (const Item& item : page.items)
    items.draw(item);
  items.flush();
  painter.restore();
}

} // namespace

void paintPage(QPainter& painter, const Document& doc, int index, double dotsPerInch) {
  if (index < 0 || index >= static_cast<int>(doc.pages.size()) || !painter.isActive() ||
      dotsPerInch <= 0)
    return;
  PagePainter items(painter, dotsPerInch);
  paintItems(painter, doc.pages[index], items);
}

bool paintDocument(QPagedPaintDevice& device, const Document& doc) {
  // The device takes the document's paper, so every item lands where the layout put it.
  const Mils shortSide = std::min(doc.pageWidth, doc.pageHeight);
  const Mils longSide = std::max(doc.pageWidth, doc.pageHeight);
  if (shortSide <= 0)
    return false;
  device.setPageSize(QPageSize(QSizeF(shortSide / 1000.0, longSide / 1000.0), QPageSize::Inch));
  device.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(&device))
    return false;
  const int dpi = device.logicalDpiX();
  // The painter's origin is the corner of the printable area; the layout counts from the
  // paper's corner.
  const QPoint margin = device.pageLayout().paintRectPixels(dpi).topLeft();
  // One painter of items for all pages, so each font is made once.
  PagePainter items(painter, dpi);
  for (int i = 0; i < static_cast<int>(doc.pages.size()); ++i) {
    if (i > 0 && !device.newPage()) {
      painter.end();
      return false;
    }
    painter.save();
    painter.translate(-margin);
    paintItems(painter, doc.pages[i], items);
    painter.restore();
  }
  return painter.end();
}

} // namespace ptl::reporting

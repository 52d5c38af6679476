// The painter path of a laid-out report: the preview and the printer draw a page through
// paintPage. Texts stand where the placer (placement.h) puts them, as in the PDF writer, so what
// the user sees is what is printed and what is saved.

#include "platform/reporting/fonts.h"
#include "platform/reporting/placement.h"
#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRawFont>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <optional>

namespace ptl::reporting {

namespace {

// Draws the items of a page where the placer puts them. The fonts of a report are few: each is
// made for the device once.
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
    m_painter.setPen(colorOf(m_runColor));
    m_painter.drawGlyphRun(QPointF(0, 0), run(*m_runFont, m_runGlyphs, m_runPositions));
    m_painter.setPen(Qt::black);
    m_runFont = nullptr;
    m_runGlyphs.clear();
    m_runPositions.clear();
  }

private:
  // A report font as drawn on this device.
  struct DeviceFont {
    QRawFont raw;
    QFont font;
  };

  double dots(double mils) const { return mils * m_scale; }

  const DeviceFont& deviceFontFor(const detail::ReportFont& font) {
    auto found = m_deviceFonts.find(&font);
    if (found == m_deviceFonts.end()) {
      DeviceFont d{font.raw(), deviceFont(font.font(), m_dpi, *m_painter.device())};
      if (d.raw.isValid())
        d.raw.setPixelSize(std::max(font.font().size, 1) * m_dpi / 72.0);
      found = m_deviceFonts.emplace(&font, std::move(d)).first;
    }
    return found->second;
  }

  QGlyphRun run(const detail::ReportFont& font, const QList<quint32>& glyphs,
                const QList<QPointF>& positions) {
    QGlyphRun glyphRun;
    glyphRun.setRawFont(deviceFontFor(font).raw);
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    return glyphRun;
  }

  void addGlyphs(const detail::PlacedText& text, QList<quint32>& glyphs,
                 QList<QPointF>& positions) const {
    const double baseline = dots(text.baseline);
    for (const detail::Glyph& g : text.glyphs) {
      glyphs.push_back(g.id);
      positions.push_back(QPointF(dots(text.x + g.x), baseline));
    }
  }

  void drawPlaced(const detail::PlacedText& text, std::uint32_t color) {
    m_painter.setPen(colorOf(color));
    if (text.byGlyphs) {
      QList<quint32> glyphs;
      QList<QPointF> positions;
      addGlyphs(text, glyphs, positions);
      m_painter.drawGlyphRun(QPointF(0, 0), run(*text.font, glyphs, positions));
    } else {
      const QFont& font = deviceFontFor(*text.font).font;
      if (m_painter.font() != font)
        m_painter.setFont(font);
      const std::string utf8 = detail::validUtf8(text.text);
      m_painter.drawText(QPointF(dots(text.x), dots(text.baseline)),
                         QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    }
    if (text.font->font().underline) {
      // The underline is drawn here as a rule under the text: the painter's own underline of a
      // run of glyphs lands off the text once the painter is moved (a preview's page corner, a
      // printer's margins).
      const detail::ReportFont& f = *text.font;
      const double y = dots(text.baseline + f.mils(f.raw().underlinePosition()));
      QPen rule(colorOf(color), std::max(dots(f.mils(f.raw().lineThickness())), 1.0));
      rule.setCapStyle(Qt::FlatCap);
      m_painter.setPen(rule);
      m_painter.drawLine(QPointF(dots(text.x), y), QPointF(dots(text.x + text.width), y));
    }
  }

  void drawText(const Item& item) {
    const std::optional<detail::PlacedText> placed = m_placer.place(item);
    if (!placed)
      return;
    if (!placed->cut && placed->byGlyphs && !placed->font->font().underline) {
      // Texts one after another in the same font go out as one run of glyphs, each glyph where
      // its own text puts it, until a line, a box or another font comes between. Underlined
      // texts stay apart, or the underline would run through the gaps between them.
      if (m_runFont != placed->font || m_runColor != item.color) {
        flush();
        m_runFont = placed->font;
        m_runColor = item.color;
      }
      addGlyphs(*placed, m_runGlyphs, m_runPositions);
      return;
    }
    flush();
    if (!placed->cut) {
      drawPlaced(*placed, item.color);
      m_painter.setPen(Qt::black);
      return;
    }
    m_painter.save();
    m_painter.setClipRect(QRectF(dots(placed->clipX), dots(placed->clipY),
                                 dots(placed->clipWidth), dots(placed->clipHeight)),
                          Qt::IntersectClip);
    drawPlaced(*placed, item.color);
    m_painter.restore();
  }

  static QColor colorOf(std::uint32_t rgb) {
    return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
  }

  QPen pen(const Item& item) const {
    if (item.lineWidth < 0)
      return Qt::NoPen;
    // Width 0 is the device's thinnest line.
    QPen p(colorOf(item.color), item.lineWidth > 0 ? dots(item.lineWidth) : 0.0);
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
    if (item.filled)
      m_painter.setBrush(colorOf(item.fillColor));
    else
      m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(dots(item.rect.x), dots(item.rect.y), dots(item.rect.width),
                              dots(item.rect.height)));
    m_painter.setPen(Qt::black);
    m_painter.setBrush(Qt::NoBrush);
  }

  QPainter& m_painter;
  double m_dpi;
  double m_scale;
  detail::TextPlacer m_placer;
  std::unordered_map<const detail::ReportFont*, DeviceFont> m_deviceFonts;
  // The run being gathered: its font (none when empty) and its glyphs where they stand.
  const detail::ReportFont* m_runFont = nullptr;
  std::uint32_t m_runColor = 0;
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

bool paintDocument(QPagedPaintDevice& device, const Document& doc, int first, int last) {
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
  const int pages = static_cast<int>(doc.pages.size());
  first = std::max(first, 0);
  last = last < 0 ? pages - 1 : std::min(last, pages - 1);
  for (int i = first; i <= last; ++i) {
    if (i > first && !device.newPage()) {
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

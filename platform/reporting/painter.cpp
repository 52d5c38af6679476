// The one painter path of a laid-out report: the preview, the printer and the PDF all draw a page
// through paintPage, so what the user sees is what is printed.

#include "platform/reporting/fonts.h"
#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include "platform/base/picture.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace ptl::reporting {

namespace {

bool sameFont(const Font& a, const Font& b) {
  return a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.name == b.name;
}

// Draws the items of one page, setting a font only when it changes from one item to the next.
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
      drawLine(item);
      break;
    case Item::Kind::Box:
      drawBox(item);
      break;
    }
  }

private:
  double dots(Mils mils) const { return mils * m_scale; }

  void useFont(const Font& font) {
    if (m_metrics && sameFont(font, m_font))
      return;
    m_font = font;
    const QFont qfont = deviceFont(font, m_dpi, *m_painter.device());
    m_painter.setFont(qfont);
    m_metrics.emplace(qfont, m_painter.device());
  }

  // Decimal alignment: the text's integer part (everything before its last decimal point, or
  // the whole text when it has none) ends at the rectangle's right edge less the width of the
  // point and the places of the item's picture, so the points of a column stand under each
  // other whatever follows them (a trailing sign, fewer places). Without a number picture the
  // text is right-aligned.
  double decimalStart(const Item& item, const QString& text, double right) {
    auto found = m_pictures.find(item.format);
    if (found == m_pictures.end())
      found = m_pictures.emplace(item.format, Picture::parse(item.format)).first;
    const Picture& picture = found->second;
    if (item.format.empty() || picture.kind != Picture::Kind::Number)
      return right - m_metrics->horizontalAdvance(text);
    const QChar point = QLatin1Char(picture.point);
    double anchor = right;
    if (picture.places > 0)
      anchor -= m_metrics->horizontalAdvance(QString(point) + QString(picture.places, u'0'));
    const qsizetype at = text.lastIndexOf(point);
    return anchor - m_metrics->horizontalAdvance(at < 0 ? text : text.left(at));
  }

  void drawText(const Item& item) {
    // Blanks that pad a text to its picture's width would shift aligned texts.
    const std::string_view shown =
        item.align == Align::Left
            ? std::string_view(item.text).substr(0, item.text.find_last_not_of(' ') + 1)
            : detail::trimmedView(item.text);
    if (shown.empty())
      return;
    useFont(item.font);
    const QString text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    const double left = dots(item.rect.x);
    const double width = dots(item.rect.width);
    const double right = left + width;
    const double advance = m_metrics->horizontalAdvance(text);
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
    const QPointF baseline(x, dots(item.rect.y) + m_metrics->ascent());
    // A text wider than its rectangle is cut at the rectangle's sides; a decimal column lets a
    // trailing sign stand out to the right, where its picture leaves room for it.
    const bool cut = width > 0 && item.align != Align::Decimal && advance > width + m_scale;
    if (!cut) {
      m_painter.drawText(baseline, text);
      return;
    }
    m_painter.save();
    m_painter.setClipRect(QRectF(left, dots(item.rect.y), width,
                                 std::max(dots(item.rect.height), m_metrics->height())),
                          Qt::IntersectClip);
    m_painter.drawText(baseline, text);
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
  Font m_font;
  std::optional<QFontMetricsF> m_metrics;
  std::unordered_map<std::string, Picture> m_pictures;
};

} // namespace

void paintPage(QPainter& painter, const Document& doc, int index, double dotsPerInch) {
  if (index < 0 || index >= static_cast<int>(doc.pages.size()) || !painter.isActive() ||
      dotsPerInch <= 0)
    return;
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  PagePainter page(painter, dotsPerInch);
  for (const Item& item : doc.pages[index].items)
    page.draw(item);
  painter.restore();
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
  for (int i = 0; i < static_cast<int>(doc.pages.size()); ++i) {
    if (i > 0 && !device.newPage()) {
      painter.end();
      return false;
    }
    painter.save();
    painter.translate(-margin);
    paintPage(painter, doc, i, dpi);
    painter.restore();
  }
  return painter.end();
}

} // namespace ptl::reporting

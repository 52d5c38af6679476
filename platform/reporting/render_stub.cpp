// TEMPORARY stand-ins for the document outputs, so that the windows over them link and can be
// looked at before the real writers arrive. Drop this file when the writers are merged.
#include "platform/reporting/render.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace ptl::reporting {

// An index outside the pages draws nothing. save() and restore() hand the painter back with its
// pen and font unchanged.
void paintPage(QPainter& painter, const Document& doc, int index, double dotsPerInch) {
  if (index < 0 || index >= static_cast<int>(doc.pages.size()))
    return;
  // Item rectangles are in mils: at 96 dots to the inch, s is 0.096, so 1000 mils become 96 dots.
  const double s = dotsPerInch / 1000.0;
  painter.save();
  for (const Item& item : doc.pages[static_cast<std::size_t>(index)].items) {
    QRectF r(item.rect.x * s, item.rect.y * s, item.rect.width * s, item.rect.height * s);
    // The pen is at least one dot wide, so hairlines still show.
    painter.setPen(QPen(Qt::black, std::max(1.0, item.lineWidth * s)));
    if (item.kind == Item::Kind::Line) {
      painter.drawLine(r.topLeft(), r.bottomRight());
      continue;
    }
    if (item.kind == Item::Kind::Box) {
      painter.drawRect(r);
      continue;
    }
    QFont font(QString::fromStdString(item.font.name));
    // Points become pixels: 10 points at 300 dots to the inch give 41.67, truncated to 41, and
    // never less than 1.
    font.setPixelSize(std::max(1, static_cast<int>(item.font.size * dotsPerInch / 72.0)));
    font.setBold(item.font.bold);
    painter.setFont(font);
    // Decimal alignment is drawn right-aligned here.
    int align = item.align == Align::Center  ? Qt::AlignHCenter
                : item.align == Align::Left ? Qt::AlignLeft
                                            : Qt::AlignRight;
    // With TextDontClip, a text wider than its rectangle runs past it.
    painter.drawText(r, align | Qt::AlignTop | Qt::TextDontClip,
                     QString::fromStdString(item.text));
  }
  painter.restore();
}

// Every page after the first asks the device for a new page, so device pages match document pages
// one to one.
bool paintDocument(QPagedPaintDevice& device, const Document& doc) {
  QPainter painter;
  if (!painter.begin(&device))
    return false;
  for (int i = 0; i < static_cast<int>(doc.pages.size()); ++i) {
    if (i > 0)
      device.newPage();
    paintPage(painter, doc, i, device.logicalDpiX());
  }
  return painter.end();
}

std::string writePdf(const Document& doc, const std::string& path) {
  QPdfWriter writer(QString::fromStdString(path));
  // Mils divided by 1000 give inches; with zero margins, drawing starts at the paper's corner.
  writer.setPageSize(QPageSize(QSizeF(doc.pageWidth / 1000.0, doc.pageHeight / 1000.0),
                               QPageSize::Inch));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(QString::fromStdString(doc.procedureName));
  // An empty string means success.
  return paintDocument(writer, doc) ? std::string() : "The PDF document could not be written.";
}

std::string writeXlsx(const Document&, const std::string&) {
  return "The Excel writer is not built yet.";
}

std::string writeDocx(const Document&, const std::string&) {
  return "The Word writer is not built yet.";
}

} // namespace ptl::reporting

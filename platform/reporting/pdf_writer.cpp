// A report as a PDF: the same pages the preview shows, drawn through the one painter path.

#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>

#include <algorithm>
#include <numeric>

namespace ptl::reporting {

namespace {

// The PDF engine writes each glyph's step from the one before in dots, and a step in whole dots
// is written in a third fewer bytes, with less to compress, than one with a fraction. The
// report fonts (Arial, Liberation Sans) have 2048 units to the em, so at 147456 (72 x 2048) dots
// to the inch a font unit of any whole point size is a whole number of dots; the sizes' common
// factor lets the resolution be that much lower. Font engines take at most 65535 pixels to the
// em, so the largest font bounds it; whatever it comes to, it is never coarser than 1200, fine
// enough that positions in thousandths of an inch keep their place.
int pdfDotsPerInch(const Document& doc) {
  constexpr int kUnitsDots = 72 * 2048;
  constexpr int kLeast = 1200;
  constexpr int kMostPixels = 65535;
  int common = 0;
  int largest = 1;
  for (const Page& page : doc.pages)
    for (const Item& item : page.items)
      if (item.kind == Item::Kind::Text) {
        const int size = std::max(item.font.size, 1);
        common = std::gcd(common, size);
        largest = std::max(largest, size);
      }
  int dpi = kUnitsDots / std::gcd(kUnitsDots, std::max(common, 1));
  while (dpi > kLeast && static_cast<long long>(largest) * dpi / 72 > kMostPixels)
    dpi /= 2;
  return std::max(dpi, kLeast);
}

} // namespace

std::string writePdf(const Document& doc, const std::string& path) {
  detail::OutputFile out(path);
  // Fonts need the application's font database.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return out.failed("fonts are not available without the application");
  if (std::string error = out.create(); !error.empty())
    return error;
  QFile file(QString::fromStdString(out.temporaryPath()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return out.failed(file.errorString().toStdString());
  {
    // No permissions are set: a plain PDF permits printing.
    QPdfWriter writer(&file);
    writer.setResolution(pdfDotsPerInch(doc));
    writer.setTitle(QString::fromStdString(doc.procedureName));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    if (!paintDocument(writer, doc))
      return out.failed("the pages could not be drawn");
  }
  if (!file.flush() || file.error() != QFileDevice::NoError)
    return out.failed(file.errorString().toStdString());
  file.close();
  return out.commit();
}

} // namespace ptl::reporting

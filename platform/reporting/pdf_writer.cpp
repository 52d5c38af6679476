// A report as a PDF: the same pages the preview shows, drawn through the one painter path.

#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>

namespace ptl::reporting {

namespace {
// Fine enough that positions in thousandths of an inch keep their place.
constexpr int kPdfDotsPerInch = 1200;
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
    writer.setResolution(kPdfDotsPerInch);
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

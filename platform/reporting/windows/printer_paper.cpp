/*
 * Gives the default printer's default page size in thousandths of an inch, narrower side first. It
 * falls back to the locale's usual paper when there is no printer, or when the size is invalid or
 * rounds to zero.
 */
#include "platform/reporting/windows/printer_paper.h"

#include <QLocale>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace ptl::reporting {

Paper defaultPaper() {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (!printer.isNull()) {
    const QPageSize size = printer.defaultPageSize();
    if (size.isValid()) {
      const QSizeF inches = size.size(QPageSize::Inch);
      const Mils a = static_cast<Mils>(std::lround(inches.width() * 1000));
      const Mils b = static_cast<Mils>(std::lround(inches.height() * 1000));
      if (a > 0 && b > 0)
        return {std::min(a, b), std::max(a, b)};
    }
  }
  return localePaper(QLocale());
}

} // namespace ptl::reporting

#include "platform/reporting/fonts.h"

#include <QFontInfo>
#include <QPaintDevice>

#include <mutex>

namespace ptl::reporting {

namespace {

// Windows fonts and the Liberation fonts made to the same metrics (Debian: fonts-liberation).
struct Substitute {
  const char* family;
  const char* sameMetrics;
};
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

// Qt consults its substitution table only for a family it does not have, so an installed Arial
// is still used as itself.
void installSubstitutes() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const Substitute& s : kSubstitutes)
      QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.sameMetrics));
  });
}

} // namespace

QString resolvedFontFamily(const std::string& family) {
  installSubstitutes();
  return QFontInfo(QFont(QString::fromStdString(family))).family();
}

QFont deviceFont(const Font& font, double dotsPerInch, const QPaintDevice& device) {
  installSubstitutes();
  QFont f(QString::fromStdString(font.name));
  // Qt turns points into pixels at the device's own resolution; scale so that a point is 1/72
  // of an inch at `dotsPerInch` instead.
  const int deviceDpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
  f.setPointSizeF(font.size * dotsPerInch / deviceDpi);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  // Underlines are drawn by the page painter as rules.
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

} // namespace ptl::reporting

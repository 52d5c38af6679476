#pragma once
// The fonts a report names, as this machine draws them. Reports name Windows fonts ("Arial");
// where those are not installed they are drawn with a font of the same metrics (Liberation Sans
// for Arial), so a page breaks and aligns the same way on every machine.

#include "platform/reporting/document.h"

#include <QFont>

class QPaintDevice;

namespace ptl::reporting {

// The family `family` is drawn with here: itself when installed, else its metric-compatible
// substitute, else whatever the font database falls back to.
QString resolvedFontFamily(const std::string& family);

// The font for drawing on `device` at `dotsPerInch` dots to the inch (which may differ from the
// device's own resolution, as in a zoomed preview). Hinting and kerning are off, so a text is
// as wide on the screen as on paper.
QFont deviceFont(const Font& font, double dotsPerInch, const QPaintDevice& device);

} // namespace ptl::reporting

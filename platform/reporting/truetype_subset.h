#pragma once
// A TrueType font cut down to the glyphs a document uses, for embedding in a PDF. Glyph numbers
// stay as they are (the glyphs left out become empty), so text written with the full font's
// glyph numbers shows the same with the subset.

#include <QByteArray>
#include <QRawFont>

#include <set>

namespace ptl::reporting::detail {

struct TrueTypeFacts {
  int unitsPerEm = 0;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0; // the font's box, in its units
  int ascender = 0, descender = 0;            // in its units (descender negative)
  bool italic = false;
};

// The font's box and vertical metrics from its tables; unitsPerEm 0 when they cannot be read.
TrueTypeFacts trueTypeFacts(const QRawFont& font);

// The font file holding the tables a PDF viewer draws with and only the outlines of `glyphs`,
// glyph 0 and the glyphs those are built of. Empty when the font has no TrueType outlines or
// its tables are damaged.
QByteArray trueTypeSubset(const QRawFont& font, const std::set<quint32>& glyphs);

} // namespace ptl::reporting::detail

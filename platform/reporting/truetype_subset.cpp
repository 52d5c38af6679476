/*
 * Builds a TrueType font file that keeps only some glyph outlines, and reads a font's box and
 * vertical metrics from its head and hhea tables. trueTypeSubset collects the requested glyphs,
 * glyph 0 and every component of composite glyphs. It then rebuilds glyf and loca, copies the
 * other drawing tables, writes the table directory and the tables, and patches head's checksum
 * adjustment last. The big-endian helpers above do every read and write.
 */
#include "platform/reporting/truetype_subset.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ptl::reporting::detail {

namespace {

// Big-endian, as all TrueType numbers are; the caller must make sure at + 1 lies inside b.
quint16 u16(const QByteArray& b, qsizetype at) {
  return static_cast<quint16>((static_cast<quint8>(b[at]) << 8) | static_cast<quint8>(b[at + 1]));
}
qint16 s16(const QByteArray& b, qsizetype at) {
  return static_cast<qint16>(u16(b, at));
}
quint32 u32(const QByteArray& b, qsizetype at) {
  return (quint32(u16(b, at)) << 16) | u16(b, at + 2);
}
void put16(QByteArray& b, qsizetype at, quint16 v) {
  b[at] = char(v >> 8);
  b[at + 1] = char(v & 0xff);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
  put16(b, at, quint16(v >> 16));
  put16(b, at + 2, quint16(v & 0xffff));
}
void append16(QByteArray& b, quint16 v) {
  b.append(char(v >> 8));
  b.append(char(v & 0xff));
}
void append32(QByteArray& b, quint32 v) {
  append16(b, quint16(v >> 16));
  append16(b, quint16(v & 0xffff));
}

// Sums big-endian 32-bit words over the table zero-padded to a multiple of four, letting overflow
// wrap as the format's checksum does.
quint32 checksum(const QByteArray& table) {
  quint32 sum = 0;
  QByteArray padded = table;
  while (padded.size() % 4)
    padded.append('\0');
  for (qsizetype i = 0; i < padded.size(); i += 4)
    sum += u32(padded, i);
  return sum;
}

QByteArray table(const QRawFont& font, const char tag[5]) {
  return font.fontTable(tag);
}

// The glyphs a composite glyph is built of.
void components(const QByteArray& glyph, std::vector<quint32>& out) {
  // A negative contour count marks a composite glyph; its component records start after the
  // 10-byte header of count and box.
  if (glyph.size() < 10 || s16(glyph, 0) >= 0)
    return;
  constexpr quint16 kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040,
                    kTwoByTwo = 0x0080;
  qsizetype at = 10;
  for (;;) {
    if (at + 4 > glyph.size())
      return;
    const quint16 flags = u16(glyph, at);
    out.push_back(u16(glyph, at + 2));
    // Each record has 4 bytes of flags and glyph number, then two arguments of 2 bytes each with
    // kWords (8 bytes so far) or 1 byte each without (6). An optional 2-, 4- or 8-byte scale may
    // follow.
    at += 4 + ((flags & kWords) ? 4 : 2);
    if (flags & kScale)
      at += 2;
    else if (flags & kXYScale)
      at += 4;
    else if (flags & kTwoByTwo)
      at += 8;
    if (!(flags & kMore))
      return;
  }
}

} // namespace

TrueTypeFacts trueTypeFacts(const QRawFont& font) {
  TrueTypeFacts facts;
  const QByteArray head = table(font, "head");
  const QByteArray hhea = table(font, "hhea");
  if (head.size() < 54 || hhea.size() < 36)
    return facts;
  facts.unitsPerEm = u16(head, 18);
  facts.xMin = s16(head, 36);
  facts.yMin = s16(head, 38);
  facts.xMax = s16(head, 40);
  facts.yMax = s16(head, 42);
  facts.italic = (u16(head, 44) & 0x2) != 0;
  facts.ascender = s16(hhea, 4);
  facts.descender = s16(hhea, 6);
  return facts;
}

QByteArray trueTypeSubset(const QRawFont& font, const std::set<quint32>& glyphs) {
  const QByteArray head = table(font, "head");
  const QByteArray maxp = table(font, "maxp");
  const QByteArray loca = table(font, "loca");
  const QByteArray glyf = table(font, "glyf");
  if (head.size() < 54 || maxp.size() < 6 || glyf.isEmpty())
    return {};
  const int count = u16(maxp, 4);
  // A value of 1 means loca holds 32-bit offsets; otherwise it holds 16-bit offsets stored halved,
  // so a stored 0x0010 means byte 32 of glyf.
  const bool longOffsets = s16(head, 50) == 1;
  if (loca.size() < (count + 1) * (longOffsets ? 4 : 2))
    return {};
  const auto offset = [&](int glyph) -> qsizetype {
    return longOffsets ? qsizetype(u32(loca, glyph * 4)) : qsizetype(u16(loca, glyph * 2)) * 2;
  };
  const auto outline = [&](quint32 glyph) -> QByteArray {
    const qsizetype from = offset(int(glyph)), to = offset(int(glyph) + 1);
    if (from > to || to > glyf.size())
      return {};
    return glyf.mid(from, to - from);
  };

  // The glyphs kept: those asked for, glyph 0, and the parts of composite glyphs, all the way down.
  std::vector<bool> kept(count, false);
  std::vector<quint32> pending(glyphs.begin(), glyphs.end());
  pending.push_back(0);
  while (!pending.empty()) {
    const quint32 g = pending.back();
    pending.pop_back();
    // Glyph numbers past the font's count are dropped, and the kept check stops repeats and cycles
    // among components.
    if (g >= quint32(count) || kept[g])
      continue;
    kept[g] = true;
    components(outline(g), pending);
  }

  QByteArray newGlyf, newLoca;
  for (int g = 0; g < count; ++g) {
    // A left-out glyph's offset equals the next one, so it is empty but every later glyph keeps
    // its number.
    append32(newLoca, quint32(newGlyf.size()));
    if (kept[g]) {
      newGlyf.append(outline(quint32(g)));
      while (newGlyf.size() % 4)
        newGlyf.append('\0');
    }
  }
  append32(newLoca, quint32(newGlyf.size()));

  QByteArray newHead = head;
  put16(newHead, 50, 1); // long offsets in loca
  // Zeroed so that the checksums, including head's own and the whole file's, are taken with it at
  // zero.
  put32(newHead, 8, 0);  // the whole font's checksum adjustment, set below

  // The tables a viewer needs to draw glyphs by number, sorted by tag as the directory wants them.
  struct Entry {
    std::array<char, 5> tag;
    QByteArray data;
  };
  std::vector<Entry> tables;
  for (const char* tag : {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
    QByteArray data;
    const std::string t(tag);
    if (t == "glyf")
      data = newGlyf;
    else if (t == "loca")
      data = newLoca;
    else if (t == "head")
      data = newHead;
    else
      data = table(font, tag);
    if (data.isEmpty()) {
      if (t == "hhea" || t == "hmtx")
        return {};
      continue;
    }
    Entry e{{tag[0], tag[1], tag[2], tag[3], '\0'}, data};
    tables.push_back(std::move(e));
  }

  const auto numTables = quint16(tables.size());
  quint16 power = 1, log2 = 0;
  // Finds the largest power of two not above numTables: with 9 tables, power is 8 and log2 is 3,
  // so searchRange is 128 and rangeShift is 144 - 128 = 16.
  while (power * 2 <= numTables) {
    power *= 2;
    ++log2;
  }
  QByteArray out;
  append32(out, 0x00010000);
  append16(out, numTables);
  append16(out, quint16(power * 16));
  append16(out, log2);
  append16(out, quint16(numTables * 16 - power * 16));
  qsizetype at = 12 + 16 * numTables;
  qsizetype headAt = -1;
  for (const Entry& e : tables) {
    out.append(e.tag.data(), 4);
    append32(out, checksum(e.data));
    append32(out, quint32(at));
    append32(out, quint32(e.data.size()));
    if (std::string(e.tag.data()) == "head")
      headAt = at;
    at += (e.data.size() + 3) / 4 * 4;
  }
  for (const Entry& e : tables) {
    out.append(e.data);
    while (out.size() % 4)
      out.append('\0');
  }
  if (headAt >= 0)
    put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
  return out;
}

} // namespace ptl::reporting::detail

// A report as a PDF: the same pages the preview shows, with every text where the placer puts it
// (placement.h), the fonts embedded with just the glyphs the report uses.
//
// The pages are written here directly: a text is one string in the page's contents, not one
// placed glyph after another as a painter's PDF engine writes it, so a long report is written in
// a fraction of the time and size. A document this writer cannot hold exactly - a text with a
// character its font has no glyph for (drawn with another font by the font system), a font
// without TrueType outlines - goes through the painter's PDF engine instead.

#include "platform/base/store_files.h"
#include "platform/reporting/placement.h"
#include "platform/reporting/render.h"
#include "platform/reporting/truetype_subset.h"
#include "platform/reporting/writer_support.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QPdfWriter>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

#include <fcntl.h>

namespace ptl::reporting {

namespace {

constexpr double kPointsPerMil = 72.0 / 1000.0;

// The painter's PDF engine writes each glyph's step from the one before in dots, and a step in
// whole dots is written in a third fewer bytes than one with a fraction. The report fonts
// (Arial, Liberation Sans) have 2048 units to the em, so at 147456 (72 x 2048) dots to the inch
// a font unit of any whole point size is a whole number of dots; the sizes' common factor lets
// the resolution be that much lower. Font engines take at most 65535 pixels to the em, so the
// largest font bounds it; whatever it comes to, it is never coarser than 1200.
int painterPdfDotsPerInch(const Document& doc) {
  constexpr int kUnitsDots = 72 * 2048;
  constexpr int kLeast = 1200;
  constexpr int kMostPixels = 65535;
  int common = 0;
  int largest = 1;
  for (const Page& page : doc.pages)
    for (const Item& item : page.items)
      if (item.kind == Item::Kind::Text) {
        // A figure made smaller is drawn at its own size, on the baseline of its font's.
        for (const int points : {item.font.size, item.fittedPoints}) {
          if (points <= 0)
            continue;
          common = std::gcd(common, points);
          largest = std::max(largest, points);
        }
      }
  int dpi = kUnitsDots / std::gcd(kUnitsDots, std::max(common, 1));
  while (dpi > kLeast && static_cast<long long>(largest) * dpi / 72 > kMostPixels)
    dpi /= 2;
  return std::max(dpi, kLeast);
}

// Through the painter's PDF engine: the texts the direct writer cannot hold. Drawn in memory and
// written by the output file, whose failures say why in the system's words.
Attempt writePdfThroughPainter(const Document& doc, detail::OutputFile& out) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // No permissions are set: a plain PDF permits printing.
    QPdfWriter writer(&buffer);
    writer.setResolution(painterPdfDotsPerInch(doc));
    writer.setTitle(QString::fromStdString(doc.procedureName));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    if (!paintDocument(writer, doc))
      return out.failed("the pages could not be drawn");
  }
  return out.write({bytes.constData(), static_cast<std::size_t>(bytes.size())});
}

// A number as PDF writes it: at most three places, no trailing zeros.
void appendNumber(std::string& out, double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (ec != std::errc()) {
    out += '0';
    return;
  }
  char* last = end;
  while (last > buffer && last[-1] == '0')
    --last;
  if (last > buffer && last[-1] == '.')
    --last;
  std::string_view text(buffer, std::size_t(last - buffer));
  if (text == "-0" || text.empty())
    text = "0";
  out.append(text);
}

void appendInt(std::string& out, long long value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// A length in mils as whole thousandths of a point.
long long millipoints(double mils) {
  return std::llround(mils * 72.0);
}

// Thousandths of a point as a number of points.
void appendMillipoints(std::string& out, long long value) {
  if (value < 0) {
    out += '-';
    value = -value;
  }
  appendInt(out, value / 1000);
  if (long long places = value % 1000; places != 0) {
    char digits[4] = {char('0' + places / 100), char('0' + places / 10 % 10),
                      char('0' + places % 10), '\0'};
    std::size_t n = 3;
    while (digits[n - 1] == '0')
      --n;
    out += '.';
    out.append(digits, n);
  }
}

// A text string of two-byte glyph numbers, escaped as a literal string wants it.
void appendGlyphString(std::string& out, const std::vector<detail::Glyph>& glyphs) {
  out += '(';
  for (const detail::Glyph& g : glyphs)
    for (const auto byte : {char((g.id >> 8) & 0xff), char(g.id & 0xff)}) {
      switch (byte) {
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += byte;
        break;
      case '\r': // a line end in a literal string would be read as a line feed
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += byte;
      }
    }
  out += ')';
}

std::string hex4(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04X", value & 0xffffu);
  return buffer;
}

// A code point as UTF-16BE hex digits.
std::string utf16Hex(char32_t code) {
  if (code < 0x10000)
    return hex4(unsigned(code));
  const char32_t v = code - 0x10000;
  return hex4(unsigned(0xD800 + (v >> 10))) + hex4(unsigned(0xDC00 + (v & 0x3ff)));
}

bool deflated(const std::string& data, std::string& out) {
  uLongf size = compressBound(uLong(data.size()));
  out.resize(size);
  // The fastest level: page contents are repetitive text, and the size gained by the higher
  // levels is small against the time they take on a long report.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()),
                Z_BEST_SPEED) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

// The file being written: objects by number, each at the offset the cross-reference table gives.
// What is made goes to the file every so often, so a long document never waits whole in memory.
class PdfFile {
public:
  explicit PdfFile(std::FILE* file) : m_file(file) {}

  int reserve() {
    m_offsets.push_back(0);
    return int(m_offsets.size()) - 1;
  }

  void begin(int object) {
    m_offsets[std::size_t(object)] = m_written + m_out.size();
    appendInt(m_out, object);
    m_out += " 0 obj\n";
  }
  void end() { m_out += "endobj\n"; }
  std::string& out() { return m_out; }

  // A stream object; `dictionary` holds the entries besides its length and filter.
  bool stream(int object, const std::string& data, const std::string& dictionary = {}) {
    if (!deflated(data, m_scratch))
      return false;
    deflatedStream(object, m_scratch, dictionary);
    return true;
  }
  // A stream object of data already deflated.
  void deflatedStream(int object, const std::string& data, const std::string& dictionary = {}) {
    begin(object);
    m_out += "<<";
    m_out += dictionary;
    m_out += "/Length ";
    appendInt(m_out, static_cast<long long>(data.size()));
    m_out += "/Filter/FlateDecode>>\nstream\n";
    m_out += data;
    m_out += "\nendstream\n";
    end();
  }

  // Writes what was made so far (all of it when `now`, else once there is enough).
  bool flush(bool now = false) {
    if (!now && m_out.size() < (1u << 20))
      return true;
    if (std::fwrite(m_out.data(), 1, m_out.size(), m_file) != m_out.size())
      return false;
    m_written += m_out.size();
    m_out.clear();
    return true;
  }

  bool finish(int root, int info) {
    const std::size_t xref = m_written + m_out.size();
    m_out += "xref\n0 ";
    appendInt(m_out, static_cast<long long>(m_offsets.size()));
    m_out += "\n0000000000 65535 f \n";
    char entry[24];
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", m_offsets[i]);
      m_out += entry;
      if (!flush())
        return false;
    }
    m_out += "trailer\n<</Size ";
    appendInt(m_out, static_cast<long long>(m_offsets.size()));
    m_out += "/Root " + std::to_string(root) + " 0 R/Info " + std::to_string(info) +
             " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return flush(true) && std::fflush(m_file) == 0;
  }

private:
  std::FILE* m_file;
  std::string m_out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::size_t m_written = 0;
  std::vector<std::size_t> m_offsets{0};
  std::string m_scratch;
};

// What a face of the document needs written - its glyphs and the characters they show - and one
// of its sizes to read them from. A face is embedded once whatever the sizes it prints in.
struct UsedFont {
  const detail::ReportFont* font = nullptr;
  std::string resource; // "F1"
  std::map<quint32, char32_t> glyphs;
};

std::string faceOf(const detail::ReportFont& font) {
  return font.raw().familyName().toStdString() + (font.font().bold ? "/b" : "/") +
         (font.font().italic ? "i" : "");
}

// The faces the pages use, numbered from 1 as they are first met; shared by the threads that
// make the pages' contents.
class Faces {
public:
  // The number of the face of `font`, and its font as first met.
  int number(const detail::ReportFont& font) {
    std::string face = faceOf(font);
    std::lock_guard lock(m_mutex);
    const auto [it, added] = m_numbers.try_emplace(std::move(face), int(m_fonts.size()) + 1);
    if (added)
      m_fonts.push_back(font.font());
    return it->second;
  }
  // By number, from 1 (index 0 is the first face).
  const std::vector<Font>& fonts() const { return m_fonts; }

private:
  std::mutex m_mutex;
  std::map<std::string, int> m_numbers;
  std::vector<Font> m_fonts;
};

// The glyphs of each face one thread's pages used, by the face's number less one.
struct FaceGlyphs {
  std::map<quint32, char32_t> glyphs;
  std::vector<bool> seen; // by glyph: in `glyphs` already (a long report repeats its few glyphs)
};

// The contents of one page, in points from the page's bottom left corner.
class PageContents {
public:
  PageContents(detail::TextPlacer& placer, Faces& faces, double pageHeight)
      : m_placer(placer), m_faces(faces), m_height(pageHeight),
        m_heightMillipoints(std::llround(pageHeight * 1000)) {}

  // False when the page holds a text this writer cannot hold.
  bool add(const Page& page) {
    m_out.clear();
    m_inText = false;
    m_font = nullptr;
    m_lineWidth = -1;
    m_strokeColor = m_fillColor = 0; // a page starts in black
    for (const Item& item : page.items) {
      switch (item.kind) {
      case Item::Kind::Text:
        if (!text(item))
          return false;
        break;
      case Item::Kind::Line:
        if (item.lineWidth < 0)
          break;
        endText();
        stroke(item.lineWidth);
        strokeColor(item.color);
        point(item.rect.x, item.rect.y);
        m_out += " m ";
        point(item.rect.x + item.rect.width, item.rect.y + item.rect.height);
        m_out += " l S\n";
        break;
      case Item::Kind::Box: {
        const bool sides = item.lineWidth >= 0;
        if (!sides && !item.filled)
          break;
        endText();
        if (sides) {
          stroke(item.lineWidth);
          strokeColor(item.color);
        }
        if (item.filled)
          fillColor(item.fillColor);
        point(item.rect.x, item.rect.y + item.rect.height);
        m_out += ' ';
        appendNumber(m_out, item.rect.width * kPointsPerMil);
        m_out += ' ';
        appendNumber(m_out, item.rect.height * kPointsPerMil);
        m_out += !item.filled ? " re S\n" : sides ? " re B\n" : " re f\n";
        break;
      }
      }
    }
    endText();
    return true;
  }

  std::string& contents() { return m_out; }
  // What the pages added so far used of each face.
  const std::vector<FaceGlyphs>& used() const { return m_used; }

private:
  void point(double xMils, double yMils) {
    appendNumber(m_out, xMils * kPointsPerMil);
    m_out += ' ';
    appendNumber(m_out, m_height - yMils * kPointsPerMil);
  }

  void stroke(Mils width) {
    // Width 0 is the device's thinnest line, as PDF has it too.
    const double points = std::max(width, 0) * kPointsPerMil;
    if (points == m_lineWidth)
      return;
    m_lineWidth = points;
    appendNumber(m_out, points);
    m_out += " w\n";
  }

  static void appendColor(std::string& out, std::uint32_t rgb) {
    for (const int shift : {16, 8, 0}) {
      appendNumber(out, double((rgb >> shift) & 0xff) / 255.0);
      out += ' ';
    }
  }
  void strokeColor(std::uint32_t rgb) {
    if (rgb == m_strokeColor)
      return;
    m_strokeColor = rgb;
    appendColor(m_out, rgb);
    m_out += "RG\n";
  }
  // Texts and fills.
  void fillColor(std::uint32_t rgb) {
    if (rgb == m_fillColor)
      return;
    m_fillColor = rgb;
    appendColor(m_out, rgb);
    m_out += "rg\n";
  }

  void beginText() {
    if (m_inText)
      return;
    m_out += "BT\n";
    m_inText = true;
    m_font = nullptr;
    m_textX = m_textY = 0;
  }
  void endText() {
    if (!m_inText)
      return;
    m_out += "ET\n";
    m_inText = false;
  }

  bool text(const Item& item) {
    const std::optional<detail::PlacedText> placed = m_placer.place(item);
    if (!placed)
      return true;
    if (!placed->byGlyphs)
      return false;
    int& number = m_faceOf[placed->font];
    if (number == 0)
      number = m_faces.number(*placed->font);
    if (std::size_t(number) > m_used.size())
      m_used.resize(std::size_t(number));
    FaceGlyphs& used = m_used[std::size_t(number - 1)];
    for (const detail::Glyph& g : placed->glyphs) {
      if (g.id >= used.seen.size())
        used.seen.resize(std::max<std::size_t>(g.id + 1, 256));
      if (!used.seen[g.id]) {
        used.seen[g.id] = true;
        used.glyphs.emplace(g.id, g.code);
      }
    }

    if (placed->cut) {
      endText();
      m_out += "q ";
      point(placed->clipX, placed->clipY + placed->clipHeight);
      m_out += ' ';
      appendNumber(m_out, placed->clipWidth * kPointsPerMil);
      m_out += ' ';
      appendNumber(m_out, placed->clipHeight * kPointsPerMil);
      m_out += " re W n\n";
    }
    fillColor(item.color);
    beginText();
    if (m_font != placed->font) {
      m_font = placed->font;
      m_out += "/F";
      appendInt(m_out, number);
      m_out += ' ';
      appendInt(m_out, std::max(placed->font->font().size, 1));
      m_out += " Tf\n";
    }
    // Each text starts where the one before did, moved by the difference: a column's steps
    // repeat from line to line, which compresses well. The positions are whole thousandths of a
    // point, so the moves add up to exactly where each text stands.
    const long long x = millipoints(placed->x);
    const long long y = m_heightMillipoints - millipoints(placed->baseline);
    appendMillipoints(m_out, x - m_textX);
    m_out += ' ';
    appendMillipoints(m_out, y - m_textY);
    m_out += " Td";
    m_textX = x;
    m_textY = y;
    appendGlyphString(m_out, placed->glyphs);
    m_out += "Tj\n";
    if (placed->font->font().underline) {
      const detail::ReportFont& f = *placed->font;
      const double thickness = f.mils(f.raw().lineThickness());
      endText();
      stroke(Mils(thickness + 0.5));
      strokeColor(item.color);
      // The rule's middle stands the font's underline position below the baseline.
      const double y = placed->baseline + f.mils(f.raw().underlinePosition());
      point(placed->x, y);
      m_out += " m ";
      point(placed->x + placed->width, y);
      m_out += " l S\n";
    }
    if (placed->cut) {
      endText();
      m_out += "Q\n";
      // The graphics state came back.
      m_lineWidth = -1;
      m_strokeColor = m_fillColor = kUnknownColor;
    }
    return true;
  }

  detail::TextPlacer& m_placer;
  Faces& m_faces;
  std::vector<FaceGlyphs> m_used;
  // The face of each font met, by number: its sizes share one.
  std::unordered_map<const detail::ReportFont*, int> m_faceOf;
  double m_height;
  long long m_heightMillipoints;
  std::string m_out;
  bool m_inText = false;
  const detail::ReportFont* m_font = nullptr;
  long long m_textX = 0, m_textY = 0; // where the last text started, in millipoints
  double m_lineWidth = -1;
  static constexpr std::uint32_t kUnknownColor = 0xff000000u;
  std::uint32_t m_strokeColor = 0, m_fillColor = 0;
};

// "Liberation Sans", bold -> "LiberationSans-Bold".
std::string postScriptName(const detail::ReportFont& font) {
  std::string name;
  for (const QChar c : font.raw().familyName())
    if (c.isLetterOrNumber() && c.unicode() < 0x80)
      name += char(c.unicode());
  if (name.empty())
    name = "Font";
  const bool bold = font.font().bold, italic = font.font().italic;
  if (bold || italic)
    name += std::string("-") + (bold ? "Bold" : "") + (italic ? "Italic" : "");
  return name;
}

// The objects of one embedded font; false when it cannot be embedded.
bool writeFont(PdfFile& pdf, int object, const detail::ReportFont& font, const UsedFont& used,
               int index) {
  std::set<quint32> ids;
  for (const auto& [id, code] : used.glyphs)
    ids.insert(id);
  const QByteArray subset = detail::trueTypeSubset(font.raw(), ids);
  const detail::TrueTypeFacts facts = detail::trueTypeFacts(font.raw());
  if (subset.isEmpty() || facts.unitsPerEm <= 0)
    return false;
  const auto thousandths = [&facts](double units) { return units * 1000.0 / facts.unitsPerEm; };

  // A subset's name starts with six capitals of its own.
  std::string tag = "AAAAAA";
  for (int i = 5, n = index; i >= 0 && n > 0; --i, n /= 26)
    tag[std::size_t(i)] = char('A' + n % 26);
  const std::string name = tag + "+" + postScriptName(font);

  const int descendant = pdf.reserve();
  const int descriptor = pdf.reserve();
  const int file = pdf.reserve();
  const int toUnicode = pdf.reserve();

  std::string& out = pdf.out();
  pdf.begin(object);
  out += "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[" +
         std::to_string(descendant) + " 0 R]/ToUnicode " + std::to_string(toUnicode) + " 0 R>>\n";
  pdf.end();

  pdf.begin(descendant);
  out += "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name +
         "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
         std::to_string(descriptor) + " 0 R/CIDToGIDMap/Identity/W[";
  for (const quint32 id : ids) {
    appendInt(out, id);
    out += '[';
    appendNumber(out, thousandths(font.advanceUnits(id)));
    out += ']';
  }
  out += "]>>\n";
  pdf.end();

  pdf.begin(descriptor);
  out += "<</Type/FontDescriptor/FontName/" + name + "/Flags " +
         std::to_string(4 + (font.font().italic ? 64 : 0)) + "/FontBBox[";
  for (const int v : {facts.xMin, facts.yMin, facts.xMax, facts.yMax}) {
    appendNumber(out, thousandths(v));
    out += ' ';
  }
  out += "]/ItalicAngle ";
  out += font.font().italic ? "-12" : "0";
  out += "/Ascent ";
  appendNumber(out, thousandths(facts.ascender));
  out += "/Descent ";
  appendNumber(out, thousandths(facts.descender));
  out += "/CapHeight ";
  appendNumber(out, thousandths(facts.ascender));
  out += "/StemV ";
  out += font.font().bold ? "120" : "80";
  out += "/FontFile2 " + std::to_string(file) + " 0 R>>\n";
  pdf.end();

  if (!pdf.stream(file, subset.toStdString(), "/Length1 " + std::to_string(subset.size())))
    return false;

  // Which characters each glyph shows, so a reader can copy and search the texts.
  std::string cmap = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                     "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
  auto glyph = used.glyphs.begin();
  while (glyph != used.glyphs.end()) {
    const std::size_t chunk =
        std::min<std::size_t>(100, std::size_t(std::distance(glyph, used.glyphs.end())));
    cmap += std::to_string(chunk) + " beginbfchar\n";
    for (std::size_t i = 0; i < chunk; ++i, ++glyph)
      cmap += "<" + hex4(glyph->first) + "><" + utf16Hex(glyph->second) + ">\n";
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  return pdf.stream(toUnicode, cmap);
}

// A text string of the document information: UTF-16BE with its byte order mark.
std::string infoString(const std::string& text) {
  std::string out = "<FEFF";
  const std::string utf8 = detail::validUtf8(text);
  for (const uint code : QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4())
    out += utf16Hex(char32_t(code));
  return out + ">";
}

// What became of a PDF written directly.
enum class Direct { Written, NeedsPainter, Failed };

// A page's size in points, turned as the document is.
struct PageSize {
  double width = 0;
  double height = 0;
};

PageSize pageSize(const Document& doc) {
  const Mils shortSide = std::min(doc.pageWidth, doc.pageHeight);
  const Mils longSide = std::max(doc.pageWidth, doc.pageHeight);
  return {(doc.landscape ? longSide : shortSide) * kPointsPerMil,
          (doc.landscape ? shortSide : longSide) * kPointsPerMil};
}

std::string mediaBox(const PageSize& size) {
  std::string box = "[0 0 ";
  appendNumber(box, size.width);
  box += ' ';
  appendNumber(box, size.height);
  box += ']';
  return box;
}

// The pages' contents, made and deflated on several threads, each taking the next page not yet
// taken, at most a window of pages ahead of the one taken next; they are taken in order as they
// come. Whatever way the writing ends, the threads end first.
class PageMaker {
public:
  PageMaker(const Document& doc, Faces& faces, double pageHeight)
      : m_doc(doc), m_faces(faces), m_height(pageHeight), m_pageCount(doc.pages.size()),
        m_threads(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4)),
        m_window(16 * m_threads), m_made(m_window), m_used(m_threads) {
    for (std::size_t t = 0; t < m_threads && t < std::max<std::size_t>(m_pageCount, 1); ++t)
      m_pool.emplace_back([this, t] { work(t); });
  }
  ~PageMaker() { stop(); }
  PageMaker(const PageMaker&) = delete;
  PageMaker& operator=(const PageMaker&) = delete;

  // The deflated contents of page `index`, the pages taken in order; false when the threads
  // stopped before they made it.
  bool take(std::size_t index, std::string& packed) {
    {
      std::unique_lock lock(m_mutex);
      Made& slot = m_made[index % m_window];
      m_changed.wait(lock, [&] { return slot.ready || m_stop; });
      if (!slot.ready)
        return false;
      packed.swap(slot.packed);
      slot.ready = false;
      ++m_taken;
    }
    m_changed.notify_all();
    return true;
  }

  // Ends the threads: what one of them threw is thrown again, and a page this writer cannot
  // hold gives NeedsPainter.
  Direct finish() {
    stop();
    if (m_thrown)
      std::rethrow_exception(m_thrown);
    return m_failed;
  }

  // The glyphs of each face the pages used, by thread (once the threads have ended).
  const std::vector<std::vector<FaceGlyphs>>& used() const { return m_used; }

private:
  struct Made {
    bool ready = false;
    std::string packed;
  };

  void stop() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_pool)
      if (t.joinable())
        t.join();
  }

  // The next page for a thread to make; false when there is none left or the threads stop.
  bool nextPage(std::size_t& index) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock,
                   [&] { return m_stop || m_next >= m_pageCount || m_next < m_taken + m_window; });
    if (m_stop || m_next >= m_pageCount)
      return false;
    index = m_next++;
    return true;
  }

  // A made page into its slot, or the threads stopped when it could not be made.
  void deliver(std::size_t index, bool made, std::string& packed) {
    std::lock_guard lock(m_mutex);
    if (!made) {
      if (m_failed == Direct::Written)
        m_failed = Direct::NeedsPainter;
      m_stop = true;
    } else {
      Made& slot = m_made[index % m_window];
      slot.packed.swap(packed);
      slot.ready = true;
    }
    m_changed.notify_all();
  }

  void work(std::size_t thread) {
    detail::TextPlacer placer;
    PageContents contents(placer, m_faces, m_height);
    std::string packed;
    try {
      for (std::size_t index = 0; nextPage(index);) {
        Page copied;
        const Page* page = nullptr;
        if (m_doc.pages.spilled()) {
          copied = m_doc.pages.copy(index);
          page = &copied;
        } else {
          page = &m_doc.pages[index];
        }
        const bool drawn = contents.add(*page);
        const bool packedOk = drawn && deflated(contents.contents(), packed);
        deliver(index, drawn && packedOk, packed);
      }
    } catch (...) {
      std::lock_guard lock(m_mutex);
      if (!m_thrown)
        m_thrown = std::current_exception();
      m_stop = true;
      m_changed.notify_all();
    }
    m_used[thread] = contents.used();
  }

  const Document& m_doc;
  Faces& m_faces;
  const double m_height;
  const std::size_t m_pageCount;
  const std::size_t m_threads;
  const std::size_t m_window;
  std::vector<Made> m_made;
  std::vector<std::vector<FaceGlyphs>> m_used;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::size_t m_next = 0, m_taken = 0;
  bool m_stop = false;
  Direct m_failed = Direct::Written; // or why the threads stopped
  std::exception_ptr m_thrown;
  std::vector<std::thread> m_pool; // last: its threads use every member above
};

// Each page's object and contents, in order, as the threads make them; `pageObjects` gets the
// pages' objects.
Direct writePages(PdfFile& pdf, PageMaker& maker, std::size_t pageCount, const std::string& box,
                  int pages, int resources, std::vector<int>& pageObjects) {
  pageObjects.reserve(pageCount);
  std::string packed;
  for (std::size_t index = 0; index < pageCount && maker.take(index, packed); ++index) {
    const int object = pdf.reserve();
    const int stream = pdf.reserve();
    pageObjects.push_back(object);
    pdf.begin(object);
    pdf.out() += "<</Type/Page/Parent " + std::to_string(pages) + " 0 R/MediaBox" + box +
                 "/Resources " + std::to_string(resources) + " 0 R/Contents " +
                 std::to_string(stream) + " 0 R>>\n";
    pdf.end();
    pdf.deflatedStream(stream, packed);
    if (!pdf.flush())
      return Direct::Failed;
  }
  return maker.finish();
}

// The fonts, in the order the pages first used them, each with the glyphs every thread met, and
// the resources' entries naming them; false when one cannot be embedded.
bool writeFonts(PdfFile& pdf, const Faces& faces, const std::vector<std::vector<FaceGlyphs>>& used,
                std::string& fontResources) {
  detail::TextPlacer placer;
  std::vector<UsedFont> fonts(faces.fonts().size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    fonts[i].font = &placer.font(faces.fonts()[i]);
    fonts[i].resource = "F" + std::to_string(i + 1);
    for (const std::vector<FaceGlyphs>& byThread : used)
      if (i < byThread.size())
        fonts[i].glyphs.insert(byThread[i].glyphs.begin(), byThread[i].glyphs.end());
  }
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const int object = pdf.reserve();
    if (!writeFont(pdf, object, *fonts[i].font, fonts[i], int(i)))
      return false;
    fontResources += "/" + fonts[i].resource + " " + std::to_string(object) + " 0 R";
  }
  return true;
}

// The page tree: every page, in order.
bool writePageTree(PdfFile& pdf, int pages, const std::vector<int>& pageObjects) {
  pdf.begin(pages);
  pdf.out() += "<</Type/Pages/Count " + std::to_string(pageObjects.size()) + "/Kids[";
  for (const int page : pageObjects) {
    pdf.out() += std::to_string(page) + " 0 R ";
    if (!pdf.flush())
      return false;
  }
  pdf.out() += "]>>\n";
  pdf.end();
  return true;
}

// The document's information: its title and when it was made.
void writeInfo(PdfFile& pdf, int info, const Document& doc) {
  pdf.begin(info);
  pdf.out() += "<</Title" + infoString(doc.procedureName) + "/CreationDate(D:" +
               QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toStdString() + ")>>\n";
  pdf.end();
}

// The PDF written page by page to `file`.
Direct directPdf(const Document& doc, std::FILE* file) {
  const PageSize size = pageSize(doc);
  PdfFile pdf(file);
  const int catalog = pdf.reserve();
  const int pages = pdf.reserve();
  const int info = pdf.reserve();
  const int resources = pdf.reserve();

  Faces faces;
  std::vector<int> pageObjects;
  {
    PageMaker maker(doc, faces, size.height);
    if (Direct d =
            writePages(pdf, maker, doc.pages.size(), mediaBox(size), pages, resources, pageObjects);
        d != Direct::Written)
      return d;
    std::string fontResources;
    if (!writeFonts(pdf, faces, maker.used(), fontResources))
      return Direct::NeedsPainter;
    pdf.begin(resources);
    pdf.out() += "<</ProcSet[/PDF/Text]/Font<<" + fontResources + ">>>>\n";
    pdf.end();
  }
  if (!writePageTree(pdf, pages, pageObjects))
    return Direct::Failed;

  pdf.begin(catalog);
  pdf.out() += "<</Type/Catalog/Pages " + std::to_string(pages) + " 0 R>>\n";
  pdf.end();
  writeInfo(pdf, info, doc);
  return pdf.finish(catalog, info) ? Direct::Written : Direct::Failed;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

Attempt writePdf(const Document& doc, const std::string& path) {
  detail::OutputFile out(path);
  // Fonts need the application's font database.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return out.failed("fonts are not available without the application");
  if (Attempt created = out.create(); !created)
    return created;
  if (std::min(doc.pageWidth, doc.pageHeight) <= 0)
    return out.failed("the pages could not be drawn");
  Direct direct = Direct::Failed;
  {
    GatedFile opened = GatedFile::openOwn(out.temporaryPath(), O_WRONLY | O_TRUNC);
    if (!opened.isOpen())
      return opened.refusedAs() ? out.failed(opened.refusal())
                                : out.failed(std::strerror(opened.error()));
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(opened.fd(), "wb"));
    if (!file)
      return out.failed(std::strerror(errno));
    opened.release(); // the stream closes it
    direct = directPdf(doc, file.get());
    if (direct == Direct::Failed)
      return out.failed(std::strerror(errno));
    if (std::fclose(file.release()) != 0)
      return out.failed(std::strerror(errno));
  }
  // What the direct writer cannot hold the painter's engine writes, over what was begun.
  if (direct == Direct::NeedsPainter)
    if (Attempt painted = writePdfThroughPainter(doc, out); !painted)
      return painted;
  return out.commit();
}

} // namespace ptl::reporting

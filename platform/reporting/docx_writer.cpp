// A report as a Word document: a small WordprocessingML package of our own. Each printed line is
// a paragraph in Arial 8 whose texts are separated by tabs, with a tab stop where each item
// stood on the page (left, right, centred or on the decimal point, as the item was aligned), so
// the columns line up as they did on paper; a rule across the page is a thin paragraph with a
// border under it, as long as the rule was. Each page starts on a new page. The document's part
// is written page by page to a temporary file, from which the package takes it.

#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include "platform/base/picture.h"
#include "platform/base/store_files.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ptl::reporting {

namespace {

// Word measures in twentieths of a point: 1440 to the inch.
int twips(double mils) {
  return static_cast<int>(std::lround(mils * 1.44));
}

// Every text is written in Arial 8, but a figure the page prints smaller to fit its room
// (Item::fittedPoints) is as small here: in the same room it then takes no more than on paper.
constexpr int kPoints = 8;
int pointsOf(const Item& item) {
  return item.fittedPoints > 0 ? std::min(item.fittedPoints, kPoints) : kPoints;
}

const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

const char kPackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

const char kDocumentRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Arial 8 and single lines without space between paragraphs, for the whole document; the
// paragraph styles of the tab stops follow.
const char kStylesHead[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
    R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="Arial" w:cs="Arial"/>)"
    R"(<w:sz w:val="16"/><w:szCs w:val="16"/></w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/>)"
    R"(</w:pPr></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)";

struct TabStop {
  const char* kind;
  int position; // twips from the left margin
};

class DocumentXml {
public:
  explicit DocumentXml(const Document& doc, std::FILE* out) : m_doc(doc), m_out(out) {}

  // False when the part could not be written.
  bool make() {
    margins();
    m_xml.reserve(kFlushAt + 4096);
    m_xml +=
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        "<w:body>";
    // Every page of the document starts a new page in Word, also one that shows no text.
    bool pending = false; // the page's first paragraph is still to come
    for (std::size_t p = 0; p < m_doc.pages.size(); ++p) {
      if (pending)
        paragraph(nullptr, p > 1); // the page before showed nothing
      pending = true;
      for (const detail::PrintedLine& line :
           detail::printedLines(m_doc.pages[p], static_cast<int>(p), true)) {
        const bool shown = line.rule ? rule(*line.rule, pending && p > 0)
                                     : paragraph(&line, pending && p > 0);
        if (shown)
          pending = false;
      }
      if (!flush(false))
        return false;
    }
    if (pending)
      paragraph(nullptr, m_doc.pages.size() > 1);
    if (m_paragraphs == 0)
      paragraph(nullptr, false);
    section();
    m_xml += "</w:body></w:document>";
    return flush(true);
  }

  // The styles part: the document's defaults and a paragraph style for each set of tab stops.
  std::string styles() const {
    std::vector<const std::pair<const std::string, int>*> byNumber(m_tabStyles.size());
    for (const auto& style : m_tabStyles)
      byNumber[style.second - 1] = &style;
    std::string xml = kStylesHead;
    for (const auto* style : byNumber) {
      const std::string number = std::to_string(style->second);
      xml += R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="Tabs)" + number +
             R"("><w:name w:val="Tabs )" + number +
             R"("/><w:basedOn w:val="Normal"/><w:pPr><w:tabs>)" + style->first +
             "</w:tabs></w:pPr></w:style>";
    }
    return xml + "</w:styles>";
  }

private:
  static constexpr std::size_t kFlushAt = 1 << 20;

  bool flush(bool last) {
    if (!last && m_xml.size() < kFlushAt)
      return true;
    const bool written = std::fwrite(m_xml.data(), 1, m_xml.size(), m_out) == m_xml.size();
    m_xml.clear();
    return written && (!last || std::fflush(m_out) == 0);
  }

  // The text area starts where the leftmost text stood and below the highest one.
  void margins() {
    Mils left = m_doc.pageWidth, right = 0, top = m_doc.pageHeight;
    bool any = false;
    for (const Page& page : m_doc.pages)
      for (const Item& item : page.items) {
        if (item.kind != Item::Kind::Text)
          continue;
        const bool holdsValue = std::holds_alternative<Number>(item.value) ||
                                std::holds_alternative<DateValue>(item.value);
        if (!holdsValue && detail::trimmedView(item.text).empty())
          continue;
        any = true;
        left = std::min(left, item.rect.x);
        right = std::max(right, item.rect.x + item.rect.width);
        top = std::min(top, item.rect.y);
      }
    if (!any)
      left = right = top = 0;
    m_left = std::clamp(left, Mils(0), m_doc.pageWidth / 2);
    m_right = std::clamp(m_doc.pageWidth - right, Mils(0), Mils(1000));
    m_top = std::clamp(top, Mils(0), Mils(1000));
  }

  // A rule: a paragraph two points high with a border under it, indented to the rule's ends.
  bool rule(const Item& line, bool newPage) {
    ++m_paragraphs;
    const int left = std::max(0, twips(line.rect.x - m_left));
    const int right = std::max(0, twips(m_doc.pageWidth - m_right - line.rect.x - line.rect.width));
    // Borders are measured in eighths of a point, from a quarter point to six.
    const int eighths = std::clamp(
        static_cast<int>(std::lround(std::max(line.lineWidth, 0) * 72.0 / 1000.0 * 8)), 2, 48);
    m_xml += "<w:p><w:pPr>";
    if (newPage)
      m_xml += "<w:pageBreakBefore/>";
    m_xml += R"(<w:pBdr><w:bottom w:val="single" w:sz=")" + std::to_string(eighths) +
             R"(" w:space="0" w:color="auto"/></w:pBdr>)"
             R"(<w:spacing w:before="0" w:after="0" w:line="40" w:lineRule="exact"/>)"
             R"(<w:ind w:left=")" +
             std::to_string(left) + R"(" w:right=")" + std::to_string(right) +
             R"("/><w:rPr><w:sz w:val="4"/></w:rPr></w:pPr></w:p>)";
    return true;
  }

  TabStop stop(const Item& item) const {
    const double x = item.rect.x - m_left;
    const double right = x + item.rect.width;
    switch (item.align) {
    case Align::Left:
      return {"left", twips(x)};
    case Align::Right:
      return {"right", twips(right)};
    case Align::Center:
      return {"center", twips(x + item.rect.width / 2.0)};
    case Align::Decimal: {
      const Picture picture = Picture::parse(item.format);
      if (item.format.empty() || picture.kind != Picture::Kind::Number)
        return {"right", twips(right)};
      // Arial's digits and point, in twips: 556 and 278 thousandths of the size.
      const double size = pointsOf(item) * 20.0;
      const double point = picture.places > 0 ? (picture.places * 0.556 + 0.278) * size : 0.0;
      return {"decimal", static_cast<int>(std::lround(twips(right) - point))};
    }
    }
    return {"left", twips(x)};
  }

  // One paragraph: a printed line's texts, or an empty one. False when the line shows nothing.
  bool paragraph(const detail::PrintedLine* line, bool newPage) {
    m_shown.clear();
    if (line)
      for (const Item* item : line->items)
        if (const std::string_view text = detail::trimmedView(item->text); !text.empty())
          m_shown.emplace_back(item, text);
    if (line && m_shown.empty())
      return false;
    ++m_paragraphs;
    m_xml += "<w:p>";
    // The tab stops, as the key of the paragraph style that holds them.
    std::string& stops = m_stops;
    stops.clear();
    int last = -1;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
      TabStop s = stop(*m_shown[i].first);
      // A left-aligned text at the margin needs no tab.
      if (i == 0 && s.position == 0 && m_shown[i].first->align == Align::Left) {
        m_firstAtMargin = true;
        last = 0;
        continue;
      }
      if (i == 0)
        m_firstAtMargin = false;
      // Stops must rise from item to item, or a tab would skip a text's place.
      s.position = std::max(s.position, last + 1);
      last = s.position;
      stops += R"(<w:tab w:val=")";
      stops += s.kind;
      stops += R"(" w:pos=")";
      stops += std::to_string(s.position);
      stops += R"("/>)";
    }
    if (newPage || !stops.empty()) {
      m_xml += "<w:pPr>";
      if (!stops.empty()) {
        m_xml += R"(<w:pStyle w:val="Tabs)";
        m_xml += std::to_string(tabStyle(stops));
        m_xml += R"("/>)";
      }
      if (newPage)
        m_xml += "<w:pageBreakBefore/>";
      m_xml += "</w:pPr>";
    }
    // Texts of one look share a run.
    int look = -1;
    int lookPoints = kPoints;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
      const Font& font = m_shown[i].first->font;
      const int points = pointsOf(*m_shown[i].first);
      const int itemLook =
          font.bold | font.italic << 1 | font.underline << 2 | (points != kPoints) << 3;
      if (itemLook != look || points != lookPoints) {
        if (look >= 0)
          m_xml += "</w:r>";
        look = itemLook;
        lookPoints = points;
        m_xml += "<w:r>";
        if (look != 0) {
          m_xml += "<w:rPr>";
          if (font.bold)
            m_xml += "<w:b/>";
          if (font.italic)
            m_xml += "<w:i/>";
          if (font.underline)
            m_xml += R"(<w:u w:val="single"/>)";
          if (points != kPoints) // half points
            m_xml += R"(<w:sz w:val=")" + std::to_string(points * 2) + R"("/>)";
          m_xml += "</w:rPr>";
        }
      }
      if (i > 0 || !m_firstAtMargin)
        m_xml += "<w:tab/>";
      m_xml += R"(<w:t xml:space="preserve">)";
      detail::appendXmlEscaped(m_xml, m_shown[i].second);
      m_xml += "</w:t>";
    }
    if (look >= 0)
      m_xml += "</w:r>";
    m_xml += "</w:p>";
    return true;
  }

  // The number of the paragraph style with these tab stops: lines of one band share one.
  int tabStyle(const std::string& stops) {
    const auto [at, added] =
        m_tabStyles.try_emplace(stops, static_cast<int>(m_tabStyles.size()) + 1);
    return at->second;
  }

  void section() {
    m_xml += R"(<w:sectPr><w:pgSz w:w=")" + std::to_string(twips(m_doc.pageWidth)) + R"(" w:h=")" +
             std::to_string(twips(m_doc.pageHeight)) + '"';
    if (m_doc.landscape)
      m_xml += R"( w:orient="landscape")";
    m_xml += R"(/><w:pgMar w:top=")" + std::to_string(twips(m_top)) + R"(" w:right=")" +
             std::to_string(twips(m_right)) + R"(" w:bottom="360" w:left=")" +
             std::to_string(twips(m_left)) +
             R"(" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>)";
  }

  const Document& m_doc;
  std::FILE* m_out;
  std::string m_xml;
  std::vector<std::pair<const Item*, std::string_view>> m_shown;
  std::string m_stops;
  bool m_firstAtMargin = false;
  std::unordered_map<std::string, int> m_tabStyles;
  Mils m_left = 0, m_right = 0, m_top = 0;
  int m_paragraphs = 0;
};

std::string zipMessage(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

} // namespace

Attempt writeDocx(const Document& doc, const std::string& path) {
  detail::OutputFile out(path);
  if (Attempt created = out.create(); !created)
    return created;
  // The document's part waits in a temporary file (gone when closed) until the package takes it.
  std::error_code noTemporaryFolder;
  GatedFile unnamed =
      GatedFile::makeUnnamed(std::filesystem::temp_directory_path(noTemporaryFolder).string());
  if (!unnamed.isOpen())
    return out.failed(std::strerror(unnamed.error()));
  std::FILE* part = ::fdopen(unnamed.fd(), "w+b");
  if (!part)
    return out.failed(std::strerror(errno));
  unnamed.release(); // the stream closes it
  DocumentXml xml(doc, part);
  if (!xml.make()) {
    const std::string why = std::strerror(errno);
    std::fclose(part);
    return out.failed(why);
  }
  const std::string styles = xml.styles();
  std::rewind(part);
  int code = 0;
  zip_t* zip = zip_open(out.temporaryPath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) {
    std::fclose(part);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    return out.failed(zipMessage(error));
  }
  // The parts stay alive until the archive is closed: libzip reads them then.
  const struct {
    const char* name;
    const void* data;
    std::size_t size;
  } parts[] = {
      {"[Content_Types].xml", kContentTypes, sizeof kContentTypes - 1},
      {"_rels/.rels", kPackageRelations, sizeof kPackageRelations - 1},
      {"word/_rels/document.xml.rels", kDocumentRelations, sizeof kDocumentRelations - 1},
      {"word/styles.xml", styles.data(), styles.size()},
      {"word/document.xml", nullptr, 0},
  };
  for (const auto& part_ : parts) {
    // The document's part from its file, which the archive closes.
    zip_source_t* source = part_.data ? zip_source_buffer(zip, part_.data, part_.size, 0)
                                      : zip_source_filep(zip, std::exchange(part, nullptr), 0, -1);
    const zip_int64_t index =
        source ? zip_file_add(zip, part_.name, source, ZIP_FL_ENC_UTF_8) : -1;
    // The fastest deflate: report lines compress well at any level.
    if (index < 0 ||
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0) {
      if (source && index < 0)
        zip_source_free(source);
      const std::string why = zip_strerror(zip);
      zip_discard(zip);
      if (part)
        std::fclose(part);
      return out.failed(why);
    }
  }
  if (zip_close(zip) != 0) {
    const std::string why = zip_strerror(zip);
    zip_discard(zip);
    return out.failed(why);
  }
  return out.commit();
}

} // namespace ptl::reporting

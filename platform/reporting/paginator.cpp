#include "platform/reporting/paginator.h"

#include "platform/base/picture.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace ptl::reporting {

Mils lineHeight(int points) {
  return points * 1200 / 72;
}

// A digit of Arial is 0.556 of the font's size wide.
Mils characterWidth(int points) {
  return points * 556 / 72;
}

namespace {

// Room for a letter of a text whose width nothing gives: the widest letters and signs ("W", "%",
// "M") take all of the font's size but a little; bold a little more.
Mils letterWidth(int points, bool bold) {
  return points * (bold ? 1060 : 1020) / 72;
}

std::size_t characters(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string format(const std::string& picture) {
  std::string f = trimmed(picture);
  if (!f.empty() && f.front() == '@')
    f.erase(0, 1);
  return f;
}

class Layout {
public:
  Layout(const ReportModel& model, Paper paper) : m_model(model), m_report(*model.report) {
    m_doc.title = m_report.title();
    m_doc.procedureName = m_report.procedureName();
    m_doc.offersWordAndExcel = m_report.offersWordAndExcel;
    m_doc.landscape = m_report.page.landscape;
    m_doc.pageWidth = m_doc.landscape ? paper.height : paper.width;
    m_doc.pageHeight = m_doc.landscape ? paper.width : paper.height;
  }

  Document run() {
    const Rect& area = m_report.page.area;
    const Mils bottom = area.y + area.height;
    for (const PrintedBand& band : m_model.bands) {
      if (band.height <= 0)
        continue;
      if (m_doc.pages.empty())
        startPage();
      if (band.column == 0 || !m_inRow) {
        finishRow();
        if (m_y + band.height > bottom && m_pageHasBands)
          startPage();
        m_rowTop = m_y;
        m_rowHeight = band.height;
        m_inRow = true;
      } else if (m_rowTop + band.height > bottom && m_pageHasBands) {
        finishRow();
        startPage();
        m_rowTop = m_y;
        m_rowHeight = band.height;
        m_inRow = true;
      } else {
        m_rowHeight = std::max(m_rowHeight, band.height);
      }
      place(band, area.x + band.x, m_rowTop, m_rowItems);
      m_pageHasBands = true;
      m_y = m_rowTop + m_rowHeight;
    }
    finishRow();
    if (m_doc.pages.empty())
      startPage();
    finishPage();
    return std::move(m_doc);
  }

private:
  Page& page() { return m_doc.pages.back(); }

  void startPage() {
    finishRow();
    if (!m_doc.pages.empty())
      finishPage();
    m_doc.pages.emplace_back();
    ++m_pageNumber;
    const Rect& h = m_report.page.header;
    std::vector<std::size_t> items;
    place(m_model.pageHeader, h.x, h.y, items);
    numberLines(items);
    m_y = m_report.page.area.y;
    m_inRow = false;
    m_pageHasBands = false;
  }

  void finishPage() {
    const Rect& f = m_report.page.footer;
    std::vector<std::size_t> items;
    place(m_model.pageFooter, f.x, f.y, items);
    numberLines(items);
  }

  void finishRow() {
    numberLines(m_rowItems);
    m_rowItems.clear();
    m_inRow = false;
  }

  // Texts at about the same height form one printed line; lines are numbered top to bottom.
  void numberLines(std::vector<std::size_t>& items) {
    if (items.empty())
      return;
    auto& all = page().items;
    std::sort(items.begin(), items.end(), [&](std::size_t a, std::size_t b) {
      const Rect &ra = all[a].rect, &rb = all[b].rect;
      return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
    });
    Mils lineTop = 0;
    Mils tolerance = 0;
    bool first = true;
    for (std::size_t i : items) {
      Item& item = all[i];
      if (first || item.rect.y >= lineTop + tolerance) {
        if (!first)
          ++m_line;
        first = false;
        lineTop = item.rect.y;
        tolerance = std::max<Mils>(item.rect.height / 2, 1);
      }
      item.line = m_line;
    }
    ++m_line;
  }

  Font fontOf(const Control& c) const {
    Font f = m_report.font;
    if (!c.font().empty())
      f.name = c.font();
    if (c.pointSize() > 0)
      f.size = c.pointSize();
    f.bold = f.bold || c.isBold();
    f.italic = f.italic || c.isItalic();
    f.underline = f.underline || c.isUnderlined();
    return f;
  }

  // The controls of a printed band at (left, top); the texts' indexes go to `texts`.
  void place(const PrintedBand& band, Mils left, Mils top, std::vector<std::size_t>& texts) {
    if (!band.band)
      return;
    for (const Control& c : band.band->controls()) {
      if (!band.shows(c))
        continue;
      Item item;
      item.rect = c.rect();
      item.rect.x += left;
      item.rect.y += top;
      item.font = fontOf(c);
      item.align = c.alignment();
      switch (c.kind()) {
      case Control::Kind::Line:
      case Control::Kind::Box:
        item.kind = c.kind() == Control::Kind::Line ? Item::Kind::Line : Item::Kind::Box;
        item.lineWidth = c.penWidth();
        page().items.push_back(std::move(item));
        continue;
      case Control::Kind::Drawing:
        if (const std::vector<Item>* drawn = band.drawnBy(c))
          for (Item d : *drawn) {
            d.rect.x += item.rect.x;
            d.rect.y += item.rect.y;
            page().items.push_back(std::move(d));
          }
        continue;
      case Control::Kind::Text:
        item.text = c.text();
        break;
      case Control::Kind::PageNumber:
        item.text = formatNumber(c.picture(), m_pageNumber, 0);
        item.value = Number(m_pageNumber);
        item.format = format(c.picture());
        break;
      case Control::Kind::Field:
      case Control::Kind::Total: {
        const Cell* cell = band.cell(c);
        if (!cell)
          continue;
        item.text = std::string(cell->text);
        item.value = cell->value();
        if (cell->kind == Cell::Kind::Number || cell->kind == Cell::Kind::Date)
          item.format = format(c.picture());
        break;
      }
      }
      if (item.rect.height <= 0)
        item.rect.height = lineHeight(item.font.size);
      if (item.rect.width <= 0) {
        std::size_t chars = characters(item.text);
        if (c.kind() != Control::Kind::Text && !c.picture().empty()) {
          const int w = Picture::parse(c.picture()).width();
          chars = w > 0 ? static_cast<std::size_t>(w) : std::max<std::size_t>(chars, 10);
        }
        // Digits are all one width; letters are not, and a text cut short at its rectangle's
        // edge loses what the reader needs: a text left to grow takes the width of wide letters.
        const bool words = item.align == Align::Left && !std::holds_alternative<Number>(item.value);
        item.rect.width = static_cast<Mils>(std::max<std::size_t>(chars, 1)) *
                          (words ? letterWidth(item.font.size, item.font.bold)
                                 : characterWidth(item.font.size));
      }
      texts.push_back(page().items.size());
      page().items.push_back(std::move(item));
    }
  }

  const ReportModel& m_model;
  const Report& m_report;
  Document m_doc;
  int m_pageNumber = 0;
  int m_line = 0;
  Mils m_y = 0;
  Mils m_rowTop = 0;
  Mils m_rowHeight = 0;
  bool m_inRow = false;
  bool m_pageHasBands = false;
  std::vector<std::size_t> m_rowItems;
};

} // namespace

Document paginate(const ReportModel& model, Paper paper) {
  if (!model.report)
    throw std::logic_error("a band model without its report cannot be laid out");
  return Layout(model, paper).run();
}

} // namespace ptl::reporting

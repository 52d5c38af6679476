#include "platform/reporting/paginator.h"

#include "platform/base/picture.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <unordered_map>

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

// What a control of a band prints, made once: the item with everything that does not change
// from print to print, and what its width takes when the declaration gives none.
struct Prototype {
  const Control* control = nullptr;
  Item item;
  bool hasPicture = false;
  Picture picture;
  int pictureWidth = 0; // characters; 0 when the picture gives none
};

} // namespace

class Paginator::Layout {
public:
  Layout(const Report& report, Document& doc, Paper paper) : m_report(report), m_doc(doc) {
    m_doc.title = m_report.title();
    m_doc.procedureName = m_report.procedureName();
    m_doc.offersWordAndExcel = m_report.offersWordAndExcel;
    m_doc.landscape = m_report.page.landscape;
    m_doc.pageWidth = m_doc.landscape ? paper.height : paper.width;
    m_doc.pageHeight = m_doc.landscape ? paper.width : paper.height;
  }

  void pageBands(const PrintedBand& header, const PrintedBand& footer) {
    m_header = header;
    m_footer = footer;
  }

  void add(const PrintedBand& band) {
    if (band.height <= 0)
      return;
    const Rect& area = m_report.page.area;
    const Mils bottom = area.y + area.height;
    if (!m_pageOpen)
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

  void end() {
    finishRow();
    if (!m_pageOpen)
      startPage();
    finishPage();
  }

  std::function<void(std::size_t)> told;

private:
  void startPage() {
    finishRow();
    if (m_pageOpen)
      finishPage();
    m_pageOpen = true;
    ++m_pageNumber;
    const Rect& h = m_report.page.header;
    std::vector<std::size_t> items;
    place(m_header, h.x, h.y, items);
    numberLines(items);
    m_y = m_report.page.area.y;
    m_inRow = false;
    m_pageHasBands = false;
  }

  void finishPage() {
    const Rect& f = m_report.page.footer;
    std::vector<std::size_t> items;
    place(m_footer, f.x, f.y, items);
    numberLines(items);
    m_itemsAPage = std::max(m_itemsAPage, m_page.items.size());
    m_doc.pages.push_back(std::move(m_page));
    m_page = Page{};
    m_page.items.reserve(m_itemsAPage);
    m_pageOpen = false;
    if (told)
      told(m_doc.pages.size());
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
    auto& all = m_page.items;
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

  const std::vector<Prototype>& prototypes(const Band& band) {
    auto found = m_prototypes.find(&band);
    if (found != m_prototypes.end())
      return found->second;
    std::vector<Prototype> made;
    for (const Control& c : band.controls()) {
      Prototype p;
      p.control = &c;
      Item& item = p.item;
      item.rect = c.rect();
      item.font = fontOf(c);
      item.align = c.alignment();
      item.column = c.columnKey();
      if (item.rect.height <= 0)
        item.rect.height = lineHeight(item.font.size);
      switch (c.kind()) {
      case Control::Kind::Line:
      case Control::Kind::Box:
        item.kind = c.kind() == Control::Kind::Line ? Item::Kind::Line : Item::Kind::Box;
        item.lineWidth = c.penWidth();
        item.rect.height = c.rect().height;
        break;
      case Control::Kind::Drawing:
        break;
      case Control::Kind::Text:
        item.text = c.text();
        break;
      case Control::Kind::PageNumber:
      case Control::Kind::Field:
      case Control::Kind::Total:
        item.format = format(c.picture());
        p.hasPicture = !c.picture().empty();
        if (p.hasPicture) {
          p.picture = Picture::parse(c.picture());
          p.pictureWidth = std::max(p.picture.width(), 0);
        }
        break;
      }
      made.push_back(std::move(p));
    }
    return m_prototypes.emplace(&band, std::move(made)).first->second;
  }

  // Digits are all one width; letters are not, and a text cut short at its rectangle's edge
  // loses what the reader needs: a text left to grow takes the width of wide letters.
  static Mils widthOf(const Prototype& p, const Item& item) {
    std::size_t chars = 0;
    if (p.control->kind() != Control::Kind::Text && p.hasPicture)
      chars = p.pictureWidth > 0 ? static_cast<std::size_t>(p.pictureWidth)
                                 : std::max<std::size_t>(characters(item.text), 10);
    else
      chars = characters(item.text);
    const bool words = item.align == Align::Left && !std::holds_alternative<Number>(item.value);
    return static_cast<Mils>(std::max<std::size_t>(chars, 1)) *
           (words ? letterWidth(item.font.size, item.font.bold)
                  : characterWidth(item.font.size));
  }

  // The controls of a printed band at (left, top); the texts' indexes go to `texts`.
  void place(const PrintedBand& band, Mils left, Mils top, std::vector<std::size_t>& texts) {
    if (!band.band)
      return;
    auto& items = m_page.items;
    std::size_t cell = 0; // the cells stand in the order of their controls
    for (const Prototype& p : prototypes(*band.band)) {
      const Control& c = *p.control;
      if (!band.hidden.empty() && !band.shows(c))
        continue;
      const Cell* shown = nullptr;
      switch (c.kind()) {
      case Control::Kind::Line:
      case Control::Kind::Box: {
        Item& item = items.emplace_back(p.item);
        item.rect.x += left;
        item.rect.y += top;
        continue;
      }
      case Control::Kind::Drawing:
        if (const std::vector<Item>* drawn = band.drawnBy(c))
          for (const Item& d : *drawn) {
            Item& item = items.emplace_back(d);
            item.rect.x += left + c.rect().x;
            item.rect.y += top + c.rect().y;
          }
        continue;
      case Control::Kind::Text:
      case Control::Kind::PageNumber:
        break;
      case Control::Kind::Field:
      case Control::Kind::Total:
        if (cell < band.cells.size() && band.cells[cell].control == &c)
          shown = &band.cells[cell++];
        else
          shown = band.cell(c); // out of order: not as the run makes them
        if (!shown)
          continue;
        break;
      }
      Item& item = items.emplace_back(p.item);
      item.rect.x += left;
      item.rect.y += top;
      if (c.kind() == Control::Kind::PageNumber) {
        item.text = formatNumber(p.picture, m_pageNumber, 0);
        item.value = Number(m_pageNumber);
      } else if (shown) {
        item.text.assign(shown->text.view());
        item.value = shown->value();
        if (shown->kind != Cell::Kind::Number && shown->kind != Cell::Kind::Date)
          item.format.clear();
      }
      if (item.rect.width <= 0)
        item.rect.width = widthOf(p, item);
      texts.push_back(items.size() - 1);
    }
  }

  const Report& m_report;
  Document& m_doc;
  PrintedBand m_header, m_footer;
  std::unordered_map<const Band*, std::vector<Prototype>> m_prototypes;
  Page m_page;
  bool m_pageOpen = false;
  std::size_t m_itemsAPage = 256;
  int m_pageNumber = 0;
  int m_line = 0;
  Mils m_y = 0;
  Mils m_rowTop = 0;
  Mils m_rowHeight = 0;
  bool m_inRow = false;
  bool m_pageHasBands = false;
  std::vector<std::size_t> m_rowItems;
};

Paginator::Paginator(const Report& report, Document& doc, Paper paper)
    : m_layout(std::make_unique<Layout>(report, doc, paper)) {}

Paginator::~Paginator() = default;

void Paginator::pageBands(const PrintedBand& header, const PrintedBand& footer) {
  m_layout->pageBands(header, footer);
}

void Paginator::end() {
  m_layout->end();
}

void Paginator::add(const PrintedBand& band) {
  m_layout->add(band);
}

void Paginator::onPage(std::function<void(std::size_t)> told) {
  m_layout->told = std::move(told);
}

Document paginate(const ReportModel& model, Paper paper) {
  if (!model.report)
    throw std::logic_error("a band model without its report cannot be laid out");
  Document doc;
  Paginator paginator(*model.report, doc, paper);
  paginator.pageBands(model.pageHeader, model.pageFooter);
  for (const PrintedBand& band : model.bands)
    paginator.add(band);
  paginator.end();
  return doc;
}

} // namespace ptl::reporting

#include "platform/reporting/paginator.h"

#include "platform/base/picture.h"
#include "platform/reporting/figures.h"
#include "platform/reporting/placement.h"
#include "platform/reporting/writer_support.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace ptl::reporting {

Mils lineHeight(int points) {
  return points * 1200 / 72;
}

// A digit of Arial is 0.556 of the font's size wide.
Mils characterWidth(int points) {
  return points * 556 / 72;
}

// Room for a letter of a text whose width nothing gives: the widest letters and signs ("W", "%",
// "M") take all of the font's size but a little; bold a little more.
Mils letterWidth(int points, bool bold) {
  return points * (bold ? 1060 : 1020) / 72;
}

namespace {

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
  // The printed line of its band the control stands on: the index of the first control of the
  // band at about the same height.
  std::size_t line = 0;
  // Whether anything else on its line may reach into its rectangle: a figure that is not crowded
  // and fits its rectangle needs no look at its neighbours.
  bool crowded = false;
};

// Controls whose tops lie within half a line of each other print on one line.
bool sameLine(const Rect& a, const Rect& b) {
  const Mils tolerance = std::max<Mils>(std::min(a.height, b.height) / 2, 1);
  return std::abs(a.y - b.y) < tolerance;
}

// Where a text's letters stand across its line, and how wide they are (mils).
struct Ink {
  double left = 0, right = 0, width = 0;
  bool figure = false;
};

// Bands placed last on the open page: the first of their items and where they start down it.
struct Block {
  std::size_t firstItem = 0;
  Mils top = 0;
};

} // namespace

class Paginator::Layout {
public:
  Layout(const Report& report, Document& doc, Paper paper) : m_report(report), m_doc(doc) {
    m_doc.title = m_report.title();
    m_doc.procedureName = m_report.procedureName();
    m_doc.documentName = m_report.documentName;
    if (const std::size_t at = m_doc.documentName.find("%1"); at != std::string::npos)
      m_doc.documentName.replace(at, 2, m_report.title());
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
    bool newRow = true;
    if (band.column == 0 || !m_inRow) {
      finishRow();
      if (m_y + band.height > bottom && m_pageHasBands) {
        // Headings left last on the page go over with their first line, and a group's last line
        // (with the headings over it, and the totals of inner groups under it) with the group's
        // total, where they fit with it on a page of their own.
        const bool total = isTotal(band);
        const std::optional<Block>& keep = total ? m_tail : m_headings;
        if (keep && keep->top > area.y && area.y + (m_y - keep->top) + band.height <= bottom) {
          const Block moved = moveToNextPage(*keep);
          m_tail = moved;
          if (!total)
            m_headings = moved;
        } else {
          startPage();
        }
      }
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
      newRow = false;
    }
    const std::size_t first = m_page.items.size();
    place(band, area.x + band.x, m_rowTop, m_rowItems);
    m_pageHasBands = true;
    m_y = m_rowTop + m_rowHeight;
    // What goes over with the next band where that does not fit: headings wait for their line;
    // a line, and the headings over it, for a total under it; a total for the totals under it.
    if (newRow && band.band && band.band->kind() == Band::Kind::GroupHeader) {
      if (!m_headings)
        m_headings = Block{first, m_rowTop};
      m_tail = m_headings;
      return;
    }
    if (newRow && (!isTotal(band) || !m_tail))
      m_tail = m_headings ? *m_headings : Block{first, m_rowTop};
    m_headings.reset();
  }

  void end() {
    finishRow();
    if (!m_pageOpen)
      startPage();
    finishPage();
  }

  std::function<void(std::size_t)> told;

private:
  // A group's total, or the report's.
  static bool isTotal(const PrintedBand& band) {
    return band.band && (band.band->kind() == Band::Kind::GroupFooter ||
                         band.band->kind() == Band::Kind::ReportFooter);
  }

  // The bands last placed from `block` on start the next page: their items move down the page to
  // the top of the next one's report area, and their printed lines are numbered again after the
  // next page's header. They are the last items of the open page, so the move touches no page
  // already handed to the document. Returns where they stand now.
  Block moveToNextPage(Block block) {
    auto& items = m_page.items;
    const auto from = items.begin() + static_cast<std::ptrdiff_t>(block.firstItem);
    std::vector<Item> moved(std::make_move_iterator(from), std::make_move_iterator(items.end()));
    items.erase(from, items.end());
    const Mils top = block.top;
    const Mils height = m_y - top;
    int firstLine = m_line;
    for (const Item& item : moved)
      if (item.line >= 0)
        firstLine = std::min(firstLine, item.line);
    m_line = firstLine;
    startPage();
    const Block now{items.size(), m_y};
    const Mils shift = m_y - top;
    const int renumber = m_line - firstLine;
    for (Item& item : moved) {
      item.rect.y += shift;
      if (item.line >= 0) {
        item.line += renumber;
        m_line = std::max(m_line, item.line + 1);
      }
      items.push_back(std::move(item));
    }
    m_y += height;
    m_pageHasBands = true;
    return now;
  }

  void startPage() {
    finishRow();
    m_headings.reset();
    m_tail.reset();
    if (m_pageOpen)
      finishPage();
    m_pageOpen = true;
    ++m_pageNumber;
    const Rect& h = m_report.page.header;
    std::vector<std::size_t> items;
    placePageBand(m_header, h.x, h.y, Item::Part::PageHeader, items);
    numberLines(items);
    m_y = m_report.page.area.y;
    m_inRow = false;
    m_pageHasBands = false;
  }

  void finishPage() {
    const Rect& f = m_report.page.footer;
    std::vector<std::size_t> items;
    placePageBand(m_footer, f.x, f.y, Item::Part::PageFooter, items);
    numberLines(items);
    m_itemsAPage = std::max(m_itemsAPage, m_page.items.size());
    m_doc.pages.push_back(std::move(m_page));
    m_page = Page{};
    m_page.items.reserve(m_itemsAPage);
    m_pageOpen = false;
    if (told)
      told(m_doc.pages.size());
  }

  void placePageBand(const PrintedBand& band, Mils left, Mils top, Item::Part part,
                     std::vector<std::size_t>& texts) {
    const std::size_t first = m_page.items.size();
    place(band, left, top, texts);
    for (std::size_t i = first; i < m_page.items.size(); ++i)
      m_page.items[i].part = part;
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
    for (std::size_t k = 0; k < made.size(); ++k) {
      made[k].line = k;
      for (std::size_t j = 0; j < k; ++j)
        if (sameLine(made[j].item.rect, made[k].item.rect)) {
          made[k].line = made[j].line;
          break;
        }
    }
    markCrowded(made);
    return m_prototypes.emplace(&band, std::move(made)).first->second;
  }

  // Which controls of a band others may reach into. Where the letters of each may stand across
  // its line: a fixed text where its words stand, a value anywhere in its rectangle - anywhere at
  // all without a width, which its print gives it.
  static void markCrowded(std::vector<Prototype>& made) {
    std::vector<std::optional<std::pair<double, double>>> reach(made.size());
    std::vector<char> prints(made.size(), 0);
    for (std::size_t k = 0; k < made.size(); ++k) {
      const Prototype& p = made[k];
      const Control::Kind kind = p.control->kind();
      if (kind == Control::Kind::Line || kind == Control::Kind::Box ||
          kind == Control::Kind::Drawing)
        continue;
      prints[k] = 1;
      if (kind == Control::Kind::Text && (p.item.rect.width > 0 || p.item.align == Align::Left)) {
        Ink ink;
        measure(p.item, p, ink);
        reach[k] = {ink.left, ink.right};
      } else if (kind != Control::Kind::Text && p.item.rect.width > 0) {
        reach[k] = {p.item.rect.x, p.item.rect.x + p.item.rect.width};
      }
    }
    for (std::size_t k = 0; k < made.size(); ++k)
      for (std::size_t j = 0; prints[k] && j < made.size() && !made[k].crowded; ++j) {
        if (j == k || !prints[j] || made[j].line != made[k].line)
          continue;
        const double gap = figureGap(made[k].item.font.size);
        made[k].crowded =
            !reach[k] || !reach[j] ||
            (reach[j]->first < reach[k]->second + gap && reach[j]->second + gap > reach[k]->first);
      }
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
           (words ? letterWidth(item.font.size, item.font.bold) : characterWidth(item.font.size));
  }

  // The controls of a printed band at (left, top); the texts' indexes go to `texts`.
  void place(const PrintedBand& band, Mils left, Mils top, std::vector<std::size_t>& texts) {
    if (!band.band)
      return;
    auto& items = m_page.items;
    m_placed.clear();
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
        item.text = formatFigure(p.picture, m_pageNumber, 0);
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
      m_placed.emplace_back(items.size() - 1, &p);
    }
    fitFigures(left);
  }

  // Each figure of the band just placed prints whole within its room, never cut and never over
  // its neighbour. A figure that starts at its left edge has its rectangle; one that ends at its
  // right edge (or on its point) reaches left up to a space short of what stands before it on its
  // line, its rectangle growing with it where its text is the wider. A figure wider than its room
  // prints in a smaller font, on the line's baseline.
  void fitFigures(Mils bandLeft) {
    auto& items = m_page.items;
    // Only figures that may not fit their room call for their neighbours' letters.
    bool crowded = false;
    m_inks.resize(m_placed.size());
    for (std::size_t k = 0; k < m_placed.size(); ++k) {
      const Item& item = items[m_placed[k].first];
      Ink& ink = m_inks[k];
      ink.figure = std::holds_alternative<Number>(item.value) ||
                   std::holds_alternative<DateValue>(item.value);
      if (!ink.figure)
        continue;
      measure(item, *m_placed[k].second, ink);
      crowded = crowded || m_placed[k].second->crowded || ink.left < item.rect.x ||
                ink.width > item.rect.width + 1;
    }
    if (!crowded)
      return;
    for (std::size_t k = 0; k < m_placed.size(); ++k)
      if (!m_inks[k].figure)
        measure(items[m_placed[k].first], *m_placed[k].second, m_inks[k]);
    // Figures that start at their left edge first: those that end at their right edge give way
    // to them.
    for (const bool fromLeft : {true, false})
      for (std::size_t k = 0; k < m_placed.size(); ++k) {
        Item& item = items[m_placed[k].first];
        Ink& ink = m_inks[k];
        const bool endsRight = item.align == Align::Right || item.align == Align::Decimal;
        if (!ink.figure || endsRight == fromLeft || ink.width <= 0)
          continue;
        const double edge = item.rect.x + item.rect.width;
        // How far its letters reach from where it stands, and how far they may.
        double reach = ink.width;
        double room = item.rect.width;
        if (endsRight) {
          double before = bandLeft;
          bool neighbour = false;
          for (std::size_t j = 0; j < m_placed.size(); ++j)
            if (j != k && m_placed[j].second->line == m_placed[k].second->line &&
                m_inks[j].right <= edge - 1 && m_inks[j].right > before) {
              before = m_inks[j].right;
              neighbour = true;
            }
          reach = edge - ink.left;
          room = edge - before - (neighbour ? figureGap(item.font.size) : 0);
        }
        if (reach > room) {
          // Every width grows with the size: the largest whole size whose letters fit.
          const double perPoint = reach / std::max(item.font.size, 1);
          const int points = std::clamp(static_cast<int>(room / perPoint), 1, item.font.size);
          if (points < item.font.size) {
            item.fittedPoints = points;
            measure(item, *m_placed[k].second, ink);
          }
        }
        if (endsRight && ink.left < item.rect.x) {
          const Mils x = static_cast<Mils>(std::floor(ink.left));
          item.rect.width += item.rect.x - x;
          item.rect.x = x;
        }
      }
  }

  // Where the letters of a placed text stand, as the placer (placement.h) puts them.
  static void measure(const Item& item, const Prototype& p, Ink& ink) {
    const std::string_view shown = detail::drawnText(item);
    const int points = item.fittedPoints > 0 ? item.fittedPoints : item.font.size;
    const bool bold = item.font.bold;
    ink.width = shown.empty() ? 0 : textAdvance(shown, points, bold);
    const Picture* picture = p.hasPicture && !item.format.empty() ? &p.picture : nullptr;
    ink.left = detail::alignedStart(
        item, shown, ink.width, picture,
        [&] {
          return textAdvance(std::string_view(&p.picture.point, 1), points, bold) +
                 p.picture.places * textAdvance("0", points, bold);
        },
        [&](std::size_t point) { return textAdvance(shown.substr(0, point), points, bold); });
    // A text aligned left and wider than its rectangle is cut at its edge.
    const double width = item.rect.width;
    ink.right = ink.left +
                (item.align == Align::Left && width > 0 ? std::min(ink.width, width) : ink.width);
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
  // Group headers waiting for the line they head.
  std::optional<Block> m_headings;
  // The last line (a row of narrow ones), with the headings over it and the totals placed under
  // it since, waiting for what may still total it.
  std::optional<Block> m_tail;
  // The texts of the band being placed, each with its control's prototype, and their inks.
  std::vector<std::pair<std::size_t, const Prototype*>> m_placed;
  std::vector<Ink> m_inks;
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

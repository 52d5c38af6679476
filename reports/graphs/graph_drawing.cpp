#include "reports/graphs/graph_drawing.h"

#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/render.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace ptl::graphs {

using reporting::Align;
using reporting::Font;
using reporting::Item;
using reporting::Rect;

namespace {

constexpr int kAxisPoints = 7;  // the axes' figures and names, the legend
constexpr int kValuePoints = 6; // the values over the points
constexpr int kTitlePoints = 8;
constexpr Mils kPad = 60;          // from the frame to what stands inside it
constexpr Mils kGap = 40;          // between an axis and its figures
constexpr int kMaxTicks = 16;      // figures on an axis at most
constexpr Mils kMaxBarGroup = 400; // the widest group of bars on a date axis
constexpr std::uint32_t kGridColor = 0xC8C8C8;
constexpr std::uint32_t kSetColors[] = {0x2E5EAA, 0xC0392B, 0x3C9A4A, 0x8E44AD, 0xE0A020};

Mils lineOf(int points) {
  return reporting::lineHeight(points);
}

// Room for a text: its characters at the width of a digit, and one more for wide letters.
Mils roomFor(const std::string& text, int points) {
  return Mils(text.size() + 1) * reporting::characterWidth(points);
}

// A value as the graph writes it: its places, without trailing zeros ("12.5", "0.75", "110").
std::string valueText(double v) {
  if (std::fabs(v) < 5e-10)
    v = 0;
  // Written with '.', as the report's other figures are, whatever the process's locale.
  char buffer[64];
  std::string s(buffer,
                std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3).ptr);
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.')
    s.pop_back();
  return s;
}

Item text(std::string words, Rect rect, int points, Align align, std::uint32_t color = 0,
          bool bold = false) {
  Item i;
  i.kind = Item::Kind::Text;
  i.text = std::move(words);
  i.rect = rect;
  i.font = Font{"Arial", points, bold};
  i.align = align;
  i.color = color;
  return i;
}

Item line(Mils x1, Mils y1, Mils x2, Mils y2, std::uint32_t color, Mils width) {
  Item i;
  i.kind = Item::Kind::Line;
  i.rect = {x1, y1, x2 - x1, y2 - y1};
  i.color = color;
  i.lineWidth = width;
  return i;
}

// A filled box without sides.
Item block(Rect rect, std::uint32_t color) {
  Item i;
  i.kind = Item::Kind::Box;
  i.rect = rect;
  i.filled = true;
  i.fillColor = color;
  i.color = color;
  i.lineWidth = -1;
  return i;
}

// An axis from `min` to `max` with a figure every `step`.
struct Scale {
  double min = 0, max = 100, step = 20;
  int ticks() const { return int(std::llround((max - min) / step)); }
};

// A step of 1, 2, 2.5 or 5 times a power of ten that divides `range` into at most `ticks`.
double niceStep(double range, int ticks) {
  const double rough = range / std::max(ticks, 1);
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  const double norm = rough / magnitude;
  const double nice = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 2.5 ? 2.5 : norm <= 5 ? 5 : 10;
  return nice * magnitude;
}

// The axis fitted round the values: from a round figure at or below the lowest to one at or
// above the highest; bars stand on 0, so their axis takes it in.
Scale fittedScale(double lo, double hi, int ticks, bool fromZero) {
  if (fromZero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  if (hi - lo < 1e-9) {
    const double spread = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
    lo = fromZero && lo >= 0 ? 0.0 : lo - spread;
    hi += spread;
  }
  Scale s;
  s.step = niceStep(hi - lo, ticks);
  s.min = std::floor(lo / s.step + 1e-9) * s.step;
  s.max = std::ceil(hi / s.step - 1e-9) * s.step;
  if (s.max <= s.min)
    s.max = s.min + s.step;
  return s;
}

// Where the points stand across the plot: in slots, one a name (or a Pareto rank), or by date.
class XAxis {
public:
  struct Label {
    Mils centre;
    std::string text;
  };

  // Slots for `count` positions.
  void bySlots(Rect plot, std::size_t count) {
    m_plot = plot;
    m_count = std::max<std::size_t>(count, 1);
    m_slot = plot.width / Mils(m_count);
    m_group = m_slot * 6 / 10;
  }
  // By date, for the days given (sorted, distinct); bars get a group as wide as the closest
  // dates leave room for.
  void byDates(Rect plot, const std::vector<double>& days, bool bars) {
    m_plot = plot;
    m_first = days.empty() ? 0 : days.front();
    m_span = days.size() < 2 ? 0 : days.back() - days.front();
    if (!bars) {
      m_group = 0;
      m_margin = kPad;
    } else if (m_span == 0) {
      m_group = std::min<Mils>(plot.width * 3 / 10, kMaxBarGroup);
    } else {
      double closest = m_span;
      for (std::size_t i = 1; i < days.size(); ++i)
        closest = std::min(closest, days[i] - days[i - 1]);
      m_group = std::clamp<Mils>(Mils(plot.width * closest / m_span * 0.6), 20, kMaxBarGroup);
    }
    if (bars)
      m_margin = m_group / 2 + kGap;
  }

  // The centre of slot `index`, or of day `day`.
  Mils slot(std::size_t index) const { return m_plot.x + m_slot * Mils(index) + m_slot / 2; }
  Mils day(double day) const {
    if (m_span <= 0)
      return m_plot.x + m_plot.width / 2;
    const double usable = std::max<Mils>(m_plot.width - 2 * m_margin, 1);
    return m_plot.x + m_margin + Mils(std::lround((day - m_first) / m_span * usable));
  }
  // A group of bars, one a set, stands this wide round its centre.
  Mils group() const { return m_group; }

private:
  Rect m_plot;
  std::size_t m_count = 1;
  Mils m_slot = 0;
  Mils m_group = 0;
  Mils m_margin = 0;
  double m_first = 0;
  double m_span = 0;
};

// The labels under the axis, left out in turn where they would run into the one before.
void addXLabels(std::vector<Item>& out, const std::vector<XAxis::Label>& labels, Mils y, Mils minX,
                Mils maxX) {
  Mils lastRight = std::numeric_limits<Mils>::min();
  for (const XAxis::Label& l : labels) {
    const Mils w = roomFor(l.text, kAxisPoints);
    Mils x = std::clamp(l.centre - w / 2, minX, std::max(minX, maxX - w));
    if (x < lastRight + kGap)
      continue;
    out.push_back(text(l.text, {x, y, w, lineOf(kAxisPoints)}, kAxisPoints, Align::Center));
    lastRight = x + w;
  }
}

} // namespace

std::uint32_t setColor(std::size_t set) {
  return kSetColors[set % std::size(kSetColors)];
}

Graph percentageGraph(GraphSet set, std::string title) {
  Graph g;
  g.type = GraphType::Bar;
  g.title = std::move(title);
  g.sets.push_back(std::move(set));
  g.fixedY = true;
  g.yMin = kPercentAxisMin;
  g.yMax = kPercentAxisMax;
  g.dataLabels = true;
  return g;
}

Graph weightFeedPicture(const WeightFeedGraph& wf) {
  Graph g;
  g.type = GraphType::Bar;
  g.sets = {wf.weight, wf.feed};
  g.dateAxis = true;
  g.legend = true;
  g.yTextColor = 0xFF0000;
  return g;
}

namespace {

// What the steps of a drawing share: the graph, what it shows, and where its parts go.
struct Canvas {
  Canvas(const Graph& graph, Mils w, Mils h, std::vector<Item>& items)
      : g(graph), width(w), height(h), out(items) {}

  const Graph& g;
  Mils width, height;
  std::vector<Item>& out;
  // A Pareto graph shows the first set from its largest value down, with the running share of
  // the total against a second axis of percentages.
  bool pareto = false;
  bool bars = false;
  bool byDate = false;
  std::vector<GraphSet> sets;
  std::vector<double> cumulative;
  Mils axisLine = 0;
  // From the edges in: the title, the legend, the X labels; the plot between them.
  Mils top = 0, bottom = 0, legendY = 0, xLabelY = 0;
  int ticks = 0;
  Scale scale;
  Rect plot;
  XAxis x;
  std::map<double, std::size_t> slotOf; // a point's X to its slot (names, not dates)

  Mils yOf(double v) const {
    v = std::clamp(v, scale.min, scale.max);
    return plot.y + plot.height -
           Mils(std::lround((v - scale.min) / (scale.max - scale.min) * plot.height));
  }
  Mils centreOf(const GraphPoint& p, std::size_t rank) const {
    if (byDate)
      return x.day(p.x);
    return x.slot(pareto ? rank : slotOf.at(p.x));
  }
  Mils yOfShare(double pct) const {
    return plot.y + plot.height -
           Mils(std::lround(std::clamp(pct, 0.0, 100.0) / 100.0 * plot.height));
  }
};

void drawFrame(Canvas& c) {
  Item frame;
  frame.kind = Item::Kind::Box;
  frame.rect = {0, 0, c.width, c.height};
  frame.color = c.g.border;
  frame.lineWidth = 10;
  frame.filled = true;
  frame.fillColor = c.g.background;
  c.out.push_back(frame);
}

// The sets as drawn: a Pareto graph's one set from its largest value down, with its running
// shares.
void chooseSets(Canvas& c) {
  c.pareto = c.g.type == GraphType::Pareto;
  c.sets = c.g.sets;
  if (c.pareto && !c.sets.empty()) {
    c.sets.resize(1);
    c.sets[0].points = paretoOrder(c.sets[0].points);
    c.cumulative = cumulativePercentages(c.sets[0].points);
  }
  c.bars = c.g.type != GraphType::Line;
  c.byDate = c.g.dateAxis && !c.pareto;
}

// From the edges in: the title (drawn), the legend's and the X labels' lines, room for values.
void placeEdges(Canvas& c) {
  c.top = kPad;
  c.bottom = c.height - kPad;
  c.axisLine = lineOf(kAxisPoints);
  if (!c.g.title.empty()) {
    c.out.push_back(text(c.g.title, {kPad, c.top, c.width - 2 * kPad, lineOf(kTitlePoints)},
                         kTitlePoints, Align::Center, 0, true));
    c.top += lineOf(kTitlePoints) + kGap;
  }
  if (c.g.legend && !c.sets.empty()) {
    c.legendY = c.bottom - c.axisLine;
    c.bottom = c.legendY - kGap;
  }
  c.xLabelY = c.bottom - c.axisLine;
  c.bottom = c.xLabelY - kGap / 2;
  if (c.g.dataLabels)
    c.top += lineOf(kValuePoints);
}

// The Y axis's scale: fixed, or fitted to the values.
void chooseScale(Canvas& c) {
  c.ticks = std::clamp(int((c.bottom - c.top) / (c.axisLine * 3 / 2)), 2, kMaxTicks);
  if (c.g.fixedY && c.g.yMax > c.g.yMin) {
    c.scale = {c.g.yMin, c.g.yMax, niceStep(c.g.yMax - c.g.yMin, c.ticks)};
    return;
  }
  double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
  for (const GraphSet& s : c.sets)
    for (const GraphPoint& p : s.points) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
  if (lo > hi)
    lo = hi = 0;
  c.scale = fittedScale(lo, hi, c.ticks, c.bars);
}

// The plot's rectangle, left of it the Y figures and their grid lines across it. False when the
// graph has no room for a plot.
bool drawYAxis(Canvas& c) {
  std::vector<std::string> figures;
  Mils figureRoom = 0;
  for (int i = 0; i <= c.scale.ticks(); ++i) {
    figures.push_back(valueText(c.scale.min + i * c.scale.step));
    figureRoom = std::max(figureRoom, roomFor(figures.back(), kAxisPoints));
  }
  const Mils left = kPad + figureRoom + kGap;
  Mils right = c.width - kPad;
  if (c.pareto)
    right -= roomFor("100%", kAxisPoints) + kGap;
  c.plot = {left, c.top, right - left, c.bottom - c.top};
  if (c.plot.width <= 0 || c.plot.height <= 0)
    return false;
  for (int i = 0; i <= c.scale.ticks(); ++i) {
    const Mils y = c.yOf(c.scale.min + i * c.scale.step);
    if (i > 0)
      c.out.push_back(line(c.plot.x, y, c.plot.x + c.plot.width, y, kGridColor, 4));
    c.out.push_back(text(figures[i], {kPad, y - c.axisLine / 2, figureRoom, c.axisLine},
                         kAxisPoints, Align::Right, c.g.yTextColor));
  }
  return true;
}

// The X axis: where each point stands, and the labels under it.
void drawXAxis(Canvas& c) {
  std::vector<XAxis::Label> labels;
  const auto labelOf = [&](const GraphPoint& p) {
    if (c.g.dateAxis)
      return formatDate("d17", int32_t(std::lround(p.x)));
    return p.name.empty() ? valueText(p.x) : p.name;
  };
  if (c.byDate) {
    std::vector<double> days;
    for (const GraphSet& s : c.sets)
      for (const GraphPoint& p : s.points)
        days.push_back(p.x);
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    c.x.byDates(c.plot, days, c.bars);
    for (double d : days)
      labels.push_back({c.x.day(d), formatDate("d17", int32_t(std::lround(d)))});
  } else if (c.pareto) {
    const std::size_t n = c.sets.empty() ? 0 : c.sets[0].points.size();
    c.x.bySlots(c.plot, n);
    for (std::size_t i = 0; i < n; ++i)
      labels.push_back({c.x.slot(i), labelOf(c.sets[0].points[i])});
  } else {
    std::map<double, std::string> names;
    for (const GraphSet& s : c.sets)
      for (const GraphPoint& p : s.points)
        names.emplace(p.x, labelOf(p));
    c.x.bySlots(c.plot, names.size());
    for (const auto& [at, name] : names) {
      const std::size_t index = c.slotOf.size();
      c.slotOf[at] = index;
      labels.push_back({c.x.slot(index), name});
    }
  }
  addXLabels(c.out, labels, c.xLabelY, kPad, c.width - kPad);
}

// A point's value over it.
void valueOver(Canvas& c, double v, Mils centre, Mils y) {
  const Mils valueLine = lineOf(kValuePoints);
  const std::string t = valueText(v);
  const Mils w = roomFor(t, kValuePoints);
  c.out.push_back(
      text(t, {centre - w / 2, y - valueLine - 10, w, valueLine}, kValuePoints, Align::Center));
}

// A set's bars, side by side with the other sets' in their group.
void drawBars(Canvas& c, std::size_t s, Mils base) {
  const std::vector<GraphPoint>& points = c.sets[s].points;
  const Mils barWidth = std::max<Mils>(c.x.group() / Mils(c.sets.size()), 4);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Mils barX = c.centreOf(points[i], i) - c.x.group() / 2 + Mils(s) * barWidth;
    const Mils y = c.yOf(points[i].y);
    const Mils inset = barWidth / 12;
    c.out.push_back(block({barX + inset, std::min(y, base), barWidth - 2 * inset,
                           std::max<Mils>(std::abs(base - y), 1)},
                          setColor(s)));
    if (c.g.dataLabels)
      valueOver(c, points[i].y, barX + barWidth / 2, std::min(y, base));
  }
}

// A set's line from point to point, a dot on each.
void drawLine(Canvas& c, std::size_t s) {
  const std::vector<GraphPoint>& points = c.sets[s].points;
  const std::uint32_t color = setColor(s);
  std::vector<std::pair<Mils, Mils>> at;
  for (std::size_t i = 0; i < points.size(); ++i)
    at.emplace_back(c.centreOf(points[i], i), c.yOf(points[i].y));
  if (c.byDate)
    std::stable_sort(at.begin(), at.end());
  for (std::size_t i = 1; i < at.size(); ++i)
    c.out.push_back(line(at[i - 1].first, at[i - 1].second, at[i].first, at[i].second, color, 15));
  for (std::size_t i = 0; i < at.size(); ++i) {
    c.out.push_back(block({at[i].first - 25, at[i].second - 25, 50, 50}, color));
    if (c.g.dataLabels)
      valueOver(c, points[i].y, at[i].first, at[i].second - 25);
  }
}

// Pareto: the running share of the total, on its own axis from 0 to 100 % on the right.
void drawCumulative(Canvas& c) {
  const double step = niceStep(100.0, c.ticks);
  for (int i = 0; i * step <= 100.0 + 1e-9; ++i) {
    const Mils y = c.yOfShare(i * step);
    c.out.push_back(text(valueText(i * step) + "%",
                         {c.plot.x + c.plot.width + kGap, y - c.axisLine / 2,
                          roomFor("100%", kAxisPoints), c.axisLine},
                         kAxisPoints, Align::Left, kCumulativeColor));
  }
  c.out.push_back(line(c.plot.x + c.plot.width, c.plot.y, c.plot.x + c.plot.width,
                       c.plot.y + c.plot.height, kCumulativeColor, 8));
  for (std::size_t i = 0; i < c.cumulative.size(); ++i) {
    const Mils cx = c.x.slot(i), cy = c.yOfShare(c.cumulative[i]);
    if (i > 0)
      c.out.push_back(
          line(c.x.slot(i - 1), c.yOfShare(c.cumulative[i - 1]), cx, cy, kCumulativeColor, 15));
    c.out.push_back(block({cx - 25, cy - 25, 50, 50}, kCumulativeColor));
  }
}

// The legend: a swatch and the set's description, side by side, centred under the graph.
void drawLegend(Canvas& c) {
  std::vector<std::pair<std::uint32_t, std::string>> entries;
  for (std::size_t s = 0; s < c.sets.size(); ++s)
    entries.emplace_back(setColor(s), c.sets[s].description);
  if (c.pareto)
    entries.emplace_back(kCumulativeColor, "Cumulative %");
  const Mils swatch = 80;
  Mils total = 0;
  for (const auto& e : entries)
    total += swatch + kGap + roomFor(e.second, kAxisPoints) + 2 * kGap;
  Mils at = std::max(kPad, (c.width - total) / 2);
  for (const auto& [color, description] : entries) {
    Item sample = block({at, c.legendY + (c.axisLine - swatch) / 2, swatch, swatch}, color);
    sample.color = 0;
    sample.lineWidth = 4;
    c.out.push_back(sample);
    at += swatch + kGap;
    const Mils w = roomFor(description, kAxisPoints);
    c.out.push_back(text(description, {at, c.legendY, w, c.axisLine}, kAxisPoints, Align::Left));
    at += w + 2 * kGap;
  }
}

} // namespace

std::vector<Item> drawGraph(const Graph& g, Mils width, Mils height) {
  std::vector<Item> out;
  if (width <= 0 || height <= 0)
    return out;
  Canvas c(g, width, height, out);
  drawFrame(c);
  chooseSets(c);
  placeEdges(c);
  chooseScale(c);
  if (!drawYAxis(c))
    return out;
  drawXAxis(c);
  // The points: bars side by side in their group, one a set, or lines from point to point.
  const Mils base = c.yOf(std::clamp(0.0, c.scale.min, c.scale.max));
  for (std::size_t s = 0; s < c.sets.size(); ++s) {
    if (c.bars)
      drawBars(c, s, base);
    else
      drawLine(c, s);
  }
  if (c.pareto)
    drawCumulative(c);
  // The axes over the grid and the bars' feet.
  out.push_back(line(c.plot.x, c.plot.y, c.plot.x, c.plot.y + c.plot.height, 0, 8));
  out.push_back(line(c.plot.x, base, c.plot.x + c.plot.width, base, 0, 8));
  if (c.legendY > 0)
    drawLegend(c);
  return out;
}

void paintGraph(QPainter& painter, const Graph& graph, const QRectF& target) {
  if (!painter.isActive() || target.isEmpty())
    return;
  const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96.0;
  reporting::Document doc;
  doc.pageWidth = Mils(std::lround(target.width() / dpi * 1000));
  doc.pageHeight = Mils(std::lround(target.height() / dpi * 1000));
  doc.pages.push_back({drawGraph(graph, doc.pageWidth, doc.pageHeight)});
  painter.save();
  painter.translate(target.topLeft());
  reporting::paintPage(painter, doc, 0, dpi);
  painter.restore();
}

QImage graphImage(const Graph& graph, int width, int height, double dotsPerInch) {
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
  const int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintGraph(painter, graph, QRectF(0, 0, width, height));
  painter.end();
  return image;
}

} // namespace ptl::graphs

// A graph drawn as items: the axes, the bars, lines and Pareto order, the labels, and the same
// items painted into a picture.

#include "reports/graphs/graph_drawing.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/decimal_comma.h"

#include <QColor>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ptl::graphs {
namespace {

using reporting::Item;

constexpr Mils kWidth = 4000;
constexpr Mils kHeight = 1656;

std::vector<const Item*> textsOf(const std::vector<Item>& items, const std::string& text) {
  std::vector<const Item*> out;
  for (const Item& i : items)
    if (i.kind == Item::Kind::Text && i.text == text)
      out.push_back(&i);
  return out;
}

const Item* textOf(const std::vector<Item>& items, const std::string& text) {
  const auto found = textsOf(items, text);
  return found.empty() ? nullptr : found.front();
}

// The filled boxes of a colour, left to right.
std::vector<const Item*> barsOf(const std::vector<Item>& items, std::uint32_t color) {
  std::vector<const Item*> out;
  for (const Item& i : items)
    if (i.kind == Item::Kind::Box && i.filled && i.fillColor == color && i.lineWidth < 0)
      out.push_back(&i);
  std::stable_sort(out.begin(), out.end(),
                   [](const Item* a, const Item* b) { return a->rect.x < b->rect.x; });
  return out;
}

// The middle of a text's line: where its axis value stands.
Mils middleOf(const Item& text) {
  return text.rect.y + text.rect.height / 2;
}

GraphSet percentages(std::vector<double> values) {
  FLF01 feed;
  feed.clear();
  GraphSet set = feedPercentages(feed);
  for (std::size_t i = 0; i < values.size(); ++i)
    set.points[i].y = values[i];
  return set;
}

// The percentages stand on a fixed 0 to 100 axis: a value above 100 is drawn to the top and
// shows its own figure, and all-zero values give five empty bars under their names.
TEST(GraphDrawingTest, PercentagesOnAFixedAxisWithTheirNamesAndValues) {
  struct Case {
    std::vector<double> values;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {{12.5, 0.75, 0.4, 18, 110}, {"12.5", "0.75", "0.4", "18", "110"}},
      {{0, 0, 0, 0, 0}, {"0", "0", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    const std::vector<Item> items =
        drawGraph(percentageGraph(percentages(c.values)), kWidth, kHeight);
    ASSERT_FALSE(items.empty());
    // The frame: white with a black border, the whole box.
    EXPECT_EQ(items.front().kind, Item::Kind::Box);
    EXPECT_EQ(items.front().fillColor, 0xFFFFFFu);
    EXPECT_EQ(items.front().rect.width, kWidth);
    EXPECT_EQ(items.front().rect.height, kHeight);
    for (const char* figure : {"0", "20", "40", "60", "80", "100"})
      EXPECT_NE(textOf(items, figure), nullptr) << figure;
    EXPECT_EQ(textOf(items, "120"), nullptr); // 110 does not stretch the axis
    const Item* top = textOf(items, "100");
    const Item* zero = textOf(items, "0");
    ASSERT_TRUE(top && zero);

    const auto bars = barsOf(items, setColor(0));
    ASSERT_EQ(bars.size(), 5u);
    const char* names[] = {"Prot", "Ca", "F", "Fibre", "Moist"};
    for (int i = 0; i < 5; ++i) {
      const Item* name = textOf(items, names[i]);
      ASSERT_NE(name, nullptr) << names[i];
      // Each name stands under its bar.
      const Mils barCentre = bars[i]->rect.x + bars[i]->rect.width / 2;
      EXPECT_NEAR(name->rect.x + name->rect.width / 2, barCentre, 2) << names[i];
      EXPECT_GT(name->rect.y, bars[i]->rect.y + bars[i]->rect.height);
      // Its bar stands on 0 and reaches its value (the top at most).
      EXPECT_NEAR(bars[i]->rect.y + bars[i]->rect.height, middleOf(*zero), 2);
      const double shown = std::min(c.values[i], 100.0);
      const double expectedTop = middleOf(*zero) - (middleOf(*zero) - middleOf(*top)) * shown / 100;
      EXPECT_NEAR(bars[i]->rect.y, expectedTop, shown == 0 ? 2 : 3) << names[i];
    }
    // Each value over its bar.
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      const auto over = textsOf(items, c.labels[i]);
      const bool found = std::any_of(over.begin(), over.end(), [&](const Item* t) {
        return t->font.size == 6 && t->rect.y + t->rect.height <= bars[i]->rect.y &&
               std::abs(t->rect.x + t->rect.width / 2 -
                        (bars[i]->rect.x + bars[i]->rect.width / 2)) < 5;
      });
      EXPECT_TRUE(found) << c.labels[i];
    }
  }
}

// The figures are the report's, with its point, whatever the desktop's locale: under a decimal
// comma they read "12,5" and "110,".
TEST(GraphDrawingTest, FiguresKeepTheirPointUnderADecimalCommaLocale) {
  PTL_UNDER_DECIMAL_COMMA();
  const std::vector<Item> items =
      drawGraph(percentageGraph(percentages({12.5, 0.75, 0.4, 18, 110})), kWidth, kHeight);
  for (const char* figure : {"12.5", "0.75", "0.4", "18", "110", "0", "20", "100"})
    EXPECT_NE(textOf(items, figure), nullptr) << figure;
}

TEST(GraphDrawingTest, ParetoOrdersTheBarsAndClimbsTo100Percent) {
  Graph g = percentageGraph(percentages({12.5, 0.75, 0.4, 18, 60}));
  g.type = GraphType::Pareto;
  const std::vector<Item> items = drawGraph(g, kWidth, kHeight);
  const auto bars = barsOf(items, setColor(0));
  ASSERT_EQ(bars.size(), 5u);
  for (std::size_t i = 1; i < bars.size(); ++i)
    EXPECT_LE(bars[i]->rect.height, bars[i - 1]->rect.height) << i;
  // The names follow their bars: the largest, "Moist", first.
  std::vector<std::pair<Mils, std::string>> names;
  for (const char* n : {"Prot", "Ca", "F", "Fibre", "Moist"})
    if (const Item* t = textOf(items, n))
      names.emplace_back(t->rect.x, n);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0].second, "Moist");
  EXPECT_EQ(names[1].second, "Fibre");
  EXPECT_EQ(names[4].second, "F");

  // The cumulative line: a marker over each bar, rising, the last on the 100 % figure.
  const auto markers = barsOf(items, kCumulativeColor);
  ASSERT_EQ(markers.size(), 5u);
  for (std::size_t i = 1; i < markers.size(); ++i)
    EXPECT_LE(markers[i]->rect.y, markers[i - 1]->rect.y);
  const Item* hundred = textOf(items, "100%");
  ASSERT_NE(hundred, nullptr);
  EXPECT_NEAR(markers.back()->rect.y + markers.back()->rect.height / 2, middleOf(*hundred), 2);
  int segments = 0;
  for (const Item& i : items)
    segments += i.kind == Item::Kind::Line && i.color == kCumulativeColor && i.rect.width > 0;
  EXPECT_EQ(segments, 4);
}

// The weight and feed graph: the dates under the points, the masses and feed on one fitted axis
// in red, the two sets named in the legend; a line graph joins each set's own points only.
TEST(GraphDrawingTest, WeightAndFeedOverTheirDatesOnAFittedAxis) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
  WeightFeedGraph wf;
  wf.weight.description = "Weight recording";
  wf.feed.description = "Kg feed (relative * 33.33)";
  const int32_t day = dateFromYmd(2024, 3, 1);
  wf.weight.points = {
      {"", double(day), 250}, {"", double(day + 30), 275}, {"", double(day + 60), 301}};
  wf.feed.points = {{"", double(day + 10), 249.98}, {"", double(day + 20), 266.64}};
  Graph g = weightFeedPicture(wf);

  const std::vector<Item> bars = drawGraph(g, 5917, 3010);
  EXPECT_EQ(barsOf(bars, setColor(0)).size(), 3u);
  EXPECT_EQ(barsOf(bars, setColor(1)).size(), 2u);
  EXPECT_NE(textOf(bars, "Weight recording"), nullptr);
  EXPECT_NE(textOf(bars, "Kg feed (relative * 33.33)"), nullptr);
  EXPECT_NE(textOf(bars, formatDate("d17", day)), nullptr);
  EXPECT_NE(textOf(bars, formatDate("d17", day + 60)), nullptr);
  // The axis takes in the highest mass; its figures are red.
  const Item* top = nullptr;
  for (const Item& i : bars)
    if (i.kind == Item::Kind::Text && i.color == 0xFF0000 && (!top || i.rect.y < top->rect.y))
      top = &i;
  ASSERT_NE(top, nullptr);
  EXPECT_GE(std::stod(top->text), 301.0);
  // Later dates stand further right.
  const auto weights = barsOf(bars, setColor(0));
  const auto feeds = barsOf(bars, setColor(1));
  EXPECT_LT(weights[0]->rect.x, feeds[0]->rect.x);
  EXPECT_LT(feeds[1]->rect.x, weights[1]->rect.x);

  g.type = GraphType::Line;
  const std::vector<Item> lines = drawGraph(g, 5917, 3010);
  int weightSegments = 0, feedSegments = 0;
  for (const Item& i : lines)
    if (i.kind == Item::Kind::Line) {
      weightSegments += i.color == setColor(0);
      feedSegments += i.color == setColor(1);
    }
  EXPECT_EQ(weightSegments, 2);
  EXPECT_EQ(feedSegments, 1);

  // No line at all: the axes and the legend, no point.
  const std::vector<Item> empty = drawGraph(weightFeedPicture({}), 5917, 3010);
  EXPECT_TRUE(barsOf(empty, setColor(0)).empty());
  EXPECT_NE(textOf(empty, "0"), nullptr);
  QLocale::setDefault(before);
}

// A window's printed or copied graph: the same items painted into a picture.
TEST(GraphDrawingTest, PaintsIntoAPicture) {
  const QImage image =
      graphImage(percentageGraph(percentages({50, 20, 10, 80, 30}), "Feed percentages"), 400, 200);
  ASSERT_FALSE(image.isNull());
  int barPixels = 0, darkPixels = 0; // the bars, and the axes and texts
  const QColor bar(QRgb(0xFF000000 | setColor(0)));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      barPixels += c == bar;
      darkPixels += c.red() < 100 && c.green() < 100 && c.blue() < 100;
    }
  EXPECT_GT(barPixels, 1000);
  EXPECT_GT(darkPixels, 100);
}

} // namespace
} // namespace ptl::graphs

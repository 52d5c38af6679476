/*
 * Tests the percentage-based resizer against a fake window that only stores its size and its
 * control boxes. Each test registers controls with the ADD calls, takes the window's size with
 * INIT, then changes the fake's width and height and calls RESIZE. RESIZE moves or stretches each
 * registered control by its percentage of the change since the previous RESIZE, and keeps that
 * size in PREVIOUSWIDTH and PREVIOUSHEIGHT. INIT's three flags set a minimum size or fix one
 * dimension, and the resizer sets the window back through setWidth and setHeight. VIEW hands the
 * properties and the control queue to the showQueue callback.
 */
#include "platform/framework/queue.h"
#include "ui/resizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace ptl;

namespace {

// A window that only keeps numbers, and counts how often its size was set back.
class FakeWindow : public ResizableWindow {
public:
  // The starting size is 200 by 100. INIT reads it, so with the fixed minimum on, 200 by 100
  // becomes the minimum in the cases below.
  LONG w = 200;
  LONG h = 100;
  std::map<LONG, ControlBox> controls;
  // Counts every setWidth and setHeight call, including those the resizer makes when it sets the
  // window back.
  int sizeSets = 0;

  LONG width() const override { return w; }
  LONG height() const override { return h; }
  void setWidth(LONG width) override {
    w = width;
    ++sizeSets;
  }
  void setHeight(LONG height) override {
    h = height;
    ++sizeSets;
  }
  // map::at throws for a number that is not in the map, so the resizer may only read controls the
  // test put there.
  ControlBox control(LONG feq) const override { return controls.at(feq); }
  void setControl(LONG feq, const ControlBox& box) override { controls[feq] = box; }
};

// Control numbers; kStill is never registered and must keep its box through every resize.
constexpr LONG kButton = 3, kHalf = 5, kList = 7, kStill = 9;

TEST(Resizer, ControlsFollowTheSizeChangeByTheirPercentages) {
  struct Case {
    const char* what;
    // The three flags passed to INIT, in order: fixed minimum, fixed width, fixed height; 1 turns
    // one on.
    BYTE fixMinimum, fixWidth, fixHeight;
    // Sizes the window takes, each followed by RESIZE.
    std::vector<std::pair<LONG, LONG>> sizes;
    LONG windowWidth, windowHeight;
    // Expected boxes after the last RESIZE, as {x, y, width, height}.
    ControlBox button, half, list;
  } cases[] = {
      {"widened by 40",
       0,
       0,
       0,
       {{240, 100}},
       240,
       100,
       {140, 50, 20, 10},
       {120, 50, 20, 10},
       {10, 10, 140, 60}},
      {"higher by 30",
       0,
       0,
       0,
       {{200, 130}},
       200,
       130,
       {100, 80, 20, 10},
       {100, 65, 20, 10},
       {10, 10, 100, 90}},
      {"3 units at 50% rounds 1.5 up to 2",
       0,
       0,
       0,
       {{203, 100}},
       203,
       100,
       {103, 50, 20, 10},
       {102, 50, 20, 10},
       {10, 10, 103, 60}},
      {"three such changes add up to 6, not 4.5",
       0,
       0,
       0,
       {{203, 100}, {206, 100}, {209, 100}},
       209,
       100,
       {109, 50, 20, 10},
       {106, 50, 20, 10},
       {10, 10, 109, 60}},
      {"narrower and lower follow as well",
       0,
       0,
       0,
       {{150, 80}},
       150,
       80,
       {50, 30, 20, 10},
       {75, 40, 20, 10},
       {10, 10, 50, 40}},
      {"the fixed minimum sets a narrower window back, nothing moves",
       1,
       0,
       0,
       {{150, 80}},
       200,
       100,
       {100, 50, 20, 10},
       {100, 50, 20, 10},
       {10, 10, 100, 60}},
      {"after widening, below the minimum moves back to exactly the minimum",
       1,
       0,
       0,
       {{260, 100}, {150, 100}},
       200,
       100,
       {100, 50, 20, 10},
       {100, 50, 20, 10},
       {10, 10, 100, 60}},
      {"a fixed width undoes width changes; heights still apply",
       0,
       1,
       0,
       {{260, 120}},
       200,
       120,
       {100, 70, 20, 10},
       {100, 60, 20, 10},
       {10, 10, 100, 80}},
      {"a fixed height undoes height changes",
       0,
       0,
       1,
       {{220, 60}},
       220,
       100,
       {120, 50, 20, 10},
       {110, 50, 20, 10},
       {10, 10, 120, 60}},
  };
  for (const Case& c : cases) {
    FakeWindow window;
    // Button and half start at (100, 50); the list sits at (10, 10) and is 100 wide and 60 high.
    window.controls = {{kButton, {100, 50, 20, 10}},
                       {kHalf, {100, 50, 20, 10}},
                       {kList, {10, 10, 100, 60}},
                       {kStill, {1, 2, 3, 4}}};
    PRORESIZECLASS r;
    r.INIT(window, c.fixMinimum, c.fixWidth, c.fixHeight);
    // The button moves by the whole change in both directions, half by half of each, and the list
    // grows by the whole change. For example, widening by 40 puts the button at x 140 and half at
    // 120, and makes the list 140 wide.
    r.ADDMOVEXY(kButton, 100, 100);
    r.ADDMOVEX(kHalf, 50);
    // A second ADD for the same control adds its Y percentage to the same registration.
    r.ADDMOVEY(kHalf, 50);
    r.ADDRESIZEXY(kList, 100, 100);
    // Each size is measured against the one from the previous RESIZE, and each step's share is
    // rounded on its own. Three steps of 3 at 50% move half by 2 each, to x 106.
    for (auto [w, h] : c.sizes) {
      window.w = w;
      window.h = h;
      r.RESIZE();
    }
    // When a flag sets the window back, that dimension ends at its INIT size. After 260 the button
    // is at 160; the step to 150 is set back to 200, a change of -60, so the button returns to
    // 100.
    EXPECT_EQ(window.w, c.windowWidth) << c.what;
    EXPECT_EQ(window.h, c.windowHeight) << c.what;
    EXPECT_EQ(window.controls[kButton], c.button) << c.what;
    EXPECT_EQ(window.controls[kHalf], c.half) << c.what;
    EXPECT_EQ(window.controls[kList], c.list) << c.what;
    EXPECT_EQ(window.controls[kStill], (ControlBox{1, 2, 3, 4})) << "not registered: " << c.what;
    // These hold the size after any setting back, so the next RESIZE measures from there.
    EXPECT_EQ(r.PREVIOUSWIDTH, c.windowWidth) << c.what;
    EXPECT_EQ(r.PREVIOUSHEIGHT, c.windowHeight) << c.what;
  }
}

TEST(Resizer, RegistrationsAreOnePerControlInNumberOrderAndKeepOtherPercentages) {
  PRORESIZECLASS r;
  // Registrations may come before INIT. ADDs for one number merge into one entry, and the queue is
  // kept in number order, 3 before 7.
  r.ADDMOVEX(kList, 100);
  r.ADDMOVEX(kButton, 25);
  r.ADDRESIZEY(kList, 40);
  r.ADDMOVEX(kList, 50); // the second percentage wins
  ASSERT_EQ(r.RESIZECONTROLQ.size(), 2u);
  EXPECT_EQ(r.RESIZECONTROLQ[0].FEQ, kButton);
  const auto& list = r.RESIZECONTROLQ[1];
  EXPECT_EQ(list.FEQ, kList);
  EXPECT_EQ(list.MOVEX, 50);
  EXPECT_EQ(list.RESIZEY, 40) << "set by another ADD, it stays";
  EXPECT_EQ(list.MOVEY, 0);
  EXPECT_EQ(list.RESIZEX, 0);

  FakeWindow window;
  window.controls = {{kButton, {0, 0, 10, 10}}, {kList, {10, 10, 50, 50}}};
  r.INIT(window, 0, 0, 0);
  window.w += 20;
  window.h += 10;
  r.RESIZE();
  // XPOS = 10 + 50% of 20 = 20, and HEIGHT = 50 + 40% of 10 = 54; the queue entry itself holds the
  // box after RESIZE.
  EXPECT_EQ(list.XPOS, 20);
  EXPECT_EQ(list.HEIGHT, 54);
  EXPECT_EQ(r.WIDTHCHANGE, 20);
  EXPECT_EQ(r.HEIGHTCHANGE, 10);
  // INIT again takes a new minimum and keeps the registrations.
  r.INIT(window, 1, 0, 0);
  // The minimum is the width at this second INIT: 200 + 20.
  EXPECT_EQ(r.MINWIDTH, 220);
  EXPECT_EQ(r.RESIZECONTROLQ.size(), 2u);
}

TEST(Resizer, ViewShowsTheSizesAndTheControls) {
  FakeWindow window;
  window.controls = {{kButton, {0, 0, 10, 10}}};
  PRORESIZECLASS r;
  // With the fixed minimum on at 200 wide, a widening to 230 is not set back, and WIDTHCHANGE is
  // 30.
  r.INIT(window, 1, 0, 0);
  r.ADDMOVEXY(kButton, 100, 100);
  window.w = 230;
  r.RESIZE();
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> firstRows;
  // VIEW calls showQueue once per queue with its title; record 1 of each is copied field by field,
  // and fields are numbered from 1.
  r.showQueue = [&](QueueBase& q, const std::string& title) {
    titles.push_back(title);
    std::vector<std::string> row;
    ASSERT_TRUE(q.get(1));
    for (int n = 1; n <= q.fieldCount(); ++n)
      row.push_back(q.value(n));
    firstRows.push_back(row);
    if (title == "Properties") {
      // The properties queue has 10 rows of a name and a value; the seventh holds the width
      // change.
      ASSERT_EQ(q.records(), 10);
      ASSERT_TRUE(q.get(7));
      EXPECT_EQ(q.value(1), "WidthChange");
      EXPECT_EQ(q.value(2), "30");
    }
  };
  r.VIEW();
  EXPECT_EQ(titles, (std::vector<std::string>{"Properties", "ResizeControlQ"}));
  // The WindowWidth row shows 200, the width at INIT, although the window is 230 wide after
  // RESIZE.
  EXPECT_EQ(firstRows[0], (std::vector<std::string>{"WindowWidth", "200"}));
  ASSERT_GE(firstRows[1].size(), 6u);
  // A control row starts with its number and holds XPOS in its sixth field: 0 + 100% of 30.
  EXPECT_EQ(firstRows[1][0], "3");
  EXPECT_EQ(firstRows[1][5], "30") << "XPOS after the resize";
}

} // namespace

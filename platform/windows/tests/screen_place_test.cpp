// The one rule of where a window stands: wholly inside the room it is given, wherever it was left
// or asked to stand, and a picker beside the field that asked for it.
#include "platform/windows/screen_place.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ptl {
namespace {

// A laptop's screen, and a second one to its right.
const QRect kScreen(0, 0, 1366, 768);
const QRect kSecond(1366, 0, 1920, 1080);

std::string text(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " +
         std::to_string(r.x()) + "," + std::to_string(r.y());
}

TEST(ScreenPlace, AFrameIsKeptWhollyInsideItsRoomAndCutToItDownToItsLeastSize) {
  struct Case {
    const char* what;
    QRect frame;
    QRect room;
    QSize least;
    QRect kept;
  } cases[] = {
      {"a place that fits stays", {100, 80, 400, 300}, kScreen, {}, {100, 80, 400, 300}},
      {"left far right and down", {2000, 1200, 400, 300}, kScreen, {}, {966, 468, 400, 300}},
      {"left of and above the screen", {-2000, -900, 400, 300}, kScreen, {}, {0, 0, 400, 300}},
      {"half over the right edge", {1200, 40, 400, 300}, kScreen, {}, {966, 40, 400, 300}},
      {"half over the foot", {100, 600, 400, 300}, kScreen, {}, {100, 468, 400, 300}},
      {"larger than the screen", {-10, -10, 1800, 900}, kScreen, {}, {0, 0, 1366, 768}},
      {"wider than the screen: from its left edge",
       {300, 100, 1418, 364},
       kScreen,
       {},
       {0, 100, 1366, 364}},
      {"larger, its least size smaller", {0, 0, 1800, 900}, kScreen, {600, 400}, {0, 0, 1366, 768}},
      {"larger, its least size wider still: from the left edge",
       {200, 100, 1800, 300},
       kScreen,
       {1500, 200},
       {0, 100, 1500, 300}},
      {"a least size never makes it larger",
       {10, 10, 300, 200},
       kScreen,
       {600, 400},
       {10, 10, 300, 200}},
      {"on a second screen", {1400, 1000, 400, 300}, kSecond, {}, {1400, 780, 400, 300}},
      {"left on the first, kept on the second",
       {100, 100, 400, 300},
       kSecond,
       {},
       {1366, 100, 400, 300}},
      {"no room: as it is", {-500, -500, 400, 300}, QRect(), {}, {-500, -500, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(keptInside(c.frame, c.room, c.least)), text(c.kept));
  }
}

// A picker opens to the right of its field; where that leaves the screen, to its left; where
// neither side has room, below it, or above it near the screen's foot; never over the field, and
// always wholly on the screen.
TEST(ScreenPlace, APickerStandsBesideItsFieldWhollyOnTheScreen) {
  struct Case {
    const char* what;
    QRect field;
    QSize size;
    QRect placed;
  } cases[] = {
      {"a field at the left: to its right", {10, 100, 80, 24}, {300, 400}, {95, 100, 300, 400}},
      {"a field at the right edge: to its left",
       {1280, 100, 80, 24},
       {300, 400},
       {974, 100, 300, 400}},
      {"too wide for either side: below it",
       {640, 100, 80, 24},
       {1000, 400},
       {366, 129, 1000, 400}},
      {"too wide, near the foot: above it", {640, 700, 80, 24}, {1000, 400}, {366, 294, 1000, 400}},
      {"at the foot: raised onto the screen", {10, 740, 80, 24}, {300, 400}, {95, 368, 300, 400}},
      {"taller than the screen: as tall as it", {10, 100, 80, 24}, {300, 1000}, {95, 0, 300, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect placed = besideField(c.field, c.size, kScreen);
    EXPECT_EQ(text(placed), text(c.placed));
    EXPECT_TRUE(kScreen.contains(placed));
    if (c.size.height() <= kScreen.height()) {
      EXPECT_FALSE(placed.intersects(c.field)) << "over its field";
    }
  }
}

// A picker stands clear of its form's buttons (OK, Close) wherever it can beside its field: whole
// where it fits, else cut short (its list scrolls) down to its least size; where neither leaves
// the buttons clear, it stands beside the field as it would with nothing to keep clear.
TEST(ScreenPlace, APickerKeepsItsFormsButtonsClearWhereThereIsRoom) {
  struct Case {
    const char* what;
    QRect field;
    QSize size;
    QSize least;
    std::vector<QRect> buttons;
    QRect placed;
    bool clear;
  } cases[] = {
      {"to the right, its foot level with the field's, above the buttons below",
       {10, 300, 80, 24},
       {300, 400},
       {200, 150},
       {{200, 500, 160, 24}},
       {95, 0, 300, 400},
       true},
      {"buttons elsewhere: to the right, level with the field",
       {10, 300, 80, 24},
       {300, 400},
       {200, 150},
       {{900, 500, 160, 24}},
       {95, 300, 300, 400},
       true},
      {"a form in the middle, too wide for either side: cut short above the field",
       {539, 258, 40, 22},
       {996, 392},
       {400, 150},
       {{714, 508, 80, 22}, {800, 508, 80, 22}},
       {370, 0, 996, 252},
       true},
      {"the form high on the screen: cut short between the field and the buttons",
       {539, 100, 40, 22},
       {996, 392},
       {400, 150},
       {{714, 508, 80, 22}, {800, 508, 80, 22}},
       {370, 127, 996, 375},
       true},
      {"no room beside the field clear of them at its least size: over the field, clear of them",
       {640, 300, 80, 24},
       {1000, 400},
       {400, 400},
       {{600, 600, 100, 24}},
       {366, 0, 1000, 400},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect placed = besideField(c.field, c.size, kScreen, c.least, c.buttons);
    EXPECT_EQ(text(placed), text(c.placed));
    EXPECT_TRUE(kScreen.contains(placed));
    // Over its field only where it could not otherwise keep them clear.
    if (c.placed.top() != 0) {
      EXPECT_FALSE(placed.intersects(c.field)) << "over its field";
    }
    EXPECT_GE(placed.height(), c.least.height());
    for (const QRect& b : c.buttons)
      EXPECT_EQ(placed.intersects(b), !c.clear) << text(b);
  }
}

// A form taller than its room (a large font on a laptop's screen) fits it: its fields scroll, and
// its OK and Cancel stay below them, in sight without scrolling.
TEST(ScreenPlace, AFormTallerThanItsRoomScrollsItsFieldsAndKeepsItsButtonsInSight) {
  QWidget form;
  auto* rows = new QVBoxLayout(&form);
  for (int i = 0; i < 30; ++i)
    rows->addWidget(new QLineEdit(&form));
  rows->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton("OK", &form);
  auto* cancel = new QPushButton("Cancel", &form);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  rows->addLayout(buttons);

  const QSize room(400, 300);
  ASSERT_TRUE(scrollWhenLargerThan(form, room));
  form.show();
  form.layout()->activate();
  EXPECT_LE(form.height(), room.height());
  auto* scroll = form.findChild<QScrollArea*>("?WindowScroll");
  ASSERT_NE(scroll, nullptr);
  for (QPushButton* b : {ok, cancel}) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_FALSE(scroll->isAncestorOf(b)) << "the buttons do not scroll away";
    EXPECT_TRUE(form.rect().contains(QRect(b->mapTo(&form, QPoint()), b->size())));
  }
  EXPECT_TRUE(scroll->isAncestorOf(form.findChild<QLineEdit*>()));
  // Made narrower later (a place remembered at a smaller font), its buttons stay whole.
  form.resize(10, form.height());
  form.layout()->activate();
  for (QPushButton* b : {ok, cancel})
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
}

// A row of buttons wider than the room (a list's many buttons at a large font) is not squeezed
// below the page until its texts are cut: it scrolls with the fields, each button whole.
TEST(ScreenPlace, AButtonRowWiderThanTheRoomScrollsWithItsButtonsWhole) {
  QWidget form;
  auto* rows = new QVBoxLayout(&form);
  for (int i = 0; i < 30; ++i)
    rows->addWidget(new QLineEdit(&form));
  auto* buttons = new QHBoxLayout;
  std::vector<QPushButton*> made;
  for (const char* text : {"Select", "Insert", "Change", "Delete", "Close", "Help"}) {
    made.push_back(new QPushButton(QString(text).repeated(3), &form));
    buttons->addWidget(made.back());
  }
  rows->addLayout(buttons);

  const QSize room(300, 300);
  ASSERT_TRUE(scrollWhenLargerThan(form, room));
  form.show();
  form.layout()->activate();
  auto* scroll = form.findChild<QScrollArea*>("?WindowScroll");
  ASSERT_NE(scroll, nullptr);
  for (QPushButton* b : made) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_TRUE(scroll->isAncestorOf(b));
    EXPECT_GE(b->width(), b->minimumSizeHint().width()) << "its text is not cut";
  }
}

} // namespace
} // namespace ptl

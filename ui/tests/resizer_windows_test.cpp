/*
 * Runs the Qt resizer on a real QWidget with a list and two buttons. Widgets are registered by
 * pointer, and only children of the INIT window are kept. They then follow the window's own
 * resizes without any RESIZE call, while the fixed minimum sets the window back to its INIT size.
 */
#include "ui/resizer_windows.h"

#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ptl;

namespace {

TEST(WidgetResizer, AWindowsControlsFollowItsResizes) {
  QWidget window;
  window.resize(300, 200);
  auto* list = new QListWidget(&window);
  list->setGeometry(10, 10, 200, 150);
  auto* ok = new QPushButton("OK", &window);
  ok->setGeometry(220, 170, 70, 24);
  auto* help = new QPushButton("Help", &window);
  help->setGeometry(220, 10, 70, 24);
  window.show();

  WidgetResizer r;
  r.INIT(&window, 1, 0, 0);
  r.addResizeXY(list, 100, 100);
  r.addMoveXY(ok, 100, 100);
  r.addMoveX(help, 50);
  QWidget outside;
  r.addMoveX(&outside, 100);
  EXPECT_EQ(r.RESIZECONTROLQ.size(), 3u) << "a widget of another window is not registered";
  EXPECT_EQ(r.controlOf(r.feqOf(ok)), ok);

  // A change of +40 by +30 makes the list 240 by 180, moves OK to (260, 200), and moves Help, at
  // 50%, to x 240.
  window.resize(340, 230);
  EXPECT_EQ(list->geometry(), QRect(10, 10, 240, 180));
  EXPECT_EQ(ok->pos(), QPoint(260, 200));
  EXPECT_EQ(help->pos(), QPoint(240, 10));

  // The fixed minimum: the window cannot be made smaller than it was at INIT.
  window.resize(100, 100);
  EXPECT_EQ(window.size(), QSize(300, 200));
  EXPECT_EQ(list->geometry(), QRect(10, 10, 200, 150));
  EXPECT_EQ(ok->pos(), QPoint(220, 170));
}

} // namespace

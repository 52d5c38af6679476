#include "app/window_font.h"
#include "app/window_font_settings.h"

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QList>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ptl;

namespace {

class WindowFontTest : public ::testing::Test {
protected:
  WindowFontTest() : kept(anyFont()) { anyFont() = AnyFontSettings{}; }
  ~WindowFontTest() override { anyFont() = kept; }

  AnyFontSettings kept;
  test::TempDir dir{"ptl-window-font"};
  IniManager ini{(std::filesystem::path(dir.str()) / "PTLAPP.INI").string()};
};

} // namespace

// A stored size the font dialog does not offer (a settings file edited by hand, or damaged) is
// left out, as a size below 1 is: every window keeps its own size instead of growing past the
// screen. A size it offers is taken. Storing keeps the size within what the dialog offers.
TEST_F(WindowFontTest, AStoredSizeCountsOnlyWithinWhatTheFontDialogOffers) {
  const QList<int> offered = QFontDatabase::standardSizes();
  ASSERT_FALSE(offered.isEmpty());
  const int least = *std::min_element(offered.begin(), offered.end());
  const int most = *std::max_element(offered.begin(), offered.end());
  QFont own("DejaVu Sans");
  own.setPointSize(9);
  const struct {
    std::string stored;
    int shown;
  } cases[] = {
      {"9999", 9},
      {"-5", 9},
      {"0", 9},
      {std::to_string(most + 1), 9},
      {std::to_string(least - 1), 9},
      {std::to_string(most), most},
      {std::to_string(least), least},
      {"12", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("FontSize=" + c.stored);
    anyFont() = AnyFontSettings{};
    ASSERT_TRUE(ini.update("AnyFont", "FontSize", c.stored));
    fetchAnyFont(ini);
    EXPECT_EQ(chosenFont(own).pointSize(), c.shown);
  }

  QFont huge = own;
  huge.setPointSize(most * 4);
  storeAnyFont(huge, ini);
  EXPECT_EQ(ini.fetch("AnyFont", "FontSize"), std::to_string(most));
  EXPECT_EQ(chosenFont(own).pointSize(), most);
}

// At a large font a window's entries keep in sight the characters they were made for, its lists'
// rows and headings take the font's height, and opening the window again widens nothing twice.
TEST_F(WindowFontTest, AtALargeFontEntriesWidenAndListRowsAndHeadingsTakeItsHeight) {
  QWidget window;
  QFont own("DejaVu Sans");
  own.setPointSize(9);
  window.setFont(own);
  auto* layout = new QVBoxLayout(&window);
  auto* code = new QLineEdit(&window);
  const int chars = 8;
  code->setFixedWidth(code->fontMetrics().averageCharWidth() * chars + 16);
  const int made = code->width();
  layout->addWidget(code);
  // An entry no wider than some characters, however wide the window.
  auto* price = new QLineEdit(&window);
  price->setMaximumWidth(price->fontMetrics().horizontalAdvance(QString(12, '0')) + 12);
  const int capped = price->maximumWidth();
  layout->addWidget(price);
  auto* list = new QTableView(&window);
  QStandardItemModel rows(3, 2);
  list->setModel(&rows);
  layout->addWidget(list);

  anyFont().fontName = "DejaVu Sans";
  anyFont().fontSize = 28;
  applyAnyFont(&window);
  EXPECT_GE(code->width(), code->fontMetrics().averageCharWidth() * chars + 16 - 2)
      << "made " << made;
  EXPECT_GT(code->width(), made * 2);
  EXPECT_GE(price->maximumWidth(), price->fontMetrics().horizontalAdvance(QString(12, '0')))
      << "capped at " << capped;
  EXPECT_GE(list->verticalHeader()->defaultSectionSize(), list->fontMetrics().height());
  EXPECT_EQ(list->horizontalHeader()->font().pointSize(), 28);

  const int widened = code->width();
  const int widenedCap = price->maximumWidth();
  applyAnyFont(&window);
  EXPECT_EQ(code->width(), widened);
  EXPECT_EQ(price->maximumWidth(), widenedCap);
}

// Menus keep the system's size at any font the windows take: the main window's menu bar does not
// grow with it, while the rest of the window does.
TEST_F(WindowFontTest, AMenuBarKeepsTheSystemsSizeAtALargeFont) {
  QMainWindow frame;
  frame.menuBar()->addMenu("&File");
  auto* centre = new QLineEdit(&frame);
  frame.setCentralWidget(centre);
  const int systemHeight = frame.menuBar()->sizeHint().height();
  const int systemPoints = QApplication::font(frame.menuBar()).pointSize();
  anyFont().fontName = "DejaVu Sans";
  anyFont().fontSize = 16;
  applyAnyFont(&frame);
  EXPECT_EQ(centre->font().pointSize(), 16);
  EXPECT_EQ(frame.menuBar()->font().pointSize(), systemPoints);
  EXPECT_EQ(frame.menuBar()->sizeHint().height(), systemHeight);
}

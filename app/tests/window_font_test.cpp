#include "app/window_font.h"
#include "app/window_font_settings.h"

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"

#include <QFont>
#include <QFontDatabase>
#include <QList>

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
      {"9999", 9}, {"-5", 9}, {"0", 9}, {std::to_string(most + 1), 9}, {std::to_string(least - 1), 9},
      {std::to_string(most), most}, {std::to_string(least), least}, {"12", 12},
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

// The checker's window, which the main program waits for: when all is well it closes by itself,
// so the program goes on without the user; when it found something it stays until the user has
// read it and closes it with its Close button.
#include "tools/integrity/checker_window.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace ptl;

TEST(CheckerWindow, ClosesByItselfOnlyWhenAllIsWell) {
  struct Case {
    const char* name;
    std::vector<std::string> report;
    bool ok;
    bool closesByItself;
    int language = 1;
    const char* closeText = "&Close";
  };
  const Case cases[] = {
      {"every file current", {}, true, true},
      {"a file converted", {"Camps (FLC10): brought to the current layout"}, true, false},
      {"a damaged store", {"The store is empty: its contents are lost."}, false, false},
      {"in Afrikaans", {"Kampe (FLC10): na die huidige uitleg gebring"}, true, false, 2, "&Sluit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = makeCheckerWindow(c.report, c.ok, 20, c.language);
    window->resize(480, 200);
    window->show();
    auto* close = window->findChild<QPushButton*>("?Close");
    if (c.closesByItself) {
      EXPECT_FALSE(close);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
      continue;
    }
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->text().toStdString(), c.closeText);
    QTest::qWait(100); // longer than the delay after which a window with nothing to say closes
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->findChild<QLabel*>("?Report")->text().contains(
        QString::fromStdString(c.report.front())));
    if (const char* out = std::getenv("PTL_ARTIFACT_DIR"); out && !c.ok) {
      std::filesystem::create_directories(out);
      window->grab().save(QString::fromStdString(std::string(out) + "/ptlconv_close.png"));
    }
    close->click();
    EXPECT_FALSE(window->isVisible());
  }
}

// Tab goes through every form as it reads, top to bottom: each window of the system that the
// window walk opens is checked as it shows, in Afrikaans, whose texts are the longer.
#include "lang/tests/lang_test_support.h"
#include "lang/window_walk.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/testing/tab_chain_check.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ptl {
namespace {

namespace fs = std::filesystem;
using test::artifacts;

// Calls `shown` with every dialog that shows.
class ShowWatcher : public QObject {
public:
  explicit ShowWatcher(std::function<void(QDialog&)> shown) : m_shown(std::move(shown)) {
    qApp->installEventFilter(this);
  }
  ~ShowWatcher() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* w = qobject_cast<QDialog*>(watched))
        m_shown(*w);
    return false;
  }

private:
  std::function<void(QDialog&)> m_shown;
};

TEST(FormTabOrder, EveryWindowTabsThroughItsControlsTopToBottom) {
  test::TempDir dir("ptl-tab-walk");
  std::map<std::string, std::vector<std::string>> backward;
  std::set<std::string> checked;
  // The table browser's windows as a user who chose Afrikaans sees them.
  const std::set<std::string> pictured = {"BrowseAnyTable", "CheckPassword", "ChangeAccessCode"};
  ShowWatcher watcher([&](QDialog& w) {
    const std::string name = w.objectName().toStdString();
    if (pictured.count(name))
      w.grab().save(
          QString::fromStdString((artifacts() / ("afrikaans_" + name + ".png")).string()));
    if (!qobject_cast<ProcedureWindow*>(&w) || !checked.insert(name).second)
      return;
    std::vector<std::string> steps = test::backwardTabSteps(&w);
    if (!steps.empty())
      backward[name] = steps;
  });
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = 2;
  settings.shippedData = PTL_LANG_SOURCES;
  WindowWalk walk(settings);
  walk.run();

  for (const auto& [window, steps] : backward)
    for (const std::string& step : steps)
      ADD_FAILURE() << window << ": " << step;
  EXPECT_GT(checked.size(), 60u);
}

} // namespace
} // namespace ptl

#pragma once
// What the report window tests share: a data set folder with its window file, a small laid-out
// report, a user who acts on the modal windows a call opens, and the folder for pictures.

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/reporting/document.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ptl::reporting::test {

// A list of treatment mixes over `pages` pages, laid out as the reports lay out theirs.
inline Document sampleDocument(int pages, const std::string& procedureName = "PrnTest") {
  Document doc;
  doc.title = "Treatment mixes";
  doc.procedureName = procedureName;
  int line = 0;
  for (int p = 1; p <= pages; ++p) {
    Page page;
    auto text = [&](Rect r, std::string t, Align align = Align::Left, bool bold = false) {
      Item item;
      item.rect = r;
      item.text = std::move(t);
      item.align = align;
      item.font.bold = bold;
      item.line = line;
      page.items.push_back(item);
    };
    auto rule = [&](Mils y) {
      Item item;
      item.kind = Item::Kind::Line;
      item.rect = {1000, y, 6000, 0};
      page.items.push_back(item);
    };
    text({1000, 500, 6000, 220}, doc.title, Align::Center, true);
    ++line;
    text({1000, 760, 3000, 200}, "as at : 2024/05/01");
    text({4000, 760, 3000, 200}, "Page " + std::to_string(p), Align::Right);
    ++line;
    rule(1000);
    text({1000, 1050, 1500, 200}, "Code", Align::Left, true);
    text({2500, 1050, 3000, 200}, "Description", Align::Left, true);
    text({5500, 1050, 1500, 200}, "Mass", Align::Right, true);
    ++line;
    rule(1280);
    for (int r = 0; r < 30; ++r, ++line) {
      const int n = (p - 1) * 30 + r + 1;
      text({1000, 1302 + r * 240, 1500, 200}, "M" + std::to_string(n));
      text({2500, 1302 + r * 240, 3000, 200}, "Mix number " + std::to_string(n));
      text({5500, 1302 + r * 240, 1500, 200}, std::to_string(n * 25) + ".00", Align::Right);
    }
    rule(10000);
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

// A data set folder with the program's window file, and the services every window asks for.
class ReportWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    errors.setUserPort(&port);
    ini = std::make_unique<IniManager>((dir / "PTLAPP.INI").string());
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
    std::filesystem::create_directories(dataDir());
    session.dataDir = dataDir().string();
    session.errors = &errors;
  }
  void TearDown() override { windowServices() = {}; }

  std::filesystem::path dataDir() const { return dir / "data"; }

  // The names of the files in the data set's folder.
  std::vector<std::string> dataFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dataDir()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Saves a picture of `w` for a person to look at.
  void picture(QWidget* w, const std::string& name) const {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path folder = out ? std::filesystem::path(out) : dir / "artifacts";
    std::filesystem::create_directories(folder);
    // Scroll bars come and go on posted events: the picture shows the window as it settles.
    QApplication::sendPostedEvents();
    w->grab().save(QString::fromStdString((folder / name).string()));
  }

  ptl::test::TempDir dir{"ptl-report-windows"};
  ScriptedUserPort port;
  ErrorHandler errors;
  std::unique_ptr<IniManager> ini;
  Session session{&port};
};

// A user in front of the screen while a call runs its modal windows: every few milliseconds
// `look` is shown the modal window in front (null when there is none) and may act on it. It must
// not wait: the windows it closes can only end once it has returned.
class ModalUser {
public:
  explicit ModalUser(std::function<void(QWidget*)> look) : m_look(std::move(look)) {
    m_since.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      // A test whose windows never get what it waits for fails instead of hanging.
      if (m_since.elapsed() > ptl::test::kPatience && w) {
        ADD_FAILURE() << "the window " << w->objectName().toStdString() << " was left open";
        w->close();
        // One that will not close is put away, so that the call returns.
        if (w->isVisible())
          w->hide();
        return;
      }
      m_look(w);
    });
    m_timer.start(5);
  }

private:
  std::function<void(QWidget*)> m_look;
  QTimer m_timer;
  QElapsedTimer m_since;
};

} // namespace ptl::reporting::test

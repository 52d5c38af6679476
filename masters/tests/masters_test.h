#pragma once
// What the tests of the master-file windows share: a data set in a temporary folder with the
// library loaded and its errors shown to a scripted user, and helpers that work a window as the
// user would.

#include "data/dictionary.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/records/testing/server_run.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/update_form.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace ptl::test {

// A date as the tests write it, dd/mm/yyyy.
inline int32_t day(const char* ddmmyyyy) {
  return *parseDate(Picture::parse("@d6"), ddmmyyyy);
}

// A data set of its own per test (PTLAPP.INI beside the files), the error handler reporting to a
// scripted user, and the window services pointed at both.
class DataSetTest : public ::testing::Test {
protected:
  explicit DataSetTest(const std::string& tag) : dir(tag) {}

  void SetUp() override {
    resetForTests();
    loadLibrary();
    std::filesystem::create_directories(dir / "data");
    // On the server store's run the data set lives in a schema of its own on the test server
    // (the run is skipped without one: server_run.h).
    server = makeTestDataSet((dir / "data").string(), storeKindOfRun(), nullptr);
    errors.setUserPort(&port);
    session.dataDir = (dir / "data").string();
    session.errors = &errors;
    ini = std::make_unique<IniManager>((dir / "data" / "PTLAPP.INI").string());
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
  }
  void TearDown() override {
    windowServices() = {};
    resetForTests();
  }

  // ---- records written straight to the files ----

  void addAccount(const char* code, const char* desc, BYTE type = 0) {
    auto& a = session.access<FLA10>();
    a.record.clear();
    a.record.AccCode = code;
    a.record.Description = desc;
    a.record.AccType = type;
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  // Without a price the grade's price stays as a cleared record has it.
  void addGrade(const char* code, const char* desc, const char* price = nullptr) {
    auto& g = session.access<FLG01>();
    g.record.clear();
    g.record.GradeCode = code;
    g.record.Description = desc;
    if (price)
      g.record.SalesUnitPrice = *Number::parse(price);
    ASSERT_EQ(g.insert(), Level::Benign);
  }
  void addSaleSite(const char* code, const char* desc) {
    auto& s = session.access<FLS01>();
    s.record.clear();
    s.record.SaleSiteCode = code;
    s.record.Description = desc;
    ASSERT_EQ(s.insert(), Level::Benign);
  }

  // ---- windows ----

  // Opens a window without waiting, as the menu does; the test owns it.
  static void openModeless(BrowseWindow& w) {
    w.open(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(&w);
  }
  // Runs `w` modal with `request`; `act` works in it once it shows. Returns the window's answer.
  BYTE runModal(std::unique_ptr<BrowseWindow> w, BYTE request,
                const std::function<void(BrowseWindow&)>& act) {
    BrowseWindow* raw = w.get();
    QTimer::singleShot(0, raw, [raw, act] { act(*raw); });
    session.GLOBALREQUEST = request;
    return w->run();
  }
  // A look-up asked for a choice, which offers Select: locates `typed`, then selects that record
  // or closes without choosing.
  BYTE lookUp(std::unique_ptr<BrowseWindow> w, const char* typed, bool pickIt) {
    return runModal(std::move(w), SelectRecord, [typed, pickIt](BrowseWindow& raw) {
      EXPECT_TRUE(shown(raw, "?Select"));
      raw.locate(typed);
      if (pickIt)
        raw.selectCurrent();
      else
        raw.closeWindow();
    });
  }
  // Runs `act` once the window of that procedure shows (a form or a window called modally).
  template <class W = UpdateForm>
  static void whenShown(const char* procedure, std::type_identity_t<std::function<void(W&)>> act) {
    QTimer::singleShot(0, [procedure, act] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == procedure && w->isVisible())
          if (auto* typed = qobject_cast<W*>(w)) {
            act(*typed);
            return;
          }
      ADD_FAILURE() << procedure << " did not show";
    });
  }
  // Runs `act` in the modal window a procedure opens, once it shows.
  static void whenModal(std::function<void(BrowseWindow&)> act) {
    QTimer::singleShot(0, [act] {
      auto* w = qobject_cast<BrowseWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr) << "no modal window showed";
      act(*w);
    });
  }
  // The windows `act` opened, by their names, each cancelled as soon as it showed.
  static std::vector<std::string> windowsOpenedBy(const std::function<void()>& act) {
    std::set<QWidget*> seen;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible())
        seen.insert(w);
    std::vector<std::string> opened;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ProcedureWindow*>(w);
            p && p->isVisible() && seen.insert(p).second) {
          opened.push_back(p->objectName().toStdString());
          p->finish(RequestCancelled);
        }
    });
    watch.start();
    act();
    watch.stop();
    return opened;
  }
  // The user may run every procedure but `procedure`; each refusal told counts in `refusals`.
  void deny(const std::string& procedure) {
    services.procedures().setRights(
        {[p = upperAscii(procedure)](const std::string& name) { return upperAscii(name) != p; },
         [this] { ++refusals; }});
  }
  static bool shown(QWidget& w, const char* button) {
    auto* b = w.findChild<QPushButton*>(button);
    return b && b->isVisibleTo(&w);
  }
  // Types into an entry of a form, replacing what it held.
  static void typeInto(QWidget& form, const std::string& control, const std::string& text) {
    auto* e = form.findChild<QLineEdit*>(QString::fromStdString(control));
    ASSERT_TRUE(e) << control;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromStdString(text));
  }

  // ---- pictures, for a person to look at (not compared) ----

  std::filesystem::path artifacts() {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path folder = out ? out : (dir / "artifacts").string();
    std::filesystem::create_directories(folder);
    return folder;
  }
  void picture(QWidget& w, const std::string& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((artifacts() / name).string())));
  }

  TempDir dir;
  std::unique_ptr<ServerSchema> server; // outlives every connection to it
  // The test's own program services, handed to its session.
  Services services;
  ScriptedUserPort port;
  ErrorHandler errors;
  Session session{&port, &services};
  std::unique_ptr<IniManager> ini;
  int refusals = 0;
};

// The data set with one window the test opens and works, in the list or edited in place.
template <class W = BrowseWindow> class WindowTest : public DataSetTest {
protected:
  using DataSetTest::DataSetTest;

  void TearDown() override {
    window.reset();
    DataSetTest::TearDown();
  }

  W& open(std::unique_ptr<W> w) {
    window = std::move(w);
    openModeless(*window);
    return *window;
  }
  // The texts of one column of the list, top to bottom.
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (int r = 0; r < window->model()->rowCount(); ++r)
      out.push_back(window->model()->text(r, c));
    return out;
  }

  // ---- editing in place ----

  QLineEdit* editor() { return window->template findChild<QLineEdit*>("?EditInPlace"); }
  int editColumn() {
    return static_cast<CellEditBrowse&>(static_cast<BrowseWindow&>(*window)).editColumn();
  }
  // Types into the cell being edited, replacing what it held, and leaves it by `then`.
  void type(const QString& text, Qt::Key then, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QLineEdit* e = editor();
    ASSERT_TRUE(e && e->isVisible());
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, then, mods);
  }
  // Types a row's cells from the one being edited, leaving each by Tab and the last by `last`.
  void typeRow(std::initializer_list<const char*> cells, Qt::Key last = Qt::Key_Tab) {
    std::size_t n = 0;
    for (const char* cell : cells)
      type(cell, ++n == cells.size() ? last : Qt::Key_Tab);
  }

  std::unique_ptr<W> window;
};

} // namespace ptl::test

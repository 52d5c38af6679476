// Pickers on a real X server without a window manager (as a kiosk or a bare remote display runs
// the program): each stands wholly on the screen, clear of its field and of its form's OK and
// Cancel, as the offscreen tests see it; the main window fills the screen there as it would where
// a window manager maximizes it; a progress window shown only once its pass has taken a while
// stands where one shown at once does. Run under Xvfb (scripts/under_xvfb.sh); skipped on any
// other platform.
#include "platform/windows/progress_window.h"
#include "platform/windows/screen_place.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/tests/codes_window_test.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ptl;

namespace {

std::string text(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " +
         std::to_string(r.x()) + "," + std::to_string(r.y());
}

// A form as the postings have: prompts and fields down its left, a code's description beside
// it, a calendar's button on some rows, OK and Cancel at its foot.
class Form : public ProcedureWindow {
public:
  Form(Session& s, int rows, int fieldColumn) : ProcedureWindow(s, {"PxForm", "Form", "Window", "PTLTEST", "PxForm"}) {
    auto* grid = new QGridLayout;
    for (int r = 0; r < rows; ++r) {
      grid->addWidget(new QLabel("Prompt number " + QString::number(r) + " :", this), r, 0);
      auto* e = new QLineEdit(this);
      e->setObjectName("field" + QString::number(r));
      grid->addWidget(e, r, 1 + fieldColumn);
      grid->addWidget(new QLabel("A description of the code", this), r, 2 + fieldColumn);
      // A calendar's or a calculation's button on some rows, which a picker may cover.
      if (r % 3 == 1)
        grid->addWidget(new QPushButton("...", this), r, 3 + fieldColumn);
      fields.push_back(e);
    }
    ok = new QPushButton("OK", this);
    cancel = new QPushButton("Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch();
    box->addLayout(buttons);
  }
  std::vector<QLineEdit*> fields;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
};

// Makes a window as large as `least` once it shows, as a window whose lists are laid out then.
class GrowsWhenShown : public QObject {
public:
  explicit GrowsWhenShown(QSize least) : m_least(least) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      static_cast<QWidget*>(watched)->setMinimumSize(m_least);
    return false;
  }

private:
  QSize m_least;
};

class PickersOnX : public test::CodesWindowTest {
protected:
  PickersOnX() : CodesWindowTest("ptl-pickers-x") {}

  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "runs on an X server only (scripts/under_xvfb.sh)";
    std::vector<std::pair<std::string, std::string>> codes;
    for (int i = 0; i < 40; ++i)
      codes.emplace_back("C" + std::to_string(100 + i),
                         "Code number " + std::to_string(i) + " with a long description");
    ASSERT_NO_FATAL_FAILURE(addCodes(codes));
    // The main window behind every form, filling the screen as it opens on a laptop's.
    frame.setCentralWidget(new QLabel("Main"));
    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }

  static std::filesystem::path artifacts() {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path folder = out ? out : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    return folder;
  }

  QMainWindow frame;
};

TEST_F(PickersOnX, APickerStandsOnTheScreenClearOfItsFieldAndItsFormsButtons) {
  struct Case {
    const char* name;
    int rows;        // the form's rows
    int fieldColumn; // 0: fields beside their prompts; 1: one column further right
    int field;       // the row asking
    QSize left;      // the size the picker was left at (none: its own)
    QSize least = {}; // the least size its layout lets it take
    bool grows = false; // takes that size only as it shows (its lists laid out)
  };
  const Case cases[] = {
      {"a form of many rows, a field in its middle", 12, 0, 5, {}},
      {"the same, the picker left large", 12, 0, 5, {900, 560}},
      {"a field low on the form", 12, 0, 11, {700, 420}},
      {"a field at the form's right", 6, 1, 2, {760, 500}},
      {"a picker as wide as the screen's half and more", 12, 0, 5, {1000, 600}},
      {"a picker nearly as large as the screen", 12, 0, 8, {1300, 700}},
      {"a picker larger than the screen", 6, 1, 3, {1600, 900}},
      // As the rations: two lists and a column of figures, too large for any side of the field
      // and too tall to be cut clear of the buttons below it.
      {"a picker too large to stand beside its field", 12, 0, 5, {1245, 455}, {1240, 450}},
      {"the same, growing to that size as it shows", 12, 0, 5, {}, {1240, 450}, true},
  };
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.left.isValid())
      ini.updateWindow("PxPick", {0, 0, c.left.width(), c.left.height(), false});
    else
      ini.updateWindow("PxPick", {0, 0, 0, 0, false});
    Session s(&port);
    attach(s);
    Form form(s, c.rows, c.fieldColumn);
    QRect picked, field, ok, cancel;
    QTimer::singleShot(0, &form, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
      QLineEdit* asking = form.fields[static_cast<std::size_t>(c.field)];
      asking->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == asking; }));
      Session ps(&port);
      attach(ps);
      const std::unique_ptr<BrowseWindow> list =
          codesList(ps, "PxPick",
                    {{"Code", "@s6", 0, 30, Qt::AlignLeft, {}},
                     {"Description", "@s40", 1, 160, Qt::AlignLeft, {}}});
      BrowseWindow& picker = *list;
      GrowsWhenShown grow(c.least);
      if (c.least.isValid() && !c.grows)
        picker.setMinimumSize(c.least);
      if (c.grows)
        picker.installEventFilter(&grow);
      QTimer::singleShot(0, &picker, [&] {
        // As the user sees it once the X server has shown it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
        QTest::qWait(200);
        picked = picker.frameGeometry();
        field = QRect(asking->mapToGlobal(QPoint(0, 0)), asking->size());
        ok = QRect(form.ok->mapToGlobal(QPoint(0, 0)), form.ok->size());
        cancel = QRect(form.cancel->mapToGlobal(QPoint(0, 0)), form.cancel->size());
        const std::string name = std::string("picker_on_x_") + std::to_string(&c - cases) + ".png";
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString((artifacts() / name).string()));
        picker.closeWindow();
      });
      ps.GLOBALREQUEST = SelectRecord;
      picker.run();
      form.finish(RequestCancelled);
    });
    s.GLOBALREQUEST = NoRequest;
    form.run();
    ASSERT_TRUE(picked.isValid());
    EXPECT_TRUE(screen.contains(picked)) << text(picked);
    // Over its field only where no place beside it keeps OK and Cancel clear.
    if (!c.least.isValid()) {
      EXPECT_FALSE(picked.intersects(field)) << text(picked) << " over its field " << text(field);
    }
    EXPECT_FALSE(picked.intersects(ok)) << text(picked) << " over OK " << text(ok);
    EXPECT_FALSE(picked.intersects(cancel)) << text(picked) << " over Cancel " << text(cancel);
  }
}

// The main window opens on a laptop's screen placed over the screen's free area, a title bar and
// borders allowed for, and asks to be maximized: with no window manager to draw the frame or to
// maximize it, it takes the whole free area itself, leaving no strip of the screen black.
TEST_F(PickersOnX, AMainWindowAskedToBeMaximizedFillsTheScreenWhereNothingMaximizesIt) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  QMainWindow main;
  main.setCentralWidget(new QLabel("Main"));
  placeOnScreen(main, room.topLeft(), room.size());
  main.setWindowState(main.windowState() | Qt::WindowMaximized);
  main.show();
  fillScreenWhereNothingMaximizes(main);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  for (int i = 0; i < 60 && main.frameGeometry() != room; ++i)
    QTest::qWait(50);
  QTest::qWait(100);
  QGuiApplication::primaryScreen()->grabWindow(0).save(
      QString::fromStdString((artifacts() / "main_window_on_x.png").string()));
  EXPECT_EQ(text(main.frameGeometry()), text(room));
}

// A progress window shown only once its pass has taken a while (a long posting) stands where one
// shown as the pass starts stands: over the form it opened from the first time, at the place it was
// left at afterwards, wholly on the screen wherever it was left or however large.
TEST_F(PickersOnX, AProgressWindowShownLateStandsWhereOneShownAtOnceDoes) {
  struct Case {
    const char* name;
    QPoint formAt;
    WindowPlace left; // the place it was left at (none: never shown)
  };
  const Case cases[] = {
      {"never shown, its form at the screen's top left", {40, 60}, {0, 0, 0, 0, false}},
      {"never shown, its form near the screen's right foot", {820, 560}, {0, 0, 0, 0, false}},
      {"left where it fits", {40, 60}, {500, 300, 322, 72, false}},
      {"left where no screen is now", {40, 60}, {1800, 900, 322, 72, false}},
      {"left larger than the screen", {40, 60}, {100, 100, 2000, 1000, false}},
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRect form, shown[2];
    for (const bool late : {false, true}) {
      ini.updateWindow("PxProgress", c.left);
      Session s(&port);
      attach(s);
      Form opener(s, 4, 0);
      QTimer::singleShot(0, &opener, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&opener));
        opener.move(c.formAt);
        QTest::qWait(100);
        form = opener.frameGeometry();
        Session ps(&port);
        attach(ps);
        ProgressWindow* window = nullptr;
        ProgressWindow progress(
            ps, {"PxProgress", "Progress", "ProgressWindow", "PTLTEST", ""},
            [&](const ProgressWindow::Progress& tell) {
              constexpr int kSteps = 15;
              for (int i = 0; i < kSteps; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                tell(i, kSteps);
              }
              // As the user sees it once the X server has shown it.
              QTest::qWait(150);
              shown[late] = window->frameGeometry();
              if (late && &c == cases)
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString::fromStdString((artifacts() / "progress_shown_late_on_x.png").string()));
              return true;
            },
            [](bool) {}, &opener);
        window = &progress;
        progress.offerCancel();
        if (late)
          progress.showAfter(std::chrono::milliseconds(100));
        progress.run();
        opener.finish(RequestCancelled);
      });
      s.GLOBALREQUEST = NoRequest;
      opener.run();
    }
    ASSERT_TRUE(shown[0].isValid());
    EXPECT_EQ(text(shown[1]), text(shown[0])) << "shown late, and shown at once";
    EXPECT_TRUE(screen.contains(shown[1])) << text(shown[1]);
    if (c.left.width == 0) {
      EXPECT_TRUE(form.contains(shown[1].center()))
          << text(shown[1]) << " not over its form " << text(form);
    }
  }
}

// The keys of this desktop's window frames are not Ctrl+F4 for Close (X desktops give the frame's
// Close Ctrl+W only): Ctrl+F4 closes a window of the workspace all the same, from any of its
// controls.
TEST_F(PickersOnX, CtrlF4ClosesAWindowOfTheWorkspace) {
  auto* workspace = new QMdiArea;
  frame.setCentralWidget(workspace);
  workspace->show();
  Session s(&port);
  attach(s);
  QPointer<Form> form = new Form(s, 3, 0);
  form->open(workspace);
  ASSERT_TRUE(form && form->isVisible());
  QApplication::setActiveWindow(&frame);
  form->fields[1]->setFocus();
  ASSERT_TRUE(test::waitUntil([&] { return form->fields[1]->hasFocus(); }));
  QTest::keyClick(form->fields[1], Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(test::waitUntil([&] { return !form || !form->isVisible(); }));
  EXPECT_TRUE(workspace->subWindowList().isEmpty() ||
              !workspace->subWindowList().front()->isVisible());
}

// A form left standing at the top of the screen opens below the main window's menu bar, leaving
// the menu's titles in sight; so does a form never placed, and a picker beside a field at the top.
TEST_F(PickersOnX, AFormStandsClearOfTheMainWindowsMenu) {
  frame.menuBar()->addMenu("&File");
  frame.menuBar()->addMenu("&Transactions");
  frame.menuBar()->show();
  QTest::qWait(100);
  const QRect bar(frame.menuBar()->mapToGlobal(QPoint(0, 0)), frame.menuBar()->size());
  ASSERT_GT(bar.height(), 0);
  Session s(&port);
  attach(s);
  Form form(s, 4, 0);
  form.setParent(&frame, Qt::Dialog);
  placeOnScreen(form, QPoint(40, 4), QSize(400, 200));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_GT(form.frameGeometry().top(), bar.bottom())
      << text(form.frameGeometry()) << " over the menu " << text(bar);
  form.hide();

  Form unplaced(s, 4, 0);
  unplaced.setParent(&frame, Qt::Dialog);
  unplaced.resize(400, 600);
  keepOnScreen(unplaced);
  unplaced.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&unplaced));
  EXPECT_GT(unplaced.frameGeometry().top(), bar.bottom())
      << text(unplaced.frameGeometry()) << " over the menu " << text(bar);
}

} // namespace

#include "platform/windows/tests/codes_window_test.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace ptl;

namespace pwtest {
// A file never written, so never made: opening it without CREATE fails.
#define PWMISSING_FIELDS(F) F(Code, ::ptl::String<3>, "@s3", "The code")
#define PWMISSING_KEYS(K)
PTL_DECLARE_RECORD(PWMISSING, PWMISSING_FIELDS, PWMISSING_KEYS)
PTL_DEFINE_RECORD(PWMISSING, PWMISSING_FIELDS, PWMISSING_KEYS,
                  {.label = "PWMISSING", .prefix = "PWM"})
} // namespace pwtest

using pwtest::PWMISSING;
using test::TCODE;

namespace {

// Windows of the workspace as the main frame opens them from its menu: each with a session of
// its own, each deleting itself when it closes.
class WorkspaceWindowTest : public test::CodesWindowTest {
protected:
  WorkspaceWindowTest() : CodesWindowTest("ptl-workspace") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(addCodes({{"A", ""}, {"B", ""}, {"C", ""}}));
    // As the main frame's: closing a window goes back to the one used before it.
    workspace.setActivationOrder(QMdiArea::ActivationHistoryOrder);
    workspace.resize(1000, 760);
    workspace.show();
    QApplication::setActiveWindow(&workspace);
  }
  void TearDown() override {
    workspace.closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Opens the browse "Codes" (procedure `procedure`) in the workspace.
  QPointer<BrowseWindow> open(const std::string& procedure = "Codes") {
    auto session = std::make_unique<Session>(&port);
    attach(*session);
    Session& s = *session;
    sessions.push_back(std::move(session));
    // It deletes itself when it closes.
    BrowseWindow* w = codesList(s, procedure,
                                {{"Code", "@s3", 0, 20, Qt::AlignLeft, {}},
                                 {"Description", "@s20", 1, 80, Qt::AlignLeft, {}}})
                          .release();
    w->open(&workspace);
    return w;
  }
  static QMdiSubWindow* frameOf(QWidget* w) {
    return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
  }
  // Waits until the window has gone (it deletes itself when closed).
  static bool gone(QPointer<BrowseWindow>& w) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QTest::qWaitFor([&] { return w.isNull() || !w->isVisible(); }, 5000);
  }
  // Shows `form` as the active window in the workspace's stead.
  void showAlone(QWidget& form) {
    workspace.hide();
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // Asks for the selection of codes from `field` of `form` and tells where it opened (`shown`)
  // and where the field stands (`f`), both on the screen; the selection must lie wholly on the
  // screen and clear of its field.
  void selectFrom(QWidget& form, QLineEdit* field, QRect& shown, QRect& f) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QApplication::setActiveWindow(&form);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    Session s(&port);
    attach(s);
    const std::unique_ptr<BrowseWindow> list =
        codesList(s, "PickCode", {{"Code", "@s3", 0, 20, Qt::AlignLeft, {}}});
    BrowseWindow& w = *list;
    QTimer::singleShot(0, [&] {
      shown = w.frameGeometry();
      w.closeWindow();
    });
    s.GLOBALREQUEST = SelectRecord;
    w.run();
    f = QRect(field->mapToGlobal(QPoint(0, 0)), field->size());
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y();
    EXPECT_FALSE(shown.intersects(f)) << "the selection covers its field";
  }

  std::vector<std::unique_ptr<Session>> sessions;
  QMdiArea workspace;
};

} // namespace

TEST_F(WorkspaceWindowTest, AWindowComesBackWhereAndAsLargeAsItWasLeft) {
  QPointer<BrowseWindow> w = open();
  ASSERT_TRUE(frameOf(w));
  const QRect left(130, 70, 520, 310);
  frameOf(w)->setGeometry(left);
  w->closeWindow();
  ASSERT_TRUE(gone(w));

  QPointer<BrowseWindow> again = open();
  ASSERT_TRUE(frameOf(again));
  EXPECT_EQ(frameOf(again)->geometry(), left);

  // Closed and opened once more without being touched, it does not creep or grow.
  again->closeWindow();
  ASSERT_TRUE(gone(again));
  QPointer<BrowseWindow> third = open();
  EXPECT_EQ(frameOf(third)->geometry(), left);
}

TEST_F(WorkspaceWindowTest, AWindowKeepsItsPlaceInTheFileItWasReadFrom) {
  const std::string first = ini.path();
  QPointer<BrowseWindow> w = open();
  // While it is open the program's window file changes (another data set was chosen).
  ini.setPath((dir.path() / "set" / "PTLAPP.INI").string());
  std::filesystem::create_directories(dir.path() / "set");
  const QRect left(40, 50, 480, 300);
  frameOf(w)->setGeometry(left);
  w->closeWindow();
  ASSERT_TRUE(gone(w));

  WindowPlace inFirst, inSecond;
  EXPECT_TRUE(IniManager(first).fetchWindow("Codes", inFirst));
  EXPECT_FALSE(ini.fetchWindow("Codes", inSecond)) << "written where it was not read";
  EXPECT_EQ(QRect(inFirst.x, inFirst.y, inFirst.width, inFirst.height), left);
}

TEST_F(WorkspaceWindowTest, ANewWindowIsActiveEscClosesABrowseAndCtrlF4TheActiveWindow) {
  QPointer<BrowseWindow> oldest = open("Oldest");
  QPointer<BrowseWindow> older = open("Older");
  QPointer<BrowseWindow> newer = open("Newer");
  ASSERT_TRUE(oldest && older && newer);
  EXPECT_EQ(workspace.activeSubWindow(), frameOf(newer)) << "the new window is in front";
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(newer->isAncestorOf(focus)) << "the new window has the focus";
  EXPECT_EQ(focus, newer->list()) << "on its list";

  // Esc in the list closes the browse, as it closes a form.
  QTest::keyClick(newer->list(), Qt::Key_Escape);
  ASSERT_TRUE(gone(newer));
  EXPECT_EQ(workspace.activeSubWindow(), frameOf(older));

  // Ctrl+F4 closes the active window and no other.
  ASSERT_TRUE(QApplication::focusWidget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(gone(older));
  EXPECT_TRUE(oldest && oldest->isVisible());
}

// A list in the workspace with a row typed in it and not saved asks before it closes, by Ctrl+F4
// in the cell as by its frame's Close; Cancel keeps it open with the row as typed.
TEST_F(WorkspaceWindowTest, AListWithATypedRowAsksBeforeItsFrameOrCtrlF4ClosesIt) {
  auto session = std::make_unique<Session>(&port);
  attach(*session);
  Session& s = *session;
  sessions.push_back(std::move(session));
  QPointer<BrowseWindow> w = codesList(s, "Codes",
                                       {{"Code", "@s3", 0, 20, Qt::AlignLeft, {}},
                                        {"Description", "@s20", 1, 80, Qt::AlignLeft, {}}})
                                 .release();
  EditInPlace eip;
  eip.columns.assign(2, ColumnEdit{});
  w->setEditInPlace(std::move(eip));
  w->open(&workspace);
  w->insertRecord();
  ASSERT_TRUE(w->editing());
  auto* cell = w->findChild<QLineEdit*>("?EditInPlace");
  QTest::keyClicks(cell, "D");
  for (const char* how : {"Ctrl+F4", "its frame's Close"}) {
    SCOPED_TRACE(how);
    port.shown.clear();
    port.answerButton(ButtonCancel);
    if (how[0] == 'C')
      QTest::keyClick(cell, Qt::Key_F4, Qt::ControlModifier);
    else
      frameOf(w)->close();
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, "Save the changes?");
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(cell->text().toStdString(), "D");
  }
  port.answerButton(ButtonNo);
  QTest::keyClick(cell, Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(gone(w));
}

TEST_F(WorkspaceWindowTest, CtrlF4ClosesAWindowOfItsOwnAsWell) {
  Session s(&port);
  attach(s);
  const std::unique_ptr<BrowseWindow> list =
      codesList(s, "Codes", {{"Code", "@s3", 0, 20, Qt::AlignLeft, {}}});
  BrowseWindow& w = *list;
  bool closed = false;
  QTimer::singleShot(0, &w, [&] {
    QApplication::setActiveWindow(&w);
    w.list()->setFocus();
    QTest::keyClick(w.list(), Qt::Key_F4, Qt::ControlModifier);
    closed = !w.isVisible();
    if (!closed)
      w.closeWindow();
  });
  w.run();
  EXPECT_TRUE(closed);
}

namespace {

// A window that reads two files: as look-ups (opened as far as they can be), or as files it
// cannot do without.
class FilesWindow : public ProcedureWindow {
public:
  FilesWindow(Session& s, bool lookUps)
      : ProcedureWindow(s, {"FilesTest", "Files", "Window", "PTLTEST", ""}), m_lookUps(lookUps) {}

protected:
  bool init() override {
    auto& codes = session().access<TCODE>();
    auto& missing = session().access<PWMISSING>();
    missing.CREATE = false;
    if (m_lookUps) {
      openLookUps({&codes, &missing});
      return true;
    }
    return static_cast<bool>(openFiles({&codes, &missing}));
  }

private:
  bool m_lookUps;
};

} // namespace

// The files a window opens are closed when it ends, whether it ran or could not start; a look-up
// file that cannot be opened does not keep the window from starting.
TEST_F(WorkspaceWindowTest, TheFilesAWindowOpensAreClosedWhenItEnds) {
  Session s(&port);
  attach(s);
  {
    FilesWindow w(s, false);
    s.GLOBALREQUEST = NoRequest;
    EXPECT_EQ(w.run(), RequestCancelled) << "a file it needs could not be opened";
    EXPECT_FALSE(s.access<TCODE>().opened());
    EXPECT_FALSE(port.shown.empty()) << "the missing file was reported";
  }
  port.shown.clear();
  {
    FilesWindow w(s, true);
    QTimer::singleShot(0, &w, [&] {
      EXPECT_TRUE(s.access<TCODE>().opened());
      EXPECT_FALSE(s.access<PWMISSING>().opened());
      w.finish(RequestCompleted);
    });
    EXPECT_EQ(w.run(), RequestCompleted);
    EXPECT_FALSE(s.access<TCODE>().opened());
  }
}

namespace {

// A posting form whose title carries its number, and whose other mode has a title of its own.
class NumberedWindow : public ProcedureWindow {
public:
  NumberedWindow(Session& s, bool changing)
      : ProcedureWindow(s, {"Numbered", "Feeding number :", "Window", "PTLTEST", ""}),
        m_changing(changing) {}

protected:
  bool init() override {
    const std::string changeTitle = translatedText("Changing feeding :", "ChangeTitle");
    if (m_changing)
      setModeTitle(changeTitle);
    setTitleValue("12");
    return true;
  }

private:
  bool m_changing;
};

} // namespace

// The number follows the title as the translator gives it; the title the translator finds is the
// designed one, without the number; a mode's own title is translated as a text of its own.
TEST_F(WorkspaceWindowTest, ATitlesValueFollowsTheTranslatedWords) {
  std::vector<std::string> found;
  windowServices().translate = [&](QWidget* w, const std::string&, const std::string&,
                                   const std::string&) {
    found.push_back(w->windowTitle().toStdString());
    w->setWindowTitle("Voer nommer :");
  };
  windowServices().translateText = [](const std::string& text, const std::string& name,
                                      const std::string& procedure, const std::string&) {
    EXPECT_EQ(procedure, "Numbered");
    return name == "ChangeTitle" ? std::string("Verander voeding :    ") : text;
  };
  Session s(&port);
  s.dataDir = dir.str();
  for (bool changing : {false, true}) {
    NumberedWindow w(s, changing);
    std::string shown;
    QTimer::singleShot(0, &w, [&] {
      shown = w.windowTitle().toStdString();
      w.finish(RequestCompleted);
    });
    w.run();
    EXPECT_EQ(shown, changing ? "Verander voeding : 12" : "Voer nommer : 12");
  }
  EXPECT_EQ(found, (std::vector<std::string>{"Feeding number :", "Feeding number :"}));
}

// A place left where no screen is now (a larger screen, one since removed), or larger than the
// screen, opens wholly on the screen; in the workspace, wholly inside it. A place that fits is
// kept.
TEST_F(WorkspaceWindowTest, AWindowLeftOffTheScreenOpensWhollyOnIt) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    WindowPlace left;
    bool inWorkspace;
  };
  const Case cases[] = {
      {"far right and down", {screen.right() + 400, screen.bottom() + 300, 420, 260}, false},
      {"left of and above it", {-2000, -900, 420, 260}, false},
      {"half over the right edge", {screen.right() - 200, 40, 420, 260}, false},
      {"larger than the screen", {-10, -10, screen.width() + 300, screen.height() + 200}, false},
      {"beyond the workspace", {1400, 900, 420, 260}, true},
      {"half over its bottom", {100, 600, 420, 260}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ini.updateWindow("Codes", c.left);
    QRect shown, room;
    if (c.inWorkspace) {
      QPointer<BrowseWindow> w = open();
      ASSERT_TRUE(frameOf(w));
      shown = frameOf(w)->geometry();
      room = workspace.viewport()->rect();
      w->closeWindow();
      ASSERT_TRUE(gone(w));
    } else {
      workspace.hide();
      Session s(&port);
      attach(s);
      const std::unique_ptr<BrowseWindow> list =
          codesList(s, "Codes", {{"Code", "@s3", 0, 20, Qt::AlignLeft, {}}});
      BrowseWindow& w = *list;
      QTimer::singleShot(0, [&] {
        shown = w.frameGeometry();
        w.closeWindow();
      });
      w.run();
      workspace.show();
      room = screen;
    }
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(room.contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
  }
  // A place that fits is where the window opens, as it was left.
  const QRect fits(60, 50, 420, 260);
  ini.updateWindow("Codes", {fits.x(), fits.y(), fits.width(), fits.height()});
  QPointer<BrowseWindow> w = open();
  EXPECT_EQ(frameOf(w)->geometry(), fits);
}

// A window never placed whose list is wider than the screen (a list of many columns) opens as
// wide as the screen, wholly on it, its list scrolling sideways; in the workspace, as wide as the
// workspace.
TEST_F(WorkspaceWindowTest, AWindowWiderThanTheScreenOpensAsWideAsItsRoomWithItsListScrolling) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  // Wider than the screen by half again, in dialog units of a quarter of an average character.
  const int wide = 6 * screen.width() / QFontMetrics(QApplication::font()).averageCharWidth();
  // Each its own procedure, never placed.
  auto make = [&](Session& s, const std::string& procedure) {
    return codesList(s, procedure,
                     {{"Code", "@s3", 0, 20, Qt::AlignLeft, {}},
                      {"Description", "@s20", 1, wide, Qt::AlignLeft, {}}})
        .release();
  };
  for (bool inWorkspace : {false, true}) {
    SCOPED_TRACE(inWorkspace ? "in the workspace" : "on the screen");
    Session s(&port);
    attach(s);
    std::unique_ptr<BrowseWindow> own(inWorkspace ? nullptr : make(s, "WideOnScreen"));
    QPointer<BrowseWindow> w = inWorkspace ? make(s, "WideInWorkspace") : own.get();
    QRect shown, room;
    int scrolls = 0;
    auto look = [&] {
      QApplication::processEvents();
      shown = inWorkspace ? frameOf(w)->geometry() : w->frameGeometry();
      scrolls = w->list()->horizontalScrollBar()->maximum();
    };
    if (inWorkspace) {
      w->open(&workspace);
      ASSERT_TRUE(frameOf(w));
      look();
      room = workspace.viewport()->rect();
      w->closeWindow();
      ASSERT_TRUE(gone(w));
    } else {
      workspace.hide();
      QTimer::singleShot(0, [&] {
        look();
        w->closeWindow();
      });
      w->run();
      workspace.show();
      room = screen;
    }
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(room.contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_GT(shown.width(), room.width() * 9 / 10) << "as wide as the room";
    EXPECT_GT(scrolls, 0) << "the list scrolls sideways";
  }
}

// A look-up asked for from a field opens its selection beside that field, wholly on the screen:
// right of a field at the left, left of a field at the right, whatever place it was left at.
TEST_F(WorkspaceWindowTest, ASelectionOpensBesideTheFieldThatAskedForIt) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  QWidget form;
  form.setGeometry(screen.left() + 20, screen.top() + 20, screen.width() - 40, 200);
  auto* nearLeft = new QLineEdit(&form);
  nearLeft->setGeometry(10, 100, 80, 24);
  auto* nearRight = new QLineEdit(&form);
  nearRight->setGeometry(form.width() - 90, 100, 80, 24);
  ASSERT_NO_FATAL_FAILURE(showAlone(form));

  for (QLineEdit* field : {nearLeft, nearRight}) {
    QRect shown, f;
    ASSERT_NO_FATAL_FAILURE(selectFrom(form, field, shown, f));
    EXPECT_LT(std::abs(shown.top() - f.top()), f.height() + 10);
    if (field == nearLeft)
      EXPECT_GT(shown.left(), f.right());
    else
      EXPECT_LT(shown.right(), f.left());
  }
}

// A selection too wide for either side of its field opens under the field, or above it where the
// field is near the screen's foot: never over the field.
TEST_F(WorkspaceWindowTest, AWideSelectionOpensUnderOrAboveItsField) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  QWidget form;
  form.setGeometry(screen.left() + 20, screen.top() + 20, screen.width() - 40,
                   screen.height() - 60);
  auto* nearTop = new QLineEdit(&form);
  nearTop->setGeometry(form.width() / 2 - 40, 40, 80, 24);
  auto* nearFoot = new QLineEdit(&form);
  nearFoot->setGeometry(form.width() / 2 - 40, form.height() - 40, 80, 24);
  ASSERT_NO_FATAL_FAILURE(showAlone(form));
  ini.updateWindow("PickCode",
                   {0, 0, screen.width() * 3 / 4, std::min(300, screen.height() / 3), false});

  for (QLineEdit* field : {nearTop, nearFoot}) {
    QRect shown, f;
    ASSERT_NO_FATAL_FAILURE(selectFrom(form, field, shown, f));
    if (field == nearTop)
      EXPECT_GT(shown.top(), f.bottom());
    else
      EXPECT_LT(shown.bottom(), f.top());
  }
}

// A form left narrow at a small font opens, at a large one, taller than the screen (its fields
// scroll) with a field widened for the font: it grows to the fields' width where the screen has
// it, so that nothing scrolls sideways; the height left is kept.
TEST_F(WorkspaceWindowTest, AFormLeftNarrowGrowsToItsWidenedFieldsRatherThanScrollSideways) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  class TallForm : public ProcedureWindow {
  public:
    explicit TallForm(Session& s) : ProcedureWindow(s, {"TallForm", "Tall form", "Window", "PTLTEST", "TallForm"}) {
      auto* fields = new QFormLayout;
      for (int i = 0; i < 80; ++i) {
        auto* e = new QLineEdit(this);
        if (i == 3)
          e->setMinimumWidth(620);
        fields->addRow("Field " + QString::number(i) + " :", e);
      }
      auto* buttons = new QHBoxLayout;
      buttons->addStretch();
      buttons->addWidget(new QPushButton("OK", this));
      auto* box = new QVBoxLayout(this);
      box->addLayout(fields);
      box->addLayout(buttons);
    }
  };
  ini.updateWindow("TallForm", {40, 30, 300, 400});
  workspace.hide();
  Session s(&port);
  attach(s);
  TallForm w(s);
  int scrollable = -1, wide = 0, high = 0;
  bool scrolls = false;
  QTimer::singleShot(0, &w, [&] {
    auto* scroll = w.findChild<QScrollArea*>("?WindowScroll");
    scrolls = scroll != nullptr;
    if (scroll)
      scrollable = scroll->horizontalScrollBar()->maximum();
    wide = w.width();
    high = w.height();
    w.finish(RequestCancelled);
  });
  w.run();
  workspace.show();
  ASSERT_LT(700, screen.width());
  ASSERT_TRUE(scrolls) << "taller than the screen, its fields scroll";
  EXPECT_EQ(scrollable, 0) << "shown " << wide << " wide";
  EXPECT_GT(wide, 620);
  EXPECT_EQ(high, 400);
}

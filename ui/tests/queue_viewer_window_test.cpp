/*
 * Drives the queue viewer window end to end under Qt. QueueViewerTest opens a window through
 * QueueViewer::makeWindow, then reads its list model, geometry, status fields and child widgets
 * found by object name. The tests cover the window's size rules, resizing, the right-click picture
 * editor, CSV and XML export and the dialog-unit helpers. Export goes through the viewer's
 * askSaveName hook, with ScriptedUserPort capturing the messages. Calls that open a modal window
 * or menu block, so their answers are set up beforehand through onModal or a zero-delay timer. A
 * second fixture places the viewer beside an open data store to check that exporting onto the
 * store's file is refused.
 */
#include "ui/queue_viewer_window.h"

#include "data/files_codes.h"
#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/base/user_language.h"
#include "platform/framework/queue.h"
#include "platform/framework/scripted_user_port.h"
#include "ui/tests/queue_viewer_records.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace ptl;
using namespace ptl::qvtest;
using test::artifactDir;
using test::fillMix;
using test::onModal;
using test::readAll;

namespace {

class QueueViewerTest : public ::testing::Test {
protected:
  // The window is kept in the fixture so the helpers below can reach it, and activating it lets
  // key and focus events arrive. An empty title leaves the default one, which is "Queue" as the
  // wide test shows.
  QueueViewWindow& open(QueueBase& q, const std::string& title = {}) {
    window = viewer.makeWindow(q, title);
    EXPECT_TRUE(window);
    window->show();
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  // Returns the displayed text, so values appear as formatted through the column's picture.
  QString cell(int row, int column) const {
    return window->list()->model()->index(row, column).data().toString();
  }
  // Only the horizontal bits are kept, so vertical alignment never affects a comparison. Row 0
  // stands for the whole column, so the queue needs at least one entry.
  Qt::Alignment alignment(int column) const {
    return window->list()
               ->model()
               ->index(0, column)
               .data(Qt::TextAlignmentRole)
               .value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
  }
  // Converts horizontal dialog units to pixels for this window's font, so size checks hold under
  // any font.
  int dlu(int units) const { return dialogX(window.get(), units); }
  // A context-menu event three pixels inside the column's part of the viewport asks the window to
  // edit that column's picture.
  void rightClickColumn(int column) {
    QTableView* list = window->list();
    QPoint at(list->columnViewportPosition(column) + 3, 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
  }

  // Members are built in declaration order, so the port exists before the viewer that takes its
  // address.
  test::TempDir dir{"ptl-qview"};
  ScriptedUserPort port;
  QueueViewer viewer{&port};
  // Reassigning this in open destroys any window opened earlier in the same test.
  std::unique_ptr<QueueViewWindow> window;
};

} // namespace

TEST_F(QueueViewerTest, ShowsTheFieldsThroughTheirPicturesInANarrowLowWindow) {
  Queue<QVMIX> q;
  fillMix(q, 3);
  open(q, "Stock");
  EXPECT_EQ(window->windowTitle(), "Stock");
  auto* header = window->list()->horizontalHeader();
  EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), "Mq:code");
  EXPECT_EQ(cell(0, 0), "K1");
  EXPECT_EQ(cell(0, 1), "01/03/2021");
  EXPECT_EQ(cell(1, 2), "1,234.50") << "numbers are grouped";
  EXPECT_EQ(cell(2, 3), "72");
  EXPECT_EQ(alignment(0), Qt::AlignLeft);
  EXPECT_EQ(alignment(1), Qt::AlignHCenter);
  EXPECT_EQ(alignment(2), Qt::AlignRight);
  EXPECT_EQ(window->columns()[2].PICTURE, "@n-15.2");
  EXPECT_EQ(window->columns()[3].PICTURE, "@n-15");

  // Three short fields: 305 units wide, and never narrower.
  EXPECT_EQ(window->width(), dlu(305));
  EXPECT_EQ(window->minimumWidth(), dlu(305));
  // Three entries: the list is five rows high.
  QTableView* list = window->list();
  // The number of rows that fit is the list height, minus the header and both frame edges, divided
  // by the row height.
  const int row = list->verticalHeader()->defaultSectionSize();
  const int fixed = list->horizontalHeader()->sizeHint().height() + 2 * list->frameWidth();
  EXPECT_EQ((list->height() - fixed) / row, 5);
  EXPECT_EQ(window->height(), window->minimumHeight());
  // A resize below the minimum is clamped to the minimum size.
  window->resize(50, 50);
  EXPECT_EQ(window->size(), window->minimumSize());

  // Status field 1 follows the current row, counting from 1.
  EXPECT_EQ(window->statusText(1), "Row 1 / 3");
  list->setCurrentIndex(list->model()->index(2, 0));
  EXPECT_EQ(window->statusText(1), "Row 3 / 3");
}

TEST_F(QueueViewerTest, AManyRowedWideQueueKeepsTheDesignAndTheControlsFollowTheSize) {
  Queue<QVWIDE> q;
  // A thousand entries whose letters cycle through the alphabet, enough that the list cannot
  // shrink to fit them.
  for (int i = 0; i < 1000; ++i) {
    auto& w = q.buffer();
    w.A = w.B = w.C = w.D = w.E = std::string(30, static_cast<char>('a' + i % 26));
    q.add();
  }
  open(q);
  EXPECT_EQ(window->windowTitle(), "Queue");
  EXPECT_EQ(window->width(), dlu(395));
  EXPECT_EQ(window->minimumWidth(), dlu(395));
  QTableView* list = window->list();
  EXPECT_EQ(list->height(), dialogY(window.get(), 230)) << "the list keeps its design height";
  EXPECT_LT(window->minimumHeight(), window->height()) << "but may be made five rows high";

  auto* close = window->findChild<QPushButton*>("?CLOSEBUTTON");
  auto* view = window->findChild<QPushButton*>("?VIEWBUTTON");
  const QRect listBefore = list->geometry(), closeBefore = close->geometry(),
              viewBefore = view->geometry();
  // Growing by 40x30 pixels stretches the list by the same amounts and moves Close with the
  // bottom-right corner. View only moves down, so it stays tied to the left edge.
  window->resize(window->width() + 40, window->height() + 30);
  EXPECT_EQ(list->size(), listBefore.size() + QSize(40, 30));
  EXPECT_EQ(close->pos(), closeBefore.topLeft() + QPoint(40, 30));
  EXPECT_EQ(view->pos(), viewBefore.topLeft() + QPoint(0, 30));
  // Shrinking back restores the exact earlier geometry, with no drift from the resize.
  window->resize(window->width() - 40, window->height() - 30);
  EXPECT_EQ(list->geometry(), listBefore);
  EXPECT_EQ(close->geometry(), closeBefore);
}

TEST_F(QueueViewerTest, ARightClickEditsTheColumnsPicture) {
  Queue<QVMIX> q;
  fillMix(q, 3);
  open(q);
  auto* prompt = window->findChild<QLabel*>("?PICFIELD:PROMPT");
  auto* entry = window->findChild<QLineEdit*>("?PICFIELD");
  ASSERT_TRUE(prompt && entry);
  // The picture entry stays hidden until a column is right-clicked.
  EXPECT_FALSE(entry->isVisible());

  // While a picture is edited, the list is disabled and status field 2 names the column, counting
  // from 1.
  rightClickColumn(3);
  ASSERT_TRUE(window->editingPicture());
  EXPECT_EQ(window->statusText(2), "Column 4");
  EXPECT_FALSE(window->list()->isEnabled());
  EXPECT_TRUE(entry->isVisible());
  EXPECT_EQ(prompt->text(), "Picture - Mq:count: ");
  EXPECT_EQ(entry->text(), "@n-15");
  EXPECT_GT(entry->x(), prompt->geometry().right()) << "the entry stands right of the prompt";

  // The count read as a date, centred.
  entry->selectAll();
  // The typed picture has a space at both ends, to show which end is trimmed and how a leading
  // space affects alignment.
  QTest::keyClicks(entry, " @d6 ");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_FALSE(window->editingPicture());
  EXPECT_EQ(window->columns()[3].PICTURE, " @d6") << "clipped on the right only";
  EXPECT_EQ(alignment(3), Qt::AlignRight) << "a picture not starting with @ keeps the alignment";

  rightClickColumn(3);
  // As a date picture the count column becomes centred, and the first entry's count of 70 shows
  // through @d06.
  entry->setText("@D06");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_EQ(alignment(3), Qt::AlignHCenter);
  EXPECT_EQ(cell(0, 3).toStdString(), formatDate("@d06", 70));
  EXPECT_TRUE(window->list()->isEnabled());
  EXPECT_TRUE(window->statusText(2).isEmpty());
  EXPECT_FALSE(entry->isVisible());

  // Leaving the entry accepts it as well.
  rightClickColumn(0);
  entry->setText("@s1");
  // Moving focus to another button ends editing and applies the picture, so @s1 cuts "K1" to one
  // character.
  window->findChild<QPushButton*>("?EXPORTBUTTON")->setFocus();
  EXPECT_FALSE(window->editingPicture());
  EXPECT_EQ(cell(0, 0), "K");
}

TEST_F(QueueViewerTest, ExportWritesTheChosenFileAndSaysSo) {
  Queue<QVMIX> q;
  fillMix(q, 2);
  std::vector<SaveFileRequest> asked;
  std::string answer;
  // Stands in for the save dialog. It records each request and answers with whatever answer holds
  // at that moment, and an empty answer acts as a cancelled dialog.
  viewer.askSaveName = [&](const SaveFileRequest& r) {
    asked.push_back(r);
    return answer;
  };
  open(q, "Stock/Kraal 7");

  answer = (dir / "out.csv").string();
  window->exportQueue(QueueViewWindow::Format::Csv);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Save queue to csv file");
  // The suggested name comes from the title as exportName builds it, with the slash turned into an
  // underscore.
  EXPECT_EQ(asked[0].fileName, "stock_kraal 7.csv");
  EXPECT_EQ(asked[0].suffix, "csv");
  std::string csv = readAll(answer);
  // CSV lines end in CR LF, and the first line carries the window title.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Stock/Kraal 7") << "the title comes first";
  EXPECT_NE(csv.find("\"K2\","), std::string::npos);
  // Exactly one information message names the written file.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, answer);
  EXPECT_EQ(port.shown[0].caption, "Exported");
  EXPECT_EQ(port.shown[0].icon, Icon::Information);

  // Chosen from the button's menu; cancelling the dialog writes and says nothing.
  answer = (dir / "out.xml").string();
  // The export button's menu blocks in its own event loop, so a zero-delay timer picks "Xml" from
  // the popup once it is showing.
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions())
      if (a->text() == "Xml")
        menu->setActiveAction(a);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  window->findChild<QPushButton*>("?EXPORTBUTTON")->click();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].caption, "Save queue to xml file");
  std::string xml = readAll(answer);
  EXPECT_NE(xml.find("\r\n<Queue>\r\n<Entry>\r\n<code>K1</code>"), std::string::npos);
  EXPECT_EQ(port.shown.size(), 2u);

  // An empty answer acts as a cancelled dialog: no message follows and the count stays at two.
  answer.clear();
  window->exportQueue(QueueViewWindow::Format::Csv);
  EXPECT_EQ(port.shown.size(), 2u);
}

TEST_F(QueueViewerTest, ViewShowsTheHighlightedEntryAsRows) {
  Queue<QVMIX> q;
  fillMix(q, 3);
  open(q, "Stock");
  window->list()->setCurrentIndex(window->list()->model()->index(1, 0));
  // Saved so the test can confirm that viewing a row doesn't move the queue's position.
  const auto pointer = q.pointer();
  std::map<QString, QString> shown;
  QString caption;
  // The callback receives the modal record window and collects its rows into a map keyed by field
  // name.
  onModal([&](QWidget* w) {
    auto* rows = qobject_cast<QueueViewWindow*>(w);
    ASSERT_TRUE(rows);
    caption = rows->windowTitle();
    auto* m = rows->list()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Fieldname");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Fieldvalue");
    for (int r = 0; r < m->rowCount(); ++r)
      shown[m->index(r, 0).data().toString()] = m->index(r, 1).data().toString();
  });
  window->findChild<QPushButton*>("?VIEWBUTTON")->click();
  EXPECT_EQ(caption, "Stock");
  EXPECT_EQ(shown["Code"], "K2");
  EXPECT_EQ(shown["Amount"], "1234.50") << "a text column shows the value as it is";
  EXPECT_EQ(shown["Born"], QString::number(q[1].Born) + " (02/03/2021)");
  EXPECT_EQ(q.pointer(), pointer) << "the queue is only read";

  // A failed copy to a data file shows its entry through the same view, titled as given.
  onModal([&](QWidget* w) { caption = w ? w->windowTitle() : QString(); });
  // showRecord takes a record layout and a raw entry, so the same view serves entries outside a
  // viewer window; the callback allows a null widget.
  viewer.showRecord(QVMIX::desc(), q.entry(0), "#1 Add File MixQ - no room");
  EXPECT_EQ(caption, "#1 Add File MixQ - no room");
}

TEST_F(QueueViewerTest, ViewRunsModalUntilClosed) {
  Queue<QVMIX> q;
  fillMix(q, 1);
  bool seen = false;
  // VIEW blocks until its window closes, so the close button is clicked from a zero-delay timer
  // that runs inside that modal loop.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<QueueViewWindow*>(QApplication::activeModalWidget());
    ASSERT_TRUE(w);
    seen = true;
    w->findChild<QPushButton*>("?CLOSEBUTTON")->click();
  });
  viewer.VIEW(q);
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QueueViewerTest, GeometryHelpersWorkInDialogUnits) {
  QWidget w;
  auto* child = new QWidget(&w);
  child->setGeometry(10, 20, 100, 50);
  // The helpers move and resize a widget in dialog units of its parent's font, and negative
  // amounts undo positive ones exactly.
  QueueViewer::MOVEXY(child, 8, 16);
  EXPECT_EQ(child->pos(), QPoint(10 + dialogX(&w, 8), 20 + dialogY(&w, 16)));
  QueueViewer::MOVEX(child, -8);
  QueueViewer::MOVEY(child, -16);
  EXPECT_EQ(child->pos(), QPoint(10, 20));
  QueueViewer::RESIZEXY(child, 4, 8);
  EXPECT_EQ(child->size(), QSize(100 + dialogX(&w, 4), 50 + dialogY(&w, 8)));
  QueueViewer::RESIZEX(child, -4);
  QueueViewer::RESIZEY(child, -8);
  EXPECT_EQ(child->size(), QSize(100, 50));
  // Four horizontal dialog units equal the font's average character width.
  EXPECT_EQ(dialogX(&w, 4), QFontMetrics(w.font()).averageCharWidth());
}

// Pictures of the viewer for a person to look at (not compared).
TEST_F(QueueViewerTest, PicturesOfTheViewer) {
  // Screenshots go to the artifact folder, and processEvents lets pending paints finish before
  // each grab.
  const auto folder = artifactDir(dir);
  Queue<QVMIX> q;
  fillMix(q, 12);
  open(q, "Stock on hand");
  window->list()->setCurrentIndex(window->list()->model()->index(3, 0));
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(QString::fromStdString((folder / "queue-viewer.png").string())));
  rightClickColumn(2);
  QApplication::processEvents();
  EXPECT_TRUE(
      window->grab().save(QString::fromStdString((folder / "queue-viewer-picture.png").string())));
  // Ends picture editing so the record view that follows opens from the normal state.
  window->acceptPicture();

  onModal([&](QWidget* w) {
    ASSERT_TRUE(w);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString((folder / "queue-record.png").string())));
  });
  // Opens the modal record view for the current row, the fourth entry, and onModal grabs it.
  window->viewRow();
}

namespace {

// The viewer beside a data set whose store this process holds open.
class QueueViewerStoreTest : public test::DataFolderTest {
protected:
  // The port comes from DataFolderTest, and each test sets up its own viewer and window.
  QueueViewer viewer{&port};
  std::unique_ptr<QueueViewWindow> window;
};

} // namespace

// A store's file chosen for the export, under its own name or through a hard or symbolic link, is
// refused with one message in the user's language: the viewer stays open with its entries,
// nothing is written, and the store keeps its locks for the record layer.
TEST_F(QueueViewerStoreTest, AStoresFileIsRefusedAsTheExport) {
  namespace fs = std::filesystem;
  // One camp record is inserted so the session holds the store open before any export is tried.
  auto s = newSession();
  auto& camps = s->access<FLC10>();
  camps.record.clear();
  camps.record.CampCode = "K1";
  ASSERT_EQ(camps.insert(), Level::Benign);
  const fs::path data = dir / "data";
  const fs::path store = data / kStoreFileName;
  // Two more names lead to the same store, a hard link named as CSV and a symbolic link named as
  // XML, so a refusal cannot rest on the path text alone.
  fs::create_hard_link(store, dir / "stock.csv");
  fs::create_symlink(store, dir / "stock.xml");
  const struct Case {
    fs::path file;
    QueueViewWindow::Format format;
    // Each path is tried in languages 1 and 2, and the expected message comes from storeFileWords
    // with its flag set for language 2.
    int language;
  } cases[] = {{store, QueueViewWindow::Format::Csv, 1},
               {dir / "stock.csv", QueueViewWindow::Format::Csv, 1},
               {dir / "stock.xml", QueueViewWindow::Format::Xml, 1},
               {store, QueueViewWindow::Format::Xml, 2},
               {dir / "stock.csv", QueueViewWindow::Format::Csv, 2},
               {dir / "stock.xml", QueueViewWindow::Format::Xml, 2}};
  Queue<QVMIX> q;
  fillMix(q, 2);
  window = viewer.makeWindow(q, "Stock");
  ASSERT_TRUE(window);
  window->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + ", language " + std::to_string(c.language));
    // The language is set before the export, so the refusal message is worded in it.
    tellUserLanguage(c.language);
    viewer.askSaveName = [&](const SaveFileRequest&) { return c.file.string(); };
    // Sizes before and after the attempt show that nothing was written to the file.
    const std::uintmax_t size = fs::file_size(c.file);
    port.shown.clear();
    window->exportQueue(c.format);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(c.file.string(), c.language == 2));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->list()->model()->rowCount(), 2);
    EXPECT_EQ(fs::file_size(c.file), size);
  }
  EXPECT_TRUE(window->grab().save(
      QString::fromStdString((artifactDir(dir) / "queue-viewer-store-refused.png").string())));
  window->close();
  // Any other program on SQLite opens and closes the store; what this one writes next reaches it.
  ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", data.string()}), 0);
  camps.record.clear();
  camps.record.CampCode = "K2";
  ASSERT_EQ(camps.insert(), Level::Benign);
  // A count of 2 means both the earlier K1 and the new K2 reached the store after the refused
  // exports.
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", data.string(), "FLC10"}), 2);
}

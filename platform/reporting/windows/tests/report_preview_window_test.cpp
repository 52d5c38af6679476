#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/base/user_language.h"
#include "platform/framework/file_manager.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/reporting/windows/tests/report_window_support.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/testing/print_dialog_check.h"

#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>

using namespace ptl;
using namespace ptl::reporting;
using namespace ptl::reporting::test;

namespace {

// A preview of three pages as the frame opens it, whose pages are drawn by the document outputs
// while the test notes which page was drawn at which scale.
class PreviewTest : public ReportWindowTest {
protected:
  void SetUp() override {
    ReportWindowTest::SetUp();
    hooks.outputs.paintPage = [this](QPainter& p, const Document& d, int page, double dpi) {
      drawn.push_back({page, dpi});
      reporting::paintPage(p, d, page, dpi);
    };
  }

  // Opens the preview maximised, as the user may have it.
  std::unique_ptr<ReportPreviewWindow> open() {
    auto w = std::make_unique<ReportPreviewWindow>(session, doc, hooks);
    w->setWindowState(Qt::WindowMaximized);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  template <class W> static W* control(ReportPreviewWindow& w, const char* name) {
    auto* c = w.findChild<W*>(name);
    EXPECT_TRUE(c) << name;
    return c;
  }
  static void click(ReportPreviewWindow& w, const char* name) {
    QTest::mouseClick(control<QToolButton>(w, name), Qt::LeftButton);
  }
  // The page last drawn, once the view has been painted.
  int drawnPage(ReportPreviewWindow& w) {
    drawn.clear();
    QWidget* view = control<QWidget>(w, "?PREVIEW:VIEW");
    view->repaint();
    return drawn.empty() ? -1 : drawn.back().first;
  }

  Document doc = sampleDocument(3);
  PreviewHooks hooks;
  std::vector<std::pair<int, double>> drawn;
};

} // namespace

// The pages turn with the buttons, the page box and the reader's keys; each is drawn from the
// document when shown, and "Page n of m" follows.
TEST_F(PreviewTest, PagesTurn) {
  auto w = open();
  auto* box = control<QSpinBox>(*w, "?PREVIEW:PAGE");
  EXPECT_EQ(control<QLabel>(*w, "?PREVIEW:PAGES")->text(), "3");
  EXPECT_EQ(drawnPage(*w), 0);
  EXPECT_EQ(box->value(), 1);
  EXPECT_FALSE(control<QToolButton>(*w, "?PREVIEW:PREVIOUS")->isEnabled());
  picture(w.get(), "report_preview_window.png");

  struct Step {
    std::function<void()> act;
    int page;
  } steps[] = {
      {[&] { click(*w, "?PREVIEW:NEXT"); }, 1},
      {[&] { click(*w, "?PREVIEW:LAST"); }, 2},
      {[&] { click(*w, "?PREVIEW:NEXT"); }, 2}, // no page after the last
      {[&] { click(*w, "?PREVIEW:PREVIOUS"); }, 1},
      {[&] { click(*w, "?PREVIEW:FIRST"); }, 0},
      {[&] { box->setValue(3); }, 2},
      {[&] { QTest::keyClick(w.get(), Qt::Key_PageUp); }, 1},
      {[&] { QTest::keyClick(w.get(), Qt::Key_Home, Qt::ControlModifier); }, 0},
      {[&] { QTest::keyClick(w.get(), Qt::Key_PageDown); }, 1},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].act();
    EXPECT_EQ(w->page(), steps[i].page);
    EXPECT_EQ(box->value(), steps[i].page + 1);
    EXPECT_EQ(drawnPage(*w), steps[i].page);
    EXPECT_EQ(control<QToolButton>(*w, "?PREVIEW:NEXT")->isEnabled(), steps[i].page < 2);
    EXPECT_EQ(control<QToolButton>(*w, "?PREVIEW:FIRST")->isEnabled(), steps[i].page > 0);
  }
}

// The page is shown as wide as the window, whole, or at a percentage of its printed size; the
// user's choice is kept for the report's next preview.
TEST_F(PreviewTest, ZoomFitsThePageOrScalesIt) {
  auto w = open();
  auto* zoom = control<QComboBox>(*w, "?PREVIEW:ZOOM");
  auto* area = control<QScrollArea>(*w, "?PREVIEW:AREA");
  QWidget* view = control<QWidget>(*w, "?PREVIEW:VIEW");
  const QSize room = area->maximumViewportSize();
  EXPECT_EQ(w->fit(), ReportPreviewWindow::Fit::PageWidth) << "the first preview fits the width";
  EXPECT_LE(view->width(), room.width());
  EXPECT_GE(view->width(), room.width() - 40);
  EXPECT_GT(view->height(), room.height()) << "a page as wide as the window is taller";

  zoom->setCurrentIndex(zoom->findText("Whole page"));
  emit zoom->activated(zoom->currentIndex());
  EXPECT_EQ(w->fit(), ReportPreviewWindow::Fit::WholePage);
  EXPECT_LE(view->width(), room.width());
  EXPECT_LE(view->height(), room.height());
  picture(w.get(), "report_preview_whole_page.png");

  zoom->setCurrentIndex(zoom->findText("150%"));
  emit zoom->activated(zoom->currentIndex());
  EXPECT_EQ(w->fit(), ReportPreviewWindow::Fit::Percent);
  EXPECT_DOUBLE_EQ(w->dotsPerInch(), w->logicalDpiX() * 1.5);
  EXPECT_NEAR(view->width(), 8.5 * w->logicalDpiX() * 1.5, 30);
  EXPECT_EQ(drawnPage(*w), 0);
  EXPECT_DOUBLE_EQ(drawn.back().second, w->dotsPerInch()) << "the page is drawn at the scale";

  w->accept();
  EXPECT_EQ(ini->fetch("PrnTest", "PreviewZoom"), "150");
  auto again = open();
  EXPECT_EQ(again->fit(), ReportPreviewWindow::Fit::Percent);
  EXPECT_EQ(again->percent(), 150);
  EXPECT_EQ(control<QComboBox>(*again, "?PREVIEW:ZOOM")->currentText(), "150%");
}

// A report's first preview opens as large as a page at a scale that shows its whole width and at
// least three quarters of its height, within the screen (never the strip of title lines it once
// was); the place the user gives it is kept for that report's next preview, maximised or not.
TEST_F(PreviewTest, OpensShowingThePageAndKeepsThePlaceTheUserGivesIt) {
  struct Paper {
    const char* name;
    Mils width, height;
  } papers[] = {{"portrait", 8500, 11000}, {"landscape", 11690, 8270}};
  for (const Paper& paper : papers) {
    SCOPED_TRACE(paper.name);
    doc.pageWidth = paper.width;
    doc.pageHeight = paper.height;
    doc.landscape = paper.width > paper.height;
    doc.procedureName = std::string("Prn") + paper.name;
    auto w = std::make_unique<ReportPreviewWindow>(session, doc, hooks);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::sendPostedEvents();
    auto* area = control<QScrollArea>(*w, "?PREVIEW:AREA");
    QWidget* view = control<QWidget>(*w, "?PREVIEW:VIEW");
    const QRect free = w->screen()->availableGeometry();
    EXPECT_FALSE(w->isMaximized());
    EXPECT_TRUE(free.contains(w->frameGeometry())) << "within the screen";
    EXPECT_GT(w->height(), free.height() / 2) << "not a strip";
    EXPECT_EQ(w->fit(), ReportPreviewWindow::Fit::PageWidth);
    // The whole width: nothing to scroll sideways, and the page as wide as the window (less a
    // scroll bar's room, which a page just too high for the window may leave).
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(view->width(), area->viewport()->width());
    EXPECT_GE(view->width(),
              area->viewport()->width() - area->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const double pageHigh = w->dotsPerInch() * paper.height / 1000.0;
    EXPECT_GE(area->viewport()->height(), 0.74 * pageHigh) << "most of the page's height";
    // No wider than needed: the page fills the window's width.
    EXPECT_LE(w->width(), view->width() + 60);
    picture(w.get(), std::string("report_preview_opens_") + paper.name + ".png");

    // The user's own place and size (the bar of controls is as narrow as it goes), wholly on
    // the screen, then the window maximised.
    const int narrow = w->minimumSizeHint().width() + 6;
    const int frame = w->frameGeometry().width() - w->width();
    const QRect mine(
        std::max(free.left(), std::min(free.left() + 30, free.right() - frame - narrow)),
        free.top() + 40, narrow, 300);
    w->resize(mine.size());
    w->move(mine.topLeft());
    w->accept();
    w = std::make_unique<ReportPreviewWindow>(session, doc, hooks);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(w->size(), mine.size());
    EXPECT_EQ(w->pos(), mine.topLeft());
    w->showMaximized();
    QApplication::sendPostedEvents();
    w->accept();
    // The size it had before it was maximised stays for when it is not.
    EXPECT_EQ(ini->fetch(doc.procedureName, "PreviewWidth"), std::to_string(mine.width()));
    EXPECT_EQ(ini->fetch(doc.procedureName, "PreviewHeight"), std::to_string(mine.height()));
    w = std::make_unique<ReportPreviewWindow>(session, doc, hooks);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(w->isMaximized());
    w->accept();

    // A place left on a larger screen, or beyond this one, opens wholly on the screen.
    for (const QRect& left : {QRect(free.right() + 400, free.bottom() + 300, 700, 500),
                              QRect(-2000, -900, free.width() + 300, free.height() + 200)}) {
      const int place[5] = {left.x(), left.y(), left.width(), left.height(), 0};
      const char* keys[5] = {"PreviewXPos", "PreviewYPos", "PreviewWidth", "PreviewHeight",
                             "PreviewMaximize"};
      for (int i = 0; i < 5; ++i)
        ini->update(doc.procedureName, keys[i], std::to_string(place[i]));
      w = std::make_unique<ReportPreviewWindow>(session, doc, hooks);
      w->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
      const QRect shown = w->frameGeometry();
      EXPECT_TRUE(free.contains(shown))
          << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
      w->accept();
    }
  }
  // Another report's preview knows nothing of these.
  EXPECT_EQ(ini->fetch("PrnTest", "PreviewWidth"), "");
}

// On a small screen or a large one, the first size shows the page's width and most of its
// height, within the room there is.
TEST_F(PreviewTest, TheFirstSizeFitsThePageToTheRoom) {
  ReportPreviewWindow w(session, doc, hooks);
  for (QSize room : {QSize(1920, 1040), QSize(1366, 700), QSize(800, 560), QSize(640, 440)}) {
    SCOPED_TRACE(room.width());
    const QSize size = w.defaultSize(room);
    EXPECT_LE(size.width(), room.width());
    EXPECT_LE(size.height(), room.height());
    // The page's width, and its height at the same scale, fill what the window shows.
    const double dpi = (size.width() - 80) / 8.5;
    EXPECT_GE(size.height() - 90, std::min(0.74 * 11 * dpi, room.height() - 120.0));
    EXPECT_LE(dpi, w.logicalDpiX()) << "no larger than printed";
  }
  // A screen as large as a page shows it whole, at its printed size.
  const QSize whole = w.defaultSize({1920, 1600});
  EXPECT_NEAR(whole.height(), 11 * w.logicalDpiX() + 80, 40);
  EXPECT_NEAR(whole.width(), 8.5 * w.logicalDpiX() + 80, 40);
}

// Save as PDF, Word and Excel offer the report's title with the format's ending in the data set's
// folder, never the window's inner name; the user may choose another name; nothing is written when
// the user cancels; a written document is not opened, and no other file is left behind. The user
// is told where each document was written (once nothing was said, and the file was hard to find).
TEST_F(PreviewTest, SaveAsOffersTheReportsTitleInTheDataFolder) {
  std::vector<SaveDocumentRequest> asked;
  std::string answer;
  hooks.askSavePath = [&](const SaveDocumentRequest& r) {
    asked.push_back(r);
    return answer == "default" ? r.path : answer;
  };
  std::vector<std::string> written;
  auto writer = [&](const char* kind) {
    return [&written, kind](const Document& d, const std::string& path) {
      written.push_back(std::string(kind) + " " + d.procedureName + " " + path);
      return Attempt::done();
    };
  };
  hooks.outputs.writeDocx = writer("docx");
  hooks.outputs.writeXlsx = writer("xlsx");
  auto w = open();

  answer = "default";
  click(*w, "?PREVIEW:PDF");
  click(*w, "?PREVIEW:WORD");
  click(*w, "?PREVIEW:EXCEL");
  ASSERT_EQ(asked.size(), 3u);
  const std::string folder = dataDir().string();
  EXPECT_EQ(asked[0].path, folder + "/Treatment mixes.pdf");
  EXPECT_EQ(asked[1].path, folder + "/Treatment mixes.docx");
  EXPECT_EQ(asked[2].path, folder + "/Treatment mixes.xlsx");
  EXPECT_EQ(asked[0].caption, "Save as PDF");
  EXPECT_EQ(asked[0].suffix, ".pdf");
  EXPECT_EQ(written,
            (std::vector<std::string>{"docx PrnTest " + folder + "/Treatment mixes.docx",
                                      "xlsx PrnTest " + folder + "/Treatment mixes.xlsx"}));
  // The PDF is the real one, written from the pages in memory.
  std::ifstream pdf(dataDir() / "Treatment mixes.pdf", std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");

  answer = (dataDir() / "Mixes for the vet.pdf").string();
  click(*w, "?PREVIEW:PDF");
  answer = "";
  click(*w, "?PREVIEW:PDF");
  click(*w, "?PREVIEW:WORD");
  EXPECT_EQ(asked.size(), 6u);
  EXPECT_EQ(written.size(), 2u) << "a cancelled save writes nothing";

  w->accept();
  w.reset();
  EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Mixes for the vet.pdf", "Treatment mixes.pdf"}));
  std::vector<std::string> told;
  for (const auto& shown : port.shown) {
    EXPECT_EQ(shown.icon, Icon::Information);
    told.push_back(shown.text);
  }
  EXPECT_EQ(told, (std::vector<std::string>{
                      "The document was saved as " + folder + "/Treatment mixes.pdf.",
                      "The document was saved as " + folder + "/Treatment mixes.docx.",
                      "The document was saved as " + folder + "/Treatment mixes.xlsx.",
                      "The document was saved as " + folder + "/Mixes for the vet.pdf."}));
}

// In the user's language the message after a save names the file in its own words.
TEST_F(PreviewTest, TheSavedDocumentIsToldInTheUsersLanguage) {
  windowServices().translateText = [](const std::string& text, const std::string& name,
                                      const std::string& procedure, const std::string&) {
    return procedure == "PreviewWindow" && name == "SavedAs" &&
                   text == "The document was saved as %1."
               ? std::string("Die dokument is gestoor as %1.")
               : text;
  };
  hooks.askSavePath = [](const SaveDocumentRequest& r) { return r.path; };
  hooks.outputs.writeXlsx = [](const Document&, const std::string&) { return Attempt::done(); };
  auto w = open();
  click(*w, "?PREVIEW:EXCEL");
  w->accept();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text,
            "Die dokument is gestoor as " + (dataDir() / "Treatment mixes.xlsx").string() + ".");
}

// A document that cannot be written is told with the writer's own words; the preview stays. The
// document writers name the file and say why in the system's words.
TEST_F(PreviewTest, AFailedSaveIsToldWithTheWritersMessage) {
  // A file where the document's folder should be: no one can write there, the supervisor neither.
  std::ofstream(dataDir() / "PrnTest") << "a file";
  const std::string underAFile = (dataDir() / "PrnTest" / "PrnTest.pdf").string();
  hooks.askSavePath = [&](const SaveDocumentRequest& r) {
    return r.suffix == ".pdf" ? underAFile : r.path;
  };
  hooks.outputs.writeXlsx = [](const Document&, const std::string&) {
    return Attempt::failedWith("The folder is read-only.");
  };
  auto w = open();
  click(*w, "?PREVIEW:EXCEL");
  click(*w, "?PREVIEW:PDF");
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, "The folder is read-only.");
  EXPECT_EQ(port.shown[1].text,
            "The document " + underAFile + " could not be written: Not a directory.");
  for (const auto& shown : port.shown)
    EXPECT_EQ(shown.icon, Icon::Exclamation);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(dataFiles(), std::vector<std::string>{"PrnTest"});
}

// A record of the data set's store, so that this process holds the store open as the programs do.
namespace rptest {
#define RPHELD_FIELDS(F) F(Code, ::ptl::String<6>, "@s6", "A code")
#define RPHELD_KEYS(K) K(CodeKey, "RH:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(RPHELD, RPHELD_FIELDS, RPHELD_KEYS)
PTL_DEFINE_RECORD(RPHELD, RPHELD_FIELDS, RPHELD_KEYS, {.label = "RPHELD", .prefix = "RH"})
} // namespace rptest

// A store's file chosen for Save as, under its own name or through a hard or symbolic link, is
// refused with one message in the user's language by the writer's gate: the preview stays on its
// page, the file is not touched, and the store keeps its locks for the record layer.
TEST_F(PreviewTest, AStoresFileIsRefusedAsTheSavedDocument) {
  namespace fs = std::filesystem;
  auto& held = session.access<rptest::RPHELD>();
  held.record.Code = "A";
  ASSERT_EQ(held.insert(), Level::Benign);
  const fs::path store = dataDir() / kStoreFileName;
  fs::create_hard_link(store, dir / "report.pdf");
  fs::create_symlink(store, dir / "report-link.pdf");
  const struct Case {
    fs::path file;
    int language;
  } cases[] = {{store, 1}, {dir / "report.pdf", 1}, {dir / "report-link.pdf", 1},
               {store, 2}, {dir / "report.pdf", 2}, {dir / "report-link.pdf", 2}};
  std::string chosen;
  hooks.askSavePath = [&](const SaveDocumentRequest&) { return chosen; };
  auto w = open();
  click(*w, "?PREVIEW:NEXT");
  const int page = drawnPage(*w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + ", language " + std::to_string(c.language));
    tellUserLanguage(c.language);
    chosen = c.file.string();
    const std::uintmax_t size = fs::file_size(c.file);
    port.shown.clear();
    click(*w, "?PREVIEW:PDF");
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(c.file.string(), c.language == 2));
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(drawnPage(*w), page);
    EXPECT_EQ(fs::file_size(c.file), size);
  }
  tellUserLanguage(kEnglish);
  w->close();
  // Any other program on SQLite opens and closes the store; what this one writes next reaches it.
  ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", dataDir().string()}), 0);
  held.record.Code = "B";
  ASSERT_EQ(held.insert(), Level::Benign);
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", dataDir().string(), "RPHELD"}), 2);
}

// Print's own dialog prints to printers only: no "Print to File (PDF)", no output file to type or
// choose, nothing that lists a folder. Cancelled, it leaves the preview open.
TEST_F(PreviewTest, PrintsDialogOffersNoFile) {
  auto w = open();
  std::vector<std::string> offers = {"no print dialog came"};
  QTimer::singleShot(0, [&offers] {
    ptl::test::waitUntil(
        [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); });
    if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      offers = ptl::test::fileOffersOf(*d);
      d->reject();
    }
  });
  click(*w, "?PREVIEW:PRINT");
  EXPECT_EQ(offers, std::vector<std::string>{});
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->printed());
}

// Print: the print dialog chooses the printer and pages; the pages asked for are drawn on the
// printer, keeping their own page numbers, and the preview closes. A cancelled dialog prints
// nothing and leaves the preview open.
TEST_F(PreviewTest, PrintSendsTheChosenPagesToThePrinterAndClosesThePreview) {
  bool choose = false;
  std::vector<std::string> printed;
  hooks.askPrinter = [&](QPrinter& printer) {
    EXPECT_EQ(printer.docName(), "PrnTest");
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    return choose;
  };
  hooks.outputs.paintDocument = [&](QPagedPaintDevice& device, const Document& d, int first,
                                    int last) {
    EXPECT_TRUE(dynamic_cast<QPrinter*>(&device));
    for (int p = first; p <= last; ++p)
      printed.push_back(d.pages[p].items[2].text); // "Page n" of the page header
    return true;
  };
  auto w = open();
  click(*w, "?PREVIEW:PRINT");
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(w->isVisible());

  choose = true;
  click(*w, "?PREVIEW:PRINT");
  EXPECT_EQ(printed, (std::vector<std::string>{"Page 2", "Page 3"}));
  EXPECT_TRUE(w->printed());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(dataFiles(), std::vector<std::string>{});
}

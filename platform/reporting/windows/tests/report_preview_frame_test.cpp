#include "platform/reporting/windows/report_preview_frame.h"
#include "platform/reporting/windows/tests/report_window_support.h"
#include "platform/windows/qt_user_port.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace ptl;
using namespace ptl::reporting;
using namespace ptl::reporting::test;

namespace {

// A run that reads to 40%, then waits there until it is let go or cancelled, and makes three
// pages; it notes where it ran.
struct HeldRun {
  std::atomic<bool> letGo = false;
  std::thread::id thread;
  Session* session = nullptr;
  std::string procedure;
  ErrorHandler* errors = nullptr;

  ReportJob job() {
    return [this](Session& s, RunProgress& progress, Document& doc) {
      thread = std::this_thread::get_id();
      session = &s;
      procedure = s.errors ? s.errors->procedureName() : "";
      progress.percent(40);
      while (!letGo && !progress.cancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      for (int p = 60; p <= 100; p += 20)
        progress.percent(p);
      // It ends as a run that read its last record, cancelled or not.
      doc = sampleDocument(3);
      return Outcome::Completed;
    };
  }
};

template <class W> W* named(QWidget* window, const char* name) {
  return window ? window->findChild<W*>(name) : nullptr;
}

} // namespace

// The progress window shows how far the run has come while the run waits on its own thread, and
// Cancel, pressed meanwhile, ends the run: response 2, no preview and no file.
TEST_F(ReportWindowTest, TheProgressWindowShowsThePercentageAndCancelEndsTheRun) {
  HeldRun run;
  bool sawForty = false, previewed = false;
  ModalUser user([&](QWidget* w) {
    if (qobject_cast<ReportPreviewWindow*>(w)) {
      previewed = true;
      w->close();
      return;
    }
    auto* progress = qobject_cast<ReportProgressWindow*>(w);
    auto* bar = named<QProgressBar>(progress, "?PROGRESS:THERMOMETER");
    auto* percent = named<QLabel>(progress, "?PROGRESS:PCTTEXT");
    auto* cancel = named<QPushButton>(progress, "?PROGRESS:CANCEL");
    if (sawForty || !bar || !percent || !cancel || bar->value() != 40)
      return;
    sawForty = true;
    EXPECT_EQ(progress->windowTitle(), "Progress...");
    EXPECT_EQ(percent->text(), "40% Complete");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    auto* user = named<QLabel>(progress, "?PROGRESS:USERSTRING");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->text(), "");
    EXPECT_EQ(cancel->text(), "Cancel");
    // 142 by 59 dialog units of the window's font.
    QFontMetrics m(progress->font());
    EXPECT_NEAR(progress->width(), 142 * m.averageCharWidth() / 4.0, 1.0);
    EXPECT_NEAR(progress->height(), 59 * m.height() / 8.0, 1.0);
    EXPECT_TRUE(user->geometry().bottom() < bar->geometry().top());
    EXPECT_TRUE(bar->geometry().bottom() < percent->geometry().top());
    picture(progress, "report_progress_window.png");
    QTest::mouseClick(cancel, Qt::LeftButton);
  });

  session.GLOBALRESPONSE = 7;
  BYTE response = runReportFrame(session, "PrnTest", run.job());

  EXPECT_TRUE(sawForty);
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
  EXPECT_FALSE(previewed) << "a cancelled run shows no preview";
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(dataFiles(), std::vector<std::string>{}) << "nothing is written";
  // The run read on a thread of its own, with a session of its own named after the report.
  EXPECT_NE(run.thread, std::this_thread::get_id());
  EXPECT_NE(run.session, &session);
  EXPECT_EQ(run.procedure, "PrnTest");
}

// A run that reads to its end shows its pages in the preview, as large as a page on the screen;
// the response is 1.
TEST_F(ReportWindowTest, ACompletedRunShowsThePreviewAndRespondsCompleted) {
  HeldRun run;
  run.letGo = true;
  std::vector<int> seen;
  int pages = -1;
  ModalUser user([&](QWidget* w) {
    if (auto* progress = qobject_cast<ReportProgressWindow*>(w)) {
      int v = named<QProgressBar>(progress, "?PROGRESS:THERMOMETER")->value();
      if (seen.empty() || seen.back() != v)
        seen.push_back(v);
    } else if (auto* preview = qobject_cast<ReportPreviewWindow*>(w)) {
      pages = preview->pageCount();
      // As large as a page within the screen, not a strip of title lines.
      EXPECT_TRUE(preview->screen()->availableGeometry().contains(preview->frameGeometry()));
      EXPECT_GT(preview->height(), preview->screen()->availableGeometry().height() / 2);
      preview->accept();
    }
  });
  EXPECT_EQ(runReportFrame(session, "PrnTest", run.job()), RequestCompleted);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(pages, 3);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the bar only rises";
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(dataFiles(), std::vector<std::string>{}) << "a preview leaves no page files";
}

// The preview opens as soon as the run has made its first page, while the run goes on: it shows
// the pages made so far and more as they come ("2+"), holds Print and Save back until the run has
// ended, then has every page. Closing it before the end stops the run.
TEST_F(ReportWindowTest, ThePreviewShowsTheFirstPagesWhileTheRunGoesOn) {
  for (const bool waitForTheEnd : {true, false}) {
    SCOPED_TRACE(waitForTheEnd ? "to the end" : "closed early");
    std::atomic<bool> letGo = false;
    std::atomic<bool> stopped = false;
    auto job = [&](Session&, RunProgress& progress, Document& doc) {
      doc = Document{};
      doc.procedureName = "PrnTest";
      doc.pages.spill();
      const Document sample = sampleDocument(5);
      for (int p = 0; p < 2; ++p) {
        doc.pages.push_back(sample.pages[p]);
        progress.pagesMade(doc.pages.size());
      }
      while (!letGo && !progress.cancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (progress.cancelled()) {
        stopped = true;
        return Outcome::Cancelled;
      }
      for (int p = 2; p < 5; ++p) {
        doc.pages.push_back(sample.pages[p]);
        progress.pagesMade(doc.pages.size());
      }
      return Outcome::Completed;
    };
    int step = 0;
    ModalUser user([&](QWidget* w) {
      auto* preview = qobject_cast<ReportPreviewWindow*>(w);
      if (!preview)
        return;
      auto* pages = named<QLabel>(preview, "?PREVIEW:PAGES");
      auto* pdf = named<QToolButton>(preview, "?PREVIEW:PDF");
      auto* print = named<QToolButton>(preview, "?PREVIEW:PRINT");
      if (step == 0 && pages->text() == "2+") {
        step = 1;
        EXPECT_TRUE(preview->running());
        EXPECT_FALSE(pdf->isEnabled());
        EXPECT_FALSE(print->isEnabled());
        preview->showPage(1);
        EXPECT_EQ(preview->page(), 1);
        picture(preview, "report_preview_while_running.png");
        if (!waitForTheEnd) {
          preview->accept();
          return;
        }
        letGo = true;
      } else if (step == 1 && pages->text() == "5") {
        step = 2;
        EXPECT_FALSE(preview->running());
        EXPECT_TRUE(pdf->isEnabled());
        EXPECT_TRUE(print->isEnabled());
        preview->showPage(4);
        EXPECT_EQ(preview->page(), 4);
        preview->accept();
      }
    });
    EXPECT_EQ(runReportFrame(session, "PrnTest", job), RequestCompleted);
    EXPECT_EQ(step, waitForTheEnd ? 2 : 1);
    EXPECT_EQ(stopped.load(), !waitForTheEnd);
    EXPECT_TRUE(port.shown.empty());
  }
}

// A view without records: the framework's "No Records" notification, no preview, response 2.
// A run that says it completed but made no page had nothing to print either.
TEST_F(ReportWindowTest, AnEmptyViewGivesNoRecordsAndNoPreview) {
  for (Outcome said : {Outcome::NoRecords, Outcome::Completed}) {
    SCOPED_TRACE(static_cast<int>(said));
    port.shown.clear();
    bool previewed = false;
    ModalUser user([&](QWidget* w) {
      if (qobject_cast<ReportPreviewWindow*>(w)) {
        previewed = true;
        w->close();
      }
    });
    BYTE response = runReportFrame(session, "PrnTest",
                                   [said](Session&, RunProgress&, Document&) { return said; });
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
    EXPECT_FALSE(previewed);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "No Records");
    EXPECT_EQ(port.shown[0].text, "There are no records available to process.");
  }
}

// The progress window opens where it was left the last time this report ran, is translated as
// the report's "ProgressWindow" of "PTL02", and is kept where the user leaves it.
TEST_F(ReportWindowTest, TheProgressWindowIsPlacedAndTranslatedUnderTheProcedureName) {
  WindowPlace before{130, 90, 300, 120, false};
  ini->updateWindow("PrnTest", before);
  std::vector<std::string> asked;
  windowServices().translate = [&](QWidget* w, const std::string& structure,
                                   const std::string& procedure, const std::string& application) {
    asked.push_back(structure + "/" + procedure + "/" + application);
    // As the Afrikaans language file has the window.
    if (structure == "ProgressWindow") {
      w->setWindowTitle("Vordering...");
      named<QPushButton>(w, "?PROGRESS:CANCEL")->setText("Kanselleer");
    }
  };
  HeldRun run;
  std::optional<QPoint> at;
  ModalUser user([&](QWidget* w) {
    auto* progress = qobject_cast<ReportProgressWindow*>(w);
    if (at || !progress || named<QProgressBar>(progress, "?PROGRESS:THERMOMETER")->value() != 40)
      return;
    at = progress->pos();
    EXPECT_EQ(progress->windowTitle(), "Vordering...");
    picture(progress, "report_progress_window_afrikaans.png");
    progress->move(200, 150);
    named<QPushButton>(progress, "?PROGRESS:CANCEL")->click();
  });
  EXPECT_EQ(runReportFrame(session, "PrnTest", run.job()), RequestCancelled);
  EXPECT_EQ(at, QPoint(130, 90));
  EXPECT_EQ(asked, std::vector<std::string>{"ProgressWindow/PrnTest/PTL02"});
  WindowPlace after;
  ASSERT_TRUE(ini->fetchWindow("PrnTest", after));
  EXPECT_EQ(QPoint(after.x, after.y), QPoint(200, 150));
}

// Closing the progress window (Esc, its close box) cancels the run as Cancel does: the window
// waits for the run to stop, so the run never outlives its document.
TEST_F(ReportWindowTest, ClosingTheProgressWindowCancelsTheRun) {
  HeldRun run;
  bool closed = false;
  ModalUser user([&](QWidget* w) {
    auto* progress = qobject_cast<ReportProgressWindow*>(w);
    if (closed || !progress ||
        named<QProgressBar>(progress, "?PROGRESS:THERMOMETER")->value() != 40)
      return;
    closed = true;
    QTest::keyClick(progress, Qt::Key_Escape);
  });
  EXPECT_EQ(runReportFrame(session, "PrnTest", run.job()), RequestCancelled);
  EXPECT_TRUE(closed);
}

// A run that fails on its thread tells the user why and ends as cancelled.
TEST_F(ReportWindowTest, ARunThatFailsIsToldAndCancelled) {
  BYTE response =
      runReportFrame(session, "PrnTest", [](Session&, RunProgress&, Document&) -> Outcome {
        throw std::runtime_error("the view has no key");
      });
  EXPECT_EQ(response, RequestCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("the view has no key"), std::string::npos);
}

// A message box shown while a report runs - a translator's notice as the progress window opens, a
// question the run asks in the middle, a notice after its last row - is answered, and the report
// ends in its preview all the same; Cancel, pressed once it is answered, ends the run.
TEST_F(ReportWindowTest, AMessageShownDuringTheRunStillEndsInThePreviewOrOnCancel) {
  enum class When { AsTheWindowOpens, InTheMiddle, AfterTheLastRow, AsThePreviewStopsIt };
  struct Case {
    const char* name;
    When when;
    bool cancel;
  };
  const Case cases[] = {
      {"a notice as the window opens", When::AsTheWindowOpens, false},
      {"a question in the middle", When::InTheMiddle, false},
      {"a notice after the last row", When::AfterTheLastRow, false},
      {"a notice as the window opens, then Cancel", When::AsTheWindowOpens, true},
      {"a question in the middle, then Cancel", When::InTheMiddle, true},
      // The preview, opened on the first page, is closed before the run ends.
      {"a notice as the run stops when its preview closes", When::AsThePreviewStopsIt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Real message boxes, each with an event loop of its own, as the user sees them.
    QtUserPort boxes;
    Session asking(&boxes);
    asking.dataDir = dataDir().string();
    asking.errors = &errors;
    windowServices().translate = [&](QWidget*, const std::string& structure, const std::string&,
                                     const std::string&) {
      if (c.when == When::AsTheWindowOpens && structure == "ProgressWindow")
        boxes.message("Not translated", "Error", Icon::Exclamation, ButtonOk, ButtonOk);
    };
    std::atomic<bool> answered = false;
    auto job = [&](Session& s, RunProgress& progress, Document& doc) {
      progress.percent(40);
      if (c.when == When::AsThePreviewStopsIt) {
        doc = Document{};
        doc.pages.spill();
        doc.pages.push_back(sampleDocument(1).pages[0]);
        progress.pagesMade(1);
        while (!progress.cancelled())
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s.userPort()->message("Stopped", "Notice", Icon::Information, ButtonOk, ButtonOk);
        return Outcome::Cancelled;
      }
      if (c.when == When::InTheMiddle)
        s.userPort()->message("Go on?", "Question", Icon::Question, ButtonOk, ButtonOk);
      // A run to be cancelled waits for it, once the message is answered.
      while (c.cancel && !progress.cancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (progress.cancelled())
        return Outcome::Cancelled;
      progress.percent(100);
      doc = sampleDocument(2);
      if (c.when == When::AfterTheLastRow)
        s.userPort()->message("Read to the end", "Notice", Icon::Information, ButtonOk, ButtonOk);
      return Outcome::Completed;
    };
    int messages = 0;
    bool previewed = false, cancelled = false;
    ModalUser user([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        ++messages;
        answered = true;
        box->button(QMessageBox::Ok)->click();
      } else if (qobject_cast<ReportPreviewWindow*>(w)) {
        previewed = true;
        w->close();
      } else if (auto* progress = qobject_cast<ReportProgressWindow*>(w);
                 progress && c.cancel && answered && !cancelled) {
        cancelled = true;
        QTest::mouseClick(named<QPushButton>(progress, "?PROGRESS:CANCEL"), Qt::LeftButton);
      }
    });
    const BYTE response = runReportFrame(asking, "PrnTest", job);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(response, c.cancel ? RequestCancelled : RequestCompleted);
    EXPECT_EQ(previewed, !c.cancel);
    EXPECT_EQ(cancelled, c.cancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    windowServices().translate = {};
  }
}

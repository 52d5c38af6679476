#include "platform/reporting/windows/report_progress_window.h"
#include "platform/base/message_texts.h"
#include "platform/framework/product_title.h"

#include "platform/framework/error_handler.h"
#include "platform/windows/window_services.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace ptl::reporting {

namespace {

// The window is designed in dialog units of its font: x a quarter of the average character
// width, y an eighth of the character height.
int dialogX(const QWidget* w, int units) {
  return static_cast<int>(std::lround(units * QFontMetrics(w->font()).averageCharWidth() / 4.0));
}
int dialogY(const QWidget* w, int units) {
  return static_cast<int>(std::lround(units * QFontMetrics(w->font()).height() / 8.0));
}

void place(QWidget* window, QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(dialogX(window, x), dialogY(window, y), dialogX(window, width),
                       dialogY(window, height));
}

} // namespace

std::string percentText(int percent) {
  return std::to_string(percent) + "% Complete";
}

// What the run sees of its thread's owner: the share done, and the first page, go to the
// window's thread, and the Cancel button's flag comes back.
class ReportRunThread::Progress final : public RunProgress {
public:
  explicit Progress(ReportRunThread& run) : m_run(run) {}

  void percent(int done) override {
    done = std::clamp(done, 0, 100);
    // Only a rise is told, so the window's thread gets at most a hundred updates a run.
    if (done <= m_shown.load())
      return;
    m_shown = done;
    QMetaObject::invokeMethod(
        m_run.m_context.get(),
        [run = &m_run, done] {
          if (run->m_listener.percent)
            run->m_listener.percent(done);
        },
        Qt::QueuedConnection);
  }
  bool cancelled() const override { return m_cancelled.load(); }
  void pagesMade(std::size_t pages) override {
    if (pages != 1)
      return;
    QMetaObject::invokeMethod(
        m_run.m_context.get(),
        [run = &m_run] {
          if (run->m_listener.firstPage)
            run->m_listener.firstPage();
        },
        Qt::QueuedConnection);
  }
  void cancel() { m_cancelled = true; }

private:
  ReportRunThread& m_run;
  std::atomic<int> m_shown = 0;
  std::atomic<bool> m_cancelled = false;
};

ReportRunThread::ReportRunThread(Session& caller, std::string procedureName, ReportJob job,
                                 Document& doc)
    : m_caller(caller), m_procedure(std::move(procedureName)), m_job(std::move(job)), m_doc(doc),
      m_progress(std::make_unique<Progress>(*this)), m_context(std::make_unique<QObject>()) {}

ReportRunThread::~ReportRunThread() {
  // The run never outlives its owner; normally it has ended before.
  m_progress->cancel();
  // A message the run shows as it stops is shown on the windows' thread, this one: it is shown
  // while the run is waited for, or the two would wait for each other.
  if (QCoreApplication* app = QCoreApplication::instance();
      app && QThread::currentThread() == app->thread())
    while (m_worker.joinable() && !m_returned.load()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  if (m_worker.joinable())
    m_worker.join();
}

bool ReportRunThread::cancelled() const {
  return m_progress->cancelled();
}

void ReportRunThread::cancel() {
  m_progress->cancel();
}

void ReportRunThread::start() {
  if (m_started)
    return;
  m_started = true;
  ErrorHandler* errors = m_caller.errors;
  UserPort* port = m_caller.userPort();
  std::string dataDir = m_caller.dataDir;
  Services* services = m_caller.services();
  m_worker = std::thread([this, errors, port, dataDir, services] {
    Outcome outcome = Outcome::Cancelled;
    std::string failure;
    {
      // The run's own session: its files and records belong to this thread alone.
      Session own(port, services);
      own.errors = errors;
      own.dataDir = dataDir;
      std::unique_ptr<ErrorHandler::ProcedureGuard> named;
      if (errors)
        named = std::make_unique<ErrorHandler::ProcedureGuard>(*errors, m_procedure);
      try {
        outcome = m_job ? m_job(own, *m_progress, m_doc) : Outcome::NoRecords;
      } catch (const std::exception& e) {
        failure = e.what();
      } catch (...) {
        failure = "unknown error";
      }
    }
    QMetaObject::invokeMethod(
        m_context.get(), [this, outcome, failure] { jobEnded(outcome, failure); },
        Qt::QueuedConnection);
    m_returned = true;
  });
}

void ReportRunThread::jobEnded(Outcome outcome, const std::string& failure) {
  if (m_worker.joinable())
    m_worker.join();
  m_outcome = outcome;
  m_failure = failure;
  m_ended = true;
  if (m_listener.ended)
    m_listener.ended();
}

void tellRunFailed(Session& session, const std::string& failure) {
  if (UserPort* port = session.userPort())
    port->message(userText("The report could not be made: %1", {failure}), productTitle(),
                  Icon::Hand);
}

ReportProgressWindow::ReportProgressWindow(Session& session, const std::string& procedureName,
                                           ReportRunThread& run, QWidget* parent)
    : ProcedureWindow(session, {procedureName, "Progress...", "ProgressWindow", "PTL02", ""},
                      parent),
      m_run(run) {
  m_run.listen({[this](int percent) { showPercent(percent); },
                [this] {
                  // The first page is made: the preview takes over while the run goes on.
                  if (m_finished || m_run.cancelled())
                    return;
                  m_finished = true;
                  m_outcome = Outcome::Completed;
                  finish(RequestCompleted);
                },
                [this] { jobEnded(); }});
}

ReportProgressWindow::~ReportProgressWindow() {
  m_run.listen({});
}

bool ReportProgressWindow::init() {
  setSizeGripEnabled(false);
  // Made in this order, the bar is the window's first control for the translator.
  m_bar = new QProgressBar(this);
  m_bar->setObjectName("?PROGRESS:THERMOMETER");
  m_bar->setRange(0, 100);
  m_bar->setValue(0);
  m_bar->setTextVisible(false);
  m_userString = new QLabel(this);
  m_userString->setObjectName("?PROGRESS:USERSTRING");
  m_userString->setAlignment(Qt::AlignCenter);
  m_userString->setText(QString());
  m_percentText = new QLabel(QString::fromStdString(percentText(0)), this);
  m_percentText->setObjectName("?PROGRESS:PCTTEXT");
  m_percentText->setAlignment(Qt::AlignCenter);
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setObjectName("?PROGRESS:CANCEL");
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
  placeControls();
  // The run starts once the window is up, so the user sees it from the first record.
  QTimer::singleShot(0, this, [this] {
    if (!m_finished)
      m_run.start();
  });
  return true;
}

void ReportProgressWindow::placeControls() {
  if (!m_bar)
    return;
  place(this, m_userString, 0, 3, 142, 10);
  place(this, m_bar, 15, 15, 111, 12);
  place(this, m_percentText, 0, 29, 142, 10);
  place(this, m_cancel, 46, 41, 50, 14);
  setFixedSize(dialogX(this, 142), dialogY(this, 59));
}

void ReportProgressWindow::changeEvent(QEvent* event) {
  ProcedureWindow::changeEvent(event);
  // The user's window font comes after the controls are made: they are placed again in it.
  if (event->type() == QEvent::FontChange)
    placeControls();
}

void ReportProgressWindow::showPercent(int percent) {
  m_bar->setValue(percent);
  // The words after the number are the window's as translated ("0% Complete", "0% Voltooi"):
  // taken from the first text the window showed, so every later percentage keeps its language.
  if (m_percentWords.isEmpty()) {
    const QString first = m_percentText->text();
    qsizetype digits = 0;
    while (digits < first.size() && first[digits].isDigit())
      ++digits;
    m_percentWords = first.mid(digits);
  }
  m_percentText->setText(QString::number(percent) + m_percentWords);
}

void ReportProgressWindow::jobEnded() {
  if (m_finished)
    return;
  Outcome outcome = m_run.outcome();
  if (!m_run.failure().empty()) {
    tellRunFailed(session(), m_run.failure());
    outcome = Outcome::Cancelled;
  }
  // A run the user cancelled stays cancelled, even when it had read its last record meanwhile.
  if (m_run.cancelled())
    outcome = Outcome::Cancelled;
  m_outcome = outcome;
  m_finished = true;
  finish(outcome == Outcome::Completed ? RequestCompleted : RequestCancelled);
}

void ReportProgressWindow::cancel() {
  if (m_finished) {
    // Its run has ended or the preview has taken over: a window still showing closes.
    if (isVisible())
      finish(m_outcome == Outcome::Completed ? RequestCompleted : RequestCancelled);
    return;
  }
  m_run.cancel();
  if (m_cancel)
    m_cancel->setEnabled(false);
  if (m_run.started() && !m_run.ended())
    return;
  // Before the run has started there is nothing to wait for.
  m_finished = true;
  finish(RequestCancelled);
}

void ReportProgressWindow::reject() {
  // Esc is Cancel: the window closes when the run has stopped.
  cancel();
}

void ReportProgressWindow::closeEvent(QCloseEvent* event) {
  if (m_run.started() && !m_run.ended() && !m_finished) {
    cancel();
    event->ignore();
    return;
  }
  ProcedureWindow::closeEvent(event);
}

} // namespace ptl::reporting

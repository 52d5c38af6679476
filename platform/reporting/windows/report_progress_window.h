#pragma once
// The progress window of a report run: "Progress...", a bar from 0 to 100 with the percentage below
// it, and Cancel. The run reads on a thread of its own, so the window stays responsive however long
// the report is; Cancel is seen by the run before its next record. The window keeps its place under
// the report's procedure name and is translated as the structure "ProgressWindow" of "PTL02".

#include "platform/reporting/document.h"
#include "platform/reporting/progress.h"
#include "platform/windows/procedure_window.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QObject;

class QLabel;
class QProgressBar;
class QPushButton;

namespace ptl::reporting {

// The work of a report run. It runs on a thread of its own and is given a session of its own, made
// on that thread from the window's (same data set, error handler and user port): it must not touch
// the window's session. It fills `doc` and tells how it ended; while it reads it reports the share
// done, tells of each page it adds to `doc` (after which it only adds pages), and stops when
// `progress.cancelled()`.
using ReportJob = std::function<Outcome(Session& session, RunProgress& progress, Document& doc)>;

// A report's run on its thread. It outlives the progress window: once the first page is made the
// preview shows the pages while the run goes on. What the run tells reaches the window listening
// on the window's thread; destroying the run stops it and waits for its thread.
class ReportRunThread {
public:
  ReportRunThread(Session& caller, std::string procedureName, ReportJob job, Document& doc);
  ~ReportRunThread();
  ReportRunThread(const ReportRunThread&) = delete;
  ReportRunThread& operator=(const ReportRunThread&) = delete;

  struct Listener {
    std::function<void(int percent)> percent;
    std::function<void()> firstPage;
    std::function<void()> ended;
  };
  // The window that shows the run now; an empty listener hears nothing.
  void listen(Listener listener) { m_listener = std::move(listener); }

  void start();
  // Tells the run to stop before its next record.
  void cancel();
  bool started() const { return m_started; }
  // The job returned and its thread has ended (as heard on the window's thread).
  bool ended() const { return m_ended; }
  bool cancelled() const;
  // How the job said it ended, and what it threw (empty when nothing).
  Outcome outcome() const { return m_outcome; }
  const std::string& failure() const { return m_failure; }

private:
  class Progress;
  void jobEnded(Outcome outcome, const std::string& failure);

  Session& m_caller;
  std::string m_procedure;
  ReportJob m_job;
  Document& m_doc;
  std::unique_ptr<Progress> m_progress;
  // Receives what the run tells on the window's thread; gone with the run, and with it anything
  // the run told that was not yet heard.
  std::unique_ptr<QObject> m_context;
  std::thread m_worker;
  // The job has returned on its thread.
  std::atomic<bool> m_returned = false;
  Listener m_listener;
  bool m_started = false;
  bool m_ended = false;
  Outcome m_outcome = Outcome::Cancelled;
  std::string m_failure;
};

class ReportProgressWindow : public ProcedureWindow {
  Q_OBJECT

public:
  ReportProgressWindow(Session& session, const std::string& procedureName, ReportRunThread& run,
                       QWidget* parent = nullptr);
  ~ReportProgressWindow() override;

  // How the run ended; Cancelled when the user cancelled, whatever the job said afterwards. The
  // window's response is completed only for a completed run. A run whose first page is made
  // counts as completed here: the window closes and the run goes on (run.ended() is false).
  Outcome outcome() const { return m_outcome; }
  // What Cancel does: the run is told to stop; the window closes once it has.
  void cancel();

protected:
  bool init() override;
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void showPercent(int percent);
  void jobEnded();
  void placeControls();

  ReportRunThread& m_run;
  bool m_finished = false;
  Outcome m_outcome = Outcome::Cancelled;
  QProgressBar* m_bar = nullptr;
  QLabel* m_userString = nullptr;
  QLabel* m_percentText = nullptr;
  QString m_percentWords; // what follows the number, in the window's language
  QPushButton* m_cancel = nullptr;
};

// Tells the user that the run failed with `failure` (what its job threw).
void tellRunFailed(Session& session, const std::string& failure);

// The text under the bar: "40% Complete".
std::string percentText(int percent);

} // namespace ptl::reporting

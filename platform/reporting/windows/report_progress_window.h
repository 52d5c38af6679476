#pragma once
// The progress window of a report run: "Progress...", a bar from 0 to 100 with the percentage below
// it, and Cancel. The run reads on a thread of its own, so the window stays responsive however long
// the report is; Cancel is seen by the run before its next record. The window keeps its place under
// the report's procedure name and is translated as the structure "ProgressWindow" of "PTL02".

#include "platform/reporting/document.h"
#include "platform/reporting/progress.h"
#include "platform/windows/procedure_window.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ptl::reporting {

// The work of a report run. It runs on a thread of its own and is given a session of its own, made
// on that thread from the window's (same data set, error handler and user port): it must not touch
// the window's session. It fills `doc` and tells how it ended; while it reads it reports the share
// done and stops when `progress.cancelled()`.
using ReportJob = std::function<RunOutcome(Session& session, RunProgress& progress, Document& doc)>;

class ReportProgressWindow : public ProcedureWindow {
  Q_OBJECT

public:
  ReportProgressWindow(Session& session, const std::string& procedureName, ReportJob job,
                       Document& doc, QWidget* parent = nullptr);
  ~ReportProgressWindow() override;

  // How the run ended; Cancelled when the user cancelled, whatever the job said afterwards. The
  // window's response is completed only for a completed run.
  RunOutcome outcome() const { return m_outcome; }
  // What Cancel does: the run is told to stop; the window closes once it has.
  void cancel();

protected:
  bool init() override;
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  class Progress;

  void startJob();
  void showPercent(int percent);
  void jobEnded(RunOutcome outcome, const std::string& failure);
  void placeControls();

  ReportJob m_job;
  Document& m_doc;
  std::unique_ptr<Progress> m_progress;
  std::thread m_worker;
  bool m_running = false;
  bool m_finished = false;
  RunOutcome m_outcome = RunOutcome::Cancelled;
  QProgressBar* m_bar = nullptr;
  QLabel* m_userString = nullptr;
  QLabel* m_percentText = nullptr;
  QString m_percentWords; // what follows the number, in the window's language
  QPushButton* m_cancel = nullptr;
};

// The text under the bar: "40% Complete".
std::string percentText(int percent);

} // namespace ptl::reporting

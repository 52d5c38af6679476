#pragma once
// The preview of a report: its pages one at a time, drawn from the laid-out document, with page
// turning, zoom, Print (the system's print dialog) and Save as PDF, Word or Excel. A document's
// name is offered as the procedure name with ".pdf", ".docx" or ".xlsx" in the data set's
// folder; the user may change it; a written document is not opened, and the user is told where
// it was written. A preview opened while its run goes on shows the pages made so far and more as
// they come (the count with a "+"); it prints and saves once the run has ended, and closing it
// stops the run.

#include "platform/base/attempt.h"
#include "platform/reporting/document.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace ptl {
class Session;
}

namespace ptl::reporting {

class ReportRunThread;

// The outputs the preview draws and writes through: the document outputs of render.h unless a
// test puts in its own. A writer says whether it wrote the document, and why not.
struct DocumentOutputs {
  std::function<void(QPainter&, const Document&, int page, double dotsPerInch)> paintPage;
  std::function<bool(QPagedPaintDevice&, const Document&, int first, int last)> paintDocument;
  std::function<Attempt(const Document&, const std::string& path)> writePdf;
  std::function<Attempt(const Document&, const std::string& path)> writeDocx;
  std::function<Attempt(const Document&, const std::string& path)> writeXlsx;

  static DocumentOutputs standard();
};

// What a save dialog is asked; the answer is the chosen path, blank when the user cancelled.
struct SaveDocumentRequest {
  std::string caption;
  std::string filter; // in Qt's form: "PDF documents (*.pdf)"
  std::string path;   // the name offered, in its folder
  std::string suffix; // added when the user types none
};

struct PreviewHooks {
  DocumentOutputs outputs = DocumentOutputs::standard();
  // Asks where a document goes; unset, a save dialog asks the user.
  std::function<std::string(const SaveDocumentRequest&)> askSavePath;
  // Lets the user choose the printer and pages; false when cancelled. Unset, the print dialog.
  std::function<bool(QPrinter&)> askPrinter;
};

class ReportPreviewWindow : public QDialog {
  Q_OBJECT

public:
  enum class Format { Pdf, Word, Excel };
  // How large a page is shown: whole in the window, as wide as the window, or at a percentage of
  // its printed size.
  enum class Fit { WholePage, PageWidth, Percent };

  // `run`: the run still adding the document's pages, or nullptr when it has ended.
  ReportPreviewWindow(Session& session, const Document& doc, PreviewHooks hooks = {},
                      QWidget* parent = nullptr, ReportRunThread* run = nullptr);
  ~ReportPreviewWindow() override;

  // Shows the window modal until the user closes it (or has printed): where and as large as the
  // user last left this report's preview, else as large as a page at a scale that shows its whole
  // width and most of its height within the screen, over the frame.
  void run();
  // The size the preview opens at when the user has given it none, within `room` (the screen's
  // free area, without the window's frame) for this report's pages.
  QSize defaultSize(const QSize& room) const;

  int page() const { return m_page; } // from 0
  // The pages made so far.
  int pageCount() const { return m_pagesMade; }
  // Whether the run is still making pages.
  bool running() const { return m_run != nullptr; }
  void showPage(int index);

  Fit fit() const { return m_fit; }
  int percent() const { return m_percent; }
  void setZoom(Fit fit, int percent = 100);
  // The scale a page is drawn at now, in screen dots to the inch.
  double dotsPerInch() const { return m_dotsPerInch; }

  // Print: the print dialog, then the chosen pages to the printer; the preview closes once they
  // have gone. Save: the save dialog, then the document written where the user said.
  // Word and Excel only where the document offers them.
  void print();
  void save(Format format);
  bool printed() const { return m_printed; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int r) override;

private:
  class PageView;

  QToolButton* button(const char* text, const char* name);
  void updateScale();
  void updateControls();
  void refreshPages();
  void runEnded();
  void restoreZoom();
  void storeZoom();
  // The window's place: the one the user left under the report's procedure name, else the default.
  void restorePlace();
  void storePlace();
  std::string folder() const;

  Session& m_session;
  const Document& m_doc;
  PreviewHooks m_hooks;
  ReportRunThread* m_run = nullptr;
  int m_pagesMade = 0;
  int m_page = 0;
  Fit m_fit = Fit::PageWidth;
  int m_percent = 100;
  double m_dotsPerInch = 96;
  bool m_printed = false;
  bool m_zoomChanged = false;
  bool m_placed = false;

  QToolButton* m_first = nullptr;
  QToolButton* m_previous = nullptr;
  QSpinBox* m_pageBox = nullptr;
  QLabel* m_pageCount = nullptr;
  QToolButton* m_next = nullptr;
  QToolButton* m_last = nullptr;
  QComboBox* m_zoom = nullptr;
  std::vector<QToolButton*> m_outputs; // print and save: once the run has ended
  QScrollArea* m_area = nullptr;
  PageView* m_view = nullptr;
};

} // namespace ptl::reporting

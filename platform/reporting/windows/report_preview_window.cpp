/*
 * A modal preview for one laid-out Document: a bar of page, zoom, print and save controls sits
 * over a scroll area, and its PageView paints the current page through the hooks' paintPage at
 * m_dotsPerInch. A zoom choice sets m_fit and m_percent, updateScale turns them into dots per inch
 * and resizes the view, and updateControls brings the bar in line with m_page, the page count and
 * whether a run is attached. While a run is attached, a 200 ms timer rereads the document's page
 * count, and the run's ended callback calls runEnded, which detaches it; print and save stay
 * disabled until then. The window's place and zoom live in the ini section named by the procedure
 * name: place is read on first show and written in done, and zoom is written only when the user
 * picked one.
 */
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/framework/product_title.h"

#include "platform/framework/ini_manager.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_progress_window.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/print_dialog.h"
#include "platform/windows/screen_place.h"
#include "platform/windows/window_services.h"
#include "platform/windows/file_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace ptl::reporting {

namespace {

// The grey border around the page on the screen, in screen dots.
constexpr int kMargin = 12;
// The fixed percentages offered after "Whole page" and "Page width"; each item carries its number
// as item data, which the zoom box's handler and updateControls' findData read back.
constexpr int kPercents[] = {50, 75, 100, 125, 150, 200};
// Holds "Page", "Width" or a percentage; restoreZoom reads any other text as page width.
constexpr const char* kZoomKey = "PreviewZoom";
// The preview's place, kept beside its zoom in the report's section (its progress window's
// place has the section's own keys).
constexpr const char* kPlaceKeys[] = {"PreviewXPos", "PreviewYPos", "PreviewWidth", "PreviewHeight",
                                      "PreviewMaximize"};
// The share of a page's height a preview of the default size shows at least, where the screen
// is too low for the whole page.
constexpr double kShownHeight = 0.75;

// The preview's texts that its controls do not hold (the zoom's choices, the save dialog's title
// and file types), translated once for every report's preview.
std::string previewText(const char* text, const char* name) {
  return windowText(text, name, "PreviewWindow", "PTL02");
}

// What the user is told after a save: the file's path stands in the text as %1.
std::string savedMessage(const std::string& path) {
  // The text is translated with %1 in it and the path is substituted afterwards, so a translation
  // may put the path wherever its language needs it.
  return QString::fromStdString(previewText("The document was saved as %1.", "SavedAs"))
      .arg(QString::fromStdString(path))
      .toStdString();
}

std::string notPrintedMessage() {
  return previewText("The report could not be sent to the printer.", "NotPrinted");
}

// suffix keeps its leading dot (".pdf"): defaultDocumentPath gets it whole, and the save dialog
// gets it with the dot dropped.
struct FormatInfo {
  std::string caption;
  std::string filter;
  const char* suffix;
};

// Pdf breaks out of the switch and reaches the shared return below, so it gets the PDF caption,
// filter and suffix.
FormatInfo formatInfo(ReportPreviewWindow::Format format) {
  switch (format) {
  case ReportPreviewWindow::Format::Word:
    return {previewText("Save as Word", "SaveAsWord"),
            previewText("Word documents (*.docx)", "WordFiles"), ".docx"};
  case ReportPreviewWindow::Format::Excel:
    return {previewText("Save as Excel", "SaveAsExcel"),
            previewText("Excel workbooks (*.xlsx)", "ExcelFiles"), ".xlsx"};
  case ReportPreviewWindow::Format::Pdf:
    break;
  }
  return {previewText("Save as PDF", "SaveAsPdf"), previewText("PDF documents (*.pdf)", "PdfFiles"),
          ".pdf"};
}

// Page sizes are in thousandths of an inch. QPageSize is given the shorter side first and the
// orientation says which way it turns: 11000 x 8500 becomes an 8.5 x 11 inch page, landscape
// because it is wider than high. The margins are zero to match the printer's full-page mode in
// print.
QPageLayout pageLayout(const Document& doc) {
  const double shorter = std::min(doc.pageWidth, doc.pageHeight) / 1000.0;
  const double longer = std::max(doc.pageWidth, doc.pageHeight) / 1000.0;
  const bool landscape = doc.landscape || doc.pageWidth > doc.pageHeight;
  return QPageLayout(QPageSize(QSizeF(shorter, longer), QPageSize::Inch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

// Returns an empty string when the user cancels or picks nothing, which save takes as "do not
// write". The offered name is preselected in its folder.
std::string askSavePathInDialog(const SaveDocumentRequest& request, QWidget* parent) {
  FileDialog dialog(parent, QString::fromStdString(request.caption), QString(),
                     QString::fromStdString(request.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QString::fromStdString(request.suffix).mid(1));
  dialog.selectFile(QString::fromStdString(request.path));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first().toStdString();
}

} // namespace

// The render.h functions in the struct's member order; PreviewHooks uses this as its default
// outputs.
DocumentOutputs DocumentOutputs::standard() {
  return {reporting::paintPage, reporting::paintDocument, reporting::writePdf, reporting::writeDocx,
          reporting::writeXlsx};
}

// The page shown: drawn from the document at the preview's scale, on a grey border.
class ReportPreviewWindow::PageView : public QWidget {
public:
  // Keeps no state of its own: it reads the owner's document, page and scale directly on every
  // paint.
  explicit PageView(ReportPreviewWindow& owner) : m_owner(owner) {
    setObjectName("?PREVIEW:VIEW");
    setAutoFillBackground(false);
  }

  // Thousandths of an inch times the scale: an 8500 x 11000 page at 96 dots to the inch is 816 x
  // 1056 dots.
  QSize pageSize() const {
    const double dpi = m_owner.m_dotsPerInch;
    return {static_cast<int>(std::lround(m_owner.m_doc.pageWidth * dpi / 1000.0)),
            static_cast<int>(std::lround(m_owner.m_doc.pageHeight * dpi / 1000.0))};
  }
  // The view is the page plus the border on each side (840 x 1080 in the example above); the
  // scroll area scrolls whenever that is larger than its viewport.
  void fitToPage() { resize(pageSize() + QSize(2 * kMargin, 2 * kMargin)); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The whole view is filled first, so with no pages made only the grey border shows and
    // paintPage is never asked for a page.
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_owner.pageCount() == 0)
      return;
    const QRect page(QPoint(kMargin, kMargin), pageSize());
    // The shadow is drawn before the white page, so only its strip offset 3 dots down and right
    // stays visible.
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(page, Qt::white);
    painter.setClipRect(page);
    // Clipped and moved to the page's corner, paintPage draws from (0,0) in page coordinates and
    // cannot spill onto the border.
    painter.translate(page.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An unset paintPage leaves the page white.
    if (m_owner.m_hooks.outputs.paintPage)
      m_owner.m_hooks.outputs.paintPage(painter, m_owner.m_doc, m_owner.m_page,
                                        m_owner.m_dotsPerInch);
  }

private:
  ReportPreviewWindow& m_owner;
};

// The document is held by reference, so it must outlive the window; the page count starts from its
// pages now, and with a run the timer below rereads it so later pages are picked up.
ReportPreviewWindow::ReportPreviewWindow(Session& session, const Document& doc, PreviewHooks hooks,
                                         QWidget* parent, ReportRunThread* run)
    : QDialog(parent), m_session(session), m_doc(doc), m_hooks(std::move(hooks)), m_run(run),
      m_pagesMade(static_cast<int>(doc.pages.size())) {
  setObjectName(QString::fromStdString(doc.procedureName + "Preview"));
  setWindowTitle(QString::fromStdString(doc.title.empty() ? doc.procedureName : doc.title));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setWindowFlag(Qt::WindowMinimizeButtonHint);
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  layout->addLayout(bar);

  m_first = button("&First", "?PREVIEW:FIRST");
  m_previous = button("Pre&vious", "?PREVIEW:PREVIOUS");
  auto* pagePrompt = new QLabel(tr("Page"), this);
  pagePrompt->setObjectName("?PREVIEW:PAGE:Prompt");
  m_pageBox = new QSpinBox(this);
  m_pageBox->setObjectName("?PREVIEW:PAGE");
  // From 0 to 1 with no pages, so updateControls may set the box to 0; with n pages, 1 to n.
  m_pageBox->setRange(std::min(1, pageCount()), std::max(1, pageCount()));
  // valueChanged comes on Enter or on leaving the box, not on each keystroke, so typing "12" does
  // not first jump to page 1.
  m_pageBox->setKeyboardTracking(false);
  pagePrompt->setBuddy(m_pageBox);
  auto* ofPrompt = new QLabel(tr("of"), this);
  ofPrompt->setObjectName("?PREVIEW:PAGES:Prompt");
  m_pageCount = new QLabel(QString::number(pageCount()), this);
  m_pageCount->setObjectName("?PREVIEW:PAGES");
  ofPrompt->setBuddy(m_pageCount);
  m_next = button("&Next", "?PREVIEW:NEXT");
  m_last = button("&Last", "?PREVIEW:LAST");
  m_zoom = new QComboBox(this);
  m_zoom->setObjectName("?PREVIEW:ZOOM");
  m_zoom->setToolTip(tr("Zoom"));
  // The save dialog's texts are asked for now too, so the translator knows them before any save.
  for (Format f : {Format::Pdf, Format::Word, Format::Excel})
    formatInfo(f);
  // And so are the messages after a save or a print.
  savedMessage({});
  notPrintedMessage();
  // Item 0 is the whole page and item 1 the page width; the activated handler and updateControls
  // both rely on that order.
  m_zoom->addItem(QString::fromStdString(previewText("Whole page", "WholePage")));
  m_zoom->addItem(QString::fromStdString(previewText("Page width", "PageWidth")));
  for (int p : kPercents)
    m_zoom->addItem(QString("%1%").arg(p), p);
  m_zoom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QToolButton* printButton = button("&Print...", "?PREVIEW:PRINT");
  auto* saveAs = new QLabel(tr("Save as:"), this);
  saveAs->setObjectName("?PREVIEW:SAVEAS");
  QToolButton* pdf = button("P&DF...", "?PREVIEW:PDF");
  QToolButton* word = button("&Word...", "?PREVIEW:WORD");
  QToolButton* excel = button("E&xcel...", "?PREVIEW:EXCEL");
  QToolButton* close = button("&Close", "?PREVIEW:CLOSE");

  for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_previous, pagePrompt, m_pageBox,
                                                    ofPrompt, m_pageCount, m_next, m_last})
    bar->addWidget(w);
  bar->addSpacing(8);
  bar->addWidget(m_zoom);
  bar->addStretch(1);
  bar->addWidget(printButton);
  bar->addSpacing(8);
  for (QWidget* w : std::initializer_list<QWidget*>{saveAs, pdf, word, excel})
    bar->addWidget(w);
  bar->addSpacing(8);
  bar->addWidget(close);

  m_area = new QScrollArea(this);
  m_area->setObjectName("?PREVIEW:AREA");
  m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  m_area->setBackgroundRole(QPalette::Dark);
  m_view = new PageView(*this);
  m_area->setWidget(m_view);
  layout->addWidget(m_area, 1);

  connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
  connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
  connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
  connect(m_last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
  // The box counts from 1 and showPage from 0. updateControls sets the box under a signal blocker,
  // so its own updates do not come back here.
  connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) { showPage(n - 1); });
  // activated comes only from the user's choice, not from setCurrentIndex, so only a choice the
  // user made marks the zoom to be stored in done.
  connect(m_zoom, &QComboBox::activated, this, [this](int index) {
    if (index == 0)
      setZoom(Fit::WholePage);
    else if (index == 1)
      setZoom(Fit::PageWidth);
    else
      setZoom(Fit::Percent, m_zoom->itemData(index).toInt());
    m_zoomChanged = true;
  });
  connect(printButton, &QToolButton::clicked, this, [this] { print(); });
  connect(pdf, &QToolButton::clicked, this, [this] { save(Format::Pdf); });
  // Hidden when the document does not offer them; save refuses those formats as well.
  word->setVisible(m_doc.offersWordAndExcel);
  excel->setVisible(m_doc.offersWordAndExcel);
  connect(word, &QToolButton::clicked, this, [this] { save(Format::Word); });
  connect(excel, &QToolButton::clicked, this, [this] { save(Format::Excel); });
  connect(close, &QToolButton::clicked, this, [this] { accept(); });
  // updateControls disables these four while a run is attached.
  m_outputs = {printButton, pdf, word, excel};

  if (m_run) {
    // The pages come as the run makes them; the count is looked at a few times a second.
    auto* timer = new QTimer(this);
    timer->setObjectName("?PREVIEW:PAGESMADE");
    connect(timer, &QTimer::timeout, this, [this] { refreshPages(); });
    timer->start(200);
    // Only the ended callback is given; it stops the polling before runEnded detaches the run.
    m_run->listen({{}, {}, [this, timer] {
                     timer->stop();
                     runEnded();
                   }});
  }

  // The keys of a reader: a page on and back, the first and the last.
  const std::pair<QKeySequence, std::function<void()>> keys[] = {
      {QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); }},
      {QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); }},
      {QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); }},
      {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(pageCount() - 1); }},
  };
  // showPage clamps, so Page Up on the first page or Page Down on the last does nothing harmful.
  for (const auto& [key, act] : keys)
    connect(new QShortcut(key, this), &QShortcut::activated, this, act);

  // restoreZoom computes a scale before the window has its final size; resizeEvent fits a fitted
  // page again once it does. updateControls then shows the restored choice in the zoom box.
  restoreZoom();
  updateControls();
}

// Clears the run's listener so its ended callback cannot reach a deleted window; once runEnded has
// run, m_run is null and there is nothing to clear.
ReportPreviewWindow::~ReportPreviewWindow() {
  if (m_run)
    m_run->listen({});
}

void ReportPreviewWindow::refreshPages() {
  const int pages = static_cast<int>(m_doc.pages.size());
  // The early return needs a page count that is both unchanged and nonzero; while none are made,
  // every tick still refreshes the controls.
  if (pages == m_pagesMade && m_pagesMade > 0)
    return;
  m_pagesMade = pages;
  updateControls();
  if (m_pagesMade > 0)
    m_view->update();
}

void ReportPreviewWindow::runEnded() {
  // m_run is cleared first so that the updates below drop the "+" from the count and enable print
  // and save, and so the destructor does not call into the run again. refreshPages then catches
  // pages made since the last tick.
  ReportRunThread* run = std::exchange(m_run, nullptr);
  run->listen({});
  refreshPages();
  updateControls();
  // A run that failed after its first pages has been reported; what it made is not the report.
  if (!run->failure().empty())
    tellRunFailed(m_session, run->failure());
  // A run the user cancelled keeps its preview with the pages made so far; any other unfinished
  // outcome closes it. For example, a run that threw leaves its outcome as Cancelled without the
  // cancel flag set, so the preview is rejected.
  if (run->outcome() != Outcome::Completed && !run->cancelled())
    reject();
}

QToolButton* ReportPreviewWindow::button(const char* text, const char* name) {
  auto* b = new QToolButton(this);
  b->setText(tr(text));
  b->setObjectName(name);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setAutoRaise(false);
  return b;
}

// Translation and the user's font are applied before exec, so the bar has its final texts and size
// when the first show measures it for the default place; either service may be unset.
void ReportPreviewWindow::run() {
  if (windowServices().translate)
    windowServices().translate(this, "PreviewWindow", m_doc.procedureName, "PTL02");
  if (windowServices().applyFont)
    windowServices().applyFont(this);
  exec();
}

// Example: an 8.5 x 11 inch page, a logical 96 dots to the inch, and 920 x 600 left for the page.
// The scale is the least of 96, 920 / 8.5 (about 108) and 600 / (0.75 x 11) (about 72.7), so about
// 72.7; the page is then about 619 x 800 dots, and the height, capped at the room, shows three
// quarters of it.
QSize ReportPreviewWindow::defaultSize(const QSize& room) const {
  const double pageInchesWide = std::max(1, m_doc.pageWidth) / 1000.0;
  const double pageInchesHigh = std::max(1, m_doc.pageHeight) / 1000.0;
  // What the window holds beside the page: its margins, the bar of controls, the page area's
  // frame, the grey border and a scroll bar.
  const QMargins margins = layout()->contentsMargins();
  const int frame = 2 * m_area->frameWidth();
  const int scrollBar = m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int aroundWide = margins.left() + margins.right() + frame + 2 * kMargin + scrollBar;
  // Item 0 is the bar of controls, the first thing the constructor added to the layout.
  const int bar = layout()->itemAt(0) ? layout()->itemAt(0)->sizeHint().height() : 0;
  const int aroundHigh =
      margins.top() + margins.bottom() + bar + layout()->spacing() + frame + 2 * kMargin;
  const double wide = std::max(1, room.width() - aroundWide);
  const double high = std::max(1, room.height() - aroundHigh);
  // The page at its printed size, unless the screen is too narrow for its width or too low for
  // most of its height.
  double dpi = std::min(
      {double(logicalDpiX()), wide / pageInchesWide, high / (kShownHeight * pageInchesHigh)});
  // At least 8 dots to the inch, however small the room; updateScale keeps the same floor.
  dpi = std::max(dpi, 8.0);
  const int pageWide = static_cast<int>(std::ceil(dpi * pageInchesWide));
  const int pageHigh = static_cast<int>(std::ceil(dpi * pageInchesHigh));
  // Never narrower than the bar of controls.
  const int width = std::max(pageWide + aroundWide, minimumSizeHint().width());
  return {std::min(width, room.width()), std::min(pageHigh + aroundHigh, room.height())};
}

// The window is placed on its first show only; m_placed also keeps storePlace from writing the
// place of a window never shown.
void ReportPreviewWindow::showEvent(QShowEvent* event) {
  if (!m_placed) {
    m_placed = true;
    restorePlace();
  }
  QDialog::showEvent(event);
}

void ReportPreviewWindow::restorePlace() {
  IniManager* ini = windowServices().iniManager ? windowServices().iniManager() : nullptr;
  if (ini && !m_doc.procedureName.empty()) {
    int values[5] = {};
    bool found = true;
    // All five keys must be present, since the loop stops at the first missing one; a stored width
    // and height must also be positive, or the default place is used.
    for (int i = 0; i < 5 && found; ++i) {
      const std::optional<int> v = ini->readInt(m_doc.procedureName, kPlaceKeys[i]);
      found = v.has_value();
      values[i] = v.value_or(0);
    }
    if (found && values[2] > 0 && values[3] > 0) {
      // Wholly on a screen, wherever it was left (a larger screen, one since removed).
      placeOnScreen(*this, QPoint(values[0], values[1]), QSize(values[2], values[3]));
      // The stored x, y, width and height are the normal geometry, so a maximized window still
      // un-maximizes to the place the user left it.
      if (values[4] != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
      return;
    }
  }
  // The screen the frame is on, less the window's own frame; the window stands over the frame.
  const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  // An invalid free area means no screen was found, and the window keeps whatever place Qt gives
  // it.
  const QRect free = freeScreenAreaFor(over ? over->frameGeometry() : QRect(), over);
  if (!free.isValid())
    return;
  // border is the frame's size less the client size; the room for the client is the free area less
  // that border.
  const QSize border = framedSize(*this) - this->size();
  const QSize room = free.size() - border;
  // The window is also made wide enough for its title, but never wider than the room.
  QSize size = defaultSize(room);
  // And wide enough for its title.
  size.setWidth(std::max(size.width(), std::min(titleRoom(this, windowTitle()), room.width())));
  QRect frame(QPoint(), size + border);
  // Centered over the parent's window, or over the free area when there is none; placeOnScreen
  // keeps it on that screen.
  frame.moveCenter(over ? over->frameGeometry().center() : free.center());
  placeOnScreen(*this, frame.topLeft(), size, over);
}

void ReportPreviewWindow::storePlace() {
  IniManager* ini = windowServices().iniManager ? windowServices().iniManager() : nullptr;
  if (!ini || m_doc.procedureName.empty() || !m_placed)
    return;
  // When maximized, the normal geometry and the flag 1 are stored, so the next open restores the
  // un-maximized size and then maximizes.
  const QRect normal = isMaximized() ? normalGeometry() : geometry();
  const QPoint at = isMaximized() ? normal.topLeft() : pos();
  const int values[5] = {at.x(), at.y(), normal.width(), normal.height(), isMaximized() ? 1 : 0};
  for (int i = 0; i < 5; ++i)
    ini->update(m_doc.procedureName, kPlaceKeys[i], std::to_string(values[i]));
}

// Accept, reject, Esc, Close, a finished print and runEnded's reject all end here, so place and
// zoom are stored on every way out. The flag is reset so a second call does not write the zoom
// again.
void ReportPreviewWindow::done(int r) {
  storePlace();
  if (m_zoomChanged)
    storeZoom();
  m_zoomChanged = false;
  QDialog::done(r);
}

void ReportPreviewWindow::showPage(int index) {
  if (pageCount() == 0)
    return;
  // With 5 pages, 7 becomes 4 and -1 becomes 0.
  index = std::clamp(index, 0, pageCount() - 1);
  if (index != m_page) {
    m_page = index;
    // The page goes back to its top only when it changes; the controls and the page are refreshed
    // either way.
    m_area->verticalScrollBar()->setValue(0);
  }
  updateControls();
  m_view->update();
}

void ReportPreviewWindow::updateControls() {
  const bool any = pageCount() > 0;
  m_first->setEnabled(any && m_page > 0);
  m_previous->setEnabled(any && m_page > 0);
  m_next->setEnabled(any && m_page < pageCount() - 1);
  m_last->setEnabled(any && m_page < pageCount() - 1);
  // The box is disabled unless there are at least two pages to choose between.
  m_pageBox->setEnabled(pageCount() > 1);
  m_pageBox->setRange(std::min(1, pageCount()), std::max(1, pageCount()));
  // The "+" says more pages may still come.
  m_pageCount->setText(QString::number(pageCount()) + (m_run ? "+" : ""));
  for (QToolButton* output : m_outputs)
    output->setEnabled(!m_run);
  {
    // Without the blocker, setValue would fire valueChanged, call showPage and come back here.
    const QSignalBlocker quiet(m_pageBox);
    m_pageBox->setValue(any ? m_page + 1 : 0);
  }
  // For a percentage, the zoom box item holding that number is chosen; a restored value not in the
  // list, such as 90, is appended as "90%" and found by findData from then on.
  int index = m_fit == Fit::WholePage ? 0 : m_fit == Fit::PageWidth ? 1 : -1;
  if (index < 0) {
    index = m_zoom->findData(m_percent);
    if (index < 0) {
      m_zoom->addItem(QString("%1%").arg(m_percent), m_percent);
      index = m_zoom->count() - 1;
    }
  }
  m_zoom->setCurrentIndex(index);
}

// The percentage is clamped to 10 to 800 in every mode, so choosing a fitted zoom resets it to 100
// unless another value is passed.
void ReportPreviewWindow::setZoom(Fit fit, int percent) {
  m_fit = fit;
  m_percent = std::clamp(percent, 10, 800);
  updateScale();
  updateControls();
}

// The room is the viewport without scroll bars, less the border. Whole page example: with an 800 x
// 600 room and an 8.5 x 11 page, the scale is the lesser of 94.1 and 54.5.
void ReportPreviewWindow::updateScale() {
  const double pageInchesWide = std::max(1, m_doc.pageWidth) / 1000.0;
  const double pageInchesHigh = std::max(1, m_doc.pageHeight) / 1000.0;
  // The room for the page when no scroll bar is shown.
  const QSize room = m_area->maximumViewportSize() - QSize(2 * kMargin, 2 * kMargin);
  const int scrollBar = m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  switch (m_fit) {
  case Fit::WholePage:
    m_dotsPerInch = std::min(room.width() / pageInchesWide, room.height() / pageInchesHigh);
    break;
  case Fit::PageWidth:
    // A page as wide as the window that is taller than it brings the vertical scroll bar, which
    // takes its width.
    // A page that fits only without the scroll bar, and that the scroll bar's room would make
    // short enough not to need it, is shown as high as the window.
    m_dotsPerInch = room.width() / pageInchesWide;
    // Example: an 11 x 8.5 page in an 800 x 610 room with a 16-dot scroll bar. At 800 / 11, about
    // 72.7, the page is 618 high, too high; at 784 / 11, about 71.3, it is 606 and fits, so it is
    // drawn at 610 / 8.5, about 71.8, which is 790 wide with no scroll bar.
    if (std::lround(m_dotsPerInch * pageInchesHigh) > room.height()) {
      m_dotsPerInch = (room.width() - scrollBar) / pageInchesWide;
      if (std::lround(m_dotsPerInch * pageInchesHigh) <= room.height())
        m_dotsPerInch = room.height() / pageInchesHigh;
    }
    break;
  case Fit::Percent:
    // At 125%, a logical 96 dots to the inch gives 120.
    m_dotsPerInch = logicalDpiX() * m_percent / 100.0;
    break;
  }
  m_dotsPerInch = std::max(m_dotsPerInch, 8.0);
  m_view->fitToPage();
  m_view->update();
}

// Only the fitted modes follow the window's size; a percentage keeps its scale.
void ReportPreviewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The page area has taken its new size by now, so a fitted page is fitted to it.
  if (m_fit != Fit::Percent)
    updateScale();
}

// The offered file name goes in the session's data folder, or in the process's current directory
// when the session has none.
std::string ReportPreviewWindow::folder() const {
  return m_session.dataDir.empty() ? QDir::currentPath().toStdString() : m_session.dataDir;
}

// Refused with no pages, while a run goes on, or with no paintDocument output. The printer covers
// the full page with the zero-margin layout, so page coordinates fall on the paper as they are.
void ReportPreviewWindow::print() {
  if (pageCount() == 0 || m_run || !m_hooks.outputs.paintDocument)
    return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(m_doc.procedureName));
  printer.setFullPage(true);
  printer.setPageLayout(pageLayout(m_doc));
  printer.setFromTo(1, pageCount());
  bool chosen = false;
  // The askPrinter hook replaces the dialog; either way, false leaves the preview open without
  // printing.
  if (m_hooks.askPrinter) {
    chosen = m_hooks.askPrinter(printer);
  } else {
    PrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    chosen = dialog.exec() == QDialog::Accepted;
  }
  if (!chosen)
    return;
  // Only the pages asked for go to the printer; each keeps the page number printed on it.
  int from = 1, to = pageCount();
  // Example with 5 pages: a range from 3 to 10 prints 3 to 5, and a range from 4 to 2 prints page
  // 4 only. A from page of 0 means no range was chosen, so all pages print. The page numbers are
  // passed from 0: 3 to 5 becomes 2 to 4.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = std::max(1, printer.fromPage());
    to = std::min(pageCount(), std::max(from, printer.toPage()));
  } else if (printer.printRange() == QPrinter::CurrentPage) {
    from = to = m_page + 1;
  }
  // A failed print is reported only when the session has a user port, and the preview stays open.
  if (!m_hooks.outputs.paintDocument(printer, m_doc, from - 1, to - 1)) {
    if (UserPort* port = m_session.userPort())
      port->message(notPrintedMessage(), productTitle(), Icon::Exclamation);
    return;
  }
  // A print that went out closes the preview and is remembered for printed().
  m_printed = true;
  accept();
}

void ReportPreviewWindow::save(Format format) {
  // Word and Excel are refused when the document does not offer them, even when save is called
  // directly.
  if (pageCount() == 0 || m_run || (format != Format::Pdf && !m_doc.offersWordAndExcel))
    return;
  const FormatInfo info = formatInfo(format);
  SaveDocumentRequest request{info.caption, info.filter,
                              defaultDocumentPath(folder(), m_doc, info.suffix), info.suffix};
  // The askSavePath hook replaces the dialog; an empty answer means the user cancelled.
  std::string path =
      m_hooks.askSavePath ? m_hooks.askSavePath(request) : askSavePathInDialog(request, this);
  if (path.empty())
    return;
  const auto& writer = format == Format::Pdf    ? m_hooks.outputs.writePdf
                       : format == Format::Word ? m_hooks.outputs.writeDocx
                                                : m_hooks.outputs.writeXlsx;
  // A missing writer counts as a failed save with its own message.
  const Attempt saved =
      writer ? writer(m_doc, path) : Attempt::failedWith("No writer for this document.");
  // Without a user port, the outcome is not told; either way, the preview stays open after a save.
  UserPort* port = m_session.userPort();
  if (!port)
    return;
  if (saved)
    port->message(savedMessage(path), productTitle(), Icon::Information);
  else
    port->message(saved.failure, productTitle(), Icon::Exclamation);
}

// "Page" gives the whole page; one to three digits give that percentage; anything else, including
// no ini, an empty value or "1000", gives the page width.
void ReportPreviewWindow::restoreZoom() {
  IniManager* ini = windowServices().iniManager ? windowServices().iniManager() : nullptr;
  const std::string zoom = ini ? ini->fetch(m_doc.procedureName, kZoomKey) : std::string();
  const bool number =
      !zoom.empty() && zoom.size() <= 3 &&
      std::all_of(zoom.begin(), zoom.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
  m_fit = zoom == "Page" ? Fit::WholePage : number ? Fit::Percent : Fit::PageWidth;
  // Reached only with a digit string, which needs an ini, so ini is not null here. The number is
  // read again as an integer, falling back to 100, and clamped: "5" becomes 10 and "999" becomes
  // 800.
  if (number)
    m_percent = std::clamp(ini->readInt(m_doc.procedureName, kZoomKey).value_or(100), 10, 800);
  updateScale();
}

void ReportPreviewWindow::storeZoom() {
  IniManager* ini = windowServices().iniManager ? windowServices().iniManager() : nullptr;
  if (!ini || m_doc.procedureName.empty())
    return;
  // Writes the forms restoreZoom reads; m_percent is at most 800, so the number always fits its
  // three-digit check.
  ini->update(m_doc.procedureName, kZoomKey,
              m_fit == Fit::WholePage   ? "Page"
              : m_fit == Fit::PageWidth ? "Width"
                                        : std::to_string(m_percent));
}

} // namespace ptl::reporting

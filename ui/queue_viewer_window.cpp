/*
 * Shows the queue viewer on screen with Qt. QueueViewer builds the columns with columnsOf and runs
 * a QueueViewWindow as a modal dialog. The window owns its column list and a QueueViewModel that
 * reads the queue's entries in place, each through its column's parsed Picture. The window places
 * its controls in dialog units, fits itself to the content, shifts controls when resized, and lets
 * a right click change a column's picture, after which the model re-parses it. VIEWRECORD copies
 * one record's rows into a two-field queue and views it the same way.
 */
#include "ui/queue_viewer_window.h"

#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/framework/queue.h"
#include "platform/windows/file_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace ptl {

using namespace queue_view;

namespace {

// The rows VIEWRECORD shows; without a prefix their headers read Fieldname and Fieldvalue.
#define VIEWRECORDQ_FIELDS(F)                                                                      \
  F(FIELDNAME, ::ptl::String<80>, "@s80", "The field's name")                                      \
  F(FIELDVALUE, ::ptl::String<1024>, "@s255", "The field's value")
#define VIEWRECORDQ_KEYS(K)
// Declares VIEWRECORDQ, a record type with the two fields above and no keys, labelled
// "ViewRecordQ".
PTL_DECLARE_RECORD(VIEWRECORDQ, VIEWRECORDQ_FIELDS, VIEWRECORDQ_KEYS)
PTL_DEFINE_RECORD(VIEWRECORDQ, VIEWRECORDQ_FIELDS, VIEWRECORDQ_KEYS, {.label = "ViewRecordQ"})

Qt::Alignment qtAlignment(ColumnAlign a) {
  switch (a) {
  case ColumnAlign::Right:
    return Qt::AlignRight | Qt::AlignVCenter;
  case ColumnAlign::Centre:
    return Qt::AlignHCenter | Qt::AlignVCenter;
  case ColumnAlign::Left:
    break;
  }
  // Left falls through to the same alignment as any unlisted value.
  return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

// The queue's entries in place, each column through its picture.
class QueueViewModel : public QAbstractTableModel {
public:
  // Holds references to the window's queue and columns; the pictures are parsed only here and in
  // columnChanged, so a changed PICTURE shows only after columnChanged.
  QueueViewModel(QueueBase& q, std::vector<ViewColumn>& columns, QObject* parent)
      : QAbstractTableModel(parent), m_q(q), m_columns(columns) {
    for (const ViewColumn& c : m_columns)
      m_pictures.push_back(Picture::parse(c.PICTURE));
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: an index with a valid parent has no rows beneath it.
    return parent.isValid() ? 0 : static_cast<int>(m_q.records());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid())
      return {};
    const ViewColumn& c = m_columns[static_cast<std::size_t>(index.column())];
    // Alignment is given for any cell without reading its value.
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(qtAlignment(c.align));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
      return {};
    // The tooltip shows the same text as the cell: the value formatted through the column's
    // picture, then trimmed.
    std::string v = reflect::value(m_q.desc(), m_q.entry(index.row()), c.field);
    return QString::fromStdString(
        trimmed(formatText(m_pictures[static_cast<std::size_t>(index.column())], v)));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
      return {};
    const ViewColumn& c = m_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
      return QString::fromStdString(c.FIELDNAME);
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(qtAlignment(c.align));
    return {};
  }
  // The column's picture or alignment changed.
  void columnChanged(int column) {
    m_pictures[static_cast<std::size_t>(column)] =
        Picture::parse(m_columns[static_cast<std::size_t>(column)].PICTURE);
    // With no rows, index(-1, column) would not be valid, so only the header is reported.
    if (rowCount() > 0)
      emit dataChanged(index(0, column), index(rowCount() - 1, column));
    emit headerDataChanged(Qt::Horizontal, column, column);
  }

private:
  QueueBase& m_q;
  std::vector<ViewColumn>& m_columns;
  std::vector<Picture> m_pictures;
};

QueueViewWindow::QueueViewWindow(QueueViewer& owner, QueueBase& q, std::vector<ViewColumn> columns,
                                 std::string title, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_q(q), m_columns(std::move(columns)),
      m_title(std::move(title)) {
  setObjectName("Queue");
  // A blank title shows as "Queue".
  setWindowTitle(QString::fromStdString(m_title.empty() ? std::string("Queue") : m_title));
  setSizeGripEnabled(false);
  // The order matters: buildControls sets the design size, fitToContent shrinks it, and layOut
  // moves the controls by the difference from that design size.
  buildControls();
  fitToContent();
  layOut();
  if (m_model->rowCount() > 0)
    m_list->setCurrentIndex(m_model->index(0, 0));
  showRowStatus();
  m_list->setFocus();
}

QueueViewWindow::~QueueViewWindow() {
  // The list and its model read the columns, which go before the window's children would.
  delete m_list;
  delete m_model;
}

void QueueViewWindow::buildControls() {
  auto place = [this](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(dialogX(this, x), dialogY(this, y), dialogX(this, width), dialogY(this, height));
  };

  // Parented to the window, but deleted in the destructor before the columns it reads.
  m_model = new QueueViewModel(m_q, m_columns, this);
  m_list = rowList(this, m_model, "?LIST");
  m_list->horizontalHeader()->setStretchLastSection(false);
  m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The widths are counted in average characters; where the font's digits or capitals are
  // wider, the column still shows its header and values whole.
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    const int column = static_cast<int>(c);
    // The content's width wins over the computed width only where it is wider.
    m_list->resizeColumnToContents(column);
    m_list->setColumnWidth(
        column, std::max(dialogX(this, m_columns[c].width), m_list->columnWidth(column)));
  }
  place(m_list, kListX, kListY, kListWidth, kListHeight);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_list->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { showRowStatus(); });
  // A right click on a column edits its picture; with Ctrl held it is left alone, as nested
  // viewing of queue references is not offered.
  auto pictureAt = [this](int column) {
    // Nothing happens while Ctrl is held.
    if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
      startPictureEdit(column);
  };
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this, pictureAt](const QPoint& at) { pictureAt(m_list->columnAt(at.x())); });
  connect(m_list->horizontalHeader(), &QWidget::customContextMenuRequested, this,
          [this, pictureAt](const QPoint& at) {
            pictureAt(m_list->horizontalHeader()->logicalIndexAt(at));
          });

  auto button = [&](const char* text, const char* name, int x) {
    auto* b = new QPushButton(tr(text), this);
    b->setObjectName(name);
    // Not auto-default, so Return in the picture entry does not press a button.
    b->setAutoDefault(false);
    place(b, x, kButtonY, kButtonWidth, kButtonHeight);
    return b;
  };
  m_view = button("View", "?VIEWBUTTON", kViewX);
  m_export = button("Export", "?EXPORTBUTTON", kExportX);
  m_close = button("Close", "?CLOSEBUTTON", kCloseX);
  connect(m_view, &QPushButton::clicked, this, [this] { viewRow(); });
  connect(m_export, &QPushButton::clicked, this, [this] { popExportMenu(); });
  connect(m_close, &QPushButton::clicked, this, [this] { accept(); });

  m_prompt = new QLabel(tr("Picture"), this);
  m_prompt->setObjectName("?PICFIELD:PROMPT");
  m_prompt->move(dialogX(this, kPromptX), dialogY(this, kPictureY));
  m_prompt->hide();
  m_picture = new QLineEdit(this);
  m_picture->setObjectName("?PICFIELD");
  m_picture->setMaxLength(20);
  place(m_picture, kPictureX, kPictureY, kPictureWidth, kPictureHeight);
  // A line edit needs more than ten units to show its text whole.
  m_picture->resize(m_picture->width(),
                    std::max(m_picture->height(), m_picture->sizeHint().height()));
  m_picture->hide();
  // Leaving the entry accepts it too, as does the Return key.
  connect(m_picture, &QLineEdit::editingFinished, this, [this] { acceptPicture(); });

  m_status = new QStatusBar(this);
  m_status->setObjectName("?StatusBar");
  m_status->setSizeGripEnabled(true);
  for (int z = 0; z < 3; ++z) {
    m_zones[z] = new QLabel(m_status);
    m_zones[z]->setObjectName(QString("?StatusZone%1").arg(z + 1));
    m_status->addWidget(m_zones[z]);
  }

  const int statusHeight = m_status->sizeHint().height();
  // The design size plus the status bar; layOut measures every later resize from m_laidOutSize.
  m_laidOutSize = QSize(dialogX(this, kDesignWidth), dialogY(this, kDesignHeight) + statusHeight);
  resize(m_laidOutSize);
}

// The window's size from its content: narrow when the columns leave the list half empty, low
// when there are only a few entries.
void QueueViewWindow::fitToContent() {
  const int width = dialogX(this, windowWidth(m_columns));

  const int row = m_list->verticalHeader()->defaultSectionSize();
  const int fixed = m_list->horizontalHeader()->sizeHint().height() + 2 * m_list->frameWidth();
  const int designList = m_list->height();
  const int below = height() - (m_list->y() + designList);
  // How many rows the design-size list can show below its header and frame.
  const int shows = std::max(0, (designList - fixed) / std::max(row, 1));
  const auto entries = m_q.records();
  // When the list would show more rows than there are entries, and there are at least 5, it gets
  // one row per entry; otherwise room for 5. If the design list shows 12 rows, 8 entries give 8
  // and 3 entries give 5; 20 entries give 5 for the minimum height only.
  const int rows = shows > entries && entries >= 5 ? static_cast<int>(entries) : 5;
  const int needed = m_list->y() + fixed + rows * row + below;
  int height = this->height();
  // The window is lowered only when every entry fits, and it is never made taller than its design.
  if (shows > entries && height > needed)
    height = needed;

  setMinimumSize(width, needed);
  resize(width, height);
}

void QueueViewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layOut();
}

void QueueViewWindow::layOut() {
  const QSize now = size();
  // The list grows with both differences and Close moves with both; the other controls follow only
  // the height.
  const int dx = now.width() - m_laidOutSize.width();
  const int dy = now.height() - m_laidOutSize.height();
  if (dx != 0 || dy != 0) {
    m_list->resize(std::max(0, m_list->width() + dx), std::max(0, m_list->height() + dy));
    m_close->move(m_close->x() + dx, m_close->y() + dy);
    for (QWidget* w : {static_cast<QWidget*>(m_view), static_cast<QWidget*>(m_export),
                       static_cast<QWidget*>(m_prompt), static_cast<QWidget*>(m_picture)})
      w->move(w->x(), w->y() + dy);
    m_laidOutSize = now;
  }
  const int statusHeight = m_status->sizeHint().height();
  // The status bar is placed at the bottom on every call, even when the size has not changed.
  m_status->setGeometry(0, now.height() - statusHeight, now.width(), statusHeight);
  // Zone 1 takes half the width, zone 2 the other half less 14 units, and zone 3 none.
  m_zones[0]->setFixedWidth(now.width() / 2);
  m_zones[1]->setFixedWidth(std::max(0, now.width() / 2 - dialogX(this, 14)));
  m_zones[2]->setFixedWidth(0);
}

QString QueueViewWindow::statusText(int zone) const {
  // Zones are counted from 1 to 3; any other number gives empty text.
  return zone >= 1 && zone <= 3 ? m_zones[zone - 1]->text() : QString();
}

void QueueViewWindow::showRowStatus() {
  QModelIndex i = m_list->currentIndex();
  if (!i.isValid()) {
    m_zones[0]->clear();
    return;
  }
  // Counted from 1, such as "Row 3 / 10".
  m_zones[0]->setText(QString("Row %1 / %2").arg(i.row() + 1).arg(m_q.records()));
}

void QueueViewWindow::selectList() {
  // With no current row, the first row is selected, when there is one.
  if (!m_list->currentIndex().isValid() && m_model->rowCount() > 0)
    m_list->setCurrentIndex(m_model->index(0, 0));
  m_list->setFocus();
}

void QueueViewWindow::viewRow() {
  QModelIndex i = m_list->currentIndex();
  if (!i.isValid())
    return;
  // Prefixes are stripped from the names, and the window's title becomes the record view's title.
  m_owner.VIEWRECORD(m_q.desc(), m_q.entry(i.row()), windowTitle().toStdString(), 1);
  selectList();
}

void QueueViewWindow::popExportMenu() {
  QMenu menu(this);
  menu.setObjectName("?ExportMenu");
  QAction* csv = menu.addAction("Csv");
  QAction* xml = menu.addAction("Xml");
  // Opens just below the button; clicking away returns null, which only reselects the list.
  QAction* chosen = menu.exec(m_export->mapToGlobal(QPoint(0, m_export->height())));
  if (chosen == csv)
    exportQueue(Format::Csv);
  else if (chosen == xml)
    exportQueue(Format::Xml);
  else
    selectList();
}

void QueueViewWindow::exportQueue(Format format) {
  const bool csv = format == Format::Csv;
  SaveFileRequest request;
  request.caption = csv ? "Save queue to csv file" : "Save queue to xml file";
  request.filter = csv ? "CSV (*.csv)" : "xml (*.xml)";
  request.suffix = csv ? "csv" : "xml";
  request.fileName = exportName(m_title, csv ? ".csv" : ".xml");
  std::string path = m_owner.saveName(request, this);
  // A blank path means the save was cancelled, and nothing is written.
  if (!clipped(path).empty()) {
    BYTE done =
        csv ? m_owner.EXPORTTOCSV(m_q, m_title, path, 1) : m_owner.EXPORTTOXML(m_q, "Queue", path);
    // Success is confirmed here; a failure has already been shown by the export itself.
    if (done && m_owner.port())
      m_owner.port()->message(path, "Exported", Icon::Information, ButtonOk, ButtonOk);
  }
  selectList();
}

void QueueViewWindow::startPictureEdit(int column) {
  // Out-of-range columns and a second request during an edit are ignored.
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || editingPicture())
    return;
  m_editColumn = column;
  m_zones[1]->setText(QString("Column %1").arg(column + 1));
  // The list stays disabled until acceptPicture, so the edited column cannot change under the
  // entry.
  m_list->setEnabled(false);
  m_prompt->setText(QString::fromStdString(
      "Picture - " + m_columns[static_cast<std::size_t>(column)].FIELDNAME + ": "));
  m_prompt->adjustSize();
  // The entry sits 2 units right of the prompt's text, and the prompt is centred on the entry's
  // height.
  m_picture->move(m_prompt->geometry().right() + 1 + dialogX(this, 2), m_picture->y());
  m_prompt->move(m_prompt->x(), m_picture->y() + (m_picture->height() - m_prompt->height()) / 2);
  m_picture->setText(QString::fromStdString(m_columns[static_cast<std::size_t>(column)].PICTURE));
  m_prompt->show();
  m_picture->show();
  m_picture->setFocus();
  m_picture->selectAll();
}

void QueueViewWindow::acceptPicture() {
  if (!editingPicture())
    return;
  // Cleared first: hiding the entry takes its focus away, which reports the editing once more.
  const int column = m_editColumn;
  m_editColumn = -1;
  ViewColumn& c = m_columns[static_cast<std::size_t>(column)];
  // The entry's text is clipped; a blank picture is stored as it is.
  c.PICTURE = std::string(clipped(m_picture->text().toStdString()));
  // The alignment follows the new picture's prefix; a picture with no known prefix keeps the old
  // one.
  c.align = alignmentFor(c.PICTURE, c.align);
  m_model->columnChanged(column);
  m_zones[1]->clear();
  m_list->setEnabled(true);
  m_list->setFocus();
  m_prompt->hide();
  m_picture->hide();
  selectList();
}

// ---- the viewer ----

QueueViewer::QueueViewer(UserPort* port) : PROQCLASS(port), m_port(port) {
  // A queue entry that cannot be added to a data file is shown in the record view.
  showRecord = [this](const FileDesc& layout, const void* record, const std::string& title) {
    VIEWRECORD(layout, record, title);
  };
}

std::unique_ptr<QueueViewWindow> QueueViewer::makeWindow(QueueBase& q, std::string_view title,
                                                         QWidget* parent) {
  std::string refusal;
  std::vector<ViewColumn> columns = queue_view::columnsOf(QueueFields(q), &refusal);
  if (!refusal.empty()) {
    if (m_port)
      m_port->message(refusal, "Exit", Icon::Exclamation, ButtonOk, ButtonOk);
    // A refused queue gets no window; the message goes through the port only when there is one.
    return nullptr;
  }
  return std::make_unique<QueueViewWindow>(*this, q, std::move(columns),
                                           std::string(clipped(title)), parent);
}

void QueueViewer::VIEW(QueueBase& q, std::string_view title) {
  // The window is gone before its parent is, so the parent never deletes it a second time.
  if (auto w = makeWindow(q, title, QApplication::activeWindow()))
    w->exec();
}

void QueueViewer::VIEWRECORD(const FileDesc& layout, const void* record, std::string_view title,
                             BYTE stripPrefixes) {
  // A local queue is enough, as VIEW returns only after its window has closed.
  Queue<VIEWRECORDQ> rows;
  for (const RecordRow& r : queue_view::recordRows(RecordFields(layout, record), stripPrefixes)) {
    rows.buffer().FIELDNAME = r.name;
    rows.buffer().FIELDVALUE = r.value;
    rows.add();
  }
  // A blank title shows as "Record".
  VIEW(rows, clipped(title).empty() ? std::string_view("Record") : clipped(title));
}

std::string QueueViewer::saveName(const SaveFileRequest& request, QWidget* parent) {
  // When the askSaveName hook is set it replaces the dialog.
  if (askSaveName)
    return askSaveName(request);
  // The dialog starts in the current directory and leaves it as it was.
  FileDialog dialog(parent, QString::fromStdString(request.caption), QString(),
                     QString::fromStdString(request.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QString::fromStdString(request.suffix));
  dialog.selectFile(QString::fromStdString(request.fileName));
  // Cancelling, or choosing no file, gives an empty name, which the export treats as cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first().toStdString();
}

QTableView* rowList(QWidget* parent, QAbstractItemModel* model, const char* name) {
  auto* list = new QTableView(parent);
  list->setObjectName(name);
  list->setModel(model);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setWordWrap(false);
  list->verticalHeader()->hide();
  // Each row is the font's height plus 4 pixels.
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
  return list;
}

// ---- geometry ----

int dialogX(const QWidget* w, int units) {
  // One horizontal unit is a quarter of the average character width: with 7 pixels, 100 units are
  // 175 pixels.
  return static_cast<int>(std::lround(units * QFontMetrics(w->font()).averageCharWidth() / 4.0));
}

int dialogY(const QWidget* w, int units) {
  // One vertical unit is an eighth of the font's height: with 16 pixels, 8 units are 16 pixels.
  return static_cast<int>(std::lround(units * QFontMetrics(w->font()).height() / 8.0));
}

void QueueViewer::RESIZEXY(QWidget* control, LONG dx, LONG dy) {
  if (!control)
    return;
  const QWidget* window = control->window();
  // Units follow the window's font; a negative change shrinks the control, but never below 0.
  control->resize(std::max(0, control->width() + dialogX(window, dx)),
                  std::max(0, control->height() + dialogY(window, dy)));
}

void QueueViewer::RESIZEX(QWidget* control, LONG dx) {
  RESIZEXY(control, dx, 0);
}

void QueueViewer::RESIZEY(QWidget* control, LONG dy) {
  RESIZEXY(control, 0, dy);
}

void QueueViewer::MOVEXY(QWidget* control, LONG dx, LONG dy) {
  if (!control)
    return;
  const QWidget* window = control->window();
  // Unlike resizing, a move is not held at 0, so a control can move to negative positions.
  control->move(control->x() + dialogX(window, dx), control->y() + dialogY(window, dy));
}

void QueueViewer::MOVEX(QWidget* control, LONG dx) {
  MOVEXY(control, dx, 0);
}

void QueueViewer::MOVEY(QWidget* control, LONG dy) {
  MOVEXY(control, 0, dy);
}

} // namespace ptl

/*
 * The Qt dialog that runs a RecordEditForm: a two-column table of the form's rows, with one
 * floating editor laid over the current row's value cell (a single-line edit, or a multi-line edit
 * for text rows). Moving to another row, by key or click, first stores what was typed through the
 * form's setValue, and a refused value keeps the list on its row. Save, Cancel and the window's
 * own close hand over to the form's save() and cancel(), keep the window's placement in the form
 * and end the dialog. The runner built from the window is installed as the program's
 * DefaultRecordForm.
 */
#include "tablebrowser/edit/record_editor_window.h"

#include "platform/base/picture.h"
#include "platform/framework/services.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/file_dialog.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/screen_place.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace ptl {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// True when the picture starts with "@" and its second character, in either case, is `kind`:
// "@N10.2" matches 'n' and "@d6" matches 'd'. A picture shorter than two characters never matches.
bool pictureIs(const std::string& picture, char kind) {
  return picture.size() >= 2 && picture[0] == '@' &&
         std::tolower(static_cast<unsigned char>(picture[1])) == kind;
}

const QColor kNameBackground(207, 207, 207);
const QColor kEditedNameBackground(192, 192, 192);

} // namespace

RecordEditWindow::RecordEditWindow(RecordEditForm& form, UserPort* port, QWidget* parent)
    : QDialog(parent), m_form(form), m_port(port) {
  setObjectName("P4$WINDOW");
  setWindowTitle(qs(form.caption));
  setSizeGripEnabled(true);

  m_list = new QTableWidget(static_cast<int>(form.rows.size()), 2, this);
  m_list->setObjectName("?LIST");
  m_list->setHorizontalHeaderLabels({"Column", "Value"});
  m_list->verticalHeader()->hide();
  // The row being edited shows by its bold name, not by a selection colour.
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  // The table's own editing is off; values are typed only into the floating editors below.
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setShowGrid(form.gridOn);
  m_list->horizontalHeader()->setStretchLastSection(true);
  // Rows are never lower than the font's height plus 8: a form lineHeight of 0 with a 16-pixel
  // font gives 24.
  const int lineHeight =
      std::max<int>(static_cast<int>(form.lineHeight), fontMetrics().height() + 8);
  m_list->verticalHeader()->setDefaultSectionSize(lineHeight);
  for (int r = 0; r < m_list->rowCount(); ++r)
    fillRow(r);
  m_list->resizeColumnToContents(0);
  m_list->setColumnWidth(0, std::max(m_list->columnWidth(0) + 16, 140));

  // The editors are children of the viewport, so the viewport coordinates of visualItemRect place
  // them exactly over the cell.
  m_value = new QLineEdit(m_list->viewport());
  m_value->setObjectName("?FIELDVALUE");
  m_value->setMaxLength(255);
  m_value->setFrame(false);
  m_value->hide();
  m_text = new QPlainTextEdit(m_list->viewport());
  m_text->setObjectName("?FIELDTEXT");
  m_text->hide();
  // Both editors show bold, and their keys go through eventFilter first.
  for (QWidget* w : {static_cast<QWidget*>(m_value), static_cast<QWidget*>(m_text)}) {
    QFont bold = w->font();
    bold.setBold(true);
    w->setFont(bold);
    w->installEventFilter(this);
  }

  m_export = new QPushButton("Export", this);
  m_export->setObjectName("?EXPORTBUTTON");
  m_ok = new QPushButton(qs(form.saveText()), this);
  m_ok->setObjectName("?OKBUTTON");
  m_cancel = new QPushButton(qs(form.cancelText()), this);
  m_cancel->setObjectName("?CANCELBUTTON");
  // No button is a default button, so Enter never presses Save or Cancel by itself.
  for (QPushButton* b : {m_export, m_ok, m_cancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  m_ok->setVisible(!form.readOnly);
  connect(m_export, &QPushButton::clicked, this, &RecordEditWindow::exportRecord);
  connect(m_ok, &QPushButton::clicked, this, &RecordEditWindow::save);
  connect(m_cancel, &QPushButton::clicked, this, &RecordEditWindow::cancel);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_export);
  buttons->addStretch(1);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* status = new QHBoxLayout;
  status->setSpacing(2);
  for (int i = 0; i < 3; ++i) {
    m_status[i] = new QLabel(this);
    m_status[i]->setObjectName(QString("?STATUS%1").arg(i + 1));
    m_status[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addWidget(m_status[i], 1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
  layout->addLayout(status);

  // m_moving marks a current-cell change the code makes itself, so the handler does not start a
  // second move; re-selecting the current row does nothing.
  connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    if (m_moving || row == m_row || row < 0)
      return;
    if (!moveTo(row)) {
      // The value left behind was refused: the list stays on its row.
      m_moving = true;
      m_list->setCurrentCell(previous, 1);
      m_moving = false;
    }
  });
  connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
  connect(m_list->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this] { placeEditor(); });

  // The list shows every row up to a designed height, and at least five.
  const int shown = std::clamp(static_cast<int>(form.rows.size()), 5, 18);
  // Between 5 and 18 rows set the first height: 3 rows are sized as 5, and 30 rows as 18 with a
  // scroll bar.
  const int listHeight = m_list->horizontalHeader()->sizeHint().height() + shown * lineHeight + 4;
  m_list->setMinimumHeight(
      m_list->horizontalHeader()->sizeHint().height() +
      std::min(5, std::max(1, static_cast<int>(form.rows.size()))) * lineHeight + 4);
  resize(520, listHeight + 90);
  // Opens on the form's current row, clamped to the last one: current 7 with 4 rows opens row 3.
  if (!form.rows.empty())
    moveTo(static_cast<int>(std::min(form.current, form.rows.size() - 1)));
}

RecordEditWindow::~RecordEditWindow() = default;

// Without a given port, a QtUserPort is made on first use and owned by the window.
UserPort* RecordEditWindow::port() {
  if (m_port)
    return m_port;
  if (!m_ownPort)
    m_ownPort = std::make_unique<QtUserPort>(this);
  return m_ownPort.get();
}

// Text rows, rows without a picture and string pictures show their value as held; any other value
// is formatted through its picture and trimmed.
QString RecordEditWindow::shownValue(const RecordEditRow& row) const {
  if (row.ISTEXT || row.PICTURE.empty() || pictureIs(row.PICTURE, 's'))
    return qs(row.FIELDVALUE);
  return qs(trimmed(formatText(row.PICTURE, row.FIELDVALUE)));
}

// Both items are replaced on each call. The current row's name shows bold on the darker
// background, a text row shows only its first line, numbers align right, dates and times are
// centred, and disabled values are greyed.
void RecordEditWindow::fillRow(int r) {
  const RecordEditRow& row = m_form.rows[static_cast<std::size_t>(r)];
  auto* name = new QTableWidgetItem(qs(row.FIELDNAME));
  name->setBackground(r == m_row ? kEditedNameBackground : kNameBackground);
  QFont f = font();
  f.setBold(r == m_row);
  name->setFont(f);
  m_list->setItem(r, 0, name);
  QString text = shownValue(row);
  if (row.ISTEXT)
    text = text.section('\n', 0, 0);
  auto* value = new QTableWidgetItem(text);
  if (pictureIs(row.PICTURE, 'n'))
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  else if (pictureIs(row.PICTURE, 'd') || pictureIs(row.PICTURE, 't'))
    value->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  if (row.DISABLED)
    value->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  m_list->setItem(r, 1, value);
}

// An unchanged editor (text equal to m_opened) is not read back through its picture, so merely
// visiting a formatted value never alters it. A disabled row and the absence of a current row
// store nothing either.
Attempt RecordEditWindow::storeCurrent() {
  if (m_row < 0 || m_row >= static_cast<int>(m_form.rows.size()))
    return Attempt::done();
  const RecordEditRow& row = m_form.rows[static_cast<std::size_t>(m_row)];
  const QString typed = row.ISTEXT ? m_text->toPlainText() : m_value->text();
  if (row.DISABLED || typed == m_opened)
    return Attempt::done();
  if (Attempt stored = m_form.setValue(static_cast<std::size_t>(m_row), typed.toStdString());
      !stored)
    return stored;
  // After a store, m_opened takes the typed text, so a second call does nothing; the row is then
  // redrawn from the value as stored.
  m_opened = typed;
  fillRow(m_row);
  return Attempt::done();
}

// Targets are clamped, so Tab on the last row stores and reopens the same row. On a refused value
// the message is shown, focus goes back to the editor, m_row stays and false is returned.
bool RecordEditWindow::moveTo(int row) {
  if (m_form.rows.empty())
    return true;
  row = std::clamp(row, 0, static_cast<int>(m_form.rows.size()) - 1);
  // What was typed is the row's before the editor opens again, on the same row too (Enter or Tab
  // on the last row, Shift+Tab on the first).
  if (const Attempt stored = storeCurrent(); !stored) {
    showInvalidValue(port(), stored);
    (m_form.rows[static_cast<std::size_t>(m_row)].ISTEXT ? static_cast<QWidget*>(m_text) : m_value)
        ->setFocus();
    return false;
  }
  const int previous = m_row;
  m_row = row;
  m_form.current = static_cast<std::size_t>(row);
  if (previous >= 0 && previous != row)
    fillRow(previous);
  fillRow(row);
  // m_moving set around this call stops the currentCellChanged handler from moving again.
  m_moving = true;
  m_list->setCurrentCell(row, 1);
  m_moving = false;
  openEditor();
  showStatus();
  return true;
}

void RecordEditWindow::openEditor() {
  const RecordEditRow& row = m_form.rows[static_cast<std::size_t>(m_row)];
  QWidget* editor = row.ISTEXT ? static_cast<QWidget*>(m_text) : m_value;
  (row.ISTEXT ? static_cast<QWidget*>(m_value) : m_text)->hide();
  // m_opened keeps the text as shown, which is what storeCurrent compares against to tell whether
  // the user typed anything.
  m_opened = shownValue(row);
  if (row.ISTEXT) {
    m_text->setPlainText(m_opened);
    m_text->setReadOnly(row.DISABLED);
  } else {
    m_value->setText(m_opened);
    showDateForm(m_value, row.PICTURE);
    m_value->setReadOnly(row.DISABLED);
    m_value->setAlignment(pictureIs(row.PICTURE, 'n') ? Qt::AlignRight : Qt::AlignLeft);
    m_value->selectAll();
  }
  m_list->scrollToItem(m_list->item(m_row, 1));
  placeEditor();
  editor->show();
  editor->setFocus();
}

// Called on scrolling, column resizing, window resizing and showing, so the editor keeps following
// its cell. The text editor is four rows high, at least 80 pixels.
void RecordEditWindow::placeEditor() {
  if (m_row < 0)
    return;
  QRect cell = m_list->visualItemRect(m_list->item(m_row, 1));
  if (m_form.rows[static_cast<std::size_t>(m_row)].ISTEXT) {
    cell.setHeight(std::max(cell.height() * 4, 80));
    m_text->setGeometry(cell);
  } else {
    m_value->setGeometry(cell);
  }
}

// For example "Column 3 / 12", then the field type, then its size and picture.
void RecordEditWindow::showStatus() {
  const RecordEditRow& row = m_form.rows[static_cast<std::size_t>(m_row)];
  m_status[0]->setText(QString("Column %1 / %2").arg(m_row + 1).arg(m_form.rows.size()));
  m_status[1]->setText(qs(row.FIELDTYPE));
  m_status[2]->setText(QString("Size: %1  Picture: %2").arg(row.FIELDLEN).arg(qs(row.PICTURE)));
}

// Only key presses in the two editors are handled here; returning true swallows the key. In the
// multi-line editor, Enter and the arrows stay with the text. Escape and Shift+Tab move one row up
// instead of closing the dialog. A page is the number of rows that fit in the viewport, at least
// 1.
bool RecordEditWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched != m_value && watched != m_text) || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool multiLine = watched == m_text;
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const int last = static_cast<int>(m_form.rows.size()) - 1;
  const int page =
      std::max(1, m_list->viewport()->height() / m_list->verticalHeader()->defaultSectionSize());
  switch (key->key()) {
  case Qt::Key_Tab:
    moveTo(m_row + 1);
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (multiLine)
      return false;
    moveTo(m_row + 1);
    return true;
  case Qt::Key_Backtab:
  case Qt::Key_Escape:
    moveTo(m_row - 1);
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (multiLine)
      return false;
    moveTo(m_row + (key->key() == Qt::Key_Up ? -1 : 1));
    return true;
  case Qt::Key_PageUp:
    moveTo(ctrl ? 0 : m_row - page);
    return true;
  case Qt::Key_PageDown:
    moveTo(ctrl ? last : m_row + page);
    return true;
  case Qt::Key_Home:
    moveTo(0);
    return true;
  case Qt::Key_End:
    // End without Ctrl stores the value and moves the focus to Save, or to Cancel when Save is
    // hidden.
    if (ctrl) {
      moveTo(last);
    } else if (const Attempt stored = storeCurrent(); !stored) {
      showInvalidValue(port(), stored);
    } else {
      (m_ok->isVisible() ? m_ok : m_cancel)->setFocus();
    }
    return true;
  default:
    return false;
  }
}

void RecordEditWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeEditor();
}

void RecordEditWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window can't be made narrower than it first showed.
  setMinimumWidth(width());
  setMinimumHeight(minimumSizeHint().height());
  placeEditor();
}

// The normal geometry keeps the restore size of a maximized window. An x of 0 is kept as 1,
// because runRecordEditWindow takes x 0 as no placement kept.
void RecordEditWindow::keepPlacement() {
  m_form.placement.maximized = isMaximized() ? 1 : 0;
  const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
  m_form.placement.x = g.x() ? g.x() : 1;
  m_form.placement.y = g.y();
  m_form.placement.width = g.width();
  m_form.placement.height = g.height();
}

void RecordEditWindow::save() {
  if (const Attempt stored = storeCurrent(); !stored) {
    showInvalidValue(port(), stored);
    return;
  }
  auto result = m_form.save(port());
  if (!result) {
    // A value that cannot be stored: back to its row. Every row shows what the form holds now:
    // a record another user changed meanwhile shows as it is stored.
    m_row = -1;
    for (int r = 0; r < m_list->rowCount(); ++r)
      fillRow(r);
    moveTo(static_cast<int>(m_form.current));
    return;
  }
  m_result = *result;
  keepPlacement();
  done(QDialog::Accepted);
}

void RecordEditWindow::cancel() {
  // What was typed on the current row counts for the question, without a message of its own.
  if (!m_form.readOnly && m_row >= 0)
    (void)storeCurrent();
  if (!m_form.cancel(port()))
    return;
  m_result = kEditNothing;
  keepPlacement();
  done(QDialog::Rejected);
}

// form.cancel is not asked, so no question is put on this path.
void RecordEditWindow::reject() {
  // Closed by the window's own close: the caller puts the record back as it was.
  m_result = kEditNothing;
  keepPlacement();
  QDialog::reject();
}

void RecordEditWindow::exportRecord() {
  // A read-only form has nothing to store before export.
  if (const Attempt stored = m_form.readOnly ? Attempt::done() : storeCurrent(); !stored) {
    showInvalidValue(port(), stored);
    return;
  }
  const std::string caption = "Save " + m_form.title;
  const std::string offered = m_form.exportFileName();
  std::string chosen;
  // chooseExportFile, when set, replaces the file dialog; an empty choice means no export.
  if (chooseExportFile) {
    chosen = chooseExportFile(caption, offered);
  } else {
    chosen = FileDialog::saveFileName(this, qs(caption), qs(offered),
                                      "CSV File (*.csv);;XML File (*.xml)")
                 .toStdString();
  }
  if (chosen.empty())
    return;
  if (const Attempt written = writeRecordExport(m_form.exportEntries(), chosen); !written) {
    port()->message(written.failure, "Export", Icon::Exclamation);
    return;
  }
  // Where the file went, as the browse's export tells it.
  std::error_code ignored;
  // If the absolute path can't be made, the error is ignored, the path stays empty and the name as
  // chosen is shown.
  const std::filesystem::path path = std::filesystem::absolute(chosen, ignored).lexically_normal();
  port()->message("File: " + (path.empty() ? chosen : path.string()), "Export completed",
                  Icon::Information);
}

BYTE runRecordEditWindow(RecordEditForm& form, UserPort* port, QWidget* parent) {
  // Without a parent, the dialog sits over the active window.
  RecordEditWindow window(form, port, parent ? parent : QApplication::activeWindow());
  if (form.placement.maximized) {
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
  } else if (form.placement.x != 0 && form.placement.width > 0 && form.placement.height > 0) {
    window.setGeometry(form.placement.x, form.placement.y, form.placement.width,
                       form.placement.height);
    keepOnScreen(window);
  }
  window.exec();
  return window.result();
}

RecordFormRunner recordEditWindowRunner(UserPort* port, QWidget* parent) {
  // The runner holds the port and parent and builds a new window for each form it runs.
  return [port, parent](RecordEditForm& form) { return runRecordEditWindow(form, port, parent); };
}

// The runner is installed with recordEditWindowRunner's default port and parent.
void installRecordEditWindow(Services& services) {
  services.set(DefaultRecordForm{recordEditWindowRunner()});
}

} // namespace ptl

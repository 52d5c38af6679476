#include "platform/windows/browse_window.h"

#include "platform/framework/read_failure.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/shown_text.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/windows/cell_edit_delegate.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace ptl {

namespace {

// A button whose action its key may do: neither off nor hidden.
bool offered(const QPushButton* b) {
  return b && b->isEnabled() && !b->isHidden();
}

} // namespace

BrowseWindow::BrowseWindow(Session& session, WindowIdentity identity, FileManager& file,
                           std::vector<ListColumn> columns, std::vector<BrowseOrder> orders,
                           QWidget* parent)
    : ProcedureWindow(session, std::move(identity), parent), m_file(file),
      m_columns(std::move(columns)), m_orders(std::move(orders)) {
  if (m_orders.empty())
    m_orders.push_back({});
}

void BrowseWindow::setEditInPlace(EditInPlace eip) {
  m_eip = std::move(eip);
  if (m_model)
    m_model->setEditable(true);
}

bool BrowseWindow::init() {
  if (m_file.open() != Level::Benign)
    return false;
  buildControls();
  m_rows->setOrder(0);
  return true;
}

void BrowseWindow::kill() {
  if (m_editRow >= 0)
    cancelEdit();
  m_file.close();
}

void BrowseWindow::buildControls() {
  auto* layout = new QVBoxLayout(this);
  m_rows = new OrderedList(this, m_file, m_columns, std::move(m_orders));
  m_list = m_rows->view();
  m_model = m_rows->model();
  layout->addWidget(m_rows->tabs());
  m_model->setFileLoaded(m_fileLoaded);
  // A row being edited in the list is neither re-sorted nor located, nor read over by what is
  // committed meanwhile.
  m_rows->setBusy([this] { return editing(); });
  m_rows->follower()->setHold([this] { return editing() || m_completing; });
  connect(m_rows->follower(), &ListFollower::readAgain, this, [this] { listReset(); });
  connect(m_rows, &OrderedList::reloaded, this, [this] { listReset(); });
  // The cells are edited through one line edit, kept for the next cell; the keys typed in it and
  // its losing the focus come to the window, which decides where the edit goes.
  CellEditDelegate::Owner owner;
  owner.keepEditor = true;
  owner.wholeCell = true;
  owner.opened = [this](QLineEdit& e, const QModelIndex& index) {
    e.setAlignment(m_columns[index.column()].align);
  };
  owner.fill = [this](QLineEdit& e, const QModelIndex& index) {
    const QString text = QString::fromStdString(cellText(index.column()));
    // The list fills the cell again whenever its row changes (a value worked out, a description
    // read): what the user typed over the cell stays unless the cell's own value changed.
    if (e.isVisible() && e.isModified() && text == m_cellFilled)
      return;
    m_cellFilled = text;
    e.setText(text);
  };
  owner.event = [this](QLineEdit& e, QEvent* event) -> std::optional<bool> {
    return &e == editor() && editorEvent(event);
  };
  m_delegate = new CellEditDelegate(std::move(owner), this);
  m_list->setItemDelegate(m_delegate);
  m_model->setEditable(m_eip.has_value());
  // The message of a row refused as incomplete is a text of the window's own.
  if (m_eip && m_eip->complete)
    m_incompleteText = translatedText(m_eip->incompleteMessage, "IncompleteRow");
  m_cellNames.clear();
  if (m_eip)
    for (std::size_t c = 0; c < m_eip->columns.size(); ++c)
      m_cellNames.push_back(m_eip->columns[c].name.empty()
                                ? std::string()
                                : translatedText(m_eip->columns[c].name,
                                                 "CellName" + std::to_string(c + 1)));
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_list->setStatusTip(QString::fromStdString(m_statusText));
  m_list->installEventFilter(this);
  // Widths are given in dialog units (a quarter of an average character); a column is never
  // narrower than its heading and its values, in the user's words and font, nor a date cell being
  // edited than the form it reads.
  m_rows->keepColumnsWide([this](int column) { return leastColumnWidth(column); });
  layout->addWidget(m_list, 1);
  connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (request() == SelectRecord)
      selectCurrent();
    else if (m_eip && writes()) {
      if (mayChangeRecords())
        startEdit(index.row(), std::max(0, nextEditableColumn(index.column() - 1, 1)), false);
    }
    else
      changeRecord();
  });

  auto* buttons = new QHBoxLayout;
  auto make = [&](const std::string& text, const char* name, int tip) {
    auto* b = new QPushButton(QString::fromStdString(text), this);
    b->setObjectName(name);
    for (const auto& [which, own] : m_buttonTexts.names)
      if (static_cast<int>(which) == tip)
        b->setObjectName(QString::fromStdString(own));
    b->setAutoDefault(false);
    if (tip < static_cast<int>(m_buttonTexts.tips.size()))
      b->setToolTip(QString::fromStdString(m_buttonTexts.tips[tip]));
    buttons->addWidget(b);
    return b;
  };
  m_select = make(m_buttonTexts.select, "?Select", 0);
  m_insert = make(m_buttonTexts.insert, "?Insert", 1);
  m_change = make(m_buttonTexts.change, "?Change", 2);
  m_delete = make(m_buttonTexts.remove, "?Delete", 3);
  m_buttonRow = buttons;
  buttons->addStretch(1);
  m_close = make(m_buttonTexts.close, "?Close", 4);
  m_help = make(m_buttonTexts.help, "?Help", 5);
  layout->addLayout(buttons);

  // The Select button is there only when the caller asked for a choice; a view changes nothing.
  m_select->setVisible(request() == SelectRecord);
  for (BrowseButton hidden : m_buttonTexts.hidden)
    button(hidden)->hide();
  bool may = writes();
  m_insert->setEnabled(may);
  m_change->setEnabled(may);
  m_delete->setEnabled(may);
  connect(m_select, &QPushButton::clicked, this, &BrowseWindow::selectCurrent);
  connect(m_insert, &QPushButton::clicked, this, &BrowseWindow::insertRecord);
  connect(m_change, &QPushButton::clicked, this, &BrowseWindow::changeRecord);
  connect(m_delete, &QPushButton::clicked, this, &BrowseWindow::deleteRecord);
  connect(m_close, &QPushButton::clicked, this, &BrowseWindow::closeWindow);

  connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    for (QPushButton* b : {m_select, m_insert, m_change, m_delete}) {
      if (!b->isVisible())
        continue;
      QAction* a = menu.addAction(b->text());
      a->setEnabled(b->isEnabled());
      connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    menu.exec(m_list->viewport()->mapToGlobal(at));
  });
  resize(std::max(420, m_list->horizontalHeader()->length() + 40), 360);
}

ColumnGroups* BrowseWindow::addColumnGroups(std::vector<ColumnGroups::Group> groups) {
  auto* strip = new ColumnGroups(m_list, std::move(groups), this);
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->insertWidget(box->indexOf(m_list), strip);
  return strip;
}

ColumnFields* BrowseWindow::addColumnFields() {
  auto* strip = new ColumnFields(m_list, this);
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->insertWidget(box->indexOf(m_list) + 1, strip);
  return strip;
}

QPushButton* BrowseWindow::addButton(const std::string& text, const char* name,
                                     std::function<void()> action, const std::string& tip) {
  auto* b = new QPushButton(QString::fromStdString(text), this);
  b->setObjectName(name);
  b->setAutoDefault(false);
  if (!tip.empty())
    b->setToolTip(QString::fromStdString(tip));
  // After Select, Insert, Change, Delete and the window's earlier buttons.
  m_buttonRow->insertWidget(4 + m_ownButtons++, b);
  connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  return b;
}

bool BrowseWindow::forEachInView(const std::function<void(const void* record)>& row,
                                 const std::vector<int>& fields) {
  if (m_file.useFile() != Level::Benign)
    return false;
  // Before the list is built, the view of its first tab.
  Cursor c = viewCursor(m_file.table(), m_rows ? m_rows->order().order : m_orders.front().order);
  if (!fields.empty())
    c.readOnly(fields);
  std::vector<char> rec(m_file.desc().recordSize);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DbResult r;
  while ((r = c.next(rec.data())))
    row(rec.data());
  QApplication::restoreOverrideCursor();
  if (r.status == DbStatus::NotFound)
    return true;
  reportReadFailure(m_file, r);
  return false;
}

void BrowseWindow::readFromTop() {
  m_rows->readFromTop();
}

void BrowseWindow::refresh() {
  ListFollower::catchUp(m_model);
}

QPushButton* BrowseWindow::button(BrowseButton which) const {
  switch (which) {
  case BrowseButton::Select:
    return m_select;
  case BrowseButton::Insert:
    return m_insert;
  case BrowseButton::Change:
    return m_change;
  case BrowseButton::Delete:
    return m_delete;
  case BrowseButton::Close:
    return m_close;
  case BrowseButton::Help:
    return m_help;
  }
  return nullptr;
}

int BrowseWindow::currentRow() const {
  return m_rows->currentRow();
}

bool BrowseWindow::buttonEnabled(const char* name) const {
  auto* b = findChild<QPushButton*>(name);
  return b && b->isEnabled();
}

void BrowseWindow::followHighlight(std::function<void()> follow) {
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [follow = std::move(follow)] { follow(); });
}

void BrowseWindow::selectRow(int row) {
  m_rows->selectRow(row);
}

void BrowseWindow::locate(const std::string& text) {
  m_rows->locate(text);
}

void BrowseWindow::selectCurrent() {
  if (editing())
    return;
  int row = currentRow();
  if (row < 0)
    return;
  // The chosen record is left in the file's buffer for the caller.
  if (m_file.reget(m_model->position(row)) != Level::Benign)
    return;
  finish(RequestCompleted);
}

void BrowseWindow::closeWindow() {
  // A row typed and not saved asks first, as closing the window any other way does.
  if (editing() && !leaveEditToClose())
    return;
  finish(request() == SelectRecord ? RequestCancelled : RequestCompleted);
}

void BrowseWindow::insertRecord() {
  if (!writes() || editing())
    return;
  if (m_eip) {
    if (!mayChangeRecords())
      return;
    int row = currentRow();
    startEdit(row < 0 ? m_model->rowCount() : row, nextEditableColumn(-1, 1), true);
    return;
  }
  if (!m_form)
    return;
  if (runForm(InsertRecord) == RequestCompleted)
    ListFollower::catchUp(m_model, m_file.position());
}

bool BrowseWindow::mayChangeRecords() {
  return m_formProcedure.empty() || mayStartProcedure(m_formProcedure, session());
}

BYTE BrowseWindow::runForm(BYTE request) {
  if (!m_form)
    return RequestCancelled;
  if (!mayChangeRecords())
    return RequestCancelled;
  session().GLOBALREQUEST = request;
  return m_form(session());
}

void BrowseWindow::changeRecord() {
  if (!writes() || editing())
    return;
  int row = currentRow();
  if (row < 0)
    return;
  if (m_eip) {
    if (mayChangeRecords())
      startEdit(row, nextEditableColumn(-1, 1), false);
    return;
  }
  if (!m_form || m_file.reget(m_model->position(row)) != Level::Benign)
    return;
  if (runForm(ChangeRecord) == RequestCompleted)
    ListFollower::catchUp(m_model, m_file.position());
}

void BrowseWindow::deleteRecord() {
  if (!writes() || editing())
    return;
  int row = currentRow();
  if (row < 0 || m_file.reget(m_model->position(row)) != Level::Benign)
    return;
  // The right asked of Insert and Change is asked of Delete too, before anything is asked.
  if (!mayChangeRecords())
    return;
  // In the list itself Delete needs no confirmation; elsewhere the framework asks first.
  if (session().relation(m_file.desc()).remove(!m_eip) != Level::Benign)
    return;
  // The row that took its place stays highlighted: the next one, or the one before at the end.
  std::int64_t next =
      row + 1 < m_model->rowCount() ? m_model->position(row + 1) : m_model->position(row - 1);
  ListFollower::catchUp(m_model, next);
}

bool BrowseWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress && !editing()) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (request() != SelectRecord) {
        if (offered(m_change))
          changeRecord();
      } else if (offered(m_select)) {
        selectCurrent();
      }
      return true;
    case Qt::Key_Insert:
      if (offered(m_insert))
        insertRecord();
      return true;
    case Qt::Key_Delete:
      if (offered(m_delete))
        deleteRecord();
      return true;
    default:
      break;
    }
    // The locator's keys are the list's own.
    return false;
  }
  return ProcedureWindow::eventFilter(watched, event);
}

QWidget* BrowseWindow::keysTarget() {
  // The keys typed for a selection locate its record.
  return m_list;
}

int BrowseWindow::defaultWidth() const {
  return std::max(ProcedureWindow::defaultWidth(), m_list->horizontalHeader()->length() + 40);
}

void takeLayoutItems(QWidget* window, std::vector<QWidget*>& widgets,
                     std::vector<QLayout*>& layouts) {
  QLayout* old = window->layout();
  while (QLayoutItem* item = old->takeAt(0)) {
    if (QLayout* l = item->layout()) {
      l->setParent(nullptr);
      layouts.push_back(l);
      continue;
    }
    if (QWidget* w = item->widget())
      widgets.push_back(w);
    delete item;
  }
  delete old;
}

} // namespace ptl

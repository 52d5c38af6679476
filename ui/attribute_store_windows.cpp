/*
 * Lets the user change the values of a store's attribute pairs through a work copy.
 * AttributesWindow copies the store's queue into m_work when it is built, and AttributeListModel
 * shows m_work by reference, so the list reads the copy directly. Edit, Enter or a double click
 * opens AttributeEditWindow on the current pair and writes back only its value. Save replaces the
 * store's queue with the copy and calls SAVE; Cancel rejects and leaves the store as it was.
 * makeEditWindow calls LOAD before building the window, so the copy starts from the loaded pairs.
 */
#include "ui/attribute_store_windows.h"

#include "ui/queue_viewer_window.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace ptl {

// Defines the work record declared in the header: the pair fields with no keys.
PTL_DEFINE_RECORD(WORKATTRIBUTE, ATTRIBUTEPAIR_FIELDS, WORKATTRIBUTE_KEYS,
                  {.label = "WorkAttributeQ", .prefix = "WRK"})

namespace {

// Places a control at its designed position and size, in dialog units; an entry gets at least
// the height its text needs.
void place(QWidget* window, QWidget* w, int x, int y, int width, int height) {
  int h = dialogY(window, height);
  if (qobject_cast<QLineEdit*>(w))
    h = std::max(h, w->sizeHint().height());
  w->setGeometry(dialogX(window, x), dialogY(window, y), dialogX(window, width), h);
}

QPushButton* button(QWidget* window, const char* text, const char* name, int x, int y, int width) {
  auto* b = new QPushButton(QObject::tr(text), window);
  b->setObjectName(name);
  // Not auto-default, so focus on a button never makes it take Enter; Enter on the list reaches
  // Edit through the event filter instead.
  b->setAutoDefault(false);
  // Every button is 14 dialog units tall.
  place(window, b, x, y, width, 14);
  return b;
}

} // namespace

// The work copy of the pairs: Attribute and Value.
class AttributeListModel : public QAbstractTableModel {
public:
  // Keeps a reference to the window's work queue, so the queue must outlive the model.
  AttributeListModel(Queue<WORKATTRIBUTE>& work, QObject* parent)
      : QAbstractTableModel(parent), m_work(work) {}

  // The count is read from the queue on each call, and nothing here announces inserted or removed
  // rows. The queue's length must therefore stay fixed while the model shows it; editing only
  // changes values.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_work.records());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 2;
  }
  // Display and tooltip give the same text, so hovering shows a value that the column cuts off.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
      return {};
    const WORKATTRIBUTE& r = m_work[index.row()];
    return QString::fromStdString(index.column() == 0 ? r.ATTRIBUTE.str() : r.VALUE.str());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return {};
    return section == 0 ? QObject::tr("Attribute") : QObject::tr("Value");
  }
  // Tells the view that both cells of a row changed, after editRow has written a new value into
  // the queue.
  void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, 1)); }

private:
  Queue<WORKATTRIBUTE>& m_work;
};

AttributesWindow::AttributesWindow(PROATTRIBUTECLASS& store, QWidget* parent)
    : QDialog(parent), m_store(store) {
  setObjectName("Attributes");
  setWindowTitle(QString::fromStdString(store.NAME.str()));
  // A store without a queue gives an empty copy and an empty list.
  if (store.ATTRIBUTEQ) {
    for (std::int64_t i = 0; i < store.ATTRIBUTEQ->records(); ++i) {
      // The two records are different types with the same fields, so each pair is copied field by
      // field into the buffer and then added.
      m_work.buffer().ATTRIBUTE = (*store.ATTRIBUTEQ)[i].ATTRIBUTE;
      m_work.buffer().VALUE = (*store.ATTRIBUTEQ)[i].VALUE;
      m_work.add();
    }
  }

  // Made after the copy is filled, so its first row count already includes every pair.
  m_model = new AttributeListModel(m_work, this);
  m_list = rowList(this, m_model, "?WORKATTIBUTEQ");
  m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The name column keeps its width; the value takes the rest and may be widened.
  m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  m_list->horizontalHeader()->setStretchLastSection(true);
  // Column 1's width is only a start; the stretched last section widens it to fill the rest of the
  // list.
  m_list->setColumnWidth(0, dialogX(this, 127));
  m_list->setColumnWidth(1, dialogX(this, 20));
  place(this, m_list, 4, 4, 386, 213);
  // Enter on the list is caught by eventFilter and becomes Edit.
  m_list->installEventFilter(this);
  connect(m_list, &QTableView::doubleClicked, this, [this] { editRow(); });

  QPushButton* edit = button(this, "Edit", "?Edit", 4, 224, 45);
  QPushButton* save = button(this, "Save", "?Save", 296, 224, 45);
  QPushButton* cancel = button(this, "Cancel", "?Cancel", 344, 224, 45);
  connect(edit, &QPushButton::clicked, this, [this] { editRow(); });
  connect(save, &QPushButton::clicked, this, [this] { this->save(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  setFixedSize(dialogX(this, 395), dialogY(this, 242));
  // Highlights the first pair; with no pairs selectRow only focuses the list.
  selectRow(0);
  m_list->setFocus();
}

AttributesWindow::~AttributesWindow() = default;

void AttributesWindow::selectRow(int row) {
  if (row >= 0 && row < m_model->rowCount())
    m_list->setCurrentIndex(m_model->index(row, 0));
  m_list->setFocus();
}

void AttributesWindow::editRow() {
  QModelIndex current = m_list->currentIndex();
  // With nothing highlighted, Edit only highlights the first row; a second Edit then opens it.
  if (!current.isValid()) {
    selectRow(0);
    return;
  }
  const int row = current.row();
  // A reference into the work queue, so an accepted edit changes the copy in place and never the
  // store.
  WORKATTRIBUTE& pair = m_work[row];
  // Modal. The attribute name appears only as the prompt and cannot be changed.
  AttributeEditWindow edit(pair.ATTRIBUTE.str(), pair.VALUE.str(), this);
  if (edit.exec() == QDialog::Accepted) {
    pair.VALUE = edit.value();
    m_model->rowChanged(row);
  }
  // Runs after accept and cancel alike, so the same row stays highlighted and focused.
  selectRow(row);
}

void AttributesWindow::save() {
  // A store with no queue gets one, so saving an empty copy still leaves the store holding a
  // queue.
  if (!m_store.ATTRIBUTEQ)
    m_store.ATTRIBUTEQ = std::make_unique<Queue<ATTRIBUTEPAIR>>();
  Queue<ATTRIBUTEPAIR>& pairs = *m_store.ATTRIBUTEQ;
  // The queue is freed before the copy goes in, so the rows are not added on top of the old ones.
  pairs.free();
  for (std::int64_t i = 0; i < m_work.records(); ++i) {
    pairs.buffer().ATTRIBUTE = m_work[i].ATTRIBUTE;
    pairs.buffer().VALUE = m_work[i].VALUE;
    pairs.add();
  }
  // accept() follows the store's SAVE call, so the dialog closes only after SAVE returns.
  m_store.SAVE();
  accept();
}

bool AttributesWindow::eventFilter(QObject* watched, QEvent* event) {
  // Enter on the list presses Edit.
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      editRow();
      // Returning true consumes the key, so Edit is the only thing that acts on it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

AttributeEditWindow::AttributeEditWindow(const std::string& attribute, const std::string& value,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName("Edit");
  setWindowTitle(tr("Edit"));
  auto* prompt = new QLabel(QString::fromStdString(attribute + ":"), this);
  prompt->setObjectName("?ATTRIBUTEPROMPT");
  m_value = new QLineEdit(QString::fromStdString(value), this);
  m_value->setObjectName("?EDITVALUE");
  m_value->setMaxLength(255);
  place(this, m_value, 98, 15, 285, 10);
  // The prompt takes the room left of the entry, level with it.
  prompt->setGeometry(dialogX(this, 10), m_value->y(), dialogX(this, 86), m_value->height());
  QPushButton* ok = button(this, "&OK", "?OK", 280, 32, 44);
  QPushButton* cancel = button(this, "&Cancel", "?Cancel", 340, 32, 44);
  // OK is the default button, so Enter in the entry accepts.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // The height is the designed 59 dialog units, or OK's bottom plus 12 pixels when that is larger,
  // so a large font never cuts off the buttons.
  setFixedSize(dialogX(this, 395), std::max(dialogY(this, 59), ok->geometry().bottom() + 12));
  m_value->setFocus();
  // The whole value starts selected, so typing replaces it.
  m_value->selectAll();
}

std::string AttributeEditWindow::value() const {
  return m_value->text().toStdString();
}

std::unique_ptr<AttributesWindow> makeEditWindow(PROATTRIBUTECLASS& store, QWidget* parent) {
  store.LOAD();
  return std::make_unique<AttributesWindow>(store, parent);
}

} // namespace ptl

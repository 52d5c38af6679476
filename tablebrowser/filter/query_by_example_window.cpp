/*
 * Builds a group box whose table holds one editable row per line of a query-by-example query and
 * moves those rows to and from the query kept in the shared BrowseFilters. Each row has a column
 * combo, an operator combo, a checkable value cell (ticked means an expression) and a connector
 * combo. Save Query, Save As and Apply first copy the rows into that query through takeRows, so
 * they act on what is on screen. Apply then asks BrowseFilters to build the filter and emits
 * applied only when it is accepted. Text dropped on the table's viewport is caught by the event
 * filter and becomes a new row.
 */
#include "tablebrowser/filter/query_by_example_window.h"

#include "platform/framework/text_questions.h"
#include "platform/framework/user_port.h"
#include "platform/windows/qt_user_port.h"
#include "tablebrowser/catalogue/select_field_window.h"
#include "tablebrowser/filter/table_filter_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ptl {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// The items keep the order of texts, so an enum value cast to int selects its own text, and
// query() reads currentIndex back as the same enum value.
QComboBox* combo(const std::vector<std::string>& texts, int current, QWidget* parent) {
  auto* c = new QComboBox(parent);
  for (const auto& t : texts)
    c->addItem(q(t));
  c->setCurrentIndex(current);
  return c;
}

// Positions of the table's four columns; the header labels set in the constructor must keep this
// order.
enum Column { ColColumn, ColOperator, ColValue, ColConnector };

} // namespace

QueryByExamplePanel::QueryByExamplePanel(const FileDesc& desc, BrowseFilters& filters,
                                         IniManager& ini, UserPort* port, QWidget* parent)
    : QGroupBox(tr("Data Filter Center"), parent), m_desc(desc), m_filters(filters),
      m_saved(ini, desc, port), m_port(port) {
  setObjectName("?QBEGROUP");
  auto* layout = new QHBoxLayout(this);
  m_rows = new QTableWidget(0, 4, this);
  m_rows->setObjectName("?FILTERLIST");
  m_rows->setHorizontalHeaderLabels(
      {tr("Column"), tr("Operator"), tr("Value/Expression"), tr("Connecting Operator")});
  m_rows->horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
  m_rows->setColumnWidth(ColColumn, 140);
  m_rows->setColumnWidth(ColOperator, 90);
  m_rows->setColumnWidth(ColConnector, 135);
  m_rows->verticalHeader()->setDefaultSectionSize(24);
  m_rows->verticalHeader()->hide();
  m_rows->setMinimumWidth(480);
  // Drag and drop events reach the table's viewport rather than the table itself, so drops are
  // enabled on both and the viewport is watched by eventFilter.
  m_rows->setAcceptDrops(true);
  m_rows->viewport()->setAcceptDrops(true);
  m_rows->viewport()->installEventFilter(this);
  m_rows->setToolTip(tr("A ticked value is an expression over the table's columns"));

  auto* rowButtons = new QVBoxLayout;
  auto* add = new QToolButton(this);
  add->setObjectName("?BUTTONADDROW");
  add->setText("+");
  add->setToolTip(tr("Add a row"));
  auto* remove = new QToolButton(this);
  remove->setObjectName("?BUTTONDELETEROW");
  remove->setText("-");
  remove->setToolTip(tr("Remove the row"));
  auto* pick = new QToolButton(this);
  pick->setObjectName("?BUTTONPICKCOLUMN");
  pick->setText("...");
  pick->setToolTip(tr("Pick a column for the row's value: it becomes an expression"));
  rowButtons->addWidget(add);
  rowButtons->addWidget(remove);
  rowButtons->addWidget(pick);
  rowButtons->addStretch(1);

  auto* side = new QVBoxLayout;
  auto* checkCase = new QCheckBox(tr("Case sensitive search for string"), this);
  checkCase->setObjectName("?CHECKCASE");
  checkCase->setChecked(false);
  checkCase->setEnabled(false);
  side->addWidget(checkCase);
  // Pairs each button's object name and text with the member it runs, so the four buttons are made
  // and wired in one loop.
  const struct {
    const char* name;
    const char* text;
    void (QueryByExamplePanel::*act)();
  } buttons[] = {{"?BUTTONRESET", "Reset", &QueryByExamplePanel::reset},
                 {"?BUTTONSAVEQUERY", "Save Query", &QueryByExamplePanel::saveQuery},
                 {"?BUTTONSAVEAS", "Save As", &QueryByExamplePanel::saveQueryAs},
                 {"?BUTTONLOADQUERY", "Load Query", &QueryByExamplePanel::loadQuery}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(tr(b.text), this);
    button->setObjectName(b.name);
    connect(button, &QPushButton::clicked, this, b.act);
    side->addWidget(button);
  }
  auto* applyButton = new QPushButton(tr("Apply"), this);
  applyButton->setObjectName("?BUTTONAPPLY");
  // apply's bool result is dropped here; a refusal has already been shown through the port.
  connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
  side->addWidget(applyButton);
  side->addStretch(1);

  layout->addWidget(m_rows, 1);
  layout->addLayout(rowButtons);
  layout->addLayout(side);
  // A lambda, so that addRow gets its default empty row.
  connect(add, &QToolButton::clicked, this, [this] { addRow(); });
  connect(remove, &QToolButton::clicked, this, &QueryByExamplePanel::removeRow);
  connect(pick, &QToolButton::clicked, this, &QueryByExamplePanel::pickColumn);
  // Shows the rows of the query already held by the filters, so a new panel starts on the query in
  // force.
  showQuery(m_filters.query());
}

// The column combo lists every field's label in field order, so its index is the field index. A
// column fieldIndex does not find, such as the empty one of a default row, selects the first
// field. The new row becomes current, so removeRow and pickColumn then act on it.
void QueryByExamplePanel::addRow(const QbeRow& row) {
  std::vector<std::string> labels;
  for (std::size_t f = 0; f < m_desc.fields.size(); ++f)
    labels.push_back(m_desc.fieldLabel(static_cast<int>(f)));
  int field = m_desc.fieldIndex(row.column);
  int r = m_rows->rowCount();
  m_rows->insertRow(r);
  m_rows->setCellWidget(r, ColColumn, combo(labels, field < 0 ? 0 : field, m_rows));
  m_rows->setCellWidget(r, ColOperator, combo(qbeOperatorTexts(), int(row.op), m_rows));
  auto* value = new QTableWidgetItem(q(row.value));
  value->setFlags(value->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  value->setCheckState(row.expression ? Qt::Checked : Qt::Unchecked);
  m_rows->setItem(r, ColValue, value);
  m_rows->setCellWidget(r, ColConnector, combo(qbeConnectorTexts(), int(row.connector), m_rows));
  m_rows->setCurrentCell(r, ColValue);
}

// A cancelled pick changes nothing. Without a current row a new one is added, and addRow makes it
// current.
void QueryByExamplePanel::pickColumn() {
  std::optional<std::string> label = ptl::pickColumn(m_desc, m_port, this);
  if (!label)
    return;
  if (m_rows->currentRow() < 0)
    addRow();
  const int r = m_rows->currentRow();
  QTableWidgetItem* value = m_rows->item(r, ColValue);
  if (!value)
    return;
  // The column's label goes after what the value holds, and the value is read as an expression.
  value->setText(
      insertToken(value->text(), static_cast<int>(value->text().size()), q(*label)).first);
  value->setCheckState(Qt::Checked);
  m_rows->setCurrentCell(r, ColValue);
}

// Does nothing when no row is current.
void QueryByExamplePanel::removeRow() {
  int r = m_rows->currentRow();
  if (r >= 0)
    m_rows->removeRow(r);
}

// The table has no name, so the name comes from the filters' query. The column is stored as the
// combo's text (a label); the operator and connector are stored as combo indexes cast to their
// enums. Every row is made by addRow, which sets all three combos, so the casts find them.
QbeQuery QueryByExamplePanel::query() const {
  QbeQuery out;
  out.name = m_filters.query().name;
  for (int r = 0; r < m_rows->rowCount(); ++r) {
    QbeRow row;
    row.column =
        static_cast<QComboBox*>(m_rows->cellWidget(r, ColColumn))->currentText().toStdString();
    row.op = static_cast<QbeOperator>(
        static_cast<QComboBox*>(m_rows->cellWidget(r, ColOperator))->currentIndex());
    if (auto* v = m_rows->item(r, ColValue)) {
      row.value = v->text().toStdString();
      row.expression = v->checkState() == Qt::Checked;
    }
    row.connector = static_cast<QbeConnector>(
        static_cast<QComboBox*>(m_rows->cellWidget(r, ColConnector))->currentIndex());
    out.rows.push_back(row);
  }
  return out;
}

// Clears the table first; an empty query leaves it empty.
void QueryByExamplePanel::showQuery(const QbeQuery& query) {
  m_rows->setRowCount(0);
  for (const auto& row : query.rows)
    addRow(row);
}

// Replaces the filters' whole query with the rows on screen, keeping its name.
void QueryByExamplePanel::takeRows() {
  m_filters.query() = query();
}

// resetQuery empties the query and applies it; applied is emitted so the list is read again.
void QueryByExamplePanel::reset() {
  m_filters.resetQuery();
  showQuery(m_filters.query());
  emit applied();
}

// An unnamed query goes to Save As. A failed save is reported only when a port was given.
void QueryByExamplePanel::saveQuery() {
  takeRows();
  if (m_filters.query().name.empty()) {
    saveQueryAs();
    return;
  }
  if (!m_saved.save(m_filters.query()) && m_port)
    m_port->message("The query could not be saved.", "Save Query", Icon::Exclamation);
}

// The own port is made on first need, parented to the panel, and kept for the panel's life.
UserPort& QueryByExamplePanel::port() {
  if (m_port)
    return *m_port;
  if (!m_ownPort)
    m_ownPort = std::make_unique<QtUserPort>(this);
  return *m_ownPort;
}

// A cancelled prompt or a blank name, after trimming, saves nothing. The new name is given to the
// filters' query only after the save succeeds, so a later Save Query never targets a name that was
// not saved.
void QueryByExamplePanel::saveQueryAs() {
  takeRows();
  const std::optional<std::string> typed =
      askText(port(), "Name of the query:", "Save As", m_filters.query().name);
  const QString name = typed ? q(*typed).trimmed() : QString();
  if (name.isEmpty())
    return;
  QbeQuery named = m_filters.query();
  named.name = name.toStdString();
  if (!m_saved.save(named)) {
    if (m_port)
      m_port->message("The query could not be saved.", "Save As", Icon::Exclamation);
    return;
  }
  m_filters.query().name = named.name;
}

// The loaded query replaces both the filters' query and the rows, and is applied at once.
void QueryByExamplePanel::loadQuery() {
  auto names = m_saved.names();
  if (names.empty()) {
    if (m_port)
      m_port->message("No query has been saved for this table.", "Load Query", Icon::Information);
    return;
  }
  const std::optional<std::string> picked = pickItem(port(), "Query:", "Load Query", names);
  if (!picked)
    return;
  auto loaded = m_saved.load(*picked);
  if (!loaded)
    return;
  m_filters.query() = *loaded;
  showQuery(*loaded);
  apply();
}

// takeRows runs before applyQuery, so on a refusal the query holds the rows as typed while the
// filter in force stays and applied is not emitted.
bool QueryByExamplePanel::apply() {
  takeRows();
  if (const std::optional<std::string> refused = m_filters.applyQuery()) {
    if (m_port)
      m_port->message(*refused, "Data Filter Center", Icon::Exclamation);
    return false;
  }
  emit applied();
  return true;
}

// qbeAddDropped fills a scratch query; on success its first row is added to the table.
bool QueryByExamplePanel::drop(const QString& text) {
  QbeQuery dropped;
  if (!qbeAddDropped(m_desc, dropped, text.toStdString()))
    return false;
  addRow(dropped.rows.front());
  return true;
}

// DragEnter and DragMove are handled alike, because QDragEnterEvent derives from QDragMoveEvent. A
// Drop is always consumed, so the table's own drop handling never runs, but the action is accepted
// only when a row was added.
bool QueryByExamplePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_rows->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (e->mimeData()->hasText()) {
        e->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      if (e->mimeData()->hasText() && drop(e->mimeData()->text()))
        e->acceptProposedAction();
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

} // namespace ptl

/*
 * Runs the browse window's "Open other tables" and "Browse related tables" tools, and the "Select
 * table" dialog that the first tool uses. openOtherTable keeps an OtherTablesState per browse
 * window, found again by its object name, so the dialog's type-ahead text and last chosen row last
 * as long as that window. browseRelated picks a related entry, either the only one or one from a
 * pop-up menu, rereads the highlighted record into the buffer and browses the related browser with
 * its filter. registerOtherTableTools binds both tools to their button names, and
 * watchRelatedButton keeps the related button's enabled state in step with the list's rows.
 */
#include "tablebrowser/browse/other_tables_windows.h"

#include "platform/framework/file_manager.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/catalogue/related_tables.h"
#include "tablebrowser/catalogue/type_ahead_windows.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ptl {

namespace {

// The list shows this many rows when there are tables enough, and never fewer than the least.
constexpr int kListRows = 20;
// Worked through in the dialog's constructor: 5 tables still give a list 10 rows high, 15 tables
// give 15 rows, and 30 tables give 20 rows with the rest scrolled.
constexpr int kLeastListRows = 10;

// What the browse window keeps of "Open other tables" for as long as it is open: the search text
// and the row chosen last.
class OtherTablesState : public QObject {
public:
  // The type-ahead is built over the labels the browser list has when this state is first made.
  OtherTablesState(const BrowserListQueue& tables, QObject* parent)
      : QObject(parent), search(browserLabels(tables)) {
    // otherTablesState finds the state again by this name. Under any other name, a fresh state
    // (empty search, row 0) would be made on every opening.
    setObjectName("OtherTablesState");
  }
  TypeAhead search;
  int lastRow = 0;
};

OtherTablesState& otherTablesState(TableBrowseWindow& w) {
  // Only direct children are searched. The first call creates the state with the window as its
  // parent, so it is deleted with the window.
  if (auto* s = w.findChild<OtherTablesState*>("OtherTablesState", Qt::FindDirectChildrenOnly))
    return *s;
  return *new OtherTablesState(*w.browser().BROWSERLISTQ, &w);
}

void openOtherTable(TableBrowseWindow& w) {
  BrowserListQueue* tables = w.browser().BROWSERLISTQ;
  // With fewer than two tables there is nothing else to open.
  if (!tables || tables->size() < 2)
    return;
  OtherTablesState& state = otherTablesState(w);
  int chosen = 0;
  {
    // The dialog lives in its own scope, so it is destroyed before the chosen browse opens its own
    // window.
    SelectOtherTableWindow select(*tables, state.search, state.lastRow, &w);
    select.exec();
    chosen = select.chosenRow();
  }
  // chosenRow is 1-based and 0 when the dialog closed without a choice. Rows beyond the queue are
  // ignored.
  if (chosen < 1 || chosen > static_cast<int>(tables->size()))
    return;
  state.lastRow = chosen;
  // Dialog row n is queue entry n-1, because the labels were added in queue order. A null browser
  // opens nothing, but the window still catches up.
  if (PROBROWSECLASS* other = (*tables)[static_cast<std::size_t>(chosen - 1)].BROWSER)
    other->BROWSE();
  w.catchUp();
}

// The related row the user picks: the only one at once, else from the pop-up menu at the mouse;
// -1 for none.
int pickRelated(TableBrowseWindow& w) {
  const auto& related = w.browser().RELATEDBROWSERQ;
  if (related.size() == 1)
    return 0;
  QMenu menu(&w);
  menu.setObjectName("?RELATEDMENU");
  int n = 0;
  // A "-" item becomes a separator and takes no number, so n counts only the real entries, in menu
  // order. The caller checks the result against the queue's size.
  for (const std::string& item : relatedMenuItems(relatedMenuText(related))) {
    if (item == "-") {
      menu.addSeparator();
      continue;
    }
    menu.addAction(QString::fromStdString(item))->setData(n++);
  }
  QAction* chosen = menu.exec(QCursor::pos());
  // Esc, or a click outside the menu, gives no action and so -1.
  return chosen ? chosen->data().toInt() : -1;
}

void browseRelated(TableBrowseWindow& w) {
  const auto& related = w.browser().RELATEDBROWSERQ;
  // Without rows there is no highlighted record to filter the related table by.
  if (related.empty() || w.list().model()->rowCount() == 0)
    return;
  const int pick = pickRelated(w);
  if (pick < 0 || pick >= static_cast<int>(related.size()))
    return;
  // The filter names this table's fields: the highlighted record must be in the buffer.
  const std::int64_t position = w.currentPosition();
  if (position == 0 || w.file().reget(position) != Level::Benign)
    return;
  const RELATEDBROWSERQTYPE row = related[static_cast<std::size_t>(pick)];
  if (!row.BROWSER)
    return;
  BrowseArguments arguments;
  arguments.filter = row.FILTER.str();
  // The key and the locator field are passed only as a pair. If either is negative, the related
  // browse opens in its default order.
  if (row.RELATIONKEY >= 0 && row.LOCATORFIELD >= 0) {
    arguments.key = row.RELATIONKEY;
    arguments.locatorField = row.LOCATORFIELD;
  }
  row.BROWSER->BROWSE(arguments);
  // What the nested browse wrote may show here.
  w.catchUp();
}

// The related button is offered while the list has rows and the table has related tables.
void watchRelatedButton(TableBrowseWindow& w) {
  auto* button = w.findChild<QToolButton*>("?RELATEDBUTTON");
  if (!button)
    return;
  RecordListModel* model = w.list().model();
  // The lambda reads the related queue and the row count at each signal. Each connection has the
  // button as its context, so it ends when the button is destroyed.
  auto update = [button, model, &w] {
    button->setEnabled(!w.browser().RELATEDBROWSERQ.empty() && model->rowCount() > 0);
  };
  update();
  QObject::connect(model, &QAbstractItemModel::modelReset, button, update);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, button, update);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, button, update);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, button, update);
}

} // namespace

std::vector<std::string> browserLabels(const BrowserListQueue& tables) {
  std::vector<std::string> labels;
  for (const BROWSERLISTQTYPE& t : tables)
    labels.push_back(t.BROWSERFILENAME.str());
  return labels;
}

SelectOtherTableWindow::SelectOtherTableWindow(const BrowserListQueue& tables, TypeAhead& search,
                                               int lastRow, QWidget* parent)
    : QDialog(parent), m_search(search) {
  setObjectName("P34$BROWSEOTHERWINDOW");
  // In the font of the browse window it was opened from.
  if (parent)
    setFont(parent->font());
  setWindowTitle("Select table");
  m_list = new QListWidget(this);
  m_list->setObjectName("?BROWSERLISTQ");
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setUniformItemSizes(true);
  for (const std::string& label : browserLabels(tables))
    m_list->addItem(QString::fromStdString(label.substr(0, 80)));
  // Shortened to the tables there are, but to no fewer than the least rows.
  const int rows = std::max(kLeastListRows, std::min(kListRows, m_list->count()));
  // The worked height for a font 14 pixels high: a line is 16 pixels, so 10 rows take 160 pixels
  // plus both frames plus 4.
  const int line = fontMetrics().height() + 2;
  m_list->setFixedHeight(rows * line + 2 * m_list->frameWidth() + 4);
  m_list->setMinimumWidth(fontMetrics().horizontalAdvance(QString(24, 'X')));

  m_prompt = new QLabel("Search:", this);
  m_prompt->setObjectName("?PROMPT:SEARCH");
  m_searchText = new QLabel(this);
  m_searchText->setObjectName("?SEARCHSTR");
  m_select = new QPushButton("Select", this);
  m_select->setObjectName("?SELECTOTHERBUTTON");
  // The button never becomes the dialog's default, so Enter on the list is left to the type-ahead
  // key handling.
  m_select->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_prompt);
  bottom->addWidget(m_searchText, 1);
  bottom->addWidget(m_select);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  layout->addLayout(bottom);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  m_list->installEventFilter(this);
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { select(); });
  connect(m_select, &QPushButton::clicked, this, [this] { select(); });

  // A last row that no longer exists, or 0, falls back to row 1.
  selectRow(lastRow >= 1 && lastRow <= m_list->count() ? lastRow : 1);
  showSearch();
  m_list->setFocus();
}

int SelectOtherTableWindow::currentRow() const {
  QListWidgetItem* item = m_list->currentItem();
  // A current item that is not selected counts as no row.
  return item && item->isSelected() ? m_list->row(item) + 1 : 0;
}

void SelectOtherTableWindow::selectRow(int row) {
  // item returns null for an index out of range, as with row 0, so nothing is selected then.
  QListWidgetItem* item = m_list->item(row - 1);
  if (!item)
    return;
  m_list->setCurrentItem(item);
  item->setSelected(true);
  m_list->scrollToItem(item);
}

void SelectOtherTableWindow::showSearch() {
  showTypeAhead(m_search, m_searchText, m_prompt);
}

void SelectOtherTableWindow::select() {
  m_chosen = currentRow();
  // With no selected row the dialog stays open.
  if (m_chosen != 0)
    accept();
}

bool SelectOtherTableWindow::eventFilter(QObject* watched, QEvent* event) {
  // The type-ahead gets each event on the list. When it takes a key (Enter selects, typing moves
  // the highlight), the list never sees that key.
  if (watched == m_list && takeTypeAheadKey(
                               m_search, event, currentRow(), [this] { select(); },
                               [this](int row) {
                                 selectRow(row);
                                 showSearch();
                               }))
    return true;
  return QDialog::eventFilter(watched, event);
}

void registerOtherTableTools(BrowseTools& tools) {
  tools.add("?OPENBUTTON", openOtherTable);
  tools.add("?RELATEDBUTTON", browseRelated);
  tools.addSetUp("?RELATEDBUTTON", watchRelatedButton);
}

} // namespace ptl

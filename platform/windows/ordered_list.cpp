#include "platform/windows/ordered_list.h"

#include "platform/base/picture.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/list_widths.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace ptl {

OrderedList::OrderedList(QWidget* window, FileManager& file, std::vector<ListColumn> columns,
                         std::vector<BrowseOrder> orders, const char* tabsName,
                         const char* listName)
    : QObject(window), m_file(file), m_orders(std::move(orders)) {
  if (m_orders.empty())
    m_orders.push_back({});
  for (const auto& o : m_orders)
    m_tabFilters.push_back(o.order.filter);
  if (tabsName) {
    m_tabs = new QTabBar(window);
    m_tabs->setObjectName(tabsName);
    for (const auto& o : m_orders)
      m_tabs->addTab(QString::fromStdString(o.tab));
    // A single order is no choice to offer: its tab is not shown.
    m_tabs->setVisible(m_orders.size() > 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { setOrder(tab); });
  }

  m_model = new RecordListModel(file, std::move(columns), window);
  m_view = new QTableView(window);
  m_view->setObjectName(listName);
  m_view->setModel(m_model);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // What this or any other window commits to the file shows without asking.
  m_follower = new ListFollower(m_model, m_view);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->horizontalHeader()->setSectionsClickable(true);
  connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { sortByColumn(column); });
  // Scrolled to its first row, the list reads in the rows above it.
  connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != m_view->verticalScrollBar()->minimum() || busy())
      return;
    if (int added = m_model->fetchUp(); added > 0)
      m_view->verticalScrollBar()->setValue(added);
  });
  // Before the window's own filter is installed: the window's keys come first.
  m_view->installEventFilter(this);
}

void OrderedList::keepColumnsWide(std::function<int(int column)> least) {
  if (!least)
    least = [this](int column) {
      const int width = m_model->columns()[column].width;
      return width > 0 ? width * m_view->fontMetrics().averageCharWidth() / 4 + 8 : 0;
    };
  // Widths are given in dialog units (a quarter of an average character).
  for (std::size_t c = 0; c < m_model->columns().size(); ++c)
    if (m_model->columns()[c].width > 0)
      m_view->setColumnWidth(static_cast<int>(c), least(static_cast<int>(c)));
  keepColumnsWhole(m_view, std::move(least));
}

void OrderedList::setOrder(int tab) {
  emit aboutToReload();
  readInTabOrder(tab);
  emit reloaded();
}

void OrderedList::readInTabOrder(int tab) {
  if (tab < 0 || tab >= static_cast<int>(m_orders.size()))
    tab = static_cast<int>(m_orders.size()) - 1;
  m_tab = tab;
  m_sortColumn = -1;
  m_view->horizontalHeader()->setSortIndicatorShown(false);
  m_locatorText.clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_model->setOrder(m_orders[tab].order);
  m_model->reload();
  QApplication::restoreOverrideCursor();
  selectRow(0);
}

void OrderedList::sortByColumn(int column) {
  const auto& columns = m_model->columns();
  if (busy() || column < 0 || column >= static_cast<int>(columns.size()) ||
      columns[column].field < 0)
    return;
  emit aboutToReload();
  if (column == m_sortColumn)
    readInTabOrder(m_tab);
  else
    readSortedBy(column);
  emit reloaded();
}

void OrderedList::readSortedBy(int column) {
  SortOrder order = m_orders[m_tab].order;
  const FileDesc& d = m_file.desc();
  // The tab's range becomes a filter: the new order has no key to range over.
  RangeBounds range = order.key >= 0 ? rangeBounds(d, order) : RangeBounds{};
  if (!range.low.empty()) {
    auto bounds = std::make_shared<const RangeBounds>(std::move(range));
    const KeyDesc& key = d.keys[order.key];
    std::vector<int> fields(key.components.begin(), key.components.begin() + order.rangeComponents);
    auto within = [&d, fields, bounds, nocase = key.nocase](const void* rec) {
      for (int f : fields) {
        FieldValue v = getField(d, rec, f), lo = getField(d, bounds->low.data(), f),
                   hi = getField(d, bounds->high.data(), f);
        if (auto* s = std::get_if<std::string>(&v)) {
          auto cmp = [nocase](const std::string& a, const std::string& b) {
            return nocase ? compareNoCase(a, b) : a.compare(b);
          };
          if (cmp(*s, std::get<std::string>(lo)) < 0 || cmp(*s, std::get<std::string>(hi)) > 0)
            return false;
        } else if (v < lo || v > hi) {
          return false;
        }
      }
      return true;
    };
    order.filter = [within, filter = order.filter](const void* rec) {
      return within(rec) && (!filter || filter(rec));
    };
    order.rangeComponents = 0;
    order.range = nullptr;
  }
  order.fields = {m_model->columns()[column].field};
  if (m_orders[m_tab].keyBreaksTies && order.key >= 0)
    for (int f : d.keys[order.key].components)
      if (std::find(order.fields.begin(), order.fields.end(), f) == order.fields.end())
        order.fields.push_back(f);
  m_sortColumn = column;
  m_locatorText.clear();
  m_model->setOrder(order);
  m_model->reload();
  QHeaderView* header = m_view->horizontalHeader();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, Qt::AscendingOrder);
  // The sort's arrow takes room in its heading: the column widens rather than cut the heading.
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int needed =
      headingRoom(header, m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
      header->height() / 2 + 2 * margin;
  if (m_view->columnWidth(column) < needed)
    m_view->setColumnWidth(column, needed);
  selectRow(0);
}

void OrderedList::readFromTop() {
  emit aboutToReload();
  if (const int sorted = m_sortColumn; sorted >= 0 && !busy()) {
    // The re-sort took the range it had then as its filter: the column sorts the tab's order
    // again, with the range it gives now, in one reading.
    readSortedBy(sorted);
  } else if (m_sortColumn >= 0) {
    readInTabOrder(m_tab);
  } else {
    // The order as the tab gives it now: a filter set since the last reading is in force.
    m_model->setOrder(m_orders[m_tab].order);
    m_model->reload();
    selectRow(0);
  }
  emit reloaded();
}

void OrderedList::setFilter(std::function<bool(const void*)> filter) {
  for (std::size_t t = 0; t < m_orders.size(); ++t) {
    auto& own = m_tabFilters[t];
    if (!filter || !own)
      m_orders[t].order.filter = filter ? filter : own;
    else
      m_orders[t].order.filter = [own, filter](const void* rec) { return own(rec) && filter(rec); };
  }
}

void OrderedList::locate(const std::string& text) {
  const BrowseOrder& o = m_orders[m_tab];
  // A list re-sorted by a column locates on that column.
  const int field =
      m_sortColumn >= 0 ? m_model->columns()[m_sortColumn].field : o.locatorField;
  if (field < 0 || (o.locator == LocatorKind::None && m_sortColumn < 0))
    return;
  // Within the tab's range, the search starts at its low bound.
  std::vector<char> from =
      m_sortColumn < 0 ? rangeBounds(m_file.desc(), o.order).low : std::vector<char>{};
  emit aboutToReload();
  selectRow(m_model->locate(field, text, std::move(from)));
  emit reloaded();
}

void OrderedList::selectRow(int row) {
  if (row < 0 || row >= m_model->rowCount())
    return;
  m_view->setCurrentIndex(m_model->index(row, 0));
  m_view->scrollTo(m_model->index(row, 0));
}

int OrderedList::currentRow() const {
  const QModelIndex i = m_view->currentIndex();
  return i.isValid() ? i.row() : -1;
}

const void* OrderedList::current() const {
  const int row = currentRow();
  return row >= 0 ? m_model->record(row) : nullptr;
}

bool OrderedList::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_view || event->type() != QEvent::KeyPress || busy())
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Backspace) {
    if (!m_locatorText.empty()) {
      m_locatorText.pop_back();
      locate(m_locatorText);
    }
    return true;
  }
  const QString typed = key->text();
  const BrowseOrder& o = m_orders[m_tab];
  const bool printable =
      !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
  if (printable && (o.locator != LocatorKind::None || m_sortColumn >= 0)) {
    // A step locator goes by the character typed last; an incremental one (and a column sorted
    // by) by all typed since the rows were ordered. A key carrying several characters is a code
    // typed ahead (into its field, or while the list opened), located as a whole.
    if (typed.size() > 1 || (o.locator == LocatorKind::Step && m_sortColumn < 0))
      m_locatorText = typed.toStdString();
    else
      m_locatorText += typed.toStdString();
    locate(m_locatorText);
    return true;
  }
  return false;
}

} // namespace ptl

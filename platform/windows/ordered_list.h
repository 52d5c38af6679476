#pragma once
// A list of one data file in the orders of its tabs, as every list of the windows reads it: a tab
// bar choosing the order, the view over the file's paged rows, a click on a heading re-sorting the
// rows by that column (a second click gives the tab's order back), the locator of the tab (or of
// the column sorted by) with Backspace taking back a character, and the follower that keeps the
// rows up with what anyone commits to the file. A window places the tab bar and the view and adds
// what its rows do: a browse window its one list, the grading window its groups over their animals.

#include "platform/windows/record_list.h"

#include <QObject>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QTabBar;
class QTableView;
class QWidget;

namespace ptl {

class ListFollower;

enum class LocatorKind { None, Step, Incremental };

struct BrowseOrder {
  std::string tab; // the tab's text ("" for an untitled tab)
  SortOrder order;
  int locatorField = -1;
  LocatorKind locator = LocatorKind::None;
  // Re-sorted by a column, rows of equal values keep the order of the tab's key (else the order
  // they were stored in).
  bool keyBreaksTies = false;
};

// A tab of a list: its text, its key, its locator and the filter of the records it shows.
inline BrowseOrder tabOrder(std::string tab, int key, LocatorKind locator, int locatorField,
                            std::function<bool(const void*)> filter = {}) {
  BrowseOrder o;
  o.tab = std::move(tab);
  o.order.key = key;
  o.order.filter = std::move(filter);
  o.locator = locator;
  o.locatorField = locatorField;
  return o;
}

// The same tab limited to the records whose key begins with what `fill` puts in a record (one
// animal's lines, one ration's feeds): `fill` gives both ends of the range, each time the list is
// read.
template <class R> BrowseOrder keyRange(BrowseOrder order, std::function<void(R&)> fill) {
  order.order.rangeComponents = 1;
  order.order.range = [fill = std::move(fill)](void* low, void* high) {
    fill(*static_cast<R*>(low));
    fill(*static_cast<R*>(high));
  };
  return order;
}

class OrderedList : public QObject {
  Q_OBJECT

public:
  // Builds the tab bar (named `tabsName`, shown only when there are orders to choose from) and
  // then the view (named `listName`) as controls of `window`, in that order: the translator
  // numbers a window's controls by it. No order given is one untitled order. Nothing is read
  // before setOrder(). Without `tabsName` there is no tab bar: a list of one order inside a form,
  // where even a hidden bar would be one more control of the form.
  OrderedList(QWidget* window, FileManager& file, std::vector<ListColumn> columns,
              std::vector<BrowseOrder> orders, const char* tabsName = "?CurrentTab",
              const char* listName = "?List");

  QTabBar* tabs() const { return m_tabs; } // null without a tab bar
  QTableView* view() const { return m_view; }
  RecordListModel* model() const { return m_model; }
  ListFollower* follower() const { return m_follower; }
  // The current tab, and its order as the tab gives it (not the column the rows may be re-sorted
  // by): the view over which totals are taken.
  int tab() const { return m_tab; }
  const BrowseOrder& order() const { return m_orders[m_tab]; }
  // The column the rows are re-sorted by, -1 for the tab's own order.
  int sortColumn() const { return m_sortColumn; }

  // While `busy` says so (a row being edited in the list), the rows are neither re-sorted nor
  // located, a re-sorted list read from the top gives up its column's sort, and no rows are read
  // in above the first one.
  void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }
  // Gives each column with a designed width the width `least` asks for now, and keeps every
  // column at least that wide and as wide as its heading and values, in the user's words and
  // font. Without `least`, a column's designed width (in dialog units) is its least.
  void keepColumnsWide(std::function<int(int column)> least = {});

  // Reads the rows in the order of `tab` (the last one when out of range) from the first, and
  // highlights the first.
  void setOrder(int tab);
  // Re-sorts the rows by a column (a click on its heading); the column sorted by gives the tab's
  // order back. Nothing for a computed column, or while busy.
  void sortByColumn(int column);
  // Limits the records of every tab to those `filter` takes (besides each tab's own filter), from
  // the next reading on: a list of the records a form chose.
  void setFilter(std::function<bool(const void*)> filter);
  // Reads the rows again from the first, with the range the tab gives now: rows re-sorted by a
  // column keep that sort, over the new range.
  void readFromTop();
  // Positions the rows by the locator as if `text` had been typed: within the tab's range, at the
  // first row whose locator field is not below it (the field of the column sorted by, if any).
  void locate(const std::string& text);
  void selectRow(int row);
  // The highlighted row (-1 for none) and its record (null for none).
  int currentRow() const;
  const void* current() const;

signals:
  // The rows are about to be read afresh from a choice of the list's own (a tab, a heading, the
  // locator, a reading from the top): what the highlighted row shows need not follow the rows
  // being highlighted on the way. The follower's readings come through its own signals.
  void aboutToReload();
  // The rows were read afresh from such a choice and the row of that choice is highlighted.
  void reloaded();

protected:
  // The locator's keys on the view: a character typed, and Backspace.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool busy() const { return m_busy && m_busy(); }
  // The readings behind the choices, without their signals.
  void readInTabOrder(int tab);
  void readSortedBy(int column);

  FileManager& m_file;
  std::vector<BrowseOrder> m_orders;
  // Each tab's own filter, to which setFilter() adds.
  std::vector<std::function<bool(const void*)>> m_tabFilters;
  QTabBar* m_tabs = nullptr;
  RecordListModel* m_model = nullptr;
  QTableView* m_view = nullptr;
  ListFollower* m_follower = nullptr;
  std::function<bool()> m_busy;
  int m_tab = 0;
  int m_sortColumn = -1;
  std::string m_locatorText;
};

} // namespace ptl

#pragma once
// The list of a table browse: every column of the file over the generic paged list model, in the
// order of a key (another key than the browser's own is tie-broken by the browser's key, then by
// the record position), the whole file at once when it is small and a page at a time otherwise,
// an optional filter expression, and the entry locator.

#include "platform/framework/expression.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/browse/browse_routines.h"
#include "tablebrowser/filter/table_filter.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class PROBROWSECLASS;

class TableBrowseList {
public:
  // The model belongs to `parent`, or to the list when there is none.
  TableBrowseList(PROBROWSECLASS& browser, std::vector<ColumnNameQType> columns,
                  QObject* parent = nullptr);
  ~TableBrowseList();

  RecordListModel* model() const { return m_model; }
  const std::vector<ColumnNameQType>& columns() const { return m_columns; }
  std::vector<ColumnNameQType>& columns() { return m_columns; }

  // Reads the list from its start by `key` (the browser's own when none): file-loaded when the
  // file holds no more than the browser's FILELOADEDMAX records, paged otherwise. `counted` gets
  // the count when the file was small enough to count at once.
  void open(std::optional<int> key = {}, LONG* counted = nullptr);
  // Sets the filter expression over the file's fields (the browser's related files' buffers
  // are known by their prefixes too); false with the error text when it does not evaluate.
  bool setFilter(const std::string& filter, std::string* error = nullptr);
  const std::string& filter() const { return m_filterText; }
  // The filter of the browse's filter tools, in force together with the expression above;
  // takes effect at the next reload.
  void setToolFilter(std::optional<TableFilter> filter) { m_toolFilter = std::move(filter); }
  // Puts the filters in force into an order (its key or fields kept).
  void filterInto(SortOrder& order) const;
  void reload();

  // Positions the list at the first record whose locator field is not below `text` (ignoring
  // case on a case-insensitive key); returns its row, -1 when none.
  int locate(const std::string& text);

  bool fileLoaded() const { return m_fileLoaded; }
  int key() const { return m_key; }
  int locatorField() const { return m_locatorField; }
  void setLocatorField(int field) { m_locatorField = field; }
  // The order the list reads in, as the information list shows it.
  std::string orderText() const;

private:
  SortOrder sortOrder() const;

  PROBROWSECLASS& m_browser;
  std::vector<ColumnNameQType> m_columns;
  RecordListModel* m_model;
  std::unique_ptr<RecordListModel> m_owned; // the model, when no parent owns it
  int m_key = -1;
  int m_locatorField = -1;
  bool m_append = false;
  bool m_fileLoaded = false;
  std::string m_filterText;
  // The filter reads a row through a buffer of its own, bound in its scope.
  struct Filter {
    Scope scope;
    std::vector<char> row;
    // The related files' records as they were when the filter was set.
    std::deque<std::vector<char>> related;
    std::optional<Expression> expression;
  };
  std::shared_ptr<Filter> m_filter;
  std::optional<TableFilter> m_toolFilter;
};

// The list columns of a browse's columns (pictures and alignment from the dictionary).
std::vector<ListColumn> listColumns(const std::vector<ColumnNameQType>& columns);

} // namespace ptl

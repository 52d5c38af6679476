#pragma once
// The "Data Filter Center" panel at the foot of a browse: the query's rows edited in place
// (column, operator, value or expression, connecting operator), Reset, Save Query, Save As, Load
// Query and Apply. A cell of the browse's list dropped on the rows adds a row for its column and
// value; "..." puts a picked column's label in a row's value. The panel keeps the browse's query;
// the browse reads its list again on `applied`.

#include "platform/framework/user_port.h"
#include "tablebrowser/filter/query_by_example.h"
#include "tablebrowser/filter/table_filter.h"

#include <QGroupBox>

#include <memory>

class QCheckBox;
class QTableWidget;

namespace ptl {

class IniManager;

class QueryByExamplePanel : public QGroupBox {
  Q_OBJECT

public:
  // `ini`: where the saved queries are kept (the browse's INI manager).
  QueryByExamplePanel(const FileDesc& desc, BrowseFilters& filters, IniManager& ini, UserPort* port,
                      QWidget* parent = nullptr);

  // The rows shown, as a query (the query's name kept).
  QbeQuery query() const;
  void showQuery(const QbeQuery& query);

  void addRow(const QbeRow& row = {});
  void removeRow();
  // The column picker: the chosen column's label goes into the current row's value (a new row's
  // when there is none), which becomes an expression.
  void pickColumn();
  // The panel's buttons.
  void reset();
  void saveQuery();
  void saveQueryAs();
  void loadQuery();
  bool apply();
  // A "column;value" text dropped from the list.
  bool drop(const QString& text);

signals:
  // The filter in force changed: the list is read again.
  void applied();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void takeRows();
  // Where the panel asks the user: its port, or boxes of its own when it was given none.
  UserPort& port();

  const FileDesc& m_desc;
  BrowseFilters& m_filters;
  SavedQueries m_saved;
  UserPort* m_port;
  std::unique_ptr<UserPort> m_ownPort;
  QTableWidget* m_rows = nullptr;
};

} // namespace ptl

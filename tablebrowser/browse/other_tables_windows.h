#pragma once
// "Open other tables" and "Browse related tables" of the browse window: the first lists every
// table that has a browser object ("Select table", with the table chooser's type-ahead) and
// browses the chosen one unfiltered; the second browses a table related to the browsed one,
// filtered to the records that belong to the highlighted record. Either browse runs inside the
// first window, which goes on when it closes.

#include "tablebrowser/catalogue/pro_browse.h"
#include "tablebrowser/catalogue/table_chooser.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace ptl {

struct BrowseTools;
class TableBrowseWindow;

// The window "Select table" over the browser list. The type-ahead is the browse window's, so
// that its search text lasts as long as that window.
class SelectOtherTableWindow : public QDialog {
  Q_OBJECT

public:
  // `lastRow` (1-based) is highlighted when it still exists, else row 1.
  SelectOtherTableWindow(const BrowserListQueue& tables, TypeAhead& search, int lastRow,
                         QWidget* parent = nullptr);

  // The 1-based highlighted row, 0 for none.
  int currentRow() const;
  // The row chosen with Enter, a double click or "Select"; 0 when the window closed otherwise.
  int chosenRow() const { return m_chosen; }

  // "Select" (public for tests).
  void select();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void selectRow(int row);
  void showSearch();

  TypeAhead& m_search;
  int m_chosen = 0;
  QListWidget* m_list = nullptr;
  QLabel* m_prompt = nullptr;
  QLabel* m_searchText = nullptr;
  QPushButton* m_select = nullptr;
};

// The labels of the browser list, in its order.
std::vector<std::string> browserLabels(const BrowserListQueue& tables);

// The tools, by their buttons' names: "?OPENBUTTON" and "?RELATEDBUTTON" (with the set-up that
// keeps the related button enabled only while the list has rows).
void registerOtherTableTools(BrowseTools& tools);

} // namespace ptl

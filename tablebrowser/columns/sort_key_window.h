#pragma once
// The browse window's "Select key for sorting": every key of the table with its components; the
// chosen one becomes the order of the list.

#include "tablebrowser/catalogue/pro_dictionary.h"

#include <QDialog>

class QTreeWidget;

namespace ptl {

class SortKeyWindow : public QDialog {
  Q_OBJECT

public:
  // `lastChosen` is the row (from 1) chosen last in this browse, 0 before the first choice.
  SortKeyWindow(const KeyQueue& keys, int lastChosen, QWidget* parent = nullptr);

  QTreeWidget* list() const { return m_list; }
  // The row chosen by "Select" (from 1), 0 when none.
  int chosen() const { return m_chosen; }
  // "Select": takes the highlighted row and closes; with none highlighted, highlights row 1.
  void select();

private:
  QTreeWidget* m_list = nullptr;
  int m_chosen = 0;
};

} // namespace ptl

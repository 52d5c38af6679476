#pragma once
// A list column that stays in place while the others scroll sideways under it, as a wide
// browse keeps its first column in view. A second view over the same model and selection lies
// over the list's column and follows its rows, widths and clicks.

#include <QObject>

class QModelIndex;
class QTableView;

namespace ptl {

class FrozenColumn : public QObject {
  Q_OBJECT

public:
  // Keeps column `column` of `view` in place. Call refresh() whenever the view's model, column
  // widths or hidden columns change.
  explicit FrozenColumn(QTableView* view, int column = 0);

  QTableView* overlay() const { return m_overlay; }
  void refresh();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void place();

  QTableView* m_view;
  QTableView* m_overlay;
  int m_column;
};

} // namespace ptl

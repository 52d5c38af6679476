#pragma once
// What stands above or below a list's columns and follows them as they are resized or scrolled:
// headings over groups of columns, and fields under columns (a column's total). Also column
// widths that fit their text.

#include "platform/base/decimal.h"

#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QTableView;

namespace ptl {

// A widget that draws headings of its own keeps them in this property, a QStringList, and draws
// what it holds: the translator takes it for a list whose column headers are those headings.
inline constexpr const char* kHeadingsProperty = "ptlHeadings";

// Headings over groups of a list's columns ("Account" over the account's code and description),
// in a strip of their own just above the list.
class ColumnGroups : public QWidget {
public:
  struct Group {
    int first, last;
    QString text;
  };
  ColumnGroups(QTableView* list, std::vector<Group> groups, QWidget* parent);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QTableView* m_list;
  std::vector<Group> m_groups;
};

// Fields placed under columns of a list (a column's total under the column).
class ColumnFields : public QWidget {
public:
  ColumnFields(QTableView* list, QWidget* parent);
  // A read-only, right-aligned field under `column`.
  QLineEdit* add(const char* name, int column);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

private:
  void place();

  QTableView* m_list;
  std::vector<std::pair<QLineEdit*, int>> m_fields;
};

// An amount as a total under its column shows it ("@n15.2", without the leading blanks).
std::string amountText(const Decimal<13, 2>& amount);

// Widens a column that is too narrow for `sample` (our dates are written wider than the columns
// were designed for), and the window with it.
void fitColumn(QWidget* window, QTableView* list, int column, const QString& sample);
// The widest date a list shows, for fitColumn.
QString longestDate();

// Keeps the list's headings whole: a column whose heading changes (the translator gives it the
// words of the user's language) widens to its words. It never narrows.
void keepHeadingsWhole(QTableView* list);

} // namespace ptl

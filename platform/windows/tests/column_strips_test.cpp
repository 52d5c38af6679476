#include "platform/windows/column_strips.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ptl;

// A heading that the translator gives longer words ("Inkomste" for "Income") widens its column,
// so it is not cut short; a shorter one leaves the column as wide as it was.
TEST(ColumnStrips, AHeadingGivenLongerWordsWidensItsColumn) {
  QStandardItemModel model(1, 2);
  model.setHorizontalHeaderLabels({"Cd", "Income"});
  QTableView list;
  list.setModel(&model);
  list.horizontalHeader()->setMinimumSectionSize(1);
  list.setColumnWidth(0, 20);
  list.setColumnWidth(1, 20);
  keepHeadingsWhole(&list);

  model.setHeaderData(1, Qt::Horizontal, "Inkomste na gradering");
  const int needed =
      list.horizontalHeader()->fontMetrics().horizontalAdvance("Inkomste na gradering");
  EXPECT_GT(list.columnWidth(1), needed);
  EXPECT_EQ(list.columnWidth(0), 20); // untouched

  const int wide = list.columnWidth(1);
  model.setHeaderData(1, Qt::Horizontal, "Ink");
  EXPECT_EQ(list.columnWidth(1), wide);
}

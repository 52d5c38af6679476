#pragma once
// The "OK" and "Cancel" buttons of a small window, at the right of their row: OK answers Enter.

#include <QHBoxLayout>
#include <QPushButton>

namespace ptl {

struct OkCancelRow {
  QPushButton* ok;
  QPushButton* cancel;
  QHBoxLayout* row;
};

inline OkCancelRow okCancelRow(QWidget* parent) {
  auto* ok = new QPushButton("OK", parent);
  ok->setObjectName("?OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", parent);
  cancel->setObjectName("?CANCEL");
  cancel->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return {ok, cancel, row};
}

} // namespace ptl

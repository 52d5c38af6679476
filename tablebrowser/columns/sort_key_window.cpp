/*
 * Shows a table's sort keys in a two-column list, label then components, and records which one the
 * user picks. The row chosen last in this browse is highlighted on opening. Enter in the list, a
 * double click and the Select button all end in select(), which stores the chosen row counted from
 * 1 and accepts. Cancel rejects and leaves the choice at 0.
 */
#include "tablebrowser/columns/sort_key_window.h"

#include "tablebrowser/columns/enter_list_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace ptl {

SortKeyWindow::SortKeyWindow(const KeyQueue& keys, int lastChosen, QWidget* parent)
    : QDialog(parent) {
  setObjectName("P28$SETSORTKEYWINDOW");
  setWindowTitle(tr("Select key for sorting"));
  auto* list = new EnterList(this);
  m_list = list;
  m_list->setObjectName("?SORTKEYQ");
  m_list->setColumnCount(2);
  m_list->setHeaderHidden(true);
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const KEYQTYPE& k : keys) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, QString::fromStdString(std::string(k.KEYLABEL.clip())));
    item->setText(1, QString::fromStdString(std::string(k.KEYCOMPONENTS.clip())));
  }
  // The label column is 128 dialog units wide: a quarter of the font's average character each.
  m_list->setColumnWidth(0, 128 * fontMetrics().averageCharWidth() / 4);
  const int rows = static_cast<int>(keys.size());
  if (rows > 0)
    m_list->setCurrentItem(
        m_list->topLevelItem(lastChosen >= 1 && lastChosen <= rows ? lastChosen - 1 : 0));
  // Set through the EnterList pointer, since m_list is held as a plain QTreeWidget, which has no
  // onEnter.
  list->onEnter = [this] { select(); };
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { select(); });

  auto* selectButton = new QPushButton(tr("Select"), this);
  selectButton->setObjectName("?SELECTBUTTON");
  selectButton->setAutoDefault(false);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("?CANCELBUTTON");
  cancel->setAutoDefault(false);
  connect(selectButton, &QPushButton::clicked, this, [this] { select(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(selectButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(520, 260);
}

void SortKeyWindow::select() {
  QTreeWidgetItem* item = m_list->currentItem();
  // A current item can exist without being selected. Then nothing is chosen: the first row is
  // highlighted and the dialog stays open.
  if (!item || !item->isSelected()) {
    if (m_list->topLevelItemCount() > 0)
      m_list->setCurrentItem(m_list->topLevelItem(0));
    return;
  }
  // Adding 1 keeps 0 free to mean that nothing was chosen.
  m_chosen = m_list->indexOfTopLevelItem(item) + 1;
  accept();
}

} // namespace ptl

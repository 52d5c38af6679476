/*
 * A modal tick list over a copy of the caller's TagRow list: column 0 of each item shows the tick
 * icon and the second text, column 1 the name. Every change goes to m_rows first and then to the
 * icon through showTick, so m_rows is the only record of the ticks. run builds the window,
 * restores and records its place, and copies m_rows back only when OK closed it.
 */
#include "tablebrowser/columns/browse_tag_window.h"

#include "platform/windows/screen_place.h"
#include "platform/windows/tag_list.h"
#include "tablebrowser/columns/enter_list_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace ptl {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

} // namespace

BrowseTagWindow::BrowseTagWindow(const std::string& caption, std::vector<TagRow> rows,
                                 bool showSecond, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows)) {
  setObjectName("P50$TAGWINDOW");
  setWindowTitle(q(caption));
  // The EnterList type is kept in `list` so onEnter can be set below; m_list holds the same widget
  // as a plain QTreeWidget.
  auto* list = new EnterList(this);
  m_list = list;
  m_list->setObjectName("?TAGQ");
  m_list->setColumnCount(2);
  m_list->setHeaderHidden(true);
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const TagRow& r : m_rows) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, q(r.second));
    item->setText(1, q(r.name));
  }
  // The first column carries the tick; without a second text it shows the tick alone.
  m_list->header()->setStretchLastSection(true);
  // Without a second text, column 0 is narrowed to the icon plus 12 pixels; with one it widens to
  // its longest text.
  if (!showSecond)
    m_list->setColumnWidth(0, m_list->iconSize().width() + 12);
  else
    m_list->resizeColumnToContents(0);
  // Icons are set once all items exist; a row index means the same row in m_rows and in the list
  // because the items were added in m_rows order.
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row)
    showTick(row);
  // Highlighting the first row lets Enter or Select act at once; an empty list has no current
  // item, so toggleSelected does nothing.
  if (!m_rows.empty())
    m_list->setCurrentItem(m_list->topLevelItem(0));
  list->onEnter = [this] { toggleSelected(); };
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { toggleSelected(); });

  // With auto-default off, a button does not become the dialog's default by taking focus.
  auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(tr(text), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* select = button("?TAGSELECTBUTTON", "&Select");
  QPushButton* all = button("?TAGSELECTALLBUTTON", "Select &All");
  QPushButton* none = button("?TAGSELECTNONEBUTTON", "Select &None");
  QPushButton* inv = button("?TAGINVERTBUTTON", "&Invert");
  QPushButton* ok = button("?TAGOKBUTTON", "OK");
  QPushButton* cancel = button("?TAGCANCELBUTTON", "Cancel");
  connect(select, &QPushButton::clicked, this, [this] { toggleSelected(); });
  connect(all, &QPushButton::clicked, this, [this] { selectAll(); });
  connect(none, &QPushButton::clicked, this, [this] { selectNone(); });
  connect(inv, &QPushButton::clicked, this, [this] { invert(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_list, 0, 0, 1, 2);
  auto* left = new QHBoxLayout;
  for (QPushButton* b : {select, all, none, inv})
    left->addWidget(b);
  left->addStretch(1);
  auto* right = new QHBoxLayout;
  right->addWidget(ok);
  right->addWidget(cancel);
  layout->addLayout(left, 1, 0);
  layout->addLayout(right, 1, 1, Qt::AlignRight);
  layout->setColumnStretch(0, 1);
  resize(460, 420);
}

// A row with no list item is skipped, and m_rows is indexed only when the item exists.
void BrowseTagWindow::showTick(int row) {
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  if (item)
    item->setIcon(0, tagIcon(m_rows[static_cast<std::size_t>(row)].ticked));
}

void BrowseTagWindow::toggleSelected() {
  // indexOfTopLevelItem gives -1 when no item is current.
  int row = m_list->indexOfTopLevelItem(m_list->currentItem());
  if (row < 0)
    return;
  m_rows[static_cast<std::size_t>(row)].ticked = !m_rows[static_cast<std::size_t>(row)].ticked;
  showTick(row);
}

void BrowseTagWindow::selectAll() {
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
    m_rows[static_cast<std::size_t>(row)].ticked = true;
    showTick(row);
  }
}

void BrowseTagWindow::selectNone() {
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
    m_rows[static_cast<std::size_t>(row)].ticked = false;
    showTick(row);
  }
}

void BrowseTagWindow::invert() {
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
    m_rows[static_cast<std::size_t>(row)].ticked = !m_rows[static_cast<std::size_t>(row)].ticked;
    showTick(row);
  }
}

// The window works on its own copy: ticking two rows and pressing Cancel returns false and leaves
// `rows` as they were.
bool BrowseTagWindow::run(QWidget* parent, const std::string& caption, std::vector<TagRow>& rows,
                          bool showSecond, QRect* place) {
  BrowseTagWindow w(caption, rows, showSecond, parent);
  if (parent)
    w.setFont(parent->font());
  // An invalid rectangle (the empty default) keeps the dialog's own size and place; keepOnScreen
  // pulls a restored place back into view.
  if (place && place->isValid()) {
    w.setGeometry(*place);
    keepOnScreen(w);
  }
  bool ok = w.exec() == QDialog::Accepted;
  // The place is recorded whether OK or Cancel ended the window.
  if (place)
    *place = w.geometry();
  if (ok)
    rows = w.rows();
  return ok;
}

} // namespace ptl

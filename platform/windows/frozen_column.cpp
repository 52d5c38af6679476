/*
 * Keeps one column of a table in place by laying a second table view over the list's left edge.
 * The second view shares the list's model and selection model and shows only that column. The
 * constructor ties the two views together: the column's width, vertical scrolling in both
 * directions, and clicks passed on as the list's own signals. refresh copies the list's settings
 * and columns. place sets the overlay's size and position, and the event filter calls it whenever
 * the list is resized or shown.
 */
#include "platform/windows/frozen_column.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace ptl {

FrozenColumn::FrozenColumn(QTableView* view, int column)
    : QObject(view), m_view(view), m_overlay(new QTableView(view)), m_column(column) {
  // The overlay's parent is the list, so it is deleted with the list.
  m_overlay->setObjectName(view->objectName() + ":FIXED");
  m_overlay->setFocusPolicy(Qt::NoFocus);
  m_overlay->verticalHeader()->hide();
  m_overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_overlay->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_overlay->setFrameShape(QFrame::NoFrame);
  m_overlay->setStyleSheet("QTableView { border-right: 1px solid palette(mid); }");
  // With the list's viewport stacked under the overlay, the scrolled cells cannot paint over the
  // fixed column.
  view->viewport()->stackUnder(m_overlay);
  view->installEventFilter(this);

  // Only a resize of the fixed column matters here: the overlay takes the new width, and place()
  // fits the overlay to it.
  connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) {
            if (logical != m_column)
              return;
            m_overlay->setColumnWidth(m_column, size);
            place();
          });
  // Both views scroll their rows together, whichever is wheeled.
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_overlay->verticalScrollBar(),
          &QScrollBar::setValue);
  // A scroll bar emits valueChanged only when its value actually changes, so the two connections
  // settle instead of echoing each other.
  connect(m_overlay->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(),
          &QScrollBar::setValue);
  // A click on the fixed column means what it means on the list.
  connect(m_overlay, &QTableView::doubleClicked, view,
          [this](const QModelIndex& index) { emit m_view->doubleClicked(index); });
  connect(m_overlay, &QTableView::pressed, view,
          [this](const QModelIndex& index) { emit m_view->pressed(index); });
  connect(m_overlay->horizontalHeader(), &QHeaderView::sectionClicked, view,
          [this](int logical) { emit m_view->horizontalHeader()->sectionClicked(logical); });
  refresh();
}

void FrozenColumn::refresh() {
  // setModel gives the overlay a new selection model, so the list's selection model is set after
  // it, and only when the model has changed.
  if (m_overlay->model() != m_view->model()) {
    m_overlay->setModel(m_view->model());
    m_overlay->setSelectionModel(m_view->selectionModel());
  }
  m_overlay->setItemDelegate(m_view->itemDelegate());
  m_overlay->setEditTriggers(m_view->editTriggers());
  m_overlay->setSelectionBehavior(m_view->selectionBehavior());
  m_overlay->setSelectionMode(m_view->selectionMode());
  m_overlay->setShowGrid(m_view->showGrid());
  m_overlay->setFont(m_view->font());
  // Under the overlay's style sheet its header (and the header's viewport, which it paints on)
  // does not follow the overlay's font by itself.
  m_overlay->horizontalHeader()->setFont(m_view->horizontalHeader()->font());
  m_overlay->horizontalHeader()->viewport()->setFont(m_view->horizontalHeader()->font());
  m_overlay->verticalHeader()->setDefaultSectionSize(
      m_view->verticalHeader()->defaultSectionSize());
  m_overlay->horizontalHeader()->setSectionsClickable(
      m_view->horizontalHeader()->sectionsClickable());
  const int columns = m_view->model() ? m_view->model()->columnCount() : 0;
  // Every column except the fixed one is hidden in the overlay.
  for (int c = 0; c < columns; ++c)
    m_overlay->setColumnHidden(c, c != m_column);
  if (m_column < columns)
    m_overlay->setColumnWidth(m_column, m_view->columnWidth(m_column));
  // The overlay is hidden when the column is hidden in the list or is out of range. For example,
  // with a 3-column model and m_column 3, nothing is shown.
  const bool shown = m_column < columns && !m_view->isColumnHidden(m_column);
  m_overlay->setVisible(shown);
  place();
}

bool FrozenColumn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    place();
  return QObject::eventFilter(watched, event);
}

void FrozenColumn::place() {
  const int frame = m_view->frameWidth();
  // The overlay starts after the frame and the vertical header. It is one column wide and as tall
  // as the header row plus the viewport.
  const int header = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
  m_overlay->setGeometry(header + frame, frame, m_view->columnWidth(m_column),
                         m_view->viewport()->height() + m_view->horizontalHeader()->height());
  // Its rows start where the list's do.
  m_overlay->horizontalHeader()->setFixedHeight(m_view->horizontalHeader()->height());
  // Copying the list's scroll position keeps the rows lined up after a resize or a change of
  // model.
  m_overlay->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

} // namespace ptl

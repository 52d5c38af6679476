/*
 * Sets up and runs the browse window's filter tools. When the window opens, setUpPanel makes a
 * hidden query-by-example panel, named so that queryPanelOf can find it, and puts it before the
 * last item of the window's vertical layout. It reapplies the window's filters whenever the panel
 * emits applied, and attaches a drag source to the list. Set Filter toggles the panel under the
 * query-by-example method and otherwise runs the typed-filter editor. Reset Filter clears
 * whichever filter is in force, then reapplies.
 */
#include "tablebrowser/browse/browse_filter_tools_windows.h"

#include "data/library_start_stop.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/session.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/filter/query_by_example_window.h"
#include "tablebrowser/filter/table_filter_window.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

namespace {

constexpr const char* kPanelName = "?QBEGROUP";

// Drags a cell of the list as "column;value", the text the panel makes a query row of.
class CellDragSource : public QObject {
public:
  // The view is the parent, so this object goes with it. The filter sits on the viewport because
  // mouse events are sent there, not to the view.
  CellDragSource(QTableView* view) : QObject(view), m_view(view) {
    view->viewport()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton) {
        m_start = e->position().toPoint();
        // Remembers the cell under the press. A press on empty space gives an invalid index, so no
        // drag starts from it.
        m_pressed = m_view->indexAt(m_start);
      }
    } else if (event->type() == QEvent::MouseMove && m_pressed.isValid()) {
      auto* e = static_cast<QMouseEvent*>(event);
      // A move shorter than the platform's drag distance is left to the view, so plain clicks and
      // selection still work.
      if (!(e->buttons() & Qt::LeftButton) ||
          (e->position().toPoint() - m_start).manhattanLength() < QApplication::startDragDistance())
        return false;
      QWidget* panel = m_view->window()->findChild<QWidget*>(kPanelName);
      // A drag starts only while the panel is shown; otherwise the view handles the move as usual.
      if (!panel || !panel->isVisible())
        return false;
      QString header =
          m_view->model()->headerData(m_pressed.column(), Qt::Horizontal).toString().trimmed();
      QString value = m_pressed.data(Qt::DisplayRole).toString().trimmed();
      // Cleared before exec, so one press starts at most one drag.
      m_pressed = QPersistentModelIndex();
      auto* mime = new QMimeData;
      mime->setText(header + ";" + value);
      auto* drag = new QDrag(m_view);
      drag->setMimeData(mime);
      // exec runs until the drop ends. Returning true keeps the view from handling this move as
      // well.
      drag->exec(Qt::CopyAction);
      return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      m_pressed = QPersistentModelIndex();
    }
    return false;
  }

private:
  QTableView* m_view;
  QPoint m_start;
  QPersistentModelIndex m_pressed;
};

IniManager& iniOf(TableBrowseWindow& w) {
  if (w.browser().INIMGR)
    return *w.browser().INIMGR;
  if (IniManager* ini = activeIniManager())
    return *ini;
  // A browse opened outside the program's libraries keeps its queries beside the data set.
  static IniManager own("./BrowseAnyTable.INI");
  return own;
}

void setUpPanel(TableBrowseWindow& w) {
  auto* panel =
      new QueryByExamplePanel(*w.browser().FILE, w.filters(), iniOf(w), w.browser().port(), &w);
  panel->setObjectName(kPanelName);
  panel->hide();
  // At the foot of the window, above the status line.
  if (auto* layout = qobject_cast<QVBoxLayout*>(w.layout()))
    layout->insertWidget(layout->count() - 1, panel);
  QObject::connect(panel, &QueryByExamplePanel::applied, &w, [&w] { w.applyFilters(); });
  // The view is its parent and owns it.
  new CellDragSource(w.view());
}

void setFilter(TableBrowseWindow& w) {
  if (w.filters().method() == FilterMethod::QueryByExample) {
    if (QueryByExamplePanel* panel = queryPanelOf(w))
      panel->setVisible(!panel->isVisible());
    return;
  }
  Session& session = w.file().session();
  if (editTypedFilter(session, *w.browser().FILE, w.file().name(), w.filters(), session.dataDir,
                      &w))
    w.applyFilters();
}

void resetFilter(TableBrowseWindow& w) {
  if (w.filters().method() == FilterMethod::QueryByExample) {
    if (QueryByExamplePanel* panel = queryPanelOf(w)) {
      panel->reset();
      panel->hide();
    } else {
      // With no panel, the query is cleared on the filters directly.
      w.filters().resetQuery();
    }
  } else {
    w.filters().resetTyped();
  }
  // Reached in every branch, so a reset always reloads the list.
  w.applyFilters();
}

} // namespace

QueryByExamplePanel* queryPanelOf(TableBrowseWindow& window) {
  return window.findChild<QueryByExamplePanel*>(kPanelName);
}

void registerFilterTools(BrowseTools& tools) {
  tools.addSetUp("?FILTER", setUpPanel);
  tools.add("?FILTER", setFilter);
  tools.add("?RESET", resetFilter);
}

} // namespace ptl

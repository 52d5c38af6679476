/*
 * Routes F1 and Help buttons to a single help viewer. installHelpHooks records the owner window
 * and a callable that names the help file, then installs one application-wide event filter. That
 * filter wires up the Help buttons of each procedure window as it shows, and maps F1 to a topic by
 * where it was pressed. helpViewer makes the viewer lazily under the owner; until installHelpHooks
 * has run it returns null and showHelp does nothing.
 */
#include "app/program_help.h"

#include "app/menu_table.h"
#include "platform/windows/procedure_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace ptl {

namespace {

// Empty until installHelpHooks sets it; showHelp then falls back to "Pastrel.Hlp".
std::function<std::string()>& helpFileSource() {
  static std::function<std::string()> source;
  return source;
}

// A QPointer turns null when the owner is destroyed, so no viewer is made after the frame is gone.
QPointer<QWidget>& helpOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

// Walks up the parent chain, so F1 on any child control finds the nearest enclosing procedure
// window.
ProcedureWindow* procedureWindowOf(QObject* o) {
  for (; o; o = o->parent())
    if (auto* w = qobject_cast<ProcedureWindow*>(o))
      return w;
  return nullptr;
}

// The topic of the highlighted entry of an open menu of the frame.
std::string menuTopic(QMenu* menu) {
  QAction* a = menu->activeAction();
  if (!a)
    return kMainTopic;
  // Submenu entries skip the table lookup. toInt clears `numbered` when the "ptlControl" property
  // is missing or not a number, so unnumbered actions fall through.
  if (a->menu() == nullptr) {
    bool numbered = false;
    int number = a->property("ptlControl").toInt(&numbered);
    if (const MenuItem* item = numbered ? findMenuItem(number) : nullptr)
      return menuItemTopic(*item);
  }
  if (menu->objectName() == "?LanguageMenu" || a->objectName().startsWith("?Language"))
    return "language";
  return kMainTopic;
}

// Watches the application's windows as they show and the F1 key.
class HelpHooks : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* w = qobject_cast<ProcedureWindow*>(watched))
        connectHelpButtons(w);
      return false;
    }
    // The F1 cases are tried in order: an open menu, then a procedure window, then the owner
    // frame's main topic, then the viewer itself. Returning true consumes the key.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
      return false;
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      showHelp(menuTopic(menu));
      return true;
    }
    if (auto* w = procedureWindowOf(watched)) {
      showHelp(windowTopics(w->identity()));
      return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && helpOwner() && widget->window() == helpOwner().data()) {
      showHelp(kMainTopic);
      return true;
    }
    if (widget && widget->window() == helpViewer()) {
      showHelp(kHowToUseHelpTopic);
      return true;
    }
    return false;
  }

private:
  static void connectHelpButtons(ProcedureWindow* w) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      // Show fires on every showing, so the property marks a button already connected and stops
      // duplicate handlers.
      if (b->objectName().compare("?Help", Qt::CaseInsensitive) != 0 ||
          b->property("ptlHelpConnected").toBool())
        continue;
      b->setProperty("ptlHelpConnected", true);
      QPointer<ProcedureWindow> window(w);
      QObject::connect(b, &QAbstractButton::clicked, b, [window] {
        if (window)
          showHelp(windowTopics(window->identity()));
      });
    }
  }
};

} // namespace

HelpViewer* helpViewer() {
  static QPointer<HelpViewer> viewer;
  if (!viewer && helpOwner()) {
    // A window of its own, owned by the frame so it ends with it.
    viewer = new HelpViewer(helpOwner());
    // Makes the viewer a top-level window even though it has a parent.
    viewer->setWindowFlag(Qt::Window);
  }
  return viewer;
}

void showHelp(const std::vector<std::string>& topics) {
  HelpViewer* v = helpViewer();
  if (!v)
    return;
  v->showTopics(helpFileSource() ? helpFileSource()() : std::string("Pastrel.Hlp"), topics);
  v->show();
  v->raise();
  v->activateWindow();
}

void showHelp(const std::string& topic) {
  showHelp(std::vector<std::string>{topic});
}

void installHelpHooks(QWidget* owner, std::function<std::string()> helpFile) {
  helpOwner() = owner;
  helpFileSource() = std::move(helpFile);
  static QPointer<HelpHooks> hooks;
  if (!hooks) {
    // The filter is made once, even if installHelpHooks is called again; later calls only replace
    // the owner and the file source.
    hooks = new HelpHooks(qApp);
    qApp->installEventFilter(hooks);
  }
}

} // namespace ptl

/*
 * Adapts a Qt widget tree to the numbering the translator works on. The constructor walks the
 * window once. The window itself becomes control 0, and its child widgets are classified depth
 * first into m_controls, numbered 1 and up by position. The actions of a menu bar that is a direct
 * child go into m_menus and are read as -1, -2 and so on. Each Control records a Kind, which
 * decides which Qt property the text, message, tip and format accessors read and write.
 * translateWindow and translateFrame build this view and hand it to a temporary PROTAALCLASS.
 */
#include "ui/translator_windows.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace ptl {

namespace {

std::string str(const QString& s) {
  return s.toStdString();
}
QString qstr(const std::string& s) {
  return QString::fromStdString(s);
}

// An action shows its text as its tip until it is given one: such a tip is not a design text.
std::string explicitTip(const QAction* a) {
  // Rebuilds the tool tip Qt derives from an action's text: "&Open..." becomes "Open". A tool tip
  // equal to that reads as empty, even one set explicitly.
  QString derived = a->text();
  derived.remove(QLatin1Char('&'));
  if (derived.endsWith(QLatin1String("...")))
    derived.chop(3);
  else if (derived.endsWith(QChar(0x2026)))
    derived.chop(1);
  return a->toolTip() == derived ? std::string() : str(a->toolTip());
}

// Only table and tree views have a horizontal header to take column names from; every other object
// gives null.
QHeaderView* columnHeader(QObject* o) {
  if (auto* t = qobject_cast<QTableView*>(o))
    return t->horizontalHeader();
  if (auto* t = qobject_cast<QTreeView*>(o))
    return t->header();
  return nullptr;
}

// The list whose column headers a list-type control shows: its own, or a drop list's popup.
QAbstractItemView* headedList(QObject* o) {
  if (auto* c = qobject_cast<QComboBox*>(o))
    o = c->view();
  // Returns null when neither the control nor its popup has column headers. In that case format
  // and setFormat do nothing for a plain list or combo.
  return columnHeader(o) ? static_cast<QAbstractItemView*>(o) : nullptr;
}

} // namespace

// A null window gives an empty view in which every number reads as type 0. The order of steps
// fixes the numbering: the window first, then its widgets, then the entries of a menu bar that is
// a direct child.
QtWindowControls::QtWindowControls(QWidget* window) {
  if (!window)
    return;
  add(qobject_cast<QMainWindow*>(window) ? ControlType::Application : ControlType::Window,
      Kind::Window, window);
  collect(window);
  if (auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
    collectMenu(bar);
}

// Actions are the only kind kept apart. The action at m_menus index k answers to number -(k + 1).
void QtWindowControls::add(LONG type, Kind kind, QObject* object, int tab) {
  Control c{type, kind, object, tab};
  if (kind == Kind::Action)
    m_menus.push_back(c);
  else
    m_controls.push_back(c);
}

// Children that are windows of their own, such as dialogs parented here, are not walked. The rest
// are visited in Qt's child order, which sets their numbers.
void QtWindowControls::collect(QWidget* parent) {
  if (!parent)
    return;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow())
      visit(w);
  }
}

// The order of checks matters. The headings property wins over any widget class. Text edits and
// item views are QAbstractScrollArea subclasses, so they are matched before the catch-all Custom
// branch, and QMdiArea is excluded before it for the same reason.
void QtWindowControls::visit(QWidget* w) {
  namespace T = ControlType;
  // Qt names the parts it builds into composite widgets "qt_...": they are not our controls.
  if (w->objectName().startsWith(QLatin1String("qt_")))
    return;
  // Menu bars are skipped here because the constructor collects the window's direct menu bar into
  // the menu entries. Status bars, MDI areas, scroll bars, size grips and rubber bands get no
  // number.
  if (qobject_cast<QMenuBar*>(w) || qobject_cast<QStatusBar*>(w) || qobject_cast<QMdiArea*>(w) ||
      qobject_cast<QScrollBar*>(w) || qobject_cast<QSizeGrip*>(w) || qobject_cast<QRubberBand*>(w))
    return;
  if (w->property(kHeadingsProperty).isValid()) {
    add(T::List, Kind::Headings, w);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    // A label with a buddy becomes a prompt; one without a buddy becomes a plain string.
    add(l->buddy() ? T::Prompt : T::String, Kind::Label, w);
  } else if (auto* b = qobject_cast<QToolButton*>(w)) {
    // A tool button that shows an action keeps its texts on that action, and ActionButton reads
    // them there.
    add(T::Button, b->defaultAction() ? Kind::ActionButton : Kind::Button, w);
  } else if (qobject_cast<QCheckBox*>(w)) {
    add(T::Check, Kind::Button, w);
  } else if (qobject_cast<QRadioButton*>(w)) {
    add(T::Radio, Kind::Button, w);
  } else if (qobject_cast<QPushButton*>(w)) {
    add(T::Button, Kind::Button, w);
  } else if (qobject_cast<QGroupBox*>(w)) {
    // The group box is numbered before the controls inside it.
    add(T::Group, Kind::Group, w);
    collect(w);
  } else if (qobject_cast<QLineEdit*>(w)) {
    add(T::Entry, Kind::LineEdit, w);
  } else if (qobject_cast<QTextEdit*>(w)) {
    add(T::Text, Kind::TextEdit, w);
  } else if (qobject_cast<QPlainTextEdit*>(w)) {
    add(T::Text, Kind::PlainTextEdit, w);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    add(c->isEditable() ? T::DropCombo : T::DropList, Kind::Combo, w);
  } else if (qobject_cast<QAbstractItemView*>(w)) {
    add(T::List, Kind::ItemView, w);
  } else if (qobject_cast<QAbstractSpinBox*>(w)) {
    add(T::Spin, Kind::Plain, w);
  } else if (qobject_cast<QProgressBar*>(w)) {
    add(T::Progress, Kind::Plain, w);
  } else if (qobject_cast<QAbstractSlider*>(w)) {
    add(T::Slider, Kind::Plain, w);
  } else if (auto* tw = qobject_cast<QTabWidget*>(w)) {
    add(T::Sheet, Kind::Plain, w);
    // Each tab is numbered right after the sheet and is followed by its page's controls before the
    // next tab: tab, its controls, next tab, and so on.
    for (int i = 0; i < tw->count(); ++i) {
      add(T::Tab, Kind::TabWidgetTab, w, i);
      collect(tw->widget(i));
    }
  } else if (auto* tb = qobject_cast<QTabBar*>(w)) {
    // A bare tab bar has no pages, so only its tabs are numbered.
    add(T::Sheet, Kind::Plain, w);
    for (int i = 0; i < tb->count(); ++i)
      add(T::Tab, Kind::TabBarTab, w, i);
  } else if (qobject_cast<QToolBar*>(w)) {
    // The toolbar's children are walked too, so a tool button for an action gets a number of its
    // own.
    add(T::Toolbar, Kind::ToolBar, w);
    collect(w);
  } else if (auto* sa = qobject_cast<QScrollArea*>(w)) {
    // Only what scrolls is ours; the viewport and scroll bars are the area's own.
    if (sa->widget())
      visit(sa->widget());
  } else if (qobject_cast<QCalendarWidget*>(w) || qobject_cast<QAbstractScrollArea*>(w)) {
    add(T::Custom, Kind::Plain, w);
  } else {
    // A plain container: its controls count, it does not.
    collect(w);
  }
}

// Depth first: a submenu's entry is numbered, then its own entries, before the next entry of the
// parent menu. Separators are actions too and get an Item number.
void QtWindowControls::collectMenu(QWidget* menu) {
  for (QAction* a : menu->actions()) {
    if (QMenu* sub = a->menu()) {
      add(ControlType::Menu, Kind::Action, a);
      collectMenu(sub);
    } else {
      add(ControlType::Item, Kind::Action, a);
    }
  }
}

// Non-negative numbers index m_controls directly, and -1 is m_menus[0]. A number out of range, or
// a control whose object now reads null, gives null, and every accessor then answers as for type 0
// with blank texts.
const QtWindowControls::Control* QtWindowControls::find(LONG control) const {
  const Control* c = nullptr;
  if (control >= 0 && control < static_cast<LONG>(m_controls.size()))
    c = &m_controls[static_cast<std::size_t>(control)];
  else if (control < 0 && -control <= static_cast<LONG>(m_menus.size()))
    c = &m_menus[static_cast<std::size_t>(-control - 1)];
  return c && c->object ? c : nullptr;
}

QObject* QtWindowControls::object(LONG control) const {
  const Control* c = find(control);
  return c ? c->object.data() : nullptr;
}

LONG QtWindowControls::type(LONG control) const {
  const Control* c = find(control);
  return c ? c->type : 0;
}

std::string QtWindowControls::text(LONG control) const {
  const Control* c = find(control);
  if (!c)
    return {};
  QObject* o = c->object;
  switch (c->kind) {
  case Kind::Window:
  case Kind::ToolBar:
    return str(static_cast<QWidget*>(o)->windowTitle());
  case Kind::Label:
    return str(static_cast<QLabel*>(o)->text());
  case Kind::Button:
    return str(static_cast<QAbstractButton*>(o)->text());
  case Kind::ActionButton:
    return str(static_cast<QToolButton*>(o)->defaultAction()->text());
  case Kind::Group:
    return str(static_cast<QGroupBox*>(o)->title());
  // For edits, the placeholder counts as the design text, never what the user typed.
  case Kind::LineEdit:
    return str(static_cast<QLineEdit*>(o)->placeholderText());
  case Kind::TextEdit:
    return str(static_cast<QTextEdit*>(o)->placeholderText());
  case Kind::PlainTextEdit:
    return str(static_cast<QPlainTextEdit*>(o)->placeholderText());
  case Kind::TabWidgetTab:
    return str(static_cast<QTabWidget*>(o)->tabText(c->tab));
  case Kind::TabBarTab:
    return str(static_cast<QTabBar*>(o)->tabText(c->tab));
  case Kind::Action:
    return str(static_cast<QAction*>(o)->text());
  // Item views, combos, heading controls and plain controls have no text of their own; list
  // headers are carried through format instead.
  case Kind::ItemView:
  case Kind::Combo:
  case Kind::Headings:
  case Kind::Plain:
    break;
  }
  return {};
}

void QtWindowControls::setText(LONG control, const std::string& text) {
  const Control* c = find(control);
  if (!c)
    return;
  QObject* o = c->object;
  const QString t = qstr(text);
  switch (c->kind) {
  case Kind::Window:
  case Kind::ToolBar:
    static_cast<QWidget*>(o)->setWindowTitle(t);
    break;
  case Kind::Label:
    static_cast<QLabel*>(o)->setText(t);
    break;
  case Kind::Button:
    static_cast<QAbstractButton*>(o)->setText(t);
    break;
  case Kind::ActionButton:
    static_cast<QToolButton*>(o)->defaultAction()->setText(t);
    break;
  case Kind::Group:
    static_cast<QGroupBox*>(o)->setTitle(t);
    break;
  case Kind::LineEdit:
    static_cast<QLineEdit*>(o)->setPlaceholderText(t);
    break;
  case Kind::TextEdit:
    static_cast<QTextEdit*>(o)->setPlaceholderText(t);
    break;
  case Kind::PlainTextEdit:
    static_cast<QPlainTextEdit*>(o)->setPlaceholderText(t);
    break;
  case Kind::TabWidgetTab:
    static_cast<QTabWidget*>(o)->setTabText(c->tab, t);
    break;
  case Kind::TabBarTab:
    static_cast<QTabBar*>(o)->setTabText(c->tab, t);
    break;
  case Kind::Action:
    static_cast<QAction*>(o)->setText(t);
    break;
  case Kind::ItemView:
  case Kind::Combo:
  case Kind::Headings:
  case Kind::Plain:
    break;
  }
}

std::string QtWindowControls::message(LONG control) const {
  const Control* c = find(control);
  if (!c)
    return {};
  switch (c->kind) {
  // A tool button for an action reads the action's status tip, not the button's own.
  case Kind::ActionButton:
    return str(static_cast<QToolButton*>(c->object.data())->defaultAction()->statusTip());
  case Kind::Action:
    return str(static_cast<QAction*>(c->object.data())->statusTip());
  // A tab's message is the status tip of its page. A tab bar's tab has no message, and setMessage
  // ignores it.
  case Kind::TabWidgetTab: {
    QWidget* page = static_cast<QTabWidget*>(c->object.data())->widget(c->tab);
    return page ? str(page->statusTip()) : std::string();
  }
  case Kind::TabBarTab:
    return {};
  default:
    // Every other kind is a widget, the window and toolbars included, and uses its own status tip.
    return str(static_cast<QWidget*>(c->object.data())->statusTip());
  }
}

void QtWindowControls::setMessage(LONG control, const std::string& message) {
  const Control* c = find(control);
  if (!c)
    return;
  const QString m = qstr(message);
  switch (c->kind) {
  case Kind::ActionButton:
    static_cast<QToolButton*>(c->object.data())->defaultAction()->setStatusTip(m);
    break;
  case Kind::Action:
    static_cast<QAction*>(c->object.data())->setStatusTip(m);
    break;
  case Kind::TabWidgetTab:
    if (QWidget* page = static_cast<QTabWidget*>(c->object.data())->widget(c->tab))
      page->setStatusTip(m);
    break;
  case Kind::TabBarTab:
    break;
  default:
    static_cast<QWidget*>(c->object.data())->setStatusTip(m);
    break;
  }
}

std::string QtWindowControls::tip(LONG control) const {
  const Control* c = find(control);
  if (!c)
    return {};
  switch (c->kind) {
  case Kind::ActionButton:
    return explicitTip(static_cast<QToolButton*>(c->object.data())->defaultAction());
  case Kind::Action:
    return explicitTip(static_cast<QAction*>(c->object.data()));
  case Kind::TabWidgetTab:
    return str(static_cast<QTabWidget*>(c->object.data())->tabToolTip(c->tab));
  case Kind::TabBarTab:
    return str(static_cast<QTabBar*>(c->object.data())->tabToolTip(c->tab));
  default:
    return str(static_cast<QWidget*>(c->object.data())->toolTip());
  }
}

void QtWindowControls::setTip(LONG control, const std::string& tip) {
  const Control* c = find(control);
  if (!c)
    return;
  const QString t = qstr(tip);
  switch (c->kind) {
  case Kind::ActionButton:
    static_cast<QToolButton*>(c->object.data())->defaultAction()->setToolTip(t);
    break;
  case Kind::Action:
    static_cast<QAction*>(c->object.data())->setToolTip(t);
    break;
  case Kind::TabWidgetTab:
    static_cast<QTabWidget*>(c->object.data())->setTabToolTip(c->tab, t);
    break;
  case Kind::TabBarTab:
    static_cast<QTabBar*>(c->object.data())->setTabToolTip(c->tab, t);
    break;
  default:
    static_cast<QWidget*>(c->object.data())->setToolTip(t);
    break;
  }
}

std::string QtWindowControls::format(LONG control) const {
  const Control* c = find(control);
  // A heading control keeps its headings in a string-list property. Each heading becomes one "~h~"
  // pair, so Name and Age give "~Name~~Age~", the form formatHeaders reads.
  if (c && c->kind == Kind::Headings) {
    std::string f;
    for (const QString& h : c->object->property(kHeadingsProperty).toStringList())
      f += "~" + str(h) + "~";
    return f;
  }
  if (!c || (c->kind != Kind::ItemView && c->kind != Kind::Combo))
    return {};
  QAbstractItemView* list = headedList(c->object);
  QAbstractItemModel* model = list ? list->model() : nullptr;
  if (!model)
    return {};
  std::string f;
  // Gives one "~h~" pair per model column, taken from the header's display text; empty headers are
  // included.
  for (int i = 0; i < model->columnCount(); ++i)
    f += "~" + str(model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString()) + "~";
  return f;
}

void QtWindowControls::setFormat(LONG control, const std::string& format) {
  const Control* c = find(control);
  if (c && c->kind == Kind::Headings) {
    QStringList headings;
    for (const std::string& h : formatHeaders(format))
      headings << qstr(h);
    c->object->setProperty(kHeadingsProperty, headings);
    // update() schedules a repaint so that the new headings show.
    static_cast<QWidget*>(c->object.data())->update();
    return;
  }
  if (!c || (c->kind != Kind::ItemView && c->kind != Kind::Combo))
    return;
  QAbstractItemView* list = headedList(c->object);
  QAbstractItemModel* model = list ? list->model() : nullptr;
  if (!model)
    return;
  const std::vector<std::string> headers = formatHeaders(format);
  // Headers beyond the model's columns are ignored, and columns beyond the headers keep their own.
  const int n = std::min(model->columnCount(), static_cast<int>(headers.size()));
  for (int i = 0; i < n; ++i) {
    const QString h = qstr(headers[static_cast<std::size_t>(i)]);
    // Only headers that differ are written, so columns that are already right are left untouched.
    if (model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() != h)
      model->setHeaderData(i, Qt::Horizontal, h, Qt::DisplayRole);
  }
}

void translateWindow(QWidget* window, const std::string& structure, const std::string& procedure,
                     const std::string& application, SHORT language) {
  // A temporary view and a temporary translator are enough: the view is built fresh from the
  // widgets, and the translator's state lives in LanguageFile::instance().
  QtWindowControls controls(window);
  PROTAALCLASS().VERTAALSTRUKTUUR(controls, structure, procedure, application,
                                  controls.lastControl(), language);
}

void translateFrame(QWidget* frame, const std::string& structure, const std::string& procedure,
                    const std::string& application, SHORT language) {
  QtWindowControls controls(frame);
  // Passes lowestMenu() as the last control instead of lastControl(). When that value is below 1,
  // captureControls walks from 0 down through the menu entries and leaves the other controls out.
  PROTAALCLASS().VERTAALSTRUKTUUR(controls, structure, procedure, application,
                                  controls.lowestMenu(), language);
}

void translateOpenedWindow(QWidget* window, const std::string& structure,
                           const std::string& procedure, const std::string& application) {
  translateWindow(window, structure, procedure, application, 0);
}

} // namespace ptl

#pragma once
// The translator over Qt windows. A window's controls are numbered in the order its widgets were
// created (the object tree, depth first): 0 is the window, then each control; a tab page's
// controls follow their tab, a group box's follow the box. Widgets that hold no text of the design
// (plain containers, Qt's own parts of a composite widget, other windows, the workspace of a
// frame) are not numbered. The entries of the window's menu bar are numbered -1, -2 ... in menu
// order, each menu before its items.
//
// Texts map as: the window's title; a label's, button's or action's text; a group box's title; an
// entry field's placeholder; a tab's text. The status-bar message is the statusTip, the tip the
// toolTip; a list's column format holds its model's horizontal headers. The control types are in
// control_types.h.

#include "platform/windows/column_strips.h" // kHeadingsProperty: headings drawn by a widget
#include "ui/control_types.h"
#include "ui/translator.h"

#include <QPointer>
#include <string>
#include <vector>

class QAction;
class QObject;
class QWidget;

namespace ptl {

class QtWindowControls : public WindowControls {
public:
  explicit QtWindowControls(QWidget* window);

  // The highest control number (0 when the window has no controls).
  LONG lastControl() const { return static_cast<LONG>(m_controls.size()) - 1; }
  // The lowest menu number (0 when the window has no menu bar).
  LONG lowestMenu() const { return -static_cast<LONG>(m_menus.size()); }
  // The widget or action behind a number, for tests and diagnostics.
  QObject* object(LONG control) const;

  LONG type(LONG control) const override;
  std::string text(LONG control) const override;
  void setText(LONG control, const std::string& text) override;
  std::string message(LONG control) const override;
  void setMessage(LONG control, const std::string& message) override;
  std::string tip(LONG control) const override;
  void setTip(LONG control, const std::string& tip) override;
  std::string format(LONG control) const override;
  void setFormat(LONG control, const std::string& format) override;

private:
  enum class Kind {
    Window,
    Label,
    Button,
    ActionButton,
    Group,
    LineEdit,
    TextEdit,
    PlainTextEdit,
    ItemView,
    Combo,    // a drop list: its popup list may have column headers
    Headings, // headings drawn by a widget of our own (kHeadingsProperty)
    Plain,    // a control without a text of its own
    ToolBar,
    TabWidgetTab,
    TabBarTab,
    Action,
  };
  struct Control {
    LONG type = 0;
    Kind kind = Kind::Plain;
    QPointer<QObject> object;
    int tab = -1;
  };

  void collect(QWidget* parent);
  void visit(QWidget* w);
  void collectMenu(QWidget* menu);
  void add(LONG type, Kind kind, QObject* object, int tab = -1);
  const Control* find(LONG control) const;

  std::vector<Control> m_controls; // 0 up
  std::vector<Control> m_menus;    // -1 down
};

// Translates (or records) a window with its controls from 1 up; its menus are left alone.
void translateWindow(QWidget* window, const std::string& structure, const std::string& procedure,
                     const std::string& application, SHORT language = 0);
// Translates (or records) a frame: the frame itself and its menu bar, 0 down to its lowest menu.
void translateFrame(QWidget* frame, const std::string& structure, const std::string& procedure,
                    const std::string& application, SHORT language = 0);
// What every window calls when it opens (install it as windowServices().translate).
void translateOpenedWindow(QWidget* window, const std::string& structure,
                           const std::string& procedure, const std::string& application);

} // namespace ptl

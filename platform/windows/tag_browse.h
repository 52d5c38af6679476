#pragma once
// A list whose rows are tagged with the tag byte of its file, by its buttons and by the mouse.

#include "platform/windows/column_strips.h"
#include "platform/windows/select_browse.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

class QTableView;

namespace ptl {

// The mouse of a tag list: a left double click tags the row under it (Tag one); a right double
// click removes all; a single right click tags all, once the double-click interval has passed
// without a second click, so that one gesture does one thing. The list opens no context menu.
class TagListMouse : public QObject {
public:
  TagListMouse(QTableView* list, std::function<void()> tagOne, std::function<void()> tagAll,
               std::function<void()> removeAll);
  // Forgets a right click still waiting (the window is closing or tagged otherwise).
  void stop() { m_rightClick.stop(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QTableView* m_list;
  std::function<void()> m_tagOne, m_tagAll, m_removeAll;
  QTimer m_rightClick;
  bool m_skipRelease = false; // the release that ends a right double click
};

// How a tag list looks: its three buttons (tag one, tag all, remove all: texts and names), the
// names of its list and of its Close button, the pictures on its buttons, the column that shows
// each row's flag and the one that takes the spare width.
struct TagListShape {
  struct Button {
    const char* text;
    const char* name;
  };
  Button one, all, none;
  const char* listName = nullptr;  // null: the list keeps its name
  const char* closeName = nullptr; // null: Close keeps its name
  bool tickAndCross = true;        // the tick on the tag buttons and Close, the cross on remove
  int flagColumn = -1;             // the column showing the flag, -1 for none ...
  int flagField = -1;              // ... and the field holding it
  int stretchColumn = -1;          // -1: the last column takes the spare width
  std::vector<ColumnGroups::Group> columnGroups = {};
};

// The usual tag list: "Tag one", "Tag all" and "Remove all" named ?TAGONE, ?TAGALL and ?REMALL,
// the list named ?LIST and Close ?FINISHED, each row's flag (`flagField`) shown in `flagColumn` and
// the description in `stretchColumn` taking the spare width.
TagListShape finishedTagShape(int flagColumn, int flagField, int stretchColumn);

struct TagActions {
  std::function<void()> one, all, none;
};

// A list whose rows are tagged: the mouse gestures above; with Select hidden, Enter neither selects
// nor changes a row.
class TagBrowseWindow : public SelectBrowseWindow {
  Q_OBJECT

public:
  using SelectBrowseWindow::SelectBrowseWindow;

  // The list is built after this shape, its buttons and gestures starting `actions`.
  void setTagList(TagListShape shape, TagActions actions) {
    m_shape = std::move(shape);
    m_actions = std::move(actions);
  }

protected:
  // Builds the list, then its tag buttons and gestures after the shape; the window is fitted to
  // what it shows.
  bool init() override;
  // A window's own controls, added after the tag buttons and before the window is fitted.
  virtual void addOwnControls() {}

  // The list's gestures start these actions; called once the list is built.
  void watchMouse(std::function<void()> tagOne, std::function<void()> tagAll,
                  std::function<void()> removeAll);
  // A right click still waiting is forgotten: the list was tagged otherwise.
  void forgetRightClick();
  // Tags through `tag` the record of the current row, under the wait cursor; nothing without one.
  void tagCurrent(const std::function<void(const void* record)>& tag);
  // Tags the whole list through `tag` (all or none), under the wait cursor, a right click still
  // waiting forgotten.
  void tagWhole(const std::function<void()>& tag);
  void kill() override;

private:
  TagListMouse* m_mouse = nullptr;
  std::optional<TagListShape> m_shape;
  TagActions m_actions;
};

} // namespace ptl

#pragma once
// A list whose rows are tagged with the tag byte of its file, by its buttons and by the mouse.

#include "platform/windows/select_browse.h"

#include <QObject>
#include <QTimer>
#include <functional>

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

// A list whose rows are tagged: the mouse gestures above; with Select hidden, Enter neither selects
// nor changes a row.
class TagBrowseWindow : public SelectBrowseWindow {
  Q_OBJECT

public:
  using SelectBrowseWindow::SelectBrowseWindow;

protected:
  // The list's gestures start these actions; called once the list is built.
  void watchMouse(std::function<void()> tagOne, std::function<void()> tagAll,
                  std::function<void()> removeAll);
  // A right click still waiting is forgotten: the list was tagged otherwise.
  void forgetRightClick();
  void kill() override;

private:
  TagListMouse* m_mouse = nullptr;
};

} // namespace ptl

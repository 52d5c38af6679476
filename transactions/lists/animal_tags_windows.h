#pragma once
// The animal tag list: a tab for each way of tagging (animal_tags.h), with the buttons of its
// tab on a page under the tabs, and the list's own mouse gestures.

#include "platform/windows/tag_browse.h"
#include "transactions/lists/animal_tags.h"

#include <QIcon>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

class QStackedWidget;
class QTableView;

namespace ptl {

class ProcedureRegistry;

class AnimalTagWindow : public TagBrowseWindow {
  Q_OBJECT

public:
  explicit AnimalTagWindow(Session& session);

  AnimalTagTab tab() const;
  // The buttons' actions.
  void tagByTab();
  void removeAll();
  void tagOne();
  // Shows the tags as the clerk keeps them now.
  void showOwnTags();
  // Picks the current tab's row with its picker ("Select &camp" and the like).
  void pick();

protected:
  bool init() override;

private:
  void tabChanged(int tab);

  AnimalTags m_tags;
  QStackedWidget* m_pages = nullptr;
};

std::unique_ptr<AnimalTagWindow> makeSelectAnimalsWindow(Session& session);

// The procedure: runs the window on the caller's session; the response is left in the session.
void SELECTANIMALS(Session& session);

// Adds SELECTANIMALS and the transaction-type tag list and pickers (TRTYPES, SELECTMONTHS,
// SELECTTRANTYPE).
void registerTagListProcedures(ProcedureRegistry& registry);

} // namespace ptl

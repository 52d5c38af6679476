#pragma once
// The animal tag list: the user marks the animals in the herd that a following group posting or
// report acts on - one by one, all of them, or those of one camp, purchase group, breed or sale
// site. The mark is A01:Checked in the animal records; nothing else is handed back, so a caller
// relies only on the flags as the window leaves them.

#include "platform/windows/tag_browse.h"
#include "platform/windows/tag_list.h"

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

// The tabs of the tag list, in window order; each decides what a bulk tag takes.
enum class AnimalTagTab { AnimalCode = 0, Camp, PurchaseGroup, Breed, SaleSite };

// What a bulk tag compares the animals with: the row the tab's picker left behind.
struct AnimalTagChoice {
  AnimalTagTab tab = AnimalTagTab::AnimalCode;
  std::string code; // the camp, breed or sale-site code (blank when none was picked)
  ULONG group = 0;  // the purchase group
};

// The tagging of animals, without a window.
class AnimalTags {
public:
  explicit AnimalTags(Session& session);

  // Replaces the selection of the herd by the choice: every animal in the herd is tagged when it
  // matches (all of them on the AnimalCode tab) and untagged otherwise; animals out of the herd
  // keep their flags. One transaction: all are written or, after a reported failure, none.
  Level tagBy(const AnimalTagChoice& choice);
  // Clears the flag of every animal, in the herd or not, in one transaction.
  Level removeAll();
  // Turns over the stored flag of one animal, read afresh by its code: 1 unless it was 1, then 0.
  // Returns the new flag, or -1 when the animal could not be read or written.
  int tagOne(const std::string& animalCode);

private:
  Session& m_session;
  TagList m_tags;
};

// The choice of a tab from the picker buffers of the session (FLC10, FLB10, FLR01, FLS01).
AnimalTagChoice tagChoiceFromBuffers(Session& session, AnimalTagTab tab);
// The window's title for a tab from those buffers: after a pick, or after the tab was changed
// (the two differ a little, on the breed tab and for purchase group 0).
std::string animalTagTitle(Session& session, AnimalTagTab tab, bool afterPick);

// ---- shared by the tag lists of this library ----

// ---- the window ----

class AnimalTagWindow : public TagBrowseWindow {
  Q_OBJECT

public:
  explicit AnimalTagWindow(Session& session);

  AnimalTagTab tab() const;
  // The buttons' actions.
  void tagByTab();
  void removeAll();
  void tagOne();
  // Picks the current tab's row with its picker ("Select &camp" and the like).
  void pick();

protected:
  bool init() override;

private:
  void tabChanged(int tab);
  // Reads the list again from the top of the tab's order, after a pick changed its range.
  void rereadFromTop();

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

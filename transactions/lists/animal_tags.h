#pragma once
// The tagging of animals: the user marks the animals in the herd that a following group posting or
// report acts on - one by one, all of them, or those of one camp, purchase group, breed or sale
// site. The marks are the clerk's own (data/animal_selection.h), each change written to A01:Checked
// in the animal records too; nothing else is handed back, so a caller relies only on the tags as
// the tag list leaves them. The tag list is in animal_tags_windows.h.

#include "data/tag_flags.h"
#include "platform/framework/session.h"

#include <string>

namespace ptl {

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
  // keep their flags. One transaction: all are written or, after a failure (for the window to
  // show), none.
  FilePosting tagBy(const AnimalTagChoice& choice);
  // Clears the flag of every animal, in the herd or not, in one transaction.
  FilePosting removeAll();
  // Turns over the tag of one animal, read afresh by its code: 1 unless it was tagged, then 0 (the
  // clerk's own tag when the program keeps them, else the stored flag).
  // The new flag goes with the result; an animal gone since the list was read is refused without
  // a word, one that could not be read or written failed (its manager has said why).
  TagToggle tagOne(const std::string& animalCode);

private:
  Session& m_session;
  TagFlags m_tags;
};

// The choice of a tab from the picker buffers of the session (FLC10, FLB10, FLR01, FLS01).
AnimalTagChoice tagChoiceFromBuffers(Session& session, AnimalTagTab tab);
// The window's title for a tab from those buffers: after a pick, or after the tab was changed
// (the two differ a little, on the breed tab and for purchase group 0).
std::string animalTagTitle(Session& session, AnimalTagTab tab, bool afterPick);

} // namespace ptl

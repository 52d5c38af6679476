/*
 * Tags herd animals on a session in three ways: in bulk by a tab's choice, all cleared at once, or
 * one animal turned over. Each way writes the Checked flag through a TagFlags over FLA01 and
 * brings the clerk's own selection in line only after the write posted. tagChoiceFromBuffers and
 * animalTagTitle read the same picker buffers (FLC10, FLB10, FLR01, FLS01), one to build the
 * choice and the other to build the window title.
 */
#include "transactions/lists/animal_tags.h"

#include "data/animal_selection.h"
#include "data/dictionary.h"
#include "transactions/posting/field_codes.h"

namespace ptl {

AnimalTags::AnimalTags(Session& session)
    : m_session(session), m_tags(session.access<FLA01>(), FLA01::desc().fieldIndex("Checked")) {}

namespace {

// The AnimalCode tab takes every animal, and the other tabs compare one field with the pick. For
// example, a Camp choice "C1" takes an animal in camp C1 and passes over one in C2.
bool matches(const AnimalTagChoice& choice, const FLA01& animal) {
  switch (choice.tab) {
  case AnimalTagTab::AnimalCode:
    return true;
  case AnimalTagTab::Camp:
    return animal.CampCode.str() == choice.code;
  case AnimalTagTab::PurchaseGroup:
    return animal.PurchaseGroup == choice.group;
  case AnimalTagTab::Breed:
    return animal.Breedcode.str() == choice.code;
  case AnimalTagTab::SaleSite:
    return animal.SaleSiteCode.str() == choice.code;
  }
  // Reached only for a tab value outside the enum, so no animal matches.
  return false;
}

} // namespace

// Each change is written to the stored tags too (what the next start finds), and the clerk's own
// selection follows once it landed.
FilePosting AnimalTags::tagBy(const AnimalTagChoice& choice) {
  std::vector<std::string> tagged, untagged;
  const FilePosting written =
      m_tags.setEach([&](const void* record) -> std::optional<BYTE> {
        const auto& animal = *static_cast<const FLA01*>(record);
        if (animal.Status != kInHerd)
          return std::nullopt;
        const bool tag = matches(choice, animal);
        (tag ? tagged : untagged).push_back(animal.AnimalCode.str());
        return tag ? 1 : 0;
      });
  // A failed transaction writes nothing, so the selection is left unchanged too.
  if (written.posting.isPosted()) {
    followTags(m_session, tagged, true);
    followTags(m_session, untagged, false);
  }
  return written;
}

FilePosting AnimalTags::removeAll() {
  const FilePosting written = m_tags.setAll(0);
  // After the posted clear, the selection is handed an empty list.
  if (written.posting.isPosted())
    followTagsOnly(m_session, {});
  return written;
}

TagToggle AnimalTags::tagOne(const std::string& animalCode) {
  const std::shared_ptr<AnimalSelection> selection = animalSelection(m_session);
  auto& file = m_session.access<FLA01>();
  // Clearing first leaves only the code set when the record is fetched by key.
  file.record.clear();
  file.record.AnimalCode = animalCode;
  // An animal gone since the list was read is passed over without a word.
  const Level found = file.tryFetch(FLA01::AnimalCodeKey);
  // Without a selection, toggleFound flips the stored flag of whatever was found.
  if (!selection)
    return m_tags.toggleFound(found);
  // Turned over as the clerk sees it, whatever another computer left in the stored tag.
  const bool tag = !selection->has(animalCode);
  const TagToggle written = m_tags.setFound(found, tag ? 1 : 0);
  if (written.posting.isPosted())
    selection->set({animalCode}, tag);
  return written;
}

AnimalTagChoice tagChoiceFromBuffers(Session& session, AnimalTagTab tab) {
  AnimalTagChoice choice;
  choice.tab = tab;
  switch (tab) {
  case AnimalTagTab::AnimalCode:
    break;
  case AnimalTagTab::Camp:
    choice.code = session.buffer<FLC10>().CampCode.str();
    break;
  case AnimalTagTab::PurchaseGroup:
    choice.group = session.buffer<FLB10>().PurchaseGroup;
    break;
  case AnimalTagTab::Breed:
    choice.code = session.buffer<FLR01>().BreedCode.str();
    break;
  case AnimalTagTab::SaleSite:
    choice.code = session.buffer<FLS01>().SaleSiteCode.str();
    break;
  }
  return choice;
}

std::string animalTagTitle(Session& session, AnimalTagTab tab, bool afterPick) {
  switch (tab) {
  case AnimalTagTab::AnimalCode:
    return "All animals";
  case AnimalTagTab::Camp:
    return "Animals in Camp: " + session.buffer<FLC10>().CampCode.str();
  case AnimalTagTab::PurchaseGroup: {
    ULONG group = session.buffer<FLB10>().PurchaseGroup;
    std::string title = "Animals from Purchase group: ";
    // Before any group was picked the tab names none.
    return afterPick || group != 0 ? title + std::to_string(group) : title;
  }
  case AnimalTagTab::Breed:
    return std::string(afterPick ? "Animals from breed: " : "Animals of breed: ") +
           session.buffer<FLR01>().BreedCode.str();
  case AnimalTagTab::SaleSite:
    // Titled by the sale site's description rather than its code.
    return "Animals from sale site: " + session.buffer<FLS01>().Description.str();
  }
  return {};
}

} // namespace ptl

#include "transactions/lists/animal_tags.h"

#include "data/dictionary.h"
#include "transactions/posting/field_codes.h"

namespace ptl {

AnimalTags::AnimalTags(Session& session)
    : m_session(session), m_tags(session.access<FLA01>(), FLA01::desc().fieldIndex("Checked")) {}

namespace {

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
  return false;
}

} // namespace

FilePosting AnimalTags::tagBy(const AnimalTagChoice& choice) {
  return m_tags.setEach([&choice](const void* record) -> std::optional<BYTE> {
    const auto& animal = *static_cast<const FLA01*>(record);
    if (animal.Status != kInHerd)
      return std::nullopt;
    return matches(choice, animal) ? 1 : 0;
  });
}

FilePosting AnimalTags::removeAll() {
  return m_tags.setAll(0);
}

TagToggle AnimalTags::tagOne(const std::string& animalCode) {
  auto& file = m_session.access<FLA01>();
  file.record.clear();
  file.record.AnimalCode = animalCode;
  // An animal gone since the list was read is passed over without a word.
  return m_tags.toggleFound(file.tryFetch(FLA01::AnimalCodeKey));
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
    return "Animals from sale site: " + session.buffer<FLS01>().Description.str();
  }
  return {};
}

} // namespace ptl

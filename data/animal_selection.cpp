/*
 * Keeps a clerk's selection of tagged animals as a list of clipped codes in animal-code order,
 * each code once, guarded by a mutex. animalSelection() seeds that list from the stored
 * A01:Checked tags whenever the selection was seeded for a data folder other than the session's,
 * reading them through animalsWhere. When a program keeps a selection, the RecordsAsSeen hook
 * rewrites Checked in each animal record a session reads, so reports see the clerk's tags in place
 * of the shared stored field. followTags and followTagsOnly bring the selection into line after
 * the stored tags were written.
 */
#include "data/animal_selection.h"

#include "platform/base/fixed_string.h"
#include "platform/framework/records_as_seen.h"
#include "platform/framework/session.h"
#include "platform/records/compare_no_case.h"
#include "platform/records/cursor.h"

#include <algorithm>

namespace ptl {

namespace {

// Orders codes as the animal-code key does: without regard to case when that key ignores case,
// else by the codes with their padding clipped. The sort, the merge in set() and the search in
// has() all use this order, so they agree with one another.
bool before(std::string_view a, std::string_view b) {
  return FLA01::desc().keys[FLA01::AnimalCodeKey].nocase ? compareNoCase(a, b) < 0
                                                         : clipped(a) < clipped(b);
}

// `codes` clipped, in animal-code order, once each.
std::vector<std::string> ordered(const std::vector<std::string>& codes) {
  std::vector<std::string> out;
  out.reserve(codes.size());
  for (const std::string& code : codes)
    out.emplace_back(clipped(code));
  std::sort(out.begin(), out.end(), before);
  // Codes equal under `before` count as one, so under a case-blind key "ab" and "AB" leave a
  // single entry.
  out.erase(std::unique(out.begin(), out.end(),
                        [](const std::string& a, const std::string& b) {
                          return !before(a, b) && !before(b, a);
                        }),
            out.end());
  return out;
}

} // namespace

DbResult animalsWhere(Session& session, const std::function<bool(const FLA01&)>& take,
                      std::vector<std::string>& codes) {
  codes.clear();
  FileManager& file = session.access<FLA01>();
  // Remembers whether the file was already open, so that only a file opened here is closed again
  // afterwards.
  const bool opened = file.opened();
  if (!opened && file.open() != Level::Benign)
    return {DbStatus::Error, "The animals could not be opened", 0};
  Cursor c(file.table(), FLA01::AnimalCodeKey);
  // Limits the read to the Checked field, which is what the stored-tag test needs.
  c.readOnly({FLA01::desc().fieldIndex("Checked")});
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r))
    if (take(a))
      codes.push_back(a.AnimalCode.str());
  if (!opened)
    file.close();
  // On a read error the partial list is dropped, so a selection is never seeded from only some of
  // the animals.
  if (!r)
    codes.clear();
  return r;
}

bool AnimalSelection::has(std::string_view code) const {
  std::lock_guard lock(m_mutex);
  // Clipping the asked code lets a padded field value find its clipped entry.
  return std::binary_search(m_codes.begin(), m_codes.end(), clipped(code),
                            [](std::string_view a, std::string_view b) { return before(a, b); });
}

std::vector<std::string> AnimalSelection::codes() const {
  std::lock_guard lock(m_mutex);
  return m_codes;
}

void AnimalSelection::set(const std::vector<std::string>& codes, bool tagged) {
  std::lock_guard lock(m_mutex);
  // Example: selection {A, C} with codes {C, B}: ordered gives {B, C}; tagged yields {A, B, C},
  // untagged yields {A}. Both merges need both lists in `before` order.
  std::vector<std::string> changed = ordered(codes);
  std::vector<std::string> out;
  if (tagged)
    std::set_union(m_codes.begin(), m_codes.end(), changed.begin(), changed.end(),
                   std::back_inserter(out), before);
  else
    std::set_difference(m_codes.begin(), m_codes.end(), changed.begin(), changed.end(),
                        std::back_inserter(out), before);
  m_codes = std::move(out);
}

void AnimalSelection::only(const std::vector<std::string>& codes) {
  // The sort runs before the lock is taken; only the swap is done under it.
  std::vector<std::string> now = ordered(codes);
  std::lock_guard lock(m_mutex);
  m_codes = std::move(now);
}

std::optional<std::string> AnimalSelection::dataSet() const {
  std::lock_guard lock(m_mutex);
  return m_dataSet;
}

void AnimalSelection::seed(const std::string& folder, const std::vector<std::string>& codes) {
  std::vector<std::string> now = ordered(codes);
  std::lock_guard lock(m_mutex);
  m_dataSet = folder;
  m_codes = std::move(now);
}

void keepAnimalSelection(Services& services) {
  // A fresh selection has no data set, so the first animalSelection() call seeds it.
  services.set(AnimalSelectionService{std::make_shared<AnimalSelection>()});
  // A report of tagged animals filters on A01:Checked: it sees the clerk's own tags there.
  services.set(RecordsAsSeen{
      [](Session& session, const std::vector<const FileDesc*>& files) -> RecordAsSeen {
        // The hook returns no rewriter unless this read includes animal records.
        if (std::find(files.begin(), files.end(), &FLA01::desc()) == files.end())
          return {}; // no animal read: the selection is not even looked at
        std::shared_ptr<AnimalSelection> selection = animalSelection(session);
        // Without a selection (none kept, or the seed failed) records keep their stored tag.
        if (!selection)
          return {};
        return [selection](const FileDesc& file, char* record) {
          if (&file != &FLA01::desc())
            return;
          // Only reached for FLA01's own descriptor, so the buffer holds an animal record.
          auto& a = *reinterpret_cast<FLA01*>(record);
          a.Checked = selection->has(a.AnimalCode.clip()) ? 1 : 0;
        };
      }});
}

std::shared_ptr<AnimalSelection> animalSelection(Session& session) {
  std::shared_ptr<AnimalSelection> selection = session.service<AnimalSelectionService>().selection;
  // An unseeded selection's empty data set never equals dataDir, so the first use, or a switch of
  // data set, falls through to seeding.
  if (!selection || selection->dataSet() == session.dataDir)
    return selection;
  std::vector<std::string> codes;
  // On a failed read nothing is seeded and null is returned; the next call tries again.
  if (!animalsWhere(
          session, [](const FLA01& a) { return a.Checked == 1; }, codes))
    return nullptr;
  selection->seed(session.dataDir, codes);
  return selection;
}

bool animalTagged(const AnimalSelection* selection, const FLA01& animal) {
  // With no selection the stored tag decides, as for a program that keeps none.
  return selection ? selection->has(animal.AnimalCode.clip()) : animal.Checked == 1;
}

bool animalTagged(Session& session, const FLA01& animal) {
  return animalTagged(animalSelection(session).get(), animal);
}

void followTags(Session& session, const std::vector<std::string>& codes, bool tagged) {
  if (std::shared_ptr<AnimalSelection> selection = animalSelection(session))
    selection->set(codes, tagged);
}

void followTagsOnly(Session& session, const std::vector<std::string>& codes) {
  if (std::shared_ptr<AnimalSelection> selection = animalSelection(session))
    selection->only(codes);
}

} // namespace ptl

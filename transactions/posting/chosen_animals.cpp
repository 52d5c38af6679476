/*
 * Finds the animals a posting works on and reads them back from the animals table. Lookups go by
 * code one at a time, by many codes in one keyed read, or by a full pass in code order. The full
 * pass keeps in-herd animals that the session's selection tags, or all of them. The chosenAnimals
 * overloads return either codes or position-record pairs, and when given a list of codes they read
 * those instead of the selection. Files are opened only if closed and then closed again, and the
 * chosenAnimals outputs are emptied on failure.
 */
#include "transactions/posting/chosen_animals.h"

#include "data/animal_selection.h"
#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"
#include "platform/framework/session.h"
#include "platform/records/compare_no_case.h"
#include "platform/records/cursor.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace ptl {

// An animal not on file (deleted by another user since it was chosen) is NotFound with a text that
// names it: a posting that cannot go on without it is refused with that text (runPosting).
DbResult fetchAnimal(Table& animals, std::string_view code, FLA01& a, std::int64_t* position) {
  // Clearing first leaves only the code set in the probe for the keyed fetch.
  a.clear();
  a.AnimalCode = code;
  DbResult r = animals.fetch(FLA01::AnimalCodeKey, &a, position);
  // Only NotFound gets the naming text; other failures pass through unchanged.
  if (r.status == DbStatus::NotFound) {
    const std::string animal(clipped(code));
    r.text = userText("Animal %1 is no longer on file.", {animal});
  }
  return r;
}

DbResult fetchAnimals(Table& animals, const std::vector<std::string>& codes,
                      std::vector<FetchedAnimal>& out) {
  // Each code gets an entry that stays not found unless the keyed read meets its animal.
  out.assign(codes.size(), {});
  std::vector<FLA01> probes(codes.size());
  std::vector<const void*> at;
  at.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    probes[i].clear();
    probes[i].AnimalCode = codes[i];
    at.push_back(&probes[i]);
  }
  // Codes are grouped with the key's own ordering. So when the key ignores case, "ab" and "AB"
  // share one entry, and a record read back as "AB" answers both.
  const bool foldsCase = animals.desc().keys[FLA01::AnimalCodeKey].nocase;
  auto less = [foldsCase](const std::string& a, const std::string& b) {
    return foldsCase ? compareNoCase(a, b) < 0 : a < b;
  };
  std::map<std::string, std::vector<std::size_t>, decltype(less)> byKey(less);
  for (std::size_t i = 0; i < codes.size(); ++i)
    byKey[codes[i]].push_back(i);
  FLA01 read;
  read.clear();
  return animals.readOnKey(FLA01::AnimalCodeKey, at, {}, {}, &read, [&](std::int64_t position) {
    auto it = byKey.find(read.AnimalCode.str());
    if (it == byKey.end())
      return;
    // Every index of a repeated code takes the first record read for it, and a later match does
    // not replace it.
    for (std::size_t i : it->second)
      if (!out[i].found)
        out[i] = {read, position, true};
  });
}

namespace {

// Reads the animals a group posting takes in animal-code order, handing each with its position
// to `take`: only the fields `fields` (besides the code), or every field when it is empty.
template <class Take>
DbResult readChosenAnimals(Session& session, bool allAnimals, std::vector<int> fields, Take take) {
  // The selection is null when all animals are wanted, so it is neither built nor consulted.
  const std::shared_ptr<AnimalSelection> selection =
      allAnimals ? nullptr : animalSelection(session);
  FileManager& animals = session.access<FLA01>();
  // Remembers whether the file was already open, so that only a file opened here is closed.
  bool opened = animals.opened();
  if (!opened && animals.open() != Level::Benign)
    return {DbStatus::Error, "The animals could not be opened", 0};
  Cursor c(animals.table(), FLA01::AnimalCodeKey);
  if (!fields.empty())
    c.readOnly(std::move(fields));
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r))
    if (a.Status == kInHerd && (allAnimals || animalTagged(selection.get(), a)))
      take(c.position(), a);
  if (!opened)
    animals.close();
  return r;
}

} // namespace

DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes) {
  codes.clear();
  const DbResult r = readChosenAnimals(
      session, allAnimals,
      {FLA01::desc().fieldIndex("Status"), FLA01::desc().fieldIndex("Checked")},
      [&codes](std::int64_t, const FLA01& a) { codes.push_back(a.AnimalCode.str()); });
  if (!r)
    codes.clear();
  return r;
}

DbResult chosenAnimals(Session& session, bool allAnimals,
                       std::vector<std::pair<std::int64_t, FLA01>>& animals) {
  animals.clear();
  const DbResult r =
      readChosenAnimals(session, allAnimals, {}, [&animals](std::int64_t at, const FLA01& a) {
        animals.emplace_back(at, a);
      });
  if (!r)
    animals.clear();
  return r;
}

DbResult chosenAnimals(Session& session, bool allAnimals, const ListedCodes& listed,
                       std::vector<std::pair<std::int64_t, FLA01>>& animals) {
  // Without a list, or when all animals are wanted, the full pass decides.
  if (allAnimals || !listed)
    return chosenAnimals(session, allAnimals, animals);
  animals.clear();
  FileManager& file = session.access<FLA01>();
  bool opened = file.opened();
  if (!opened && file.open() != Level::Benign)
    return {DbStatus::Error, "The animals could not be opened", 0};
  std::vector<FetchedAnimal> read;
  const DbResult r = fetchAnimals(file.table(), *listed, read);
  // The file is closed before the result is checked, so a failed read does not leave it open.
  if (!opened)
    file.close();
  if (!r)
    return r;
  // An animal listed twice is taken once; one gone or out since it was listed is not taken.
  std::unordered_set<std::int64_t> taken;
  for (const FetchedAnimal& f : read)
    if (f.found && f.record.Status == kInHerd && taken.insert(f.position).second)
      animals.emplace_back(f.position, f.record);
  return r;
}

DbResult chosenAnimals(Session& session, bool allAnimals, const ListedCodes& listed,
                       std::vector<std::string>& codes) {
  if (allAnimals || !listed)
    return chosenAnimals(session, allAnimals, codes);
  codes.clear();
  std::vector<std::pair<std::int64_t, FLA01>> animals;
  const DbResult r = chosenAnimals(session, allAnimals, listed, animals);
  for (const auto& [at, a] : animals)
    codes.push_back(a.AnimalCode.str());
  return r;
}

ListedCodes taggedNow(Session& session) {
  std::vector<std::string> codes;
  // A failed read gives no list at all (nullopt), which differs from an empty list of no animals.
  if (!chosenAnimals(session, false, codes))
    return std::nullopt;
  return codes;
}

DbResult taggedAnimals(Session& session, std::vector<std::string>& codes) {
  const std::shared_ptr<AnimalSelection> selection = animalSelection(session);
  return animalsWhere(
      session, [&selection](const FLA01& a) { return animalTagged(selection.get(), a); }, codes);
}

DbResult documentAnimals(Session& session, ULONG documentNumber, std::vector<std::string>& codes) {
  codes.clear();
  FileManager& file = session.access<FLT10>();
  bool opened = file.opened();
  if (!opened && file.open() != Level::Benign)
    return {DbStatus::Error, "The lines could not be opened", 0};
  std::vector<std::string> all;
  const DbResult r = forEachDocumentLine(
      file.table(), documentNumber,
      [&all](std::int64_t, const FLT10& l) { all.push_back(l.AnimalCode.str()); },
      {FLT10::desc().fieldIndex("AnimalCode")});
  if (!opened)
    file.close();
  if (!r)
    return r;
  // Duplicates are removed under the animal key's ordering. After sorting, a code is kept only if
  // it is strictly greater than the last one kept, so with a case-folding key just one of "AB" and
  // "ab" stays.
  const bool foldsCase = FLA01::desc().keys[FLA01::AnimalCodeKey].nocase;
  auto less = [foldsCase](const std::string& a, const std::string& b) {
    return foldsCase ? compareNoCase(a, b) < 0 : a < b;
  };
  std::sort(all.begin(), all.end(), less);
  for (std::string& code : all)
    if (codes.empty() || less(codes.back(), code))
      codes.push_back(std::move(code));
  return r;
}

} // namespace ptl

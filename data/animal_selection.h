#pragma once
// A clerk's own selection of animals: the animals they tagged for their next group posting or
// report. The stored tag (A01:Checked) is one field of the shared animal record that every
// computer on the set writes, so the program keeps each clerk's tags for the clerk alone: seeded
// from the stored tags when the set is first used (the tags left last time), and every change
// also written to the stored tags as before, for the next start. While the program keeps a
// selection, nothing it decides or shows reads the stored tags. A program that keeps none (a
// tool, a test of its own) works on the stored tags, as every caller did before.

#include "data/dictionary.h"
#include "platform/framework/services.h"
#include "platform/records/store.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;

class AnimalSelection {
public:
  // Whether the animal `code` is selected; codes compare as the animal code key compares them.
  bool has(std::string_view code) const;
  // The selected codes in animal-code order.
  std::vector<std::string> codes() const;
  // Selects or leaves out the animals `codes`.
  void set(const std::vector<std::string>& codes, bool tagged);
  // Selects exactly the animals `codes`.
  void only(const std::vector<std::string>& codes);

  // The data set the selection belongs to: unset until it is seeded for one.
  std::optional<std::string> dataSet() const;
  // Starts over for the data set `folder` with the animals `codes`.
  void seed(const std::string& folder, const std::vector<std::string>& codes);

private:
  mutable std::mutex m_mutex;
  std::optional<std::string> m_dataSet;
  std::vector<std::string> m_codes; // in animal-code order, once each
};

// The program's selection, kept in its Services (unset: the stored tags are the tags).
struct AnimalSelectionService {
  std::shared_ptr<AnimalSelection> selection;
};

// Gives the program a selection of its own: postings, forms, lists and reports of its sessions
// take the tagged animals from it.
void keepAnimalSelection(Services& services);

// The session's selection, seeded from the stored tags on the first use for the session's data
// set; null when the program keeps none, or when the stored tags could not be read for the seed
// (then the stored tags are the tags, and the next use tries again).
std::shared_ptr<AnimalSelection> animalSelection(Session& session);

// The codes of the animals that `take` takes, whatever their status, in animal-code order (their
// tags read, and the codes); none when the animals could not be read.
DbResult animalsWhere(Session& session, const std::function<bool(const FLA01&)>& take,
                      std::vector<std::string>& codes);

// Whether the animal is tagged for the session: selected, else its stored tag is 1.
bool animalTagged(const AnimalSelection* selection, const FLA01& animal);
bool animalTagged(Session& session, const FLA01& animal);

// After the stored tags were written (the write-through), the session's selection follows:
// the animals `codes` tagged or untagged, or the selection made exactly `codes`.
void followTags(Session& session, const std::vector<std::string>& codes, bool tagged);
void followTagsOnly(Session& session, const std::vector<std::string>& codes);

} // namespace ptl

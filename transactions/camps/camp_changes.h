#pragma once
// Camp changes: moving animals in the herd from one camp to another on a date, and taking a move
// back. A move is a line of transaction code 8 holding the new camp and the camp the animal came
// from; the animal keeps its current camp and the date of its last move. A move is accepted only
// as the animal's latest line, and taken back only while no other line of the animal follows it.
//
// The postings here are free of windows and atomic: each runs in one transaction on the data set,
// and a failed write leaves every file as it was. They tell nothing themselves: the windows
// (camp_changes_windows.h) gather what the user chose and show what the postings return.

#include "data/dictionary.h"

#include "data/passed_over.h"
#include "data/posting_runner.h"
#include "platform/base/message_texts.h"
#include "transactions/posting/chosen_animals.h"

#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;

// What a camp posting did: the animals it moved and those it passed over - the single form's
// animal with the message that says why, a group's gathered by why for one message; or Failed
// with the driver's text, in which case nothing was written. A posting refused for its date or
// camp left empty, or its camp not on file, names the field (`field`) in its text; the single
// form's animal passed over names the field to change: the camp it is in already, or the date
// its later lines follow.
enum class CampChangeField { None, Date, Camp };
struct CampChangeResult {
  PostingResult posting;
  CampChangeField field = CampChangeField::None;
  int moved = 0;
  std::vector<std::string> refusals; // the single form's
  PassedOver passedOver = {};        // a group's
};

// Both postings below refuse a date or a camp left empty, naming the field in the user's language,
// before anything is read, a camp not on file, and a date in a closed-off year-end period.
//
// Moves one animal to `camp` on `date` (the single-animal form's OK). Refused, with the form's
// message (English, or Afrikaans for language 2), when the animal is in that camp already, was
// bought after `date`, or has a line dated on or after `date`.
CampChangeResult changeAnimalCamp(Session& session, std::string_view animalCode, LONG date,
                                  std::string_view camp);

// Moves every tagged animal in the herd to `camp` on `date`, in animal-code order, passing over
// those in that camp already, those bought after the date and those with a line on or after the
// date (gathered by why, in the
// user's language). Given the animals the form listed, exactly those still in the herd move,
// whatever is tagged when it posts.
CampChangeResult changeTaggedAnimalsCamp(Session& session, LONG date, std::string_view camp,
                                         const ListedCodes& listed = std::nullopt);

// Taking back the camp change of an animal dated `date`: its camp becomes the camp it came from
// and its last-change date that of its previous move (0 when none). Refused with the text the user
// is told, or Failed with a failed write's text; nothing changed then.
PostingResult takeBackCampChange(Session& session, std::string_view animalCode, LONG date);

// The texts the windows show.
inline constexpr const char* kNoCampChangeText = messageEnglish("No camp change for this animal!");
// kNoCampChangeText in the user's language, with the space after it that it is always shown with.
std::string noCampChangeText();
inline constexpr const char* kLinesAfterCampChangeText =
    messageEnglish("Transactions posted after camp change.|Can not delete!");
inline constexpr const char* kNothingMovedText = messageEnglish("No animals selected/changed");

// What the user is told once a group of animals has moved camp: how many, in the user's language.
std::string groupCampChangePostedText(int moved);
// How a group's camp change ended, as the user is told it (with its passedOver): how many moved,
// "No animals selected/changed" when none did, or the posting's refusal or failure.
PostingResult groupCampChangeResult(const CampChangeResult& outcome);

} // namespace ptl

#pragma once
// Grading of slaughtered animals without windows. A slaughtered sales group leaves its animals
// awaiting grading (status 1); each gets a grade, a grading date, a price per kilogram and a
// slaughter mass. Its slaughter income (price x mass) is booked as a credit line of code 14 under
// its sales group and replaces the previous slaughter income in its income total. The group's
// income follows the sum of its animals' slaughter incomes, and a fully graded group is moved to
// history.
//
// Every write below lands in one transaction: a write error rolls it back, leaving every file as
// it was, and comes back Failed with the driver's text. Nothing here tells the user: the window
// that started a step shows its result once.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/base/message_texts.h"
#include "platform/base/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace ptl {

class Session;

// ---- texts ----
// The list's incomplete row is told as a text of its window's own, translated as the window is.
inline constexpr const char* kNoValidGradingText =
    "No valid date/grade/mass inserted. Action cancelled!";
// The others are messages, told in the user's language (userText).
inline constexpr const char* kGradeDateBeforeOutText =
    messageEnglish("Grading date can not be before Out date!");
inline constexpr const char* kFillDateBeforeOutText =
    messageEnglish("Grading date must be after Out date.");
inline constexpr const char* kClearGradingQuestion =
    messageEnglish("Are you sure you want to clear the grading?");
inline constexpr const char* kMoveToHistoricQuestion =
    messageEnglish("Are you sure you want to move the animals to historic?");
inline constexpr const char* kNotAllGradedText =
    messageEnglish("Not every animal of the group is graded. The group was not moved to historic.");

// ---- one animal ----

// Price per kilogram x slaughter mass, at the income's 2 places (half away from zero).
Number slaughterIncome(const Number& pricePerKg, const Number& slaughterMass);

// The grade of that code, or nothing when it is not on file (or the code is blank).
std::optional<FLG01> findGrade(Session& session, std::string_view code);

// A row of the grading list may be written: a grade, a slaughter mass, and a grading date that is
// given and not before the group's out date.
bool gradingRowValid(const FLA01& row, LONG outDate);

// What a completed row gives one animal.
struct GradingInput {
  std::string animalCode;
  LONG gradeDate = 0;
  std::string gradeCode;
  Number pricePerKg;
  Number slaughterMass;
  // The account of the group being graded: the slaughter line's account, also for an animal of
  // another group that the group grading lists.
  std::string accountCode;
  // The animal as the list read it, and the group being graded (its number and out date, with
  // accountCode) as the window holds it: a grading over an animal or a group that another window
  // or user changed since is refused (changedSinceOpenedText), nothing written. Without them the
  // animal is graded as it is stored.
  std::optional<FLA01> asRead;
  LONG salesGroup = 0;
  LONG outDate = 0;
};

// Posted with the animal's figures as stored; or Failed with the failure's text, nothing written
// and the figures 0; or Refused, naming the field, for a price or slaughter mass below 0 or a
// grading date in a closed-off year-end period, or as changed by another user (asRead), nothing
// written.
struct GradingResult {
  PostingResult posting;
  // The animal's field a refusal of the input names (FLA01's index), -1 for none.
  int refusedField = -1;
  Number slaughterIncome; // as stored
  Number incomeTotal;     // A01:AnimalIncome as stored
};

// Writes the animal's grading (grade, date, price, mass, slaughter income, income total less the
// previous slaughter income plus the new one) and its slaughter line of its own sales group
// (rewritten when there is one, else added) in one transaction.
GradingResult gradeAnimal(Session& session, const GradingInput& input);

// Takes the animal's slaughter income out of its income total, clears its slaughter mass and
// income and deletes its slaughter line, in one transaction. With `keepGrade` false the grade,
// grading date and price are cleared too (the grading list's Delete); with true they stay, so the
// animal stays filled in the group grading ("Clear record"). An animal without a slaughter line
// is cleared all the same. A failure changes nothing. With `asRead` (the animal as the list read
// it) an animal changed since by another window or user is refused, nothing written.
PostingResult clearGrading(Session& session, std::string_view animalCode, bool keepGrade,
                           const FLA01* asRead = nullptr);

// ---- the group ----

struct GroupGradingTotals {
  Number income;  // the sum of the slaughter incomes of the group's animals awaiting grading
  int graded = 0; // how many of them have a slaughter income other than 0
};
GroupGradingTotals groupGradingTotals(Session& session, LONG salesGroup);

// The group's totals as its animals stand when they are written, in one transaction: when the
// group's stored income differs from its animals' slaughter incomes, the group takes their sum and
// the graded count. `written` says whether the group took new totals.
struct GroupTotalsResult {
  PostingResult posting;
  bool written = false;
};
GroupTotalsResult storeGroupTotals(Session& session, LONG salesGroup);

// A group is moved to history only when every one of its animals is graded.
inline bool mayMoveToHistoric(int graded, LONG numberAnimals) {
  return graded == numberAnimals;
}

// How a step over a group's animals ended, and how many animals it changed.
struct GroupAnimalsResult {
  PostingResult posting;
  int animals = 0;
};

// The group's animals awaiting grading get status 2 and the group leaves the grading list
// (S10:PricePer 3), in one transaction, provided the group is still fully graded as its animals
// stand then. Refused with kNotAllGradedText when it is no longer fully graded (nothing written);
// a failure comes back with its text.
GroupAnimalsResult moveGroupToHistoric(Session& session, LONG salesGroup);

// "Fill list": every animal of the group awaiting grading and without a grade gets the grading
// date, the grade and the grade's price per kilogram (both from the one grade record, so the
// price always belongs to the code).
GroupAnimalsResult fillGroupGrading(Session& session, LONG salesGroup, LONG gradeDate,
                                    const FLG01& grade);

// "Clear list" and closing the group grading: the group's animals of that grade that got no
// slaughter mass lose grade, grading date and price.
GroupAnimalsResult clearGroupFill(Session& session, LONG salesGroup, std::string_view gradeCode);

} // namespace ptl

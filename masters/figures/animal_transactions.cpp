/*
 * Builds one animal's transaction-line totals by its animal key, and the two window titles that
 * name the animal.
 */
#include "masters/figures/animal_transactions.h"

#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"

namespace ptl {

std::optional<AnimalLineTotals> animalLineTotals(FileManager& lines, std::string_view animal) {
  return lineTotals(lines, FLT10::AnimKey, animal);
}

std::string animalLinesCaption(std::string_view animalCode, int languageNo) {
  return textIn(languageNo, "Transactions for  %1", {std::string(clipped(animalCode))});
}

std::string sharedChargesTitleValue(std::string_view animalCode) {
  // A longer code is cut to 8 and a shorter one padded, so "AB" gives "(AB      )".
  std::string code(animalCode.substr(0, 8));
  code.resize(8, ' ');
  return "(" + code + ")";
}

} // namespace ptl

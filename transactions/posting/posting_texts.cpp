#include "transactions/posting/posting_texts.h"

#include "platform/base/picture.h"
#include "platform/base/user_language.h"

#include <algorithm>

namespace ptl {

std::string moneyText(const Number& value) {
  const std::string text = formatNumber("@n-15.2", static_cast<std::int64_t>(value.scaledTo(2)), 2);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string animalsText(std::size_t count) {
  const bool one = count == 1;
  return std::to_string(count) +
         (userReadsAfrikaans() ? (one ? " dier" : " diere") : (one ? " animal" : " animals"));
}

std::string postedForAnimalsText(int count, const Number& total, bool credit) {
  const std::string n = animalsText(static_cast<std::size_t>(std::max(count, 0)));
  if (userReadsAfrikaans())
    return "Transaksie gepos vir " + n + ". " +
           (credit ? "|Totale krediet : R" : "|Totale koste : R") + moneyText(total);
  return "Transaction posted for " + n + ". " +
         (credit ? "|Total credit : R" : "|Total cost : R") + moneyText(total);
}

} // namespace ptl

/*
 * Builds the wording of a posting's message in the user's language: money goes through the money
 * picture with its leading blanks cut, and a count of animals takes its singular or plural form,
 * which postedForAnimalsText joins with the total.
 */
#include "transactions/posting/posting_texts.h"

#include "platform/base/message_texts.h"
#include "platform/base/picture.h"

#include <algorithm>
#include <vector>

namespace ptl {

std::string moneyText(const Number& value) {
  const std::string text = formatNumber("@n-15.2", static_cast<std::int64_t>(value.scaledTo(2)), 2);
  // std::min caps npos, so an all-blank text gives an empty string rather than making substr
  // throw.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string animalsText(std::size_t count) {
  const std::vector<std::string> n{std::to_string(count)};
  return count == 1 ? userText("%1 animal", n) : userText("%1 animals", n);
}

std::string postedForAnimalsText(int count, const Number& total, bool credit) {
  const std::string n = animalsText(static_cast<std::size_t>(std::max(count, 0)));
  const std::vector<std::string> values{n, moneyText(total)};
  return credit ? userText("Transaction posted for %1. |Total credit : R%2", values)
                : userText("Transaction posted for %1. |Total cost : R%2", values);
}

} // namespace ptl

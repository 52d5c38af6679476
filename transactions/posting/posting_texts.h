#pragma once
// The figures a posting's message tells: money, a count of animals, what a posting over animals
// posted.

#include "platform/base/decimal.h"

#include <cstddef>
#include <string>

namespace ptl {

// plainNumber and belowZeroRefusal, with the checks every posting makes of its own input:
// data/input_checks.h.
// An amount of money as the money fields show it (the picture "@n-15.2"): thousands marked, two
// decimals, without the field's leading blanks: "20,400.00".
std::string moneyText(const Number& value);
// A count of animals as a message says it, in the user's language: "1 animal", "3 animals"
// ("1 dier", "3 diere").
std::string animalsText(std::size_t count);
// What the user is told once a posting over animals landed: "Transaction posted for " + count +
// " animals. |Total cost : R" + total as money (a credit: "Total credit"), in the user's language.
std::string postedForAnimalsText(int count, const Number& total, bool credit = false);

} // namespace ptl

#pragma once
// The financial accounts' figures: the debit and credit totals of the transaction lines booked
// against one account.

#include "data/line_totals.h"

#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// The debit and credit totals of an account's transaction lines, as the totals fields hold them.
using AccountTotals = LineTotals;

// Adds up the debit and the credit of every line booked against `account` (each line counts in
// both totals, whatever its type or document). Nothing when reading the lines fails part-way or a
// total does not fit, so the caller keeps what it showed before.
std::optional<AccountTotals> accountTotals(FileManager& lines, std::string_view account);

} // namespace ptl

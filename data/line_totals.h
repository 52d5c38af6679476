#pragma once
// The debit and credit totals of transaction lines that share a key value (an account's lines, an
// animal's lines), as the totals fields of the windows hold them.

#include "data/dictionary.h"
#include "platform/framework/file_manager.h"

#include <optional>
#include <string_view>

namespace ptl {

struct LineTotals {
  PTL_DEC(7, 2) debit;
  PTL_DEC(7, 2) credit;
};

// Adds up, exactly, the debit and the credit of every line whose `key` starts with `value` (each
// line counts in both totals). Nothing when reading fails part-way or a total does not fit, so the
// caller keeps what it showed before.
std::optional<LineTotals> lineTotals(FileManager& lines, FLT10::Key key, std::string_view value);

} // namespace ptl

/*
 * Adds up an account's transaction lines through the shared line totals, keyed by account.
 */
#include "masters/tables/accounts.h"

#include "platform/base/fixed_string.h"

namespace ptl {

std::optional<AccountTotals> accountTotals(FileManager& lines, std::string_view account) {
  return lineTotals(lines, FLT10::AccKey, account);
}

} // namespace ptl

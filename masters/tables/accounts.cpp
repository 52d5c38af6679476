#include "masters/tables/accounts.h"

#include "platform/base/fixed_string.h"

namespace ptl {

std::optional<AccountTotals> accountTotals(FileManager& lines, std::string_view account) {
  return lineTotals(lines, FLT10::AccKey, account);
}

std::string accountTransactionsCaption(std::string_view description) {
  return "View Transactions for - " + std::string(clipped(description));
}

} // namespace ptl

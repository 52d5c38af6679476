#pragma once
// The account a record names, in the windows of the master files and of the transactions alike:
// the column "Description" of a list's row's account, and the look-up of a typed account code.

#include "data/account_lookup.h"
#include "platform/framework/session.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/procedure_calls.h"

#include <functional>
#include <string>

namespace ptl {

// A list's column "Description" of the account its row names.
inline ListColumn accountDescriptionColumn(FileManagerT<FLA10>& accounts, int width,
                                           std::function<std::string(const void* row)> codeOf) {
  return {"Description",
          "@s25",
          -1,
          width,
          Qt::AlignLeft,
          [&accounts, codeOf = std::move(codeOf)](const void* row) {
            return accountDescription(accounts, codeOf(row));
          }};
}

// The account of the code typed, or the one chosen with `picker` from the accounts list when the
// code is blank or no account has it; false (and a blank code) when the list was closed without a
// choice. The chosen account is left in the accounts buffer.
inline bool lookUpAccount(Session& session, const Procedure& picker, std::string& code) {
  auto& accounts = session.access<FLA10>();
  accounts.record.clear();
  accounts.record.AccCode = code;
  if (clipped(code).empty() || accounts.tryFetch(FLA10::AccCodeKey) != Level::Benign) {
    accounts.record.clear();
    if (!pickRecord(session, picker)) {
      accounts.record.clear();
      code.clear();
      return false;
    }
  }
  code = accounts.record.AccCode.str();
  return true;
}

} // namespace ptl

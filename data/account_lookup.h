#pragma once
// The description of the account a record names by its code, for the lists of the master files
// and of the transactions alike.

#include "data/dictionary.h"
#include "platform/windows/list_columns.h"

#include <functional>
#include <string>
#include <string_view>

namespace ptl {

// The description of an account, read without disturbing the accounts file: blank for a blank code
// or one that is not on file.
inline std::string accountDescription(FileManagerT<FLA10>& accounts, std::string_view code) {
  if (clipped(code).empty())
    return {};
  return lookedUp<FLA10>(
      accounts, FLA10::AccCodeKey, [code](FLA10& a) { a.AccCode = code; },
      FLA10::desc().fieldIndex("Description"));
}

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

} // namespace ptl

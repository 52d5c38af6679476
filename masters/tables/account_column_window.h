#pragma once
// The column "Description" of the account a list's row names, for the lists of the master files
// and of the transactions alike.

#include "data/account_lookup.h"
#include "platform/windows/list_columns.h"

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

} // namespace ptl

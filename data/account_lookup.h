#pragma once
// The description of the account a record names by its code, for the master files and the
// transactions alike.

#include "data/dictionary.h"
#include "platform/framework/looked_up.h"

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

} // namespace ptl

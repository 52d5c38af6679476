#pragma once
// A restore cut off half-way, made for tests: the replacement of a folder's store file by a new
// one runs in a program of its own that is killed after one of its steps.

#include <string>

namespace ptl {

// Replaces `folder`'s store file with a file that is no store, in a child process killed after
// step `step` of the replacement (2: the old store has stepped aside, the new one is not in).
// True when the child was killed there; the folder is then as that cut-off restore left it.
bool cutOffStoreReplace(const std::string& folder, int step);

} // namespace ptl

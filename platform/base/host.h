#pragma once
// Who and where we run: the names printed on reports and kept with records a workstation changes.

#include <string>

namespace ptl {

// This computer's network name; empty when the system will not tell.
std::string hostName();

// The name the user logged in with: the session's login name, else the account of our user id,
// else $USER, else empty (a service started without a session has none of them).
std::string loginName();

} // namespace ptl

#pragma once
// A window calling another window procedure on its own session: a look-up run with the select
// request, or any procedure by the name another library registered it under.

#include "platform/base/types.h"
#include "platform/framework/procedure_registry.h"

namespace ptl {

// The procedure given, or the one registered under `name` (a test gives its own).
Procedure givenOrRegistered(Procedure given, const char* name);
// Runs `procedure` on `session` with `request`; true when it completed. The request is taken back
// afterwards, whether or not a window took it.
bool runProcedure(Session& session, const Procedure& procedure, BYTE request);
// The same for the procedure registered under `name`; false when there is none.
bool callByName(Session& session, const char* name, BYTE request);
// Runs a look-up with the select request; true when the user chose a record, which the look-up
// left in its file's buffer.
bool pickRecord(Session& session, const Procedure& pick);

} // namespace ptl

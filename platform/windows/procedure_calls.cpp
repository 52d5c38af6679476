/*
 * Runs another window procedure on a session: it sets GLOBALREQUEST, clears GLOBALRESPONSE, calls
 * the procedure and then resets the request, and the caller reads success as RequestCompleted.
 */
#include "platform/windows/procedure_calls.h"

#include "platform/framework/session.h"

#include <utility>

namespace ptl {

Procedure givenOrRegistered(Procedure given, const char* name) {
  if (given)
    return given;
  // The lambda keeps only the pointer `name`, so that string must outlive the returned procedure.
  return [name](Session& s) { callProcedure(name, s, s.errors); };
}

bool runProcedure(Session& session, const Procedure& procedure, BYTE request) {
  session.GLOBALREQUEST = request;
  session.GLOBALRESPONSE = NoResponse;
  procedure(session);
  session.GLOBALREQUEST = NoRequest;
  return session.GLOBALRESPONSE == RequestCompleted;
}

bool callByName(Session& session, const char* name, BYTE request) {
  bool called = false;
  runProcedure(
      session, [&](Session& s) { called = callProcedure(name, s, s.errors); }, request);
  return called && session.GLOBALRESPONSE == RequestCompleted;
}

bool pickRecord(Session& session, const Procedure& pick) {
  return runProcedure(session, pick, SelectRecord);
}

} // namespace ptl

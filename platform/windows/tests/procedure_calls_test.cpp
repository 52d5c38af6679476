// A window calling another window procedure: the request it gets, the answer it leaves, and the
// request taken back afterwards.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/procedure_calls.h"

#include <gtest/gtest.h>

using namespace ptl;

TEST(ProcedureCalls, ALookUpGetsTheSelectRequestAndItsAnswerIsTold) {
  ScriptedUserPort port;
  Session s(&port);
  std::vector<BYTE> seen;
  auto lookUp = [&seen](BYTE answer) {
    return [&seen, answer](Session& session) {
      seen.push_back(session.GLOBALREQUEST);
      session.GLOBALREQUEST = NoRequest; // a window takes its request when it starts
      session.GLOBALRESPONSE = answer;
    };
  };
  EXPECT_TRUE(pickRecord(s, lookUp(RequestCompleted)));
  EXPECT_FALSE(pickRecord(s, lookUp(RequestCancelled)));
  EXPECT_EQ(seen, (std::vector<BYTE>{SelectRecord, SelectRecord}));
  // A procedure that never took its request leaves none behind, nor an answer from before.
  s.GLOBALRESPONSE = RequestCompleted;
  EXPECT_FALSE(runProcedure(
      s, [](Session&) {}, ChangeRecord));
  EXPECT_EQ(s.GLOBALREQUEST, NoRequest);
}

TEST(ProcedureCalls, AProcedureIsCalledByItsRegisteredNameUnlessOneIsGiven) {
  ScriptedUserPort port;
  Services services;
  Session s(&port, &services);
  int registered = 0, given = 0;
  ScopedProcedure proc(services.procedures(), "PROCCALLSTEST", [&](Session& session) {
    ++registered;
    session.GLOBALRESPONSE = RequestCompleted;
  });
  EXPECT_TRUE(callByName(s, "PROCCALLSTEST", SelectRecord));
  EXPECT_FALSE(callByName(s, "NOSUCHPROCEDURE", SelectRecord));
  EXPECT_EQ(s.GLOBALREQUEST, NoRequest);

  givenOrRegistered({}, "PROCCALLSTEST")(s);
  givenOrRegistered([&](Session&) { ++given; }, "PROCCALLSTEST")(s);
  EXPECT_EQ(registered, 2);
  EXPECT_EQ(given, 1);
}

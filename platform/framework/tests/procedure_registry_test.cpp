#include "platform/framework/procedure_registry.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

namespace ptl {
namespace {

TEST(ProcedureRegistry, NamesMatchWithoutCaseAndALaterAddReplaces) {
  ProcedureRegistry registry;
  Session session;
  registry.add("UpdateCattle", [](Session& s) { s.GLOBALRESPONSE = 1; });
  EXPECT_TRUE(registry.has("UPDATECATTLE"));
  EXPECT_TRUE(registry.call("updatecattle", session, nullptr));
  EXPECT_EQ(session.GLOBALRESPONSE, 1);

  registry.add("UPDATECattle", [](Session& s) { s.GLOBALRESPONSE = 2; });
  EXPECT_EQ(registry.names(), std::vector<std::string>{"UPDATECATTLE"});
  EXPECT_TRUE(registry.call("UpdateCattle", session, nullptr));
  EXPECT_EQ(session.GLOBALRESPONSE, 2);
}

TEST(ProcedureRegistry, UnknownNameReportsProcedureNotDefined) {
  ProcedureRegistry registry;
  Session session;
  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);

  EXPECT_FALSE(registry.call("PrintLabels", session, &errors));
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Procedure not defined");
  EXPECT_EQ(port.shown[0].text, "The Procedure PrintLabels has not been defined.");

  EXPECT_FALSE(registry.call("PrintLabels", session, nullptr));
  EXPECT_EQ(port.shown.size(), 1u);
}

TEST(ProcedureRegistry, AProcedureMayAddAndCallOthers) {
  ProcedureRegistry registry;
  Session session;
  registry.add("Outer", [&registry](Session& s) {
    registry.add("Inner", [](Session& t) { t.VCRREQUEST = 7; });
    registry.call("Inner", s, nullptr);
  });
  EXPECT_TRUE(registry.call("Outer", session, nullptr));
  EXPECT_EQ(session.VCRREQUEST, 7);
}

// A session calls the procedures of the services it was handed; without services it knows none.
TEST(ProcedureRegistry, ASessionCallsTheProceduresOfItsServices) {
  Services services;
  int called = 0;
  services.procedures().add("Mine", [&](Session&) { ++called; });
  Session handed(nullptr, &services);
  EXPECT_TRUE(callProcedure("MINE", handed, nullptr));
  EXPECT_EQ(called, 1);

  Services others;
  Session elsewhere(nullptr, &others);
  EXPECT_FALSE(callProcedure("Mine", elsewhere, nullptr));
  Session alone;
  EXPECT_FALSE(callProcedure("Mine", alone, nullptr));
  EXPECT_EQ(called, 1);
}

// A procedure the user may not run is refused by name, whoever calls it, except to choose a record:
// then it runs for choosing only, a mark that the window started takes and nothing after it finds.
TEST(ProcedureRegistry, AProcedureTheUserMayNotRunIsRefusedOrStartedForChoosingOnly) {
  Services services;
  ProcedureRegistry& registry = services.procedures();
  int refusals = 0;
  registry.setRights(
      {[](const std::string& p) { return upperAscii(p) != "CAMPS"; }, [&] { ++refusals; }});
  bool ran = false, markSeen = false;
  for (const char* name : {"Camps", "Grades"})
    registry.add(name, [&](Session& s) {
      ran = true;
      markSeen = s.chooseOnly;
    });
  struct Case {
    const char* name;
    BYTE request;
    bool allowed, runs, chooseOnly;
  } cases[] = {
      {"CAMPS", SelectRecord, false, true, true},   {"camps", NoRequest, false, false, false},
      {"Camps", InsertRecord, false, false, false}, {"Camps", ViewRecord, false, false, false},
      {"Grades", NoRequest, true, true, false},     {"Grades", SelectRecord, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << int(c.request));
    Session session(nullptr, &services);
    session.GLOBALREQUEST = c.request;
    ran = markSeen = false;
    refusals = 0;
    EXPECT_EQ(callProcedure(c.name, session, nullptr), c.runs);
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(markSeen, c.chooseOnly);
    EXPECT_EQ(refusals, c.runs ? 0 : 1);
    EXPECT_FALSE(session.chooseOnly);
    if (!c.runs) {
      EXPECT_EQ(session.GLOBALREQUEST, NoRequest);
      EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
    }
    // A window that starts it directly, not by name, asks the same.
    refusals = 0;
    EXPECT_EQ(mayStartProcedure(c.name, session), c.allowed);
    EXPECT_EQ(refusals, c.allowed ? 0 : 1);
    // And one that runs it directly, with arguments a name cannot carry, runs it as by name.
    refusals = 0;
    ran = markSeen = false;
    session.GLOBALREQUEST = c.request;
    EXPECT_EQ(startProcedure(c.name, session,
                             [&] {
                               ran = true;
                               markSeen = session.chooseOnly;
                             }),
              c.runs);
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(markSeen, c.chooseOnly);
    EXPECT_EQ(refusals, c.runs ? 0 : 1);
    EXPECT_FALSE(session.chooseOnly);
  }
  // A caller's own mark of choosing only stays for a procedure the user may run.
  Session chooser(nullptr, &services);
  chooser.GLOBALREQUEST = SelectRecord;
  chooser.chooseOnly = true;
  markSeen = false;
  EXPECT_TRUE(startProcedure("Grades", chooser, [&] { markSeen = chooser.chooseOnly; }));
  EXPECT_TRUE(markSeen);
  EXPECT_FALSE(chooser.chooseOnly);
  // Without rights, and for a session handed no services, every procedure may run.
  registry.setRights({});
  EXPECT_TRUE(registry.mayStart("Camps"));
  EXPECT_TRUE(mayStartProcedure("Camps", Session()));
  EXPECT_EQ(refusals, 0);
}

} // namespace
} // namespace ptl

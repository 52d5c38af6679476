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

} // namespace
} // namespace ptl

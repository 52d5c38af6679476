/*
 * Tests the report call table. sexCodeOf turns the two checkboxes into one code, with both or
 * neither meaning both sexes. Reports registered on a Services object are found by callReport
 * under any case of their name, get the arguments as passed, and return their answer; an unknown
 * name answers 2 and shows "Procedure not defined".
 */
#include "reports/report_calls.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

namespace ptl {
namespace {

TEST(ReportCalls, SexCodeFromTheTwoBoxes) {
  struct Case {
    bool male, female;
    BYTE code;
  };
  for (const Case c : {Case{false, false, kBothSexes}, Case{true, true, kBothSexes},
                       Case{true, false, kMalesOnly}, Case{false, true, kFemalesOnly}})
    EXPECT_EQ(sexCodeOf(c.male, c.female), c.code) << c.male << c.female;
}

TEST(ReportCalls, ARegisteredReportGetsItsArgumentsAndAnUnknownOneIsNotDefined) {
  Services services;
  Session session(nullptr, &services);
  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);

  ReportArguments seen;
  reportCalls(services).add("PrintSomething", [&seen](Session&, const ReportArguments& args) {
    seen = args;
    return 1;
  });
  ReportArguments args;
  args.sexCode = kMalesOnly;
  // A default Number still makes the optional hold a value, and the call must pass it on as
  // present.
  args.highestAdg = Number();
  EXPECT_EQ(callReport("PRINTSOMETHING", session, args, &errors), 1);
  EXPECT_EQ(seen.sexCode, kMalesOnly);
  EXPECT_TRUE(seen.highestAdg.has_value());
  EXPECT_TRUE(port.shown.empty());

  reportCalls(services).remove("printsomething");
  EXPECT_FALSE(reportCalls(services).has("PrintSomething"));
  EXPECT_EQ(callReport("PrintSomething", session, args, &errors), 2);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Procedure not defined");

  // Another program's services know none of these reports.
  Services others;
  Session elsewhere(nullptr, &others);
  // Registered on `services`, not on `others`, so the call through `elsewhere` cannot find it.
  reportCalls(services).add("PrintSomething", [](Session&, const ReportArguments&) { return 1; });
  EXPECT_EQ(callReport("PrintSomething", elsewhere, args, &errors), 2);
}

} // namespace
} // namespace ptl

/*
 * Checks that registerAccountReports puts two names in a ProcedureRegistry, and that calling
 * either one builds its report, hands it to the report frame and leaves the frame's answer in the
 * session's GLOBALRESPONSE. With an empty data set and no frame hook set, each name instead shows
 * a single "No Records" message and answers kReportCancelled.
 */
#include "data/tests/data_set_test.h"
#include "platform/framework/procedure_registry.h"
#include "platform/reporting/report.h"
#include "reports/print_report.h"
#include "reports/transactions/account_procedures.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

class AccountProceduresTest : public test::DataFolderTest {
protected:
  void TearDown() override {
    DataFolderTest::TearDown();
  }
};

} // namespace

// The menu's names run their own reports through the frame, which leaves its response.
TEST_F(AccountProceduresTest, EachNameRunsItsReportThroughTheFrame) {
  ProcedureRegistry registry;
  registerAccountReports(registry);
  EXPECT_EQ(registry.names(), (std::vector<std::string>{"PRNACCOUNTDETAIL", "PRNMONTHS"}));
  std::string procedureName, title;
  // The hook stands in for the frame: it records which report it was given and returns
  // kReportCompleted. The test can then see, without windows, which report each name built and
  // that the frame's return reaches GLOBALRESPONSE.
  services.set(ReportFrameHooks{[&](Session&, const reporting::Report& r) {
    procedureName = r.procedureName();
    title = r.title();
    return kReportCompleted;
  }});
  struct Case {
    const char* name;
    const char* procedureName;
    const char* title;
  };
  for (const Case& c :
       {Case{"PRNMONTHS", "PrnMonths", "Month Account Totals"},
        Case{"PRNACCOUNTDETAIL", "PrnAccountDetail", "List of Accounts with Detail"}}) {
    SCOPED_TRACE(c.name);
    // A new session for each case keeps the previous case's GLOBALRESPONSE from passing for this
    // one.
    std::unique_ptr<Session> session = newSession();
    // Clearing the name makes a call that never reaches the hook fail the check, instead of
    // leaving the previous case's name to match.
    procedureName.clear();
    ASSERT_TRUE(registry.call(c.name, *session, &errors));
    EXPECT_EQ(procedureName, c.procedureName);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
  }
}

// On an empty data set, without windows, both say "No Records" once and answer cancelled.
TEST_F(AccountProceduresTest, AnEmptyDataSetSaysNoRecords) {
  for (const char* name : {"PRNMONTHS", "PRNACCOUNTDETAIL"}) {
    SCOPED_TRACE(name);
    ProcedureRegistry registry;
    registerAccountReports(registry);
    std::unique_ptr<Session> session = newSession();
    // Cleared so the size check counts only the messages shown by this call.
    port.shown.clear();
    ASSERT_TRUE(registry.call(name, *session, &errors));
    EXPECT_EQ(session->GLOBALRESPONSE, kReportCancelled);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "No Records");
  }
}

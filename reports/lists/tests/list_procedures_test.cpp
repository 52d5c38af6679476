/*
 * Checks that registerListReports puts each list procedure's upper-case name in a registry, and
 * that calling a name hands the report frame a report with the expected procedure name and title.
 * The frame hook set in the services takes the frame's place: it records the report's name and
 * title and answers kReportCompleted. The test then expects that answer as the session's global
 * response. Each call gets a new session, and a final count ties the registry's names to the
 * table.
 */
#include "data/tests/data_set_test.h"
#include "platform/framework/procedure_registry.h"
#include "platform/reporting/report.h"
#include "reports/lists/list_procedures.h"
#include "reports/print_report.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

class ListProceduresTest : public test::DataFolderTest {
protected:
  void TearDown() override {
    DataFolderTest::TearDown();
  }
};

struct ListProcedure {
  const char* name;
  const char* procedureName;
  const char* title;
};

const ListProcedure kProcedures[] = {
    {"PRNPROCESS", "PrnProcess", "List of Veterinary treatments-mix"},
    {"PRNACCOUNTS", "PrnAccounts", "List of Accounts"},
    {"PRNLEFTHERD", "PrnLeftHerd", "List of Left Herd Reasons"},
    {"PRNBUYERS", "PrnBuyers", "List of Buyers"},
    {"PRNSALESITES", "PrnSaleSites", "List of Sale Sites"},
    {"PRNCLIENTS", "PrnClients", "List of Clients"},
    {"PRNBREEDS", "PrnBreeds", "List of Breeds"},
    {"PRNFEEDS", "PrnFeeds", "List of Feeds"},
    {"PRNPURCHASES", "PrnPurchases", "List of Purchase Groups"},
    {"PRNSALES", "PrnSales", "List of Sales Groups"},
    {"PRNVETTREATS", "PrnVetTreats", "List of Veterinary treatments"},
    {"PRNCAMPS", "PrnCamps", "List of Camps"},
    {"PRNUNITS", "PrnUnits", "List of Units"},
    {"PRNINTRATES", "PrnIntRates", "List of Interest rates"},
    {"PRNGRADES", "PrnGrades", "List of Grades"},
    {"PRNRATIONS", "PrnRations", "List of Rations"},
};

} // namespace

// Each name runs its own report through the frame, and leaves the frame's response.
TEST_F(ListProceduresTest, EachNameRunsItsReportThroughTheFrame) {
  ProcedureRegistry registry;
  registerListReports(registry);
  std::string procedureName, title;
  // The hook only captures, so no report is run or laid out here.
  services.set(ReportFrameHooks{[&](Session&, const reporting::Report& r) {
    procedureName = r.procedureName();
    title = r.title();
    return kReportCompleted;
  }});
  for (const ListProcedure& p : kProcedures) {
    SCOPED_TRACE(p.name);
    std::unique_ptr<Session> session = newSession();
    // Cleared before each call, so a name that never reaches the hook fails the comparison instead
    // of passing on the name left by the previous procedure.
    procedureName.clear();
    ASSERT_TRUE(registry.call(p.name, *session, &errors));
    EXPECT_EQ(procedureName, p.procedureName);
    EXPECT_EQ(title, p.title);
    EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
  }
  // With the 16 distinct names of the table all callable, an equal count means the registry holds
  // exactly these and no unchecked procedure.
  EXPECT_EQ(registry.names().size(), std::size(kProcedures));
}

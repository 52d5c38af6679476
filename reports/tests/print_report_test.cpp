#include "reports/print_report.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/records/store.h"
#include "platform/reporting/report.h"

#include <gtest/gtest.h>

using namespace ptl;
using reporting::Report;

namespace {

class ReportFrameTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    camps.view<FLC10>(FLC10::CampCodeKey);
    camps.standardPageHeader();
    camps.detail(180).field("C10:CampCode", "s3", 52);
  }
  void TearDown() override {
    session.reset();
    DataFolderTest::TearDown();
  }
  void camp(const char* code) {
    auto& c = session->access<FLC10>();
    c.record.clear();
    c.record.CampCode = code;
    ASSERT_EQ(c.insert(), Level::Benign);
  }

  std::unique_ptr<Session> session;
  Report camps{"PrnCampList", "Camps"};
};

} // namespace

// The windows' run gets the report with the request and response cleared and the procedure's
// name on the error handler; its answer is left in GLOBALRESPONSE.
TEST_F(ReportFrameTest, TheWindowsRunTheReportAndTheirAnswerIsTheResponse) {
  struct Seen {
    const Report* report = nullptr;
    int request = -1, response = -1;
    std::string procedure;
  } seen;
  services.set(ReportFrameHooks{[&](Session& s, const Report& r) {
    seen = {&r, s.GLOBALREQUEST, s.GLOBALRESPONSE, s.errors->procedureName()};
    return kReportCancelled;
  }});
  session->GLOBALREQUEST = SelectRecord;
  session->GLOBALRESPONSE = RequestCompleted;
  EXPECT_EQ(printReport(*session, camps), kReportCancelled);
  EXPECT_EQ(seen.report, &camps);
  EXPECT_EQ(seen.request, 0);
  EXPECT_EQ(seen.response, 0);
  EXPECT_EQ(seen.procedure, "PrnCampList");
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCancelled);
  EXPECT_EQ(errors.procedureName(), "");
  EXPECT_TRUE(port.shown.empty());
}

// Without windows a run is completed, or cancelled with "No Records" when the view holds none;
// a file that cannot be opened is reported by its manager once, and nothing more is said.
TEST_F(ReportFrameTest, WithoutWindowsTheRunSaysOnlyWhatWentWrongOnce) {
  EXPECT_EQ(printReport(*session, camps), kReportCancelled);
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "No Records");
  EXPECT_EQ(port.shown[0].text, "There are no records available to process.");

  port.shown.clear();
  camp("K1");
  EXPECT_EQ(printReport(*session, camps), kReportCompleted);
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
  EXPECT_TRUE(port.shown.empty());

  // Another data set whose camps file is stored in a layout the program does not know.
  session = newSession("old");
  {
    auto store = Database::open(session->dataDir);
    Table old(store, FLO01::desc(), "FLC10");
    ASSERT_TRUE(old.upgrade());
  }
  port.shown.clear();
  EXPECT_EQ(printReport(*session, camps), kReportCancelled);
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "File Open Error");
}

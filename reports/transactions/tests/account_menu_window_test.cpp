// The menu's names of the account reports, as the program runs them: the progress window reads
// the documents on a thread of its own, then the preview shows the report's pages.

#include "masters/library.h"
#include "masters/testing/library_reset.h"
#include "platform/framework/procedure_registry.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/reporting/windows/tests/report_window_support.h"
#include "platform/windows/window_services.h"
#include "reports/library.h"
#include "reports/lists/tests/list_fixture.h"
#include "reports/print_report.h"
#include "reports/testing/library_reset.h"
#include "reports/testing/report_windows.h"
#include "transactions/library.h"
#include "transactions/testing/library_reset.h"

#include <optional>

using namespace ptl;

namespace {

// Runs each account report by its menu name, over one sales account and one document of May, as
// the program would. A modal user waits for the preview window, notes its page count and title,
// and closes it. The fixture builds the report windows from the INI file in the test directory
// after the list fixture is set up, and drops them before that fixture is torn down.
class AccountMenuTest : public test::ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    windows.emplace((dir / "PTLAPP.INI").string(), errors, services);
  }
  void TearDown() override {
    // The windows go first, while what the list fixture set up still exists.
    windows.reset();
    ListTest::TearDown();
  }
  std::optional<test::ReportWindows> windows;
};

} // namespace

TEST_F(AccountMenuTest, EachMenuNameOpensThePreviewOfItsReport) {
  add<FLA10>([](FLA10& a) {
    a.AccCode = "SALE";
    a.AccType = 1;
    a.Description = "Sales";
  });
  add<FLT01>([&](FLT01& t) {
    t.DocumentNumber = 1;
    t.TrDate = date(2024, 5, 2);
    t.LookUpdate = "20240502";
    t.MonthDesc = "2024-05";
    t.AccCode = "SALE";
    t.TrCredit = num("10.00");
  });
  struct Case {
    const char* name;
    const char* title;
  };
  // Both reports read the same single document, so each fits on one page.
  for (const Case& c : {Case{"PRNMONTHS", "Month Account Totals"},
                        Case{"PRNACCOUNTDETAIL", "List of Accounts with Detail"}}) {
    SCOPED_TRACE(c.name);
    int pages = 0;
    QString shown;
    reporting::test::ModalUser user([&](QWidget* w) {
      if (auto* preview = qobject_cast<reporting::ReportPreviewWindow*>(w)) {
        pages = preview->pageCount();
        shown = preview->windowTitle();
        // Closing the preview ends its modal run, so the procedure call below can return.
        preview->close();
      }
    });
    ASSERT_TRUE(callProcedure(c.name, *session, &errors));
    EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(shown.contains(c.title)) << shown.toStdString();
    EXPECT_TRUE(port.shown.empty());
  }
}

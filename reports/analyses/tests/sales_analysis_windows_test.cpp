// The purchase-group analysis's windows as their user works them: the launch window opens the tag
// list beside itself and runs the report with the tags the file holds; the tag list writes its
// tags at once and tells a failed write. The analyses' previews, kept as pictures to look at; and
// the menu's names open their windows.

#include "analyses_fixture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/records/store.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/window_registry.h"
#include "reports/analyses/sales_analysis_windows.h"
#include "reports/print_report.h"
#include "reports/tests/preview_pictures.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <map>

using namespace ptl;

namespace {

class SalesAnalysisWindowsTest
    : public test::PreviewTest<test::AnalysesTest, test::Blanks::Kept, test::Documents::All> {
protected:
  void TearDown() override {
    AnalysesTest::TearDown();
  }

  std::map<ULONG, int> marks() {
    std::map<ULONG, int> out;
    for (ULONG g : {1, 2, 3, 4})
      out[g] = markOf(g);
    return out;
  }
  static void click(QWidget& w, const char* button) {
    auto* b = w.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isVisibleTo(&w) && b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // The list reads itself again once the marks written are told to it.
  static void clickAndShow(QWidget& w, const char* button) {
    click(w, button);
    test::letTimersDueWithin(0);
  }
  static void selectGroup(MarkPurcGroupsWindow& w, ULONG group) {
    for (int r = 0; r < w.model()->rowCount(); ++r)
      if (w.model()->text(r, 1) == std::to_string(group)) {
        w.selectRow(r);
        return;
      }
    ADD_FAILURE() << "no row for group " << group;
  }
  void picture(QWidget& w, const std::string& name) {
    QApplication::processEvents();
    test::keepPicture(w, dir / "artifacts", name);
  }
};

using Marks = std::map<ULONG, int>;

} // namespace

// Select Purchase Groups opens the tag list beside the launch window, which stays open to use;
// the tags written there are those the report finds when OK runs it; the window then closes and
// the tags stay.
TEST_F(SalesAnalysisWindowsTest, TheLauncherTagsBesideItselfAndPrintsTheGroupsTaggedInTheFile) {
  purchaseGroups();
  int reports = 0;
  Marks seenByReport;
  SalesAnPurcGroupWindow w(*session, [&](Session&) {
    ++reports;
    seenByReport = marks();
    return 1;
  });
  w.open(nullptr);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Print Purchase Groups Sales Analysis");
  EXPECT_EQ(w.objectName(), "PrnSalesAnPurcGroup");
  ASSERT_NE(w.findChild<QWidget*>("?PANEL1"), nullptr);
  picture(w, "PrnSalesAnPurcGroup.png");

  click(w, "?BUTTON3");
  auto* tags = qobject_cast<MarkPurcGroupsWindow*>(w.tagList());
  ASSERT_NE(tags, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tags));
  EXPECT_EQ(tags->windowTitle(), "Mark Purchase Groups");
  EXPECT_EQ(tags->identity().procedure, "MarkPurcGroups");
  // Its own session: the launch window's buffers are not the tag list's.
  EXPECT_NE(&tags->session(), session.get());
  // The launch window does not wait for it.
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.isEnabled());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Every group in the file's own order, with the columns of the list.
  ASSERT_EQ(tags->model()->columnCount(), 3);
  for (auto [c, header] : {std::pair{0, "Mark"}, {1, "Group"}, {2, "Date"}})
    EXPECT_EQ(tags->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), header);
  ASSERT_EQ(tags->model()->rowCount(), 4);
  EXPECT_EQ(tags->model()->text(0, 1), "1");
  EXPECT_EQ(tags->model()->text(0, 2), "01/01/2024");
  auto icon = [&](int row) {
    return !tags->model()
                ->data(tags->model()->index(row, 0), Qt::DecorationRole)
                .value<QIcon>()
                .isNull();
  };
  // A tagged group shows the tick, whatever its non-zero flag (group 4 holds 2): the list shows
  // the groups the analysis will print.
  EXPECT_TRUE(icon(0));
  EXPECT_FALSE(icon(2));
  EXPECT_TRUE(icon(3));

  selectGroup(*tags, 3);
  clickAndShow(*tags, "?SELECTONEBUTTON");
  EXPECT_EQ(marks(), (Marks{{1, 1}, {2, 1}, {3, 1}, {4, 2}}));
  EXPECT_TRUE(icon(2));
  picture(*tags, "MarkPurcGroups.png");
  clickAndShow(*tags, "?CLEARALLBUTTON");
  EXPECT_EQ(marks(), (Marks{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_FALSE(icon(0));
  clickAndShow(*tags, "?SELECTALLBUTTON");
  EXPECT_EQ(marks(), (Marks{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  selectGroup(*tags, 2);
  clickAndShow(*tags, "?SELECTONEBUTTON");
  EXPECT_EQ(marks(), (Marks{{1, 1}, {2, 0}, {3, 1}, {4, 1}}));
  EXPECT_EQ(tags->list()->currentIndex().row(), 1) << "the list keeps its row";

  // OK closes the tag list; the launch window stays.
  QPointer<MarkPurcGroupsWindow> gone(tags);
  click(*tags, "?OKBUTTON");
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
  EXPECT_TRUE(w.isVisible());

  click(w, "?OKBUTTON");
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(seenByReport, (Marks{{1, 1}, {2, 0}, {3, 1}, {4, 1}}));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.response(), RequestCompleted);
  EXPECT_EQ(marks(), seenByReport);
}

// OK with no group tagged runs the analysis all the same; Cancel closes without it.
TEST_F(SalesAnalysisWindowsTest, OkRunsTheAnalysisWhateverIsTaggedAndCancelDoesNot) {
  int reports = 0;
  auto count = [&](Session&) {
    ++reports;
    return 2;
  };
  {
    SalesAnPurcGroupWindow w(*session, count);
    QTimer::singleShot(0, &w, [&] { click(w, "?CANCELBUTTON"); });
    EXPECT_EQ(w.run(), RequestCancelled);
    EXPECT_EQ(reports, 0);
  }
  {
    SalesAnPurcGroupWindow w(*session, count);
    QTimer::singleShot(0, &w, [&] { click(w, "?OKBUTTON"); });
    EXPECT_EQ(w.run(), RequestCompleted);
    EXPECT_EQ(reports, 1);
  }
}

// While another user holds the data set, Select All, Clear All and Select One change no tag and
// say why; the list still shows the tags the file holds.
TEST_F(SalesAnalysisWindowsTest, TheTagListTellsAFailedWriteAndChangesNothing) {
  purchaseGroups();
  auto w = makeMarkPurcGroupsWindow(*session);
  w->open(nullptr);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  auto other = newSession();
  auto& held = other->access<FLB10>();
  held.useFile();
  Transaction hold(held.database());
  ASSERT_TRUE(hold.began());
  const Marks before{{1, 1}, {2, 1}, {3, 0}, {4, 2}};

  std::size_t shown = port.shown.size();
  click(*w, "?SELECTALLBUTTON");
  ASSERT_GT(port.shown.size(), shown);
  EXPECT_EQ(port.shown.back().kind, "message");
  EXPECT_EQ(port.shown.back().text.rfind("Nothing was posted or changed: another user was writing",
                                         0),
            0u)
      << port.shown.back().text;
  shown = port.shown.size();
  selectGroup(*w, 3);
  click(*w, "?SELECTONEBUTTON");
  EXPECT_GT(port.shown.size(), shown);
  hold.rollback();
  EXPECT_EQ(marks(), before);
  // Group 3 (the third row) still shows no tick.
  EXPECT_TRUE(
      w->model()->data(w->model()->index(2, 0), Qt::DecorationRole).value<QIcon>().isNull());
  w->close();
}

TEST_F(SalesAnalysisWindowsTest, EachAnalysisPreviews) {
  months();
  salesGroup(7, date(2024, 5, 20));
  for (int i = 0; i < 4; ++i) {
    const std::string code = "M" + std::to_string(i);
    animal({.code = code.c_str(),
            .salesGroup = 7,
            .bought = date(2023, 11, 1 + i),
            .out = date(2024, 5, 20),
            .purchaseMass = "240",
            .lastMass = "455.5",
            .slaughterMass = "262",
            .price = "8250.75",
            .income = "21450.20",
            .feed = "6120.40",
            .interest = "310.15",
            .other = "95",
            .vet = "123456.78",
            .kgFeed = "2950"});
  }
  preview(*analyses::monthlySalesAnalysis(),
          {"Monthly Sales Anaysis", "Month", "2024-03", "Rentability % :", "Veterinary Costs :"},
          "report_monthly_sales_analysis.png");
  purchaseGroups();
  preview(*analyses::purchaseGroupSalesAnalysis(),
          {"Purchase Group Sales Analysis", "Purc#", "Sale Site", "First buyer", "North sale",
           "Not Sold :"},
          "report_purchase_group_sales_analysis.png");
}

// The menu's names: the monthly analysis runs its report through the frame; the launch window and
// the tag list open, called or from the workspace; the tag list opened from a launch window that
// waits modal to its caller still takes the user's tags.
TEST_F(SalesAnalysisWindowsTest, EachMenuNameOpensItsWindow) {
  purchaseGroups();
  ProcedureRegistry registry;
  WindowRegistry windows;
  registerSalesAnalyses(registry, windows);
  std::vector<std::string> ran;
  services.set(ReportFrameHooks{[&](Session&, const reporting::Report& r) {
    ran.push_back(r.procedureName() + ": " + r.title());
    return kReportCompleted;
  }});
  ASSERT_TRUE(registry.call("PRNSALESANALYSIS", *session, &errors));
  EXPECT_EQ(ran, std::vector<std::string>{"PrnSalesAnalysis: Monthly Sales Anaysis"});
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);

  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<SalesAnPurcGroupWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr) << "the launch window did not show";
    EXPECT_EQ(w->objectName(), "PrnSalesAnPurcGroup");
    click(*w, "?BUTTON3");
    auto* tags = qobject_cast<MarkPurcGroupsWindow*>(w->tagList());
    ASSERT_NE(tags, nullptr);
    EXPECT_TRUE(tags->isVisible());
    EXPECT_TRUE(tags->isWindow());
    click(*tags, "?CLEARALLBUTTON");
    click(*w, "?OKBUTTON");
  });
  ASSERT_TRUE(registry.call("PRNSALESANPURCGROUP", *session, &errors));
  EXPECT_EQ(ran.back(), "PrintSalesAnPurcGroup: Purchase Group Sales Analysis");
  EXPECT_EQ(marks(), (Marks{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));

  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<MarkPurcGroupsWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr) << "the tag list did not show";
    click(*w, "?SELECTALLBUTTON");
    click(*w, "?OKBUTTON");
  });
  ASSERT_TRUE(registry.call("MARKPURCGROUPS", *session, &errors));
  EXPECT_EQ(marks(), (Marks{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));

  for (const char* name : {"PRNSALESANPURCGROUP", "MARKPURCGROUPS"}) {
    WindowFactory factory = windows.find(name);
    ASSERT_TRUE(factory) << name;
    std::unique_ptr<ProcedureWindow> w = factory(*session);
    EXPECT_EQ(w->identity().procedure,
              std::string(name) == "MARKPURCGROUPS" ? "MarkPurcGroups" : "PrnSalesAnPurcGroup");
  }
}

// From the menu the launch window stands in the workspace, and its tag list opens beside it there;
// closing the launch window leaves the tag list open.
TEST_F(SalesAnalysisWindowsTest, InTheWorkspaceTheTagListOpensBesideTheLaunchWindow) {
  purchaseGroups();
  QMdiArea workspace;
  workspace.resize(900, 600);
  workspace.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
  QPointer<SalesAnPurcGroupWindow> w =
      new SalesAnPurcGroupWindow(*session, [](Session&) { return 1; });
  w->open(&workspace);
  ASSERT_TRUE(w);
  click(*w, "?BUTTON3");
  QPointer<ProcedureWindow> tags = w->tagList();
  ASSERT_TRUE(tags);
  ASSERT_EQ(workspace.subWindowList().size(), 2);
  EXPECT_EQ(workspace.activeSubWindow()->widget(), tags.data());
  click(*w, "?CANCELBUTTON");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
  ASSERT_TRUE(tags);
  EXPECT_TRUE(tags->isVisible());
  auto* list = qobject_cast<MarkPurcGroupsWindow*>(tags.data());
  ASSERT_NE(list, nullptr);
  click(*list, "?CLEARALLBUTTON");
  EXPECT_EQ(marks(), (Marks{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  click(*list, "?OKBUTTON");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tags.isNull(); }));
}

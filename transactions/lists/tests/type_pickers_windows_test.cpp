/*
 * Drives the transaction type tag list and the month and type pickers through their Qt windows,
 * using the fixture's four types (stored as 6, 1, 9, 2) and three months. The first test
 * highlights rows and clicks the tag buttons. After each click it compares the flags another
 * session reads with the flags the list shows. The second test runs each picker modally from
 * inside its own event loop, types a locator, then selects or closes, and checks the response and
 * what remains in the session buffer.
 */
#include "transactions/lists/type_pickers_windows.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/lists/tests/type_pickers_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace ptl;
using namespace ptl::test::types;

namespace {

class TypePickerWindowsTest : public TypePickersTest {
protected:
  // The window is dropped before the base tear-down runs, while the session it was made on still
  // exists.
  void TearDown() override {
    window.reset();
    TypePickersTest::TearDown();
  }

  // The text of one column for every model row, in the order the list shows them.
  std::vector<std::string> listed(int column) {
    std::vector<std::string> out;
    for (int r = 0; r < window->model()->rowCount(); ++r)
      out.push_back(window->model()->text(r, column));
    return out;
  }
  // The folder is PTL_ARTIFACT_DIR when set, otherwise the test's own folder plus "artifacts".
  // Pending events are processed first so the grab shows a laid-out, painted window.
  void picture(QWidget& w, const std::string& name) {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path folder = out ? out : (dir / "artifacts").string();
    std::filesystem::create_directories(folder);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / name).string())));
  }

  std::unique_ptr<BrowseWindow> window;
};

TEST_F(TypePickerWindowsTest, TheTagListShowsTheStoredOrderAndItsButtonsWriteTheFlags) {
  window = makeTrTypesWindow(*s);
  window->open(nullptr);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  BrowseWindow& w = *window;
  EXPECT_EQ(w.windowTitle(), "Transaction types");
  // The stored order, not code order, and column 2 is the raw Checked byte, so 7 appears as
  // stored.
  EXPECT_EQ(listed(0), (std::vector<std::string>{"6", "1", "9", "2"}));
  EXPECT_EQ(listed(2), (std::vector<std::string>{"0", "1", "7", "0"}));
  for (const char* name : {"?TAGONE", "?TAGALL", "?REMALL", "?FINISHED"}) {
    auto* b = w.findChild<QPushButton*>(name);
    ASSERT_TRUE(b && b->isVisible()) << name;
  }
  picture(w, "trtypes.png");

  struct Step {
    const char* button;
    int row; // highlighted first
    Flags after;
  };
  // Row 2 is type 9 (Checked 7), so one tag makes it 1. Row 1 is type 1 (Checked 1), which goes
  // back to 0. Tag all and remove all ignore the highlighted row.
  const Step steps[] = {
      {"?TAGONE", 2, {{1, 1}, {2, 0}, {6, 0}, {9, 1}}},
      {"?TAGONE", 1, {{1, 0}, {2, 0}, {6, 0}, {9, 1}}},
      {"?TAGALL", 0, {{1, 1}, {2, 1}, {6, 1}, {9, 1}}},
      {"?REMALL", 0, {{1, 0}, {2, 0}, {6, 0}, {9, 0}}},
  };
  for (const Step& st : steps) {
    w.selectRow(st.row);
    w.findChild<QPushButton*>(st.button)->click();
    // The list reads itself again once the tags written are told to it.
    test::letTimersDueWithin(0);
    EXPECT_EQ(flags(), st.after) << st.button << " " << st.row;
    // Maps the row's code to its expected flag: listed(0)[2] is "9", after.at(9) is 1, so the
    // shown cell must read "1".
    EXPECT_EQ(listed(2)[st.row], std::to_string(st.after.at(std::stoi(listed(0)[st.row]))));
  }
  w.findChild<QPushButton*>("?FINISHED")->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(s->GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(flags(), (Flags{{1, 0}, {2, 0}, {6, 0}, {9, 0}}));
}

TEST_F(TypePickerWindowsTest, APickerLeavesTheChosenRowOrTheLastItReadInTheBuffer) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<BrowseWindow>(Session&)> make;
    const char* caption;
    std::vector<std::string> listed;
    const char* typed;
    bool choose;
    BYTE response;
    std::function<std::string(Session&)> buffer;
    std::string expected;
  };
  auto month = [](Session& x) { return x.buffer<FLM01>().MonthDesc.str(); };
  auto type = [](Session& x) {
    return std::to_string(x.buffer<FLT90>().TrCode) + " " + x.buffer<FLT90>().Description.str();
  };
  // Both pickers list in sorted order. A choice keeps the located row, e.g. "2024-0" lands on
  // 2024-01 and "s" on Sold. Closing leaves the last row read, the final one in each list.
  const Case cases[] = {
      {"month chosen",
       makeSelectMonthsWindow,
       "Select a Month",
       {"2023-11", "2024-01", "2024-03"},
       "2024-0",
       true,
       RequestCompleted,
       month,
       "2024-01"},
      {"month closed",
       makeSelectMonthsWindow,
       "Select a Month",
       {"2023-11", "2024-01", "2024-03"},
       "2023",
       false,
       RequestCancelled,
       month,
       "2024-03"},
      {"type chosen",
       makeSelectTranTypeWindow,
       "Select a Transaction Type",
       {"Feeding", "Purchase", "Sold", "Weighing"},
       "s",
       true,
       RequestCompleted,
       type,
       "2 Sold"},
      {"type closed",
       makeSelectTranTypeWindow,
       "Select a Transaction Type",
       {"Feeding", "Purchase", "Sold", "Weighing"},
       "f",
       false,
       RequestCancelled,
       type,
       "9 Weighing"},
  };
  for (const Case& c : cases) {
    // Both buffers are emptied so the result can only come from the picker.
    s->buffer<FLM01>().clear();
    s->buffer<FLT90>().clear();
    window = c.make(*s);
    bool acted = false;
    // The zero-delay shot fires once run() has started its loop, so the checks and the click
    // happen inside the modal run. acted proves the shot fired.
    QTimer::singleShot(0, [&] {
      BrowseWindow& w = *window;
      EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
      EXPECT_EQ(listed(0), c.listed) << c.name;
      auto* select = w.findChild<QPushButton*>("?SELECT:2");
      auto* close = w.findChild<QPushButton*>("?CLOSE");
      ASSERT_TRUE(select && close && w.findChild<QTableView*>("?BROWSE:1"));
      EXPECT_TRUE(select->isVisible());
      EXPECT_EQ(select->toolTip(), "Select the highlighted record");
      EXPECT_EQ(close->toolTip(), "Close this window without selecting");
      if (c.choose)
        picture(w, std::string(c.name[0] == 'm' ? "select_months" : "select_trantype") + ".png");
      w.locate(c.typed);
      (c.choose ? select : close)->click();
      acted = true;
    });
    // The select request makes the window act as a picker, which shows the select button.
    s->GLOBALREQUEST = SelectRecord;
    EXPECT_EQ(window->run(), c.response) << c.name;
    ASSERT_TRUE(acted) << c.name;
    EXPECT_EQ(s->GLOBALRESPONSE, c.response) << c.name;
    EXPECT_EQ(c.buffer(*s), c.expected) << c.name;
    window.reset();
  }
}

} // namespace

/*
 * Tests of the interest rates window, driven through the WindowTest fixture. Each test stores
 * rates (FLS90) or documents (FLT01) straight to the session's files, opens the window with
 * makeInterestRatesWindow, and works it with keys and clicks. It then checks the list model, the
 * stored records and the messages collected in port.shown. The account picker handed to the window
 * is a scripted procedure: it counts its calls in `picks` and answers from `chosenAccount`, so a
 * test sets both before the window asks. SetUp stores accounts INT and BANK, which the
 * account-name column and the picker's fetch need.
 */
#include "transactions/setup/interest_rates_windows.h"

#include "masters/tests/masters_test.h"

#include <QTableView>

using namespace ptl;

namespace {

// Column indices of the window's list model, as passed to text(), column() and editColumn();
// RAccountName shows the name of the account in RAccount.
enum { RNumber = 0, RRate = 1, RAccount = 2, RAccountName = 3 };

class InterestRatesTest : public test::WindowTest<> {
protected:
  InterestRatesTest() : WindowTest("ptl-rates") {}

  void SetUp() override {
    WindowTest::SetUp();
    addAccount("INT", "Interest charged");
    addAccount("BANK", "Bank interest");
  }

  // The accounts list as the user would work it: chooses `chosenAccount`, or closes without one.
  Procedure pickAccount() {
    // The FLA10 buffer is cleared first, so a cancel leaves no account from an earlier fetch. On a
    // choice the account is fetched by code, asserted to exist, and left in the buffer with
    // RequestCompleted for the window to read.
    return [this](Session& s) {
      ++picks;
      auto& a = s.access<FLA10>();
      a.record.clear();
      if (chosenAccount.empty()) {
        s.GLOBALRESPONSE = RequestCancelled;
        return;
      }
      a.record.AccCode = chosenAccount;
      ASSERT_EQ(a.fetch(FLA10::AccCodeKey), Level::Benign);
      s.GLOBALRESPONSE = RequestCompleted;
    };
  }
  void openRates() { open(makeInterestRatesWindow(session, pickAccount())); }

  void addRate(BYTE number, float rate, const char* account) {
    auto& r = session.access<FLS90>();
    r.record.clear();
    r.record.RateNumber = number;
    r.record.InterestRate = rate;
    r.record.AccCode = account;
    ASSERT_EQ(r.insert(), Level::Benign);
  }
  void addDocument(ULONG number, BYTE code, const char* percentage) {
    auto& d = session.access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    d.record.TrCode = code;
    d.record.Percentage = *Number::parse(percentage);
    ASSERT_EQ(d.insert(), Level::Benign);
  }
  std::string percentageOf(ULONG number) {
    auto& d = session.access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
    return d.record.Percentage.toString();
  }
  // Each rate as "number|rate|account", in number order.
  std::vector<std::string> rates() {
    std::vector<std::string> out;
    for (int r = 0; r < window->model()->rowCount(); ++r)
      out.push_back(window->model()->text(r, RNumber) + "|" + window->model()->text(r, RRate) +
                    "|" + window->model()->text(r, RAccount));
    return out;
  }

  std::string chosenAccount;
  int picks = 0;
};

} // namespace

TEST_F(InterestRatesTest, NewRatesAreNumberedAfterTheHighestAndEditingStartsAtTheRate) {
  openRates();
  EXPECT_EQ(window->windowTitle(), "Interest rates");
  struct Case {
    BYTE stored; // a rate written straight to the file first (0: none)
    const char* rate;
    const char* account;
    const char* expected;
  } cases[] = {{0, "12.5", "INT", "1"}, {7, "14", "BANK", "8"}, {0, "0", "", "9"}};
  for (const auto& c : cases) {
    if (c.stored) {
      addRate(c.stored, 11.0f, "");
      // Refresh so the list holds the rate written behind the window's back, including the row
      // "7|11.00|".
      window->refresh();
    }
    window->insertRecord();
    EXPECT_EQ(editColumn(), RRate) << "the number is the file's, never typed";
    // Shift+Tab cannot go back into the number either.
    QTest::keyClick(editor(), Qt::Key_Backtab);
    EXPECT_EQ(editColumn(), RRate);
    // The account cell is reached from the rate cell, so typeRow fills rate then account and
    // Return saves the row.
    typeRow({c.rate, c.account}, Qt::Key_Return);
    EXPECT_FALSE(window->editing()) << c.rate;
  }
  EXPECT_TRUE(port.shown.empty()) << "a rate of 0 without an account is accepted";
  // Every account typed here is on file or empty, so the picker is never called.
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(rates(),
            (std::vector<std::string>{"1|12.50|INT", "7|11.00|", "8|14.00|BANK", "9|0.00|"}));
  EXPECT_EQ(column(RAccountName),
            (std::vector<std::string>{"Interest charged", "", "Bank interest", ""}));

  // A double click on the number of a row edits its rate.
  window->selectRow(1);
  QTableView* list = window->list();
  QRect cell = list->visualRect(window->model()->index(1, RNumber));
  // A single click selects the row before the double click. The double click lands on the number
  // cell, which is not editable, so editing opens on the rate.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), RRate);
  QTest::keyClick(editor(), Qt::Key_Escape);
  window->selectRow(0);
  picture(*window, "interest_rates.png");
}

TEST_F(InterestRatesTest, AnUnknownAccountIsChosenFromTheAccountsListAndItsNameShowsAtOnce) {
  openRates();
  struct Case {
    const char* typed;
    std::string chosen; // the accounts list's answer; "" closes it without a choice
    int picks;
    const char* code; // the account cell afterwards
    bool stays;       // the editor stays on the account cell
  } cases[] = {
      {"bank", "", 0, "BANK", false}, {"XYZ", "INT", 1, "INT", false}, {"XYZ", "", 1, "", true}};
  for (const auto& c : cases) {
    picks = 0;
    chosenAccount = c.chosen;
    window->insertRecord();
    type("10", Qt::Key_Tab);
    type(c.typed, Qt::Key_Tab);
    EXPECT_EQ(picks, c.picks) << c.typed;
    if (c.stays) {
      EXPECT_TRUE(window->editing());
      EXPECT_EQ(editColumn(), RAccount);
      EXPECT_EQ(window->model()->text(window->currentRow(), RAccount), "");
      QTest::keyClick(editor(), Qt::Key_Escape);
      continue;
    }
    EXPECT_FALSE(window->editing()) << c.typed;
    auto& r = session.access<FLS90>();
    EXPECT_EQ(r.record.AccCode.str(), c.code);
    // After a save the FLS90 buffer holds the written record; its file position is mapped back to
    // the model row to check the row shows it.
    int row = window->model()->rowOf(r.position());
    ASSERT_GE(row, 0);
    EXPECT_EQ(window->model()->text(row, RAccount), c.code);
    EXPECT_EQ(window->model()->text(row, RAccountName),
              std::string(c.code) == "INT" ? "Interest charged" : "Bank interest");
  }
  // Only the first two cases saved a rate; the third was escaped.
  EXPECT_EQ(session.access<FLS90>().records(), 2);
}

TEST_F(InterestRatesTest, ARateChangeIsCarriedIntoInterestDocumentsAndARateInUseStays) {
  addRate(1, 12.5f, "INT");
  addRate(2, 15.0f, "INT");
  addDocument(100, 5, "12.50"); // interest at the rate
  addDocument(101, 6, "12.50"); // a feeding at 12.5 % of live mass
  openRates();
  window->selectRow(0);
  // Rate 1 goes from 12.5 to 13. Document 100 (code 5) follows to 13.00, while document 101 (code
  // 6) keeps 12.50 though its percentage matched.
  window->changeRecord();
  type("13", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(percentageOf(100), "13.00");
  EXPECT_EQ(percentageOf(101), "12.50") << "a feeding's percentage is not a rate";

  // The rate the document carries cannot be deleted; the other can.
  window->selectRow(0);
  // Row 0 is rate 1, now matching document 100, so the delete is refused with a message. Row 1,
  // rate 2 at 15, goes.
  window->deleteRecord();
  EXPECT_FALSE(port.shown.empty());
  window->selectRow(1);
  window->deleteRecord();
  EXPECT_EQ(rates(), (std::vector<std::string>{"1|13.00|INT"}));
}

TEST_F(InterestRatesTest, TheSameRateTwiceForOneAccountIsRefused) {
  addRate(1, 12.5f, "INT");
  openRates();
  window->insertRecord();
  // A second 12.5 for INT clashes with rate 1 on the file's unique key, so no record is added.
  typeRow({"12.5", "INT"}, Qt::Key_Return);
  EXPECT_FALSE(port.shown.empty()) << "the unique key refuses with the framework's message";
  EXPECT_EQ(session.access<FLS90>().records(), 1);
  // The refused row stays as typed, to be put right; Esc takes it out.
  ASSERT_TRUE(window->editing());
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(rates(), (std::vector<std::string>{"1|12.50|INT"}));

  // Another account takes the same rate.
  port.shown.clear();
  window->insertRecord();
  typeRow({"12.5", "BANK"}, Qt::Key_Return);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(rates(), (std::vector<std::string>{"1|12.50|INT", "2|12.50|BANK"}));
}

TEST_F(InterestRatesTest, AsAPickerItLeavesTheChosenRateInTheCallersBuffer) {
  addRate(1, 12.5f, "INT");
  addRate(2, 15.0f, "BANK");
  // Cleared so the checked values can only come from the pick, not from addRate's last insert.
  session.buffer<FLS90>().clear();
  // In picker mode the window answers RequestCompleted and leaves rate 2 in the session's FLS90
  // buffer.
  EXPECT_EQ(lookUp(makeInterestRatesWindow(session, pickAccount()), "2", true), RequestCompleted);
  EXPECT_EQ(session.buffer<FLS90>().RateNumber, 2);
  EXPECT_FLOAT_EQ(session.buffer<FLS90>().InterestRate, 15.0f);
  EXPECT_EQ(session.buffer<FLS90>().AccCode.str(), "BANK");
}

// A rate below 0 would take interest off the animals' debits (and the list could not even show
// it): refused naming the rate, the row kept to be put right, nothing stored.
TEST_F(InterestRatesTest, ARateBelowZeroIsRefusedAndNothingIsStored) {
  addRate(1, 12.5f, "INT");
  openRates();
  window->insertRecord();
  typeRow({"-12", "INT"}, Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Interest rate: -12 cannot be below 0.");
  EXPECT_EQ(session.access<FLS90>().records(), 1);
  ASSERT_TRUE(window->editing()) << "the row stays as typed";
  // Column 1 is RRate: the refusal puts the editor back on the rate.
  EXPECT_EQ(editColumn(), 1) << "in the rate's cell, though Enter was pressed in the account's";
  QTest::keyClick(editor(), Qt::Key_Escape);

  port.shown.clear();
  window->selectRow(0);
  window->changeRecord();
  // A change to an existing row is refused the same way and leaves the stored 12.50 untouched.
  type("-1", Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  ASSERT_TRUE(window->editing()) << "the changed row stays as typed";
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(rates(), (std::vector<std::string>{"1|12.50|INT"})) << "the stored rate stays";
}

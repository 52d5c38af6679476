/*
 * Drives the cost dialog and the additional transaction form through their widgets, as a user
 * would. Each test sets up a callback or a queued walk that clicks OK while the dialog or form is
 * running, then checks three things: the message shown through the port, whether the window is
 * still visible, and which widget has the focus. The amount test then checks the value the prompt
 * returns. The form test walks the fields in order, filling each one the last message named.
 */
#include "transactions/charges/additional_windows.h"

#include "data/transaction_codes.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace ptl;
using namespace ptl::test;

namespace {

class AmountPromptTest : public WindowTest<BrowseWindow> {
protected:
  AmountPromptTest() : WindowTest<BrowseWindow>("ptl-amount-prompt") {}
};

// An animal's cost of 0 is refused saying what the field wants, and the dialog stays for the
// amount; the amount typed then is the one taken.
TEST_F(AmountPromptTest, ACostOfNothingIsToldAndTheDialogWaitsForOne) {
  bool asked = false;
  // The callback runs once the dialog shows, while ASKAMOUNT below is still waiting for its
  // answer; `asked` proves it ran.
  whenShown<ProcedureWindow>("AskAmount", [&](ProcedureWindow& dialog) {
    asked = true;
    EXPECT_EQ(dialog.windowTitle(), "Enter cost");
    typeInto(dialog, "?LOC:AMOUNT", "0");
    // Emptied so that the count afterwards holds only what this OK click tells.
    port.shown.clear();
    dialog.findChild<QPushButton*>("?OK")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown.empty() ? std::string() : port.shown[0].text,
              "Cost: type a value above 0.");
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>("?LOC:AMOUNT"));
    typeInto(dialog, "?LOC:AMOUNT", "125.50");
    dialog.findChild<QPushButton*>("?OK")->click();
  });
  EXPECT_EQ(ASKAMOUNT(session, "A1"), *Number::parse("125.50"));
  EXPECT_TRUE(asked);
}

// Reuses the amount prompt's window and port setup under its own name.
class AdditionalFormTest : public AmountPromptTest {};

// OK with each value the form needs left out in turn, or an amount that is no number, tells exactly
// one message naming the field, which gets the focus; nothing is posted.
TEST_F(AdditionalFormTest, EveryValueTheFormLacksIsToldNamingIt) {
  // A transaction type on file gives the type combo box an entry at index 0, which the walk picks
  // later.
  auto& types = session.access<FLT90>();
  types.record.clear();
  types.record.TrCode = kTrAdditionalDebit;
  types.record.Description = "Additional debit";
  ASSERT_EQ(types.insert(), Level::Benign);
  auto form = makeAdditionalForm(session, PostingMode::Add, 0, 0, 0);
  ProcedureWindow* raw = form.get();
  bool walked = false;
  // A zero-delay timer holds the walk until form->run() below has started its event loop and shown
  // the form.
  QTimer::singleShot(0, [&] {
    walked = true;
    const auto ok = [&](const char* told, const char* field) {
      SCOPED_TRACE(told);
      port.shown.clear();
      raw->findChild<QPushButton*>("?OK")->click();
      EXPECT_TRUE(raw->isVisible());
      EXPECT_EQ(port.shown.size(), 1u) << "told once";
      if (!port.shown.empty()) {
        EXPECT_EQ(port.shown[0].text, told);
      }
      EXPECT_EQ(raw->focusWidget(), raw->findChild<QWidget*>(field));
      QApplication::processEvents();
    };
    ok("Split between: choose one.", "?SPLITOPTION:RADIO1");
    raw->findChild<QAbstractButton*>("?SPLITOPTION:RADIO1")->click();
    ok("Date: type a date.", "?T01:TRDATE");
    raw->findChild<QLineEdit*>("?T01:TRDATE")
        ->setText(QString::fromStdString(formatDate("@d17", dateFromYmd(2026, 3, 10))));
    ok("Transaction type: choose one.", "?T90:DESCRIPTION");
    auto* type = raw->findChild<QComboBox*>("?T90:DESCRIPTION");
    type->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand, as a user's
    // pick would send it.
    Q_EMIT type->activated(0);
    raw->findChild<QLineEdit*>("?T01:TRDEBIT")->setText("0");
    ok("Debit Amount: type a value above 0.", "?T01:TRDEBIT");
    raw->findChild<QLineEdit*>("?T01:TRDEBIT")->setText("2,5");
    ok("Debit Amount: \"2,5\" is not a number.|The decimal point is \".\": type 2.5.",
       "?T01:TRDEBIT");
    // Cancel ends the form, so run() returns and `walked` can be checked.
    raw->findChild<QPushButton*>("?CANCEL")->click();
  });
  form->run();
  EXPECT_TRUE(walked);
}

} // namespace

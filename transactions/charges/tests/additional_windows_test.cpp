#include "transactions/charges/additional_windows.h"

#include "masters/tests/masters_test.h"

#include <QLineEdit>
#include <QPushButton>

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
  whenShown<ProcedureWindow>("AskAmount", [&](ProcedureWindow& dialog) {
    asked = true;
    EXPECT_EQ(dialog.windowTitle(), "Enter cost");
    typeInto(dialog, "?LOC:AMOUNT", "0");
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

} // namespace

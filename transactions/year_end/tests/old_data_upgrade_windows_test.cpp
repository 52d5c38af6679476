/*
 * Checks the old-data upgrade end to end: a first run over three saved animals completes and shows
 * nothing, while a second run finds lines already there and cancels with a single refusal message
 * whose caption and text follow the user language.
 */
#include "transactions/year_end/old_data_upgrade_windows.h"

#include "platform/base/user_language.h"
#include "transactions/year_end/tests/old_data_upgrade_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test::old_data_upgrade;

TEST_F(OldDataUpgradeTest, TheWindowRunsThePassAndClosesWithItsOutcome) {
  for (const char* code : {"A1", "A2", "A3"})
    newAnimal(code), save();
  s->access<FLA01>().close();
  s->access<FLA02>().close();
  CONVERTOLD(*s);
  EXPECT_EQ(s->GLOBALRESPONSE, RequestCompleted);
  // One line for each of the three animals saved above.
  EXPECT_EQ(lines(), 3);
  EXPECT_TRUE(port.shown.empty());
  CONVERTOLD(*s); // upgraded already: told once, as a refusal under the product's title
  EXPECT_EQ(s->GLOBALRESPONSE, RequestCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "message");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].text,
            "The data set holds transaction lines already: its animals are not upgraded again.");
  // The same in Afrikaans.
  port.shown.clear();
  tellUserLanguage(kAfrikaans);
  CONVERTOLD(*s);
  // English is set back before any ASSERT can return early, so a failure here leaves no Afrikaans
  // setting behind.
  tellUserLanguage(kEnglish);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Velmoraan");
  EXPECT_EQ(port.shown[0].text,
            "Die datastel bevat reeds transaksielyne: sy diere word nie weer opgegradeer nie.");
}

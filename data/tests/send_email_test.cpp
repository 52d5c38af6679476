/*
 * Checks that SENDEMAIL, run on a fresh session, shows exactly one "Procedure not defined" message
 * and leaves the session's GLOBALRESPONSE at 2.
 */
#include "data/send_email.h"

#include "data/library_start_stop.h"
#include "data/tests/library_test.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

namespace ptl {
namespace {

class SendEmailTest : public LibraryTest {};

TEST_F(SendEmailTest, SendEmailSaysItIsNotDefinedAndCancels) {
  ScriptedUserPort port;
  // The scripted port goes on the active error handler before the call, so the procedure's message
  // is recorded in port.shown.
  activeErrorHandler()->setUserPort(&port);
  Session session;
  SENDEMAIL(session);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Procedure not defined");
  EXPECT_EQ(port.shown[0].text, "The Procedure SendEmail has not been defined.");
  EXPECT_EQ(session.GLOBALRESPONSE, 2);
}

} // namespace
} // namespace ptl

/*
 * Refuses an e-mail request: raises the procedure-not-defined message through the active error
 * handler, if there is one, and marks the session's request cancelled.
 */
#include "data/send_email.h"

#include "data/library_start_stop.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"

namespace ptl {

void SENDEMAIL(Session& session) {
  if (ErrorHandler* errors = activeErrorHandler())
    errors->throwMessage(Msg::ProcedureNotDefined, "SendEmail");
  session.GLOBALRESPONSE = RequestCancelled;
}

} // namespace ptl

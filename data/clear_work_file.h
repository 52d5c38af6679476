#pragma once
// Emptying the work file before and after a report fills it.

namespace ptl {

class Session;

// Deletes every row of the work file FLW01 of the session's data set, all in one transaction:
// either every row is gone or, when the transaction cannot begin or the delete fails, every row
// is still there and the user is told "Transaction Error - " with the driver's error text. The
// work file is shared by every window and user of the data set, so rows that another window
// wrote go too. Afterwards the FLW01 buffer is blank.
void FCCLEARW01(Session& session);

} // namespace ptl

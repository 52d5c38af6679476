#pragma once
// The form of one sales group that books its animals out (EDITANIMALSOUT), with the windows it
// opens for the group, and the dialog that asks one animal's price (OUTPRICEFORM). The posting
// itself is transactions/out/animals_out.h; the list of the groups is animals_out_browse_window.h.

#include "data/dictionary.h"
#include "platform/base/decimal.h"
#include "platform/framework/session.h"
#include "transactions/posting/posting_mode.h"

#include <functional>
#include <memory>
#include <string>

namespace ptl {

class ProcedureWindow;

// The windows the form opens for its sales group and out date, booked on the leaving animals:
// interest up to the out date, additional debits and credits, and weighings on the out date.
struct AnimalsOutCalls {
  std::function<void(Session&, LONG salesGroup, LONG date)> interest;
  std::function<void(Session&, LONG salesGroup, LONG date)> additional;
  std::function<void(Session&, LONG weighDate)> groupWeighing;
};
// INTERESTFORM itself; ADDITTRANS and GROUPWEIGHING called by name (without their arguments)
// until the real ones are set.
AnimalsOutCalls defaultAnimalsOutCalls();
// The calls kept among the session's services (the library sets them as it loads); a member left
// empty, or a session without services, keeps its default.
AnimalsOutCalls animalsOutCalls(const Session& session);

// The form of one sales group in `mode`; a change edits the group in the session's FLS10 buffer.
std::unique_ptr<ProcedureWindow> makeAnimalsOutForm(Session& session, PostingMode mode);

// Reads the add-or-change flag once, when it opens.
void EDITANIMALSOUT(Session& session);
// The price entered for the animal, or 0 when the user cancels.
Number OUTPRICEFORM(Session& session, const std::string& animalCode);
// Deletes the interest and additional documents of the sales group; a failure is shown.
void DELPREVTRANS(Session& session, LONG salesGroup);

} // namespace ptl

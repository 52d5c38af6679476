#pragma once
// The financial accounts' windows: their list (also the accounts look-up of the posting windows),
// the form of one account, and the transaction lines booked against one account with their
// totals (masters/tables/accounts.h).

#include "masters/tables/accounts.h"
#include "platform/framework/session.h"
#include "platform/windows/update_form.h"

#include <memory>
#include <string>
#include <vector>

namespace ptl {

class BrowseWindow;
class ProcedureRegistry;

// The account types in description order, as the form's drop list offers them.
std::vector<Choice> accountTypeChoices(Session& session);

// The windows, ready to run or to open in the workspace.
std::unique_ptr<BrowseWindow> makeAccountsWindow(Session& session);
// The form of the account in the accounts buffer (insert, change or view, by the request).
std::unique_ptr<UpdateForm> makeEditAccountsForm(Session& session);
// The lines of the account in the accounts buffer.
std::unique_ptr<BrowseWindow> makeAccountTransactionsWindow(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void ACCOUNTS(Session& session);
void EDITACCOUNTS(Session& session);
void VIEWACCTRANS(Session& session);

void registerAccountsProcedures(ProcedureRegistry& registry);

} // namespace ptl

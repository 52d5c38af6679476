#pragma once
// The financial accounts: their list (also the accounts look-up of the posting windows), the form
// of one account, and the transaction lines booked against one account with their totals.

#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/windows/update_form.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "masters/figures/line_totals.h"

namespace ptl {

class BrowseWindow;
class ProcedureRegistry;

// The debit and credit totals of an account's transaction lines, as the totals fields hold them.
using AccountTotals = LineTotals;

// Adds up the debit and the credit of every line booked against `account` (each line counts in
// both totals, whatever its type or document). Nothing when reading the lines fails part-way or a
// total does not fit, so the caller keeps what it showed before.
std::optional<AccountTotals> accountTotals(FileManager& lines, std::string_view account);

// The account types in description order, as the form's drop list offers them.
std::vector<Choice> accountTypeChoices(Session& session);

// The title of the transactions window of the account with this description.
std::string accountTransactionsCaption(std::string_view description);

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

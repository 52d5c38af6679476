#pragma once
// "List of Accounts with Detail" (PRNACCOUNTDETAIL): every account with its type, every document
// booked to it in date order, and the account's debit, credit and animal totals.

#include "platform/reporting/report.h"

#include <memory>

namespace ptl::accounts {

std::unique_ptr<reporting::Report> accountDetailList();

} // namespace ptl::accounts

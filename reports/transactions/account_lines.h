#pragma once
// Amounts booked to an account by transaction lines that have no document of their own: a
// grading's slaughter income and single treatments. The account reports show them beside the
// documents, so an account's figures add up to everything booked to it; a line that belongs to a
// document is counted through its document and never here.

#include "platform/base/decimal.h"
#include "platform/framework/session.h"
#include "platform/records/database.h"

#include <string>
#include <vector>

namespace ptl::accounts {

// The lines of one account, day, kind and sales group (or treatment) taken together: a grading
// of 180 animals is one line of the account, not 180.
struct LineSum {
  std::string account; // folded to capitals: codes match as the accounts' key does
  LONG date = 0;
  BYTE trCode = 0;
  LONG salesGroup = 0;
  std::string treatment;
  int128 debit = 0; // cents
  int128 credit = 0;
  LONG animals = 0;
};

// Every such line on file, in account, then date order. A failed read is told to the user by the
// lines' manager.
DbResult accountLinesWithoutDocument(Session& session, std::vector<LineSum>& out);

// The month text of a day, as the documents store it ("2024-03").
std::string monthOfDate(LONG date);

// What a line says in the account detail: the kind of transaction in the user's language (the
// transaction types' file), and the treatment's code for a treatment.
std::string describeLine(Session& session, const LineSum& line);

} // namespace ptl::accounts

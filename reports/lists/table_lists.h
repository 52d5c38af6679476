#pragma once
// The lists of the set-up tables kept by the master files and the feeds: every record of the
// table, one band a record, on the lists' page (list_page.h). Each function builds its report;
// the procedures that print them are in list_procedures.h.

#include "platform/reporting/report.h"

#include <memory>

namespace ptl::lists {

// "List of Veterinary treatments-mix": each mix with its composition lines and its stored cost
// per animal.
std::unique_ptr<reporting::Report> treatmentMixList();
// "List of Accounts", with the account type in the user's language.
std::unique_ptr<reporting::Report> accountsList();
// "List of Left Herd Reasons".
std::unique_ptr<reporting::Report> leftHerdList();
// "List of Buyers": four lines a buyer.
std::unique_ptr<reporting::Report> buyersList();
// "List of Sale Sites".
std::unique_ptr<reporting::Report> saleSitesList();
// "List of Clients": four lines a client, in the order stored.
std::unique_ptr<reporting::Report> clientsList();
// "List of Breeds", in the order stored.
std::unique_ptr<reporting::Report> breedsList();
// "List of Feeds": two lines a feed, in the order stored.
std::unique_ptr<reporting::Report> feedsList();

} // namespace ptl::lists

#pragma once
// The reports over the transaction lines that launchers call with a period: the animal
// transactions report (PRINTANIMTRANS) - every line of the tagged animals, or of the animals that
// have left, and of the tagged transaction types, animal by animal and type by type in date order,
// with sums per type and per animal - and the page both it and the camp transactions report
// (camp_transactions_report.h) print on. The launchers set the tag flags and work out the period;
// the reports only read.

#include "platform/base/types.h"
#include "platform/reporting/column_table.h"
#include "platform/reporting/report.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ptl {

class ReportCalls;

class Session;
struct FLA01;

namespace linereports {

using reporting::Mils;

// The report, declared for the period (day numbers, both ends in). Without `outAnimals` it lists
// the lines of animals still in the yard whose tag A01:Checked is 1; with it, the lines of every
// animal that has left, tagged or not. Either way only types whose T90:Checked is 1.
std::unique_ptr<reporting::Report> animalTransactionsReport(LONG startDate, LONG endDate,
                                                            bool outAnimals);

// The days the animal had been in the yard at the end of the period, as its group header shows
// them: from the purchase date, without the first day, to the period's end - or to the day it
// left, when that came first. Blank (empty) when the stay is unknown: no purchase date, or bought
// after the period.
std::optional<std::int32_t> daysInAtPeriodEnd(const FLA01& animal, LONG endDate);

// ---- the page of the transaction-line reports ----

// Every text of these reports is Arial 8 (what the Word document is written in too), on a
// landscape page: a line holds fourteen columns and an account description.
inline constexpr int kLineReportPoints = 8;
// The height of a printed line.
Mils lineReportRow();
// Sets the landscape page and puts its page header in place: the title (bold, centred), "for
// period from :" with the two dates, "Page" with the number, and a rule, then the headings of
// each of `headingRows`, each with a rule under it; puts the rule of the page footer in place,
// and starts the bands just below the header.
void periodPage(reporting::Report& r, LONG startDate, LONG endDate,
                std::initializer_list<const reporting::ColumnTable*> headingRows);
// A group's sums, bold, each under its column with a short rule above it (`ruleWidth` wide, or
// as wide as the column).
void sumsUnderRules(reporting::Band& band, const reporting::ColumnTable& columns,
                    Mils ruleWidth = 0);
// A group's closing band, between two rules across the page: `label` in bold and the sums of
// the debits and credits.
reporting::Band& debitCreditTotals(reporting::Report& r, reporting::Group& group,
                                   const reporting::ColumnTable& columns, const char* label);
// A number column of these reports: it ends at `rightEdge`, as wide as its picture, under a
// heading at least 600 wide that ends there too; `total` is the picture of its sums.
reporting::Column lineNumber(const char* heading, reporting::Source value, const char* picture,
                             Mils rightEdge, const char* total = "");

// Where the columns from the debit on stand: numbers by where they end, texts where they start.
struct LineColumnEdges {
  Mils debit, credit, weight, adg, pdg, vetTreat, dose, ration, kgFeed, changedFrom, account,
      accountDesc;
};
// The columns of a line from the debit on, which both reports print: the figures, the codes and
// the account with its description to the edge of the page. Debit, credit and kilograms of feed
// are summed.
std::vector<reporting::Column> lineFigureColumns(const LineColumnEdges& at);

} // namespace linereports

// Runs the animal transactions report the frame's way and returns the response (1 completed,
// 2 cancelled).
int PRINTANIMTRANS(Session& session, LONG startDate, LONG endDate, bool outAnimals);

// Makes PRINTANIMTRANS and PRINTCAMPTRANS known to the launchers (report_calls.h).
void registerTransactionLineReports(ReportCalls& calls);

} // namespace ptl

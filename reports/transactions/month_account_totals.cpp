#include "reports/transactions/month_account_totals.h"

#include "data/dictionary.h"
#include "reports/lists/list_page.h"
#include "platform/framework/session.h"
#include "reports/transactions/account_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace ptl::accounts {

using reporting::Band;
using reporting::Mils;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Take;

namespace {

// The amounts' pictures hold twelve whole digits: a year of a large yard's accounts, summed, does
// not fit the fifteen characters a single document's amount needs.
constexpr const char* kAmount = "n-19.2";

// An account code folded to capitals, its characters in order: codes match without regard to
// case, as the accounts' key does, and the numbers sort as the codes do.
std::uint32_t codeKey(const String<4>& code) {
  std::uint32_t key = 0;
  for (char c : code.view())
    key = (key << 8) | static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

struct AccountLine {
  BYTE accType = 0;
  std::uint32_t code = 0;
  std::string description;
  // Credits less debits in cents: exact, whatever the month's documents add up to.
  int128 cents = 0;
};

// One run's sums. Documents come in month order, so only the month being read is kept; it is
// printed when the first document of the next month (or the end) shows that it is complete.
struct MonthSums {
  const Band* header = nullptr;
  const Band* line = nullptr;
  const Band* footer = nullptr;

  bool started = false;
  String<7> month;
  std::unordered_map<std::uint32_t, std::size_t> index;
  std::vector<AccountLine> lines;

  // What the bands print.
  std::string printedMonth;
  const AccountLine* current = nullptr;
  int128 monthTotal = 0;
  int128 accumulated = 0;

  // What lines without a document booked to each account, by month; a month is taken out when it
  // prints. Read with the first document.
  bool linesRead = false;
  std::map<std::string, std::vector<AccountLine>> lineMonths;

  void readLines(Session& session) {
    linesRead = true;
    std::vector<LineSum> sums;
    if (!accountLinesWithoutDocument(session, sums))
      return;
    auto& accounts = session.access<FLA10>();
    FileManager::State kept = accounts.saveState();
    for (const LineSum& l : sums) {
      const String<4> code(l.account);
      std::vector<AccountLine>& month = lineMonths[monthOfDate(l.date)];
      auto same = std::find_if(month.begin(), month.end(), [&](const AccountLine& a) {
        return a.code == codeKey(code);
      });
      if (same == month.end()) {
        accounts.record.clear();
        accounts.record.AccCode = code;
        const bool found = accounts.tryFetch(FLA10::AccCodeKey) == Level::Benign;
        month.push_back({found ? accounts.record.AccType : BYTE(0), codeKey(code),
                         found ? std::string(accounts.record.Description.clip()) : std::string(),
                         0});
        same = month.end() - 1;
      }
      same->cents += l.credit - l.debit;
    }
    accounts.restoreState(kept);
  }

  void take(RunContext& run) {
    const FLT01& t = run.get<FLT01>();
    if (!linesRead)
      readLines(run.session());
    if (!started || !(t.MonthDesc == month)) {
      print(run);
      printLineMonthsBefore(run, std::string(t.MonthDesc.clip()));
      started = true;
      month = t.MonthDesc;
    }
    const std::uint32_t code = codeKey(t.AccCode);
    auto [at, fresh] = index.try_emplace(code, lines.size());
    if (fresh) {
      // The account as it is when its first document of the month is read; an account that is
      // not on file gives type 0 and an empty description.
      const FLA10& a = run.get<FLA10>();
      lines.push_back({a.AccType, code, std::string(a.Description.clip()), 0});
    }
    lines[at->second].cents += int128(t.TrCredit.raw()) - t.TrDebit.raw();
  }

  // Prints the months before `upTo` in which only lines without a document booked anything.
  void printLineMonthsBefore(RunContext& run, const std::string& upTo) {
    while (!lineMonths.empty() && lineMonths.begin()->first < upTo) {
      month = String<7>(lineMonths.begin()->first);
      print(run);
    }
  }

  // The end of the documents: the month read last, then the months after it that only lines
  // booked.
  void finish(RunContext& run) {
    print(run);
    while (!lineMonths.empty()) {
      month = String<7>(lineMonths.begin()->first);
      print(run);
    }
  }

  // Ready for another run of the same report.
  void restart() {
    linesRead = false;
    lineMonths.clear();
    started = false;
    month = String<7>();
    index.clear();
    lines.clear();
    printedMonth.clear();
    current = nullptr;
    monthTotal = accumulated = 0;
  }

  // Prints the month read so far: its heading, its accounts by type and code, its totals.
  void print(RunContext& run) {
    // The month's lines without a document join its documents' sums, an account once.
    if (auto booked = lineMonths.find(std::string(month.clip())); booked != lineMonths.end()) {
      for (const AccountLine& l : booked->second) {
        auto [at, fresh] = index.try_emplace(l.code, lines.size());
        if (fresh)
          lines.push_back({l.accType, l.code, l.description, 0});
        lines[at->second].cents += l.cents;
      }
      lineMonths.erase(booked);
    }
    if (lines.empty())
      return;
    std::sort(lines.begin(), lines.end(), [](const AccountLine& a, const AccountLine& b) {
      return a.accType != b.accType ? a.accType < b.accType : a.code < b.code;
    });
    printedMonth = std::string(month.clip());
    run.print(*header);
    monthTotal = 0;
    for (const AccountLine& l : lines) {
      current = &l;
      monthTotal += l.cents;
      run.print(*line);
    }
    current = nullptr;
    accumulated += monthTotal;
    run.print(*footer);
    lines.clear();
    index.clear();
  }
};

} // namespace

std::unique_ptr<Report> monthAccountTotals() {
  auto r = std::make_unique<Report>("PrnMonths", "Month Account Totals");
  r->font = {"Arial", 10};
  r->page.header = {1000, 500, 6000, 771};
  // Documents in month order; each document's account for its type and description.
  r->view<FLT01>(FLT01::MonthDescKey).lookup<FLA10>(FLA10::AccCodeKey, {"T01:AccCode"});

  auto sums = std::make_shared<MonthSums>();
  // The month heads its accounts in a band of its own; the month's total and the running total
  // stand under the amounts in its footer. Both amount columns end near the right margin of their
  // halves of the page.
  const lists::ColumnTable columns(
      r->font.size,
      {{"Month", {}, "s7", 52},
       {"Account",
        [sums](const Row&) { return sums->current ? sums->current->description : std::string(); },
        "s25", 760},
       reporting::numberColumn(
           "Totals",
           [sums](const Row&) {
             return sums->current ? Number::scaled(sums->current->cents, 2) : Number();
           },
           kAmount, 4150, 0, reporting::Align::Decimal),
       reporting::numberColumn("Accumulated", {}, kAmount, 5980, 0, reporting::Align::Decimal)});
  lists::listPage(*r, "Page", columns);
  const Mils row = lists::rowHeight(*r);

  Band& header = r->band(row + 40);
  columns
      .field(
          header, "Month", [sums](const Row&) { return sums->printedMonth; }, 40)
      .bold();

  Band& line = columns.values(r->detail(row));

  Band& footer = r->band(row + 60);
  const reporting::Rect totals = columns.valueRect(columns.column("Totals"));
  footer.line(totals.x, 10, totals.width);
  columns.field(
      footer, "Totals", [sums](const Row&) { return Number::scaled(sums->monthTotal, 2); }, 30);
  columns.field(
      footer, "Accumulated", [sums](const Row&) { return Number::scaled(sums->accumulated, 2); },
      30);

  sums->header = &header;
  sums->line = &line;
  sums->footer = &footer;
  r->onRecord([sums](RunContext& run) {
    sums->take(run);
    // The documents themselves never print: the months' lines do, from their sums.
    return Take::Skip;
  });
  r->onEnd([sums](RunContext& run) {
    sums->finish(run);
    sums->restart();
  });
  return r;
}

} // namespace ptl::accounts

#include "reports/transactions/account_detail_list.h"

#include "data/dictionary.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"
#include "platform/base/fixed_string.h"
#include "platform/records/cursor.h"
#include "reports/lists/list_page.h"
#include "platform/framework/session.h"
#include "reports/transactions/account_lines.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ptl::accounts {

using lists::ColumnTable;
using reporting::Align;
using reporting::Band;
using reporting::Column;
using reporting::Group;
using reporting::Mils;
using reporting::numberColumn;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Take;

namespace {

constexpr int kPoints = 8;

// The width a field of `picture` takes.
Mils widthOf(std::string_view picture) {
  return Picture::parse(picture).width() * reporting::characterWidth(kPoints);
}
// Where a field of `picture` starts so that it ends at `rightEdge`, as its column does.
Mils startOf(Mils rightEdge, std::string_view picture) {
  return rightEdge - widthOf(picture);
}

// The lines without a document booked to each account: they print among the account's documents
// by date, a line of the detail each, and count in its sums. Read with the first account.
struct BookedLines {
  bool read = false;
  std::map<std::string, std::vector<LineSum>> byAccount; // in date order
  // The documents of each of those accounts not printed yet: after the last the rest of its
  // lines print, before its footer.
  std::map<std::string, std::int64_t> documentsLeft;
  const Band* detail = nullptr;
  // The line printing now, and what it says; none while a document prints.
  const LineSum* current = nullptr;
  std::string description;

  void load(Session& session) {
    read = true;
    std::vector<LineSum> sums;
    if (!accountLinesWithoutDocument(session, sums))
      return;
    for (LineSum& l : sums)
      byAccount[l.account].push_back(std::move(l));
    auto& documents = session.access<FLT01>();
    for (const auto& [account, lines] : byAccount) {
      FLT01 probe;
      probe.clear();
      probe.AccCode = account;
      Cursor c(documents.table(), FLT01::AccCodeDateKey);
      c.setRange(1, &probe, &probe);
      c.readOnly({FLT01::desc().fieldIndex("AccCode")});
      std::int64_t n = 0;
      DbResult r;
      FLT01 t;
      while (readNext(c, &t, r))
        ++n;
      documentsLeft[account] = n;
    }
  }

  // Prints the account's lines dated before `before` ("yyyymmdd"; empty: all of them).
  void print(RunContext& run, std::vector<LineSum>& lines, std::string_view before) {
    std::size_t printed = 0;
    for (; printed < lines.size(); ++printed) {
      const LineSum& l = lines[printed];
      if (!before.empty() && dateKey(l.date) >= before)
        break;
      current = &l;
      description = describeLine(run.session(), l);
      run.print(*detail);
    }
    current = nullptr;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(printed));
  }

  // Before a row prints: the account's lines that come before it, and after its last document
  // the rest; an account without documents prints its lines instead of its empty line.
  Take take(RunContext& run) {
    if (!read)
      load(run.session());
    if (byAccount.empty())
      return Take::Print;
    const std::string account = upperAscii(run.get<FLA10>().AccCode.clip());
    auto it = byAccount.find(account);
    if (it == byAccount.end())
      return Take::Print;
    std::vector<LineSum>& lines = it->second;
    if (!run.row().found(FLT01::desc())) {
      print(run, lines, {});
      byAccount.erase(it);
      return Take::Skip;
    }
    print(run, lines, run.get<FLT01>().LookUpdate.clip());
    if (--documentsLeft[account] > 0)
      return Take::Print;
    run.print(*detail);
    print(run, lines, {});
    byAccount.erase(it);
    return Take::Skip;
  }

  static std::string dateKey(LONG date) {
    const Ymd ymd = ymdFromDate(date);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
    return text;
  }

  void restart() {
    read = false;
    byAccount.clear();
    documentsLeft.clear();
    current = nullptr;
  }
};

} // namespace

std::unique_ptr<Report> accountDetailList() {
  auto r = std::make_unique<Report>("PrnAccountDetail", "List of Accounts with Detail");
  r->font = {"Arial", 8};
  r->page.area = {1000, 1500, 6000, 8500};
  r->page.header = {1000, 500, 6000, 979};
  // Every account, with its documents in date order (an account without any prints once, its
  // document fields blank) and its type in the user's language.
  reporting::ViewFile& accounts = r->view<FLA10>(FLA10::AccCodeKey);
  accounts.children<FLT01>(FLT01::AccCodeDateKey, {"A10:AccCode"});
  accounts.lookup<FLA90>(FLA90::AccTypeKey, {"A10:AccType"});

  // The account's line, in its group's header under the first row of headings.
  const ColumnTable accountColumns(kPoints, {{"Code", "A10:AccCode", "s4", 52},
                                             {"Description", "A10:Description", "s25", 700},
                                             {"Account Type", "A90:Description", "s25", 3000}});
  // Its documents under the second row, the number columns by where they end. Zero values print
  // blank, so an account without documents shows an empty line. The account's sums may pass
  // what one document needs: two more digits.
  constexpr Mils kDebitEnd = 3300, kCreditEnd = 4420, kCountEnd = 5950;
  auto booked = std::make_shared<BookedLines>();
  // A line without a document shows its own figures where a document's stand.
  auto value = [booked](auto ofLine, auto ofDocument) {
    return [booked, ofLine, ofDocument](const Row& row) -> reporting::CellValue {
      return booked->current ? reporting::toCell(ofLine(*booked->current))
                             : reporting::toCell(ofDocument(row.get<FLT01>()));
    };
  };
  const ColumnTable documentColumns(
      kPoints,
      {{"Date",
        value([](const LineSum& l) { return Number(static_cast<long long>(l.date)); },
              [](const FLT01& t) { return Number(static_cast<long long>(t.TrDate)); }),
        "d17b", 52},
       // The description stops where the debits start; its heading only as wide as it is.
       Column("Description",
              value([booked](const LineSum&) { return booked->description; },
                    [](const FLT01& t) { return std::string(t.Description.clip()); }),
              "s25", 700, startOf(kDebitEnd, "n15.2b") - 700)
           .headedAt(700),
       // The amounts' headings are longer than their figures in Afrikaans: each takes the
       // room between its column's end and the one before it.
       numberColumn("Debit (Expense)",
                    value([](const LineSum& l) { return Number::scaled(l.debit, 2); },
                          [](const FLT01& t) { return t.TrDebit.value(); }),
                    "n15.2b", kDebitEnd, 0, Align::Decimal)
           .withTotal("n17.2b", Align::Decimal)
           .headingAtLeast(kCreditEnd - kDebitEnd - 40),
       numberColumn("Credit (Income)",
                    value([](const LineSum& l) { return Number::scaled(l.credit, 2); },
                          [](const FLT01& t) { return t.TrCredit.value(); }),
                    "n15.2b", kCreditEnd, 0, Align::Decimal)
           .withTotal("n17.2b", Align::Decimal)
           .headingAtLeast(kCreditEnd - kDebitEnd - 40),
       numberColumn("Pur#",
                    value([](const LineSum&) { return Number(); },
                          [](const FLT01& t) { return Number(static_cast<long long>(t.PurchaseGroup)); }),
                    "n_6b", 4800),
       numberColumn("Sal#",
                    value([](const LineSum& l) { return Number(static_cast<long long>(l.salesGroup)); },
                          [](const FLT01& t) { return Number(static_cast<long long>(t.SalesGroup)); }),
                    "n_6b", 5300),
       numberColumn("Count",
                    value([](const LineSum& l) { return Number(static_cast<long long>(l.animals)); },
                          [](const FLT01& t) { return Number(static_cast<long long>(t.NumberAnimals)); }),
                    "n6b", kCountEnd)
           .withTotal("n9b")});

  // The account's headings, a rule, then the documents' headings.
  Mils y = r->standardPageHeader("Page ");
  Band& ph = r->pageHeader();
  const Mils step = lists::rowHeight(*r);
  accountColumns.headings(ph, y);
  y += step;
  ph.line(0, y + 10, r->page.header.width);
  y += 40;
  documentColumns.headings(ph, y);
  y += step;
  ph.line(0, y + 10, r->page.header.width);
  r->standardPageFooter();

  Group& account = r->group("A10:AccCode");
  accountColumns.values(account.header(step + 40), 40, true);
  Band& detail = documentColumns.values(r->detail(step));
  booked->detail = &detail;
  r->onRecord([booked](RunContext& run) { return booked->take(run); });
  r->onEnd([booked](RunContext&) { booked->restart(); });

  Band& footer = account.footer(2 * step + 40);
  const Mils debitSum = startOf(kDebitEnd, "n17.2b");
  footer.line(debitSum, 10, kCreditEnd - debitSum);
  documentColumns.totals(footer, 30);
  footer.line(0, step + 50, r->page.area.width);
  return r;
}

} // namespace ptl::accounts

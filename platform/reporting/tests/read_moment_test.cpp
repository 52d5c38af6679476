#include "report_fixture.h"

#include "platform/records/store.h"
#include "platform/reporting/report_run.h"

#include <cstdio>

using namespace ptl;
using namespace ptl::reporting;
using rtest::RDEPOT;
using rtest::RLINE;

namespace {

constexpr int kLines = 600; // several of the reader's batches

class ReadMomentTest : public rtest::ReportTest {
protected:
  void SetUp() override {
    depot("K1", "Depot one");
    auto& lines = session.access<RLINE>();
    Transaction tx(lines.database());
    for (int n = 0; n < kLines; ++n)
      line("K1", lot(n).c_str(), 1, 100, 1000);
    ASSERT_TRUE(tx.commit());
    poster.dataDir = dir.str();
    ASSERT_EQ(poster.access<RLINE>().open(), Level::Benign);
    // Another clerk's program: a posting that had to wait for the report would fail at once.
    poster.access<RLINE>().database().setBusyTimeout(0);
  }

  static std::string lot(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "L%04d", n);
    return text;
  }

  // The other program's posting: `cents` moved from one line to another, the total unchanged.
  DbResult move(int from, int to, std::int64_t cents) {
    Table& t = poster.access<RLINE>().table();
    Transaction tx(t.db());
    if (!tx.began())
      return tx.began();
    RLINE l;
    // Lines were added in order: line n is at position n + 1.
    for (auto [n, delta] : {std::pair{from, -cents}, std::pair{to, cents}}) {
      if (DbResult r = t.read(n + 1, &l); !r)
        return r;
      l.Amount = decltype(l.Amount)::fromRaw(l.Amount.raw() + delta);
      if (DbResult r = t.update(n + 1, &l); !r)
        return r;
    }
    return tx.commit();
  }

  Session poster{&port};
};

} // namespace

// A clerk posts while the report reads: 100.00 moved from a line the report has read to one it
// has still to read. The report shows the lines and the total of one moment, and the posting
// lands without waiting for the report.
TEST_F(ReadMomentTest, APostingDuringTheRunIsWhollyOutOfTheReport) {
  Report r("PrnLines", "Lines");
  r.view<RLINE>(RLINE::DepotKey).lookup<RDEPOT>(RDEPOT::CodeKey, {"RL:Depot"});
  Band& detail = r.detail(200);
  detail.field("RL:Lot", "s8", 0);
  const Control& amount = detail.field("RL:Amount", "n-12.2", 1000);
  const Control& total = r.reportFooter(200).sum("RL:Amount", "n-12.2", 1000);
  DbResult posted{DbStatus::Error, "not posted", 0};
  r.onRecord([&](RunContext& run) {
    if (run.get<RLINE>().Lot == lot(10))
      posted = move(5, 500, 10000);
    return Take::Print;
  });

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  ASSERT_TRUE(posted) << posted.text;
  const auto amountOf = [&](int n) {
    return std::get<Number>(result.model.bands[n].cell(amount)->value()).toString(2);
  };
  const auto totalOf = [&] {
    return std::get<Number>(result.model.bands.back().cell(total)->value()).toString(2);
  };
  ASSERT_EQ(result.model.bands.size(), kLines + 1u);
  EXPECT_EQ(amountOf(5), "10.00");
  EXPECT_EQ(amountOf(500), "10.00") << "the line as it stood when the run began";
  EXPECT_EQ(totalOf(), "6000.00");

  // The next run sees the posting whole.
  result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  EXPECT_EQ(amountOf(5), "-90.00");
  EXPECT_EQ(amountOf(500), "110.00");
  EXPECT_EQ(totalOf(), "6000.00");
  // The run's session reads at one moment only while it runs: it writes again afterwards.
  EXPECT_EQ(session.access<RLINE>().database().readingAtOneMoment(), false);
}

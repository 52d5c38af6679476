// Reports: writing a 1,000-page report as PDF, Excel and Word, against making that report from its
// rows in the same run - reading 50,000 stored lines through runReport with a break on the mix
// every hundred lines, the mix's and the report's totals and seven formatted cells a line (51,000
// printed lines with the mixes' headers and footers), then laying the model out on pages. Each
// document may take at most five times as long as making the report.

#include "bench/data_set.h"
#include "bench/offscreen_app.h"
#include "bench/ratio_main.h"
#include "platform/base/date_time.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/render.h"
#include "platform/reporting/report_run.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace benchwr {

#define BWLINE_FIELDS(F)                                                                           \
  F(Mix, ::ptl::String<6>, "@s6", "")                                                              \
  F(Line, ::ptl::ULONG, "@n7", "")                                                                 \
  F(Code, ::ptl::String<6>, "@s6", "")                                                             \
  F(Description, ::ptl::String<25>, "@s25", "")                                                    \
  F(Cost, PTL_DEC(7, 2), "@n-12.2", "")                                                            \
  F(Price, PTL_DEC(7, 2), "@n-12.2", "")                                                           \
  F(Mass, PTL_DEC(5, 1), "@n-10.1", "")                                                            \
  F(Total, PTL_DEC(7, 2), "@n-12.2", "")                                                           \
  F(Date, ::ptl::LONG, "@d6", "", ::ptl::FieldUse::Date)
#define BWLINE_KEYS(K) K(MixKey, "BW:MixKey", ::ptl::KeyPrimary, Mix, Line)
PTL_DECLARE_RECORD(BWLINE, BWLINE_FIELDS, BWLINE_KEYS)
PTL_DEFINE_RECORD(BWLINE, BWLINE_FIELDS, BWLINE_KEYS, {.label = "BWLINE", .prefix = "BW"})

} // namespace benchwr

namespace {

using benchwr::BWLINE;
using namespace ptl::reporting;

// With a mix's header and footer every kLinesAMix lines, 50,000 lines fill 1,000 pages.
const int kRows = bench::benchRows(50000);
// With 100 lines a mix, 50,000 rows give 500 mixes, each with its own header and footer.
constexpr int kLinesAMix = 100;
std::filesystem::path g_dir;

// Example for i = 12345: Code "T12345"; Description "Mix 12345 & Co"; Cost 4567.65 (456765 %
// 1000000); Price 6233.95 (1123395 − 500000); Mass 6048.5 (160485 % 100000); Total 12468.45; date
// 445 days after the start (12345 % 700).
void fill(BWLINE& l, int i) {
  char mix[12];
  // The % 100000 keeps the number to five digits, so "M" plus five digits fits the buffer.
  std::snprintf(mix, sizeof mix, "M%05d", i / kLinesAMix % 100000);
  l.Mix = mix;
  l.Line = static_cast<ptl::ULONG>(i % kLinesAMix);
  l.Code = "T" + std::to_string(i % 100000);
  l.Description = "Mix " + std::to_string(i) + " & Co";
  // The casts make each product 64-bit, so it stays exact however large the row index.
  l.Cost = ptl::Number::scaled(static_cast<std::int64_t>(i) * 37 % 1000000, 2);
  // Subtracting 500000 puts prices between −5000.00 and 14999.99. This gives the signed pictures
  // some negative values to print.
  l.Price = ptl::Number::scaled(static_cast<std::int64_t>(i) * 91 % 2000000 - 500000, 2);
  l.Mass = ptl::Number::scaled(static_cast<std::int64_t>(i) * 13 % 100000, 1);
  l.Total = ptl::Number::scaled(static_cast<std::int64_t>(i) * 101 % 9000000, 2);
  l.Date = ptl::dateFromYmd(2024, 1, 1) + i % 700;
}

void setUp() {
  g_dir = bench::freshDataDir("report-writers");
  bench::fillFile<BWLINE>(g_dir, kRows, [](int i, BWLINE& l) { fill(l, i); });
}

// A list of mixes: the usual page header with its headings, each mix under its code and over
// its sums, a line a row of seven cells, the grand totals at the end.
void declare(Report& r) {
  r.view<BWLINE>(BWLINE::MixKey);
  // standardPageHeader() returns the y where the column headings go. The rule is drawn 200 below
  // it.
  const Mils y = r.standardPageHeader("Page");
  Band& ph = r.pageHeader();
  const char* headings[] = {"Code", "Description", "Cost", "Price", "Mass", "Total", "Date"};
  // These x positions are shared by the headings, the detail cells and the sums, so all three line
  // up. Both arrays must keep seven entries to match the loop.
  const Mils xs[] = {0, 600, 2100, 2800, 3500, 4100, 5200};
  for (int h = 0; h < 7; ++h)
    ph.text(headings[h], xs[h], y).bold();
  ph.line(0, y + 200, ph.width());
  r.standardPageFooter();

  // Mix is the first part of MixKey, so this group breaks every kLinesAMix lines.
  Group& mix = r.group("BW:Mix");
  Band& header = mix.header(167);
  header.text("Mix", 0).bold();
  header.field("BW:Mix", "s6", 600).bold();
  Band& d = r.detail(167);
  d.field("BW:Code", "s6", xs[0]);
  d.field("BW:Description", "s25", xs[1]);
  d.field("BW:Cost", "n-12.2", xs[2]).decimal();
  d.field("BW:Price", "n-12.2", xs[3]).decimal();
  d.field("BW:Mass", "n-10.1", xs[4]).decimal();
  d.field("BW:Total", "n-12.2", xs[5]).decimal();
  d.field("BW:Date", "d6", xs[6]).right();
  Band& footer = mix.footer(200);
  // The rule is at y 10 and the sums at y 20, just below it. Mass gets no sum.
  footer.line(0, 10, footer.width());
  footer.sum("BW:Cost", "n-14.2", xs[2], 20).decimal();
  footer.sum("BW:Price", "n-14.2", xs[3], 20).decimal();
  footer.sum("BW:Total", "n-14.2", xs[5], 20).decimal();
  // The grand totals use one digit more than the mix sums (n-15.2 against n-14.2).
  Band& totals = r.reportFooter(200);
  totals.text("Totals", 0, 20).bold();
  totals.sum("BW:Cost", "n-15.2", xs[2], 20).decimal();
  totals.sum("BW:Price", "n-15.2", xs[3], 20).decimal();
  totals.sum("BW:Total", "n-15.2", xs[5], 20).decimal();
}

// If the run does not complete, an empty Document is returned. BM_MakeReport treats its lack of
// pages as an error.
Document makeDocument() {
  ptl::Session s;
  s.dataDir = g_dir.string();
  Report r("PrnProcess", "Treatment mixes");
  declare(r);
  RunResult result = runReport(r, s);
  return result.outcome == Outcome::Completed ? paginate(result.model) : Document{};
}

// The document is built on first use and then shared by all three writers. Making it never counts
// toward their timings.
const Document& document() {
  static const Document doc = makeDocument();
  return doc;
}

// Creates the documents folder if needed and returns documents/PrnProcess plus the extension
// given.
std::string target(const char* extension) {
  const auto dir = g_dir / "documents";
  std::filesystem::create_directories(dir);
  return (dir / (std::string("PrnProcess") + extension)).string();
}

void BM_MakeReport(benchmark::State& state) {
  for (auto _ : state) {
    Document doc = makeDocument();
    if (doc.pages.empty()) {
      state.SkipWithError("the report read no rows");
      break;
    }
    benchmark::DoNotOptimize(doc.pages.size());
    state.counters["pages"] = static_cast<double>(doc.pages.size());
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_MakeReport)->Iterations(3)->Unit(benchmark::kMillisecond);

template <ptl::Attempt (*Write)(const Document&, const std::string&)>
void writeDocument(benchmark::State& state, const char* extension) {
  // The first call may build the document here, before the timed loop starts.
  const Document& doc = document();
  const std::string path = target(extension);
  for (auto _ : state) {
    const ptl::Attempt written = Write(doc, path);
    // A failed write ends the benchmark with the writer's failure text.
    if (!written) {
      state.SkipWithError(written.failure.c_str());
      break;
    }
  }
  state.counters["pages"] = static_cast<double>(doc.pages.size());
  // This is the size of the last write, in millions of bytes. The file is then removed.
  state.counters["MB"] = std::filesystem::file_size(path) / 1e6;
  std::filesystem::remove(path);
}

void BM_WritePdf(benchmark::State& state) {
  writeDocument<writePdf>(state, ".pdf");
}
BENCHMARK(BM_WritePdf)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WriteXlsx(benchmark::State& state) {
  writeDocument<writeXlsx>(state, ".xlsx");
}
BENCHMARK(BM_WriteXlsx)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WriteDocx(benchmark::State& state) {
  writeDocument<writeDocx>(state, ".docx");
}
BENCHMARK(BM_WriteDocx)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // The application object lives through all of main, so every benchmark runs while it exists.
  bench::OffscreenApp app(argv);
  setUp();
  const char* baseline = "BM_MakeReport/iterations:3";
  const int result = ptlbench::runWithRatios(argc, argv,
                                             {{"BM_WritePdf/iterations:3", baseline, 5},
                                              {"BM_WriteXlsx/iterations:3", baseline, 5},
                                              {"BM_WriteDocx/iterations:3", baseline, 5}});
  // Passing an error_code means a failure to remove the folder does not throw at exit.
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
  return result;
}

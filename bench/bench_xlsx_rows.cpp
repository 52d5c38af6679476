// Reports: an Excel workbook of 1,500,000 printed lines (PTL_BENCH_ROWS sets how many), more than
// a sheet holds: the lines go on in a second sheet. The pages are kept in their file as a report's
// are; the workbook is written against reading every page of the document twice over, as the
// writer reads it. With PTL_SOFFICE_CHECK set, the workbook is then opened with LibreOffice
// (soffice, when installed) and every line must be in its sheets.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "platform/base/date_time.h"
#include "platform/base/process.h"
#include "platform/reporting/render.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace ptl::reporting;

const int kLines = bench::benchRows(1500000);
constexpr int kLinesAPage = 50; // a title, the headings and 48 details
std::filesystem::path g_dir;

Item text(Mils x, Mils y, std::string shown, int line, Align align = Align::Left) {
  Item item;
  item.rect = {x, y, 900, 170};
  item.text = std::move(shown);
  item.align = align;
  item.line = line;
  return item;
}

Item number(Mils x, Mils y, std::int64_t cents, int line) {
  Item item = text(x, y,
                   std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                       std::to_string(cents % 10),
                   line, Align::Decimal);
  item.value = ptl::Number::scaled(cents, 2);
  item.format = "n-12.2";
  return item;
}

Document makeDocument() {
  Document doc;
  doc.title = "Many lines";
  doc.procedureName = "PrnMany";
  doc.pages.spill();
  int line = 0;
  for (int printed = 0; printed < kLines;) {
    Page page;
    page.items.push_back(text(1000, 500, "Many lines", line++));
    ++printed;
    const char* headings[] = {"Code", "Description", "Cost", "Price", "Date"};
    for (int h = 0; h < 5; ++h)
      page.items.push_back(text(1000 + h * 1000, 700, headings[h], line));
    ++line;
    ++printed;
    for (int d = 0; d < kLinesAPage - 2 && printed < kLines; ++d, ++printed, ++line) {
      const Mils y = 900 + d * 170;
      page.items.push_back(text(1000, y, "L" + std::to_string(printed), line));
      page.items.push_back(text(2000, y, "Line " + std::to_string(printed) + " & Co", line));
      page.items.push_back(number(3000, y, printed * 37LL % 1000000, line));
      page.items.push_back(number(4000, y, printed * 91LL % 2000000 - 500000, line));
      Item date = text(5000, y, "15/03/2024", line);
      date.value = DateValue{ptl::dateFromYmd(2024, 1, 1) + printed % 700};
      date.format = "d6";
      page.items.push_back(date);
    }
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

const Document& document() {
  static const Document doc = makeDocument();
  return doc;
}

std::string target() {
  return (g_dir / "PrnMany.xlsx").string();
}

void BM_WriteXlsx(benchmark::State& state) {
  const Document& doc = document();
  for (auto _ : state) {
    const ptl::Attempt written = writeXlsx(doc, target());
    if (!written) {
      state.SkipWithError(written.failure.c_str());
      break;
    }
  }
  state.counters["lines"] = kLines;
  state.counters["MB"] = std::filesystem::file_size(target()) / 1e6;
}
BENCHMARK(BM_WriteXlsx)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadPagesTwice(benchmark::State& state) {
  const Document& doc = document();
  for (auto _ : state) {
    std::size_t items = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (const Page& page : doc.pages)
        items += page.items.size();
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ReadPagesTwice)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every line in the sheets as LibreOffice reads them, each sheet to a CSV file of its own.
bool everyLineOpens() {
  ptl::RunOptions options;
  options.captureOutput = true;
  const std::filesystem::path out = g_dir / "csv";
  std::filesystem::create_directories(out);
  const ptl::RunResult result = ptl::runAndWait(
      "soffice",
      {"--headless", "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", "--outdir",
       out.string(), target()},
      options);
  if (!result.started || result.exitCode != 0) {
    std::printf("soffice: %s%s\n", result.error.c_str(), result.output.c_str());
    return false;
  }
  long lines = 0;
  int sheets = 0;
  for (const auto& e : std::filesystem::directory_iterator(out)) {
    ++sheets;
    std::ifstream in(e.path());
    long here = 0;
    for (std::string l; std::getline(in, l);)
      ++here;
    std::printf("%s: %ld lines\n", e.path().filename().c_str(), here);
    lines += here;
  }
  std::printf("LibreOffice read %ld lines in %d sheets of %d printed\n", lines, sheets, kLines);
  return lines == kLines && sheets == (kLines + 1048575) / 1048576;
}

} // namespace

int main(int argc, char** argv) {
  g_dir = bench::freshDataDir("xlsx");
  int rc = ptlbench::runWithRatios(argc, argv, {});
  if (rc == 0 && std::getenv("PTL_SOFFICE_CHECK") && !everyLineOpens())
    rc = 1;
  std::filesystem::remove_all(g_dir);
  return rc;
}

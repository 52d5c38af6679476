// Writing a 1,000-page report as PDF, Excel and Word, against building the same laid-out pages
// in memory from the rows (formatting every value through its picture, as the paginator does).
// Each document may take at most five times as long as building the pages.

#include "bench/ratio_main.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/reporting/render.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace ptl;
using namespace ptl::reporting;

constexpr int kPages = 1000;
constexpr int kLinesAPage = 52; // detail lines of 167 thousandths between 1.302 and 10 inches

Item text(Mils x, Mils y, Mils width, std::string shown, int line, Align align = Align::Left) {
  Item item;
  item.rect = {x, y, width, 167};
  item.text = std::move(shown);
  item.align = align;
  item.line = line;
  return item;
}

Item rule(Mils y) {
  Item item;
  item.kind = Item::Kind::Line;
  item.rect = {1000, y, 6000, 0};
  return item;
}

// The pages of a list of kPages * kLinesAPage rows: a code, a description, four amounts and a
// date per row, under a header of title, date, page number and headings on every page.
Document buildDocument() {
  static const Picture amount = Picture::parse("n-12.2");
  static const Picture mass = Picture::parse("n-10.1");
  static const Picture date = Picture::parse("d6");
  static const std::int32_t firstDay = dateFromYmd(2024, 1, 1);
  Document doc;
  doc.title = "Treatment mixes";
  doc.procedureName = "PrnProcess";
  doc.pages.reserve(kPages);
  int line = 0;
  long row = 0;
  for (int p = 0; p < kPages; ++p) {
    Page page;
    page.items.reserve(kLinesAPage * 7 + 16);
    page.items.push_back(text(1000, 500, 6000, doc.title, line++, Align::Center));
    page.items.back().font.bold = true;
    page.items.push_back(text(1000, 750, 2000, "as at : " + formatDate(date, firstDay), line));
    page.items.push_back(text(6000, 750, 400, "Page", line));
    page.items.push_back(text(6400, 750, 600, std::to_string(p + 1), line++, Align::Right));
    page.items.push_back(rule(950));
    const char* headings[] = {"Code", "Description", "Cost", "Price", "Mass", "Total", "Date"};
    const Mils xs[] = {1000, 1600, 3400, 4100, 4800, 5400, 6200};
    for (int h = 0; h < 7; ++h) {
      page.items.push_back(
          text(xs[h], 1000, 700, headings[h], line, h < 2 ? Align::Left : Align::Right));
      page.items.back().font.bold = true;
    }
    ++line;
    page.items.push_back(rule(1200));
    for (int d = 0; d < kLinesAPage; ++d, ++row, ++line) {
      const Mils y = 1302 + d * 167;
      page.items.push_back(text(xs[0], y, 600, "M" + std::to_string(row % 100000), line));
      page.items.push_back(text(xs[1], y, 1800, "Mix " + std::to_string(row) + " & Co", line));
      const std::int64_t values[] = {row * 37 % 1000000, row * 91 % 2000000 - 500000,
                                     row * 13 % 100000, row * 101 % 9000000};
      for (int v = 0; v < 4; ++v) {
        const Picture& picture = v == 2 ? mass : amount;
        const int places = v == 2 ? 1 : 2;
        Item item = text(xs[2 + v] - 300, y, 1000, formatNumber(picture, values[v], places), line,
                         Align::Decimal);
        item.value = Number::scaled(values[v], places);
        item.format = v == 2 ? "n-10.1" : "n-12.2";
        page.items.push_back(std::move(item));
      }
      const std::int32_t day = firstDay + static_cast<std::int32_t>(row % 700);
      Item when = text(xs[6], y, 800, formatDate(date, day), line, Align::Right);
      when.value = DateValue{day};
      when.format = "d6";
      page.items.push_back(std::move(when));
    }
    page.items.push_back(rule(10000));
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

const Document& document() {
  static const Document doc = buildDocument();
  return doc;
}

std::string target(const char* extension) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("bench-report-writers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / (std::string("PrnProcess") + extension)).string();
}

void BM_BuildDocument(benchmark::State& state) {
  for (auto _ : state) {
    Document doc = buildDocument();
    benchmark::DoNotOptimize(doc.pages.data());
  }
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMillisecond);

template <std::string (*Write)(const Document&, const std::string&)>
void writeDocument(benchmark::State& state, const char* extension) {
  const Document& doc = document();
  const std::string path = target(extension);
  for (auto _ : state) {
    const std::string error = Write(doc, path);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["MB"] = std::filesystem::file_size(path) / 1e6;
  std::filesystem::remove(path);
}

void BM_WritePdf(benchmark::State& state) {
  writeDocument<writePdf>(state, ".pdf");
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

void BM_WriteXlsx(benchmark::State& state) {
  writeDocument<writeXlsx>(state, ".xlsx");
}
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond);

void BM_WriteDocx(benchmark::State& state) {
  writeDocument<writeDocx>(state, ".docx");
}
BENCHMARK(BM_WriteDocx)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // The PDF's fonts need the application's font database; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  const int result = ptlbench::runWithRatios(argc, argv,
                                             {{"BM_WritePdf", "BM_BuildDocument", 5},
                                              {"BM_WriteXlsx", "BM_BuildDocument", 5},
                                              {"BM_WriteDocx", "BM_BuildDocument", 5}});
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(target(".pdf")).parent_path(), ignored);
  return result;
}

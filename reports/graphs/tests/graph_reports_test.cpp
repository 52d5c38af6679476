// The graph reports: a block per feed or ration with its figures and its graph, and an animal's
// lines three across a row closed by the graph of its masses and feed; called by name; written
// as PDF, and offered in the preview without Word and Excel.

#include "reports/graphs/graph_reports.h"

#include "../../tests/preview_pictures.h"
#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "platform/base/process.h"
#include "platform/framework/procedure_registry.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "reports/graphs/graph_drawing.h"
#include "reports/graphs/tests/graph_lines_fixture.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"
#include "reports/tests/program_output.h"

#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace ptl::graphs {
namespace {

namespace fs = std::filesystem;
using reporting::Item;
using reporting::PrintedBand;
using ::testing::ElementsAre;

class GraphReportTest : public test::GraphLinesTest {
protected:
  void feed(const char* code, const char* description, const char* protein, const char* fibre,
            const char* moisture) {
    add<FLF01>([&](FLF01& f) {
      f.FeedCode = code;
      f.Description = description;
      f.UnitCode = "TON";
      f.CostPerUnit = num("12.50");
      f.FeedCost = num("2150.00");
      f.MegaJoules = num("11.20");
      f.ProteinPerc = num(protein);
      f.CalciumPerc = num("0.750");
      f.PhosphatePerc = num("0.40");
      f.FibrePerc = num(fibre);
      f.MoisturePerc = num(moisture);
    });
  }
  void ration(const char* code, const char* description, const char* protein) {
    add<FLF02>([&](FLF02& f) {
      f.RationCode = code;
      f.Description = description;
      f.FeedCost = num("1980.00");
      f.RationCostPerTon = num("1875.50");
      f.RationTotalAmount = num("1.5");
      f.MegaJoules = num("10.80");
      f.ProteinPerc = num(protein);
      f.MoisturePerc = num("11.00");
    });
  }
  void type(BYTE code, const char* description) {
    add<FLT90>([&](FLT90& t) {
      t.TrCode = code;
      t.Description = description;
    });
  }
  // One purchase, four feedings and two weighings of AB123456, written out of date order, with
  // a treatment of its own and lines of two other animals that are not printed.
  void animalLines() {
    type(kTrPurchase, "Purchase");
    type(kTrFeeding, "Feeding");
    type(kTrWeighing, "Weighing");
    type(kTrTreatment, "Treatment");
    line("AB123456", 20, kTrWeighing, "275.00", "0");
    line("AB123456", 1, kTrPurchase, "250.00", "0");
    line("AB123456", 3, kTrFeeding, "0", "8.00");
    line("AB123456", 2, kTrFeeding, "0", "7.50");
    line("AB123456", 4, kTrFeeding, "0", "8.25");
    line("AB123456", 10, kTrWeighing, "262.50", "0");
    line("AB123456", 11, kTrFeeding, "0", "8.50");
    line("AB123456", 12, kTrTreatment, "0", "0");
    line("AB1234", 5, kTrWeighing, "300.00", "0");
    line("CD34", 5, kTrFeeding, "0", "9.00");
  }

  // The printed lines of the report area: the graphs' own texts (on no printed line) aside.
  static std::vector<std::string> blocks(const reporting::Report& r, const reporting::Document& d) {
    std::vector<std::string> out;
    for (const reporting::Page& p : d.pages) {
      reporting::Page printedOnly;
      for (const Item& i : p.items)
        if (i.line >= 0)
          printedOnly.items.push_back(i);
      for (std::string& l : lines(printedOnly, r.page.area.y, r.page.footer.y))
        out.push_back(std::move(l));
    }
    return out;
  }

  // What the drawing of a printed band drew (empty when it has none).
  static std::vector<Item> drawnIn(const PrintedBand& band) {
    for (const reporting::Control& c : band.band->controls())
      if (c.kind() == reporting::Control::Kind::Drawing)
        if (const std::vector<Item>* items = band.drawnBy(c))
          return *items;
    return {};
  }
  static std::vector<std::string> textsIn(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const Item& i : items)
      if (i.kind == Item::Kind::Text)
        out.push_back(i.text);
    return out;
  }
  static int barsIn(const std::vector<Item>& items, std::uint32_t color) {
    int n = 0;
    for (const Item& i : items)
      n += i.kind == Item::Kind::Box && i.filled && i.fillColor == color && i.lineWidth < 0;
    return n;
  }
};

// Every feed (and every ration) prints in record order, one block each with its figures and its
// graph: under the title the graph window shows, five bars, the fourth named "Fibre" (as in the
// window), the fifth "Moist", on the 0 to 100 axis.
TEST_F(GraphReportTest, FeedsAndRationsPrintOneBlockEachWithItsFiguresAndGraph) {
  feed("MZ01", "Maize meal", "9.50", "2.50", "12.00");
  feed("HAY1", "Lucerne hay", "18.00", "28.00", "110.00");
  feed("ZZ9", "Nothing much", "0", "0", "0");
  ration("R2", "Finisher", "14.00");
  ration("R1", "Starter", "16.50");

  struct Case {
    std::unique_ptr<reporting::Report> report;
    std::string title;
    std::vector<std::string> printed;
    std::vector<std::string> heading;
    const char* graphTitle = "";
  };
  Case cases[2];
  cases[0] = {feedGraphReport(),
              "Feed graphs",
              {"MZ01|Maize meal", "MegaJoules :|11.20", "Unit :|TON", "Cost per unit :|12.50",
               "Cost per ton :|2,150.00", "HAY1|Lucerne hay", "MegaJoules :|11.20", "Unit :|TON",
               "Cost per unit :|12.50", "Cost per ton :|2,150.00", "ZZ9|Nothing much",
               "MegaJoules :|11.20", "Unit :|TON", "Cost per unit :|12.50",
               "Cost per ton :|2,150.00"},
              {"As at :|15/07/2024|Feed graphs|Page :|1"},
              "Feed percentages"};
  cases[1] = {rationGraphReport(),
              "Rations graph",
              {"R2|Finisher", "MegaJoules :|10.80", "Cost :|1,980.00", "Cost per ton :|1,875.50",
               "Total amount :|1.500|ton", "R1|Starter", "MegaJoules :|10.80", "Cost :|1,980.00",
               "Cost per ton :|1,875.50", "Total amount :|1.500|ton"},
              {"As at :|15/07/2024|Rations graph|Page :|1"},
              "Ration percentages"};
  for (Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.report->title(), c.title);
    EXPECT_FALSE(c.report->offersWordAndExcel);
    reporting::RunResult result = reporting::runReport(*c.report, *session);
    ASSERT_EQ(result.outcome, reporting::Outcome::Completed);
    const reporting::Document doc = reporting::paginate(result.model);
    EXPECT_FALSE(doc.offersWordAndExcel);
    EXPECT_EQ(blocks(*c.report, doc), c.printed);
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_EQ(header(*c.report, doc.pages[0]), c.heading);

    // One graph in each block.
    std::size_t graphs = 0;
    for (const PrintedBand& b : result.model.bands) {
      const std::vector<Item> drawn = drawnIn(b);
      ASSERT_FALSE(drawn.empty()) << b.band->name();
      ++graphs;
      EXPECT_EQ(barsIn(drawn, setColor(0)), 5);
      const std::vector<std::string> texts = textsIn(drawn);
      for (const char* name : {c.graphTitle, "Prot", "Ca", "F", "Fibre", "Moist", "0", "100"})
        EXPECT_THAT(texts, ::testing::Contains(name)) << name;
      EXPECT_THAT(texts, ::testing::Not(::testing::Contains("Fib")));
    }
    EXPECT_EQ(graphs, c.printed.size() / 5); // five printed lines a block
  }
}

TEST_F(GraphReportTest, AnAnimalsLinesThreeAcrossByTransactionCodeThenItsGraph) {
  animalLines();
  // An argument longer than an animal code is cut to its 8 characters.
  const auto report = weightFeedReport("AB123456XYZ");
  EXPECT_EQ(report->title(), "Weight:Feed ratio report for");
  reporting::RunResult result = reporting::runReport(*report, *session);
  ASSERT_EQ(result.outcome, reporting::Outcome::Completed);
  const reporting::Document doc = reporting::paginate(result.model);
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_THAT(header(*report, doc.pages[0]),
              ElementsAre("Weight:Feed ratio report for|AB123456",
                          "Date       Weight      Kg feed|Date       Weight      Kg feed|"
                          "Date       Weight      Kg feed"));
  EXPECT_THAT(blocks(*report, doc),
              ElementsAre("1|Purchase", "01/03/2024|250.00|", "6|Feeding",
                          "02/03/2024||7.50|03/03/2024||8.00|04/03/2024||8.25", "11/03/2024||8.50",
                          "9|Weighing", "10/03/2024|262.50||20/03/2024|275.00|"));

  // The lines stand three to a row, each a third of the width; a group header starts a row.
  std::vector<std::pair<reporting::Mils, int>> places;
  for (const PrintedBand& b : result.model.bands)
    if (b.band->kind() == reporting::Band::Kind::Detail)
      places.emplace_back(b.x, b.column);
    else if (b.band->kind() == reporting::Band::Kind::GroupHeader)
      places.emplace_back(b.x, -1);
  using P = std::pair<reporting::Mils, int>;
  EXPECT_THAT(places, ElementsAre(P{0, -1}, P{0, 0}, P{0, -1}, P{0, 0}, P{2000, 1}, P{4000, 2},
                                  P{0, 0}, P{0, -1}, P{0, 0}, P{2000, 1}));

  // The closing band, last, holds the graph: the three masses and the four feedings, each on
  // its own date.
  const PrintedBand& closing = result.model.bands.back();
  EXPECT_EQ(closing.band->kind(), reporting::Band::Kind::GroupFooter);
  const std::vector<Item> graph = drawnIn(closing);
  EXPECT_EQ(barsIn(graph, setColor(0)), 3);
  EXPECT_EQ(barsIn(graph, setColor(1)), 4);
  const std::vector<std::string> texts = textsIn(graph);
  EXPECT_THAT(texts, ::testing::Contains("Weight recordings"));
  EXPECT_THAT(texts, ::testing::Contains("Kg feed (relative * 33.33)"));
  EXPECT_THAT(texts, ::testing::Contains("01/03/2024"));
  EXPECT_THAT(texts, ::testing::Contains("20/03/2024"));
  for (const PrintedBand& b : result.model.bands) {
    if (&b != &closing) {
      EXPECT_TRUE(drawnIn(b).empty()) << b.band->name();
    }
  }
}

// Nothing to print: no feed, no ration, or an animal without purchase, feeding or weighing.
TEST_F(GraphReportTest, NothingToPrintIsNoRecords) {
  animalLines();
  line("EF56", 3, kTrTreatment, "0", "0");
  for (const auto& report :
       {feedGraphReport(), rationGraphReport(), weightFeedReport("EF56"), weightFeedReport("")})
    EXPECT_EQ(reporting::runReport(*report, *session).outcome, reporting::Outcome::NoRecords)
        << report->procedureName();
}

// The graph windows call the reports by name: the feed and ration reports as procedures, the
// weight report with the animal's code as a report call, or as a procedure for the animal in
// the session's record.
TEST_F(GraphReportTest, TheWindowsCallTheReportsByName) {
  animalLines();
  feed("MZ01", "Maize meal", "9.50", "2.50", "12.00");
  ProcedureRegistry registry;
  registerGraphReports(registry, reportCalls(services));

  std::vector<std::string> ran;
  services.set(ReportFrameHooks{[&](Session& s, const reporting::Report& r) {
    reporting::RunResult result = reporting::runReport(r, s);
    if (result.outcome != reporting::Outcome::Completed)
      return int(kReportCancelled);
    const reporting::Document doc = reporting::paginate(result.model);
    ran.push_back(r.procedureName() + " " + header(r, doc.pages.at(0)).at(0));
    return int(kReportCompleted);
  }});

  EXPECT_TRUE(registry.call("PRINTFEEDGRAPH", *session, nullptr));
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
  EXPECT_TRUE(registry.call("printRationGraph", *session, nullptr)); // no ration: cancelled
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCancelled);
  ReportArguments args;
  args.animalCode = "AB123456";
  EXPECT_EQ(callReport("PRINTWEIGHTFEED", *session, args, nullptr), kReportCompleted);
  session->buffer<FLA01>().AnimalCode = "AB1234";
  EXPECT_TRUE(registry.call("PRINTWEIGHTFEED", *session, nullptr));
  EXPECT_THAT(ran, ElementsAre("PrintFeedGraph As at :|15/07/2024|Feed graphs|Page :|1",
                               "PrintWeightFeed Weight:Feed ratio report for|AB123456",
                               "PrintWeightFeed Weight:Feed ratio report for|AB1234"));
}

using test::output;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The feed report as the user saves it: a PDF with a block for every feed (its figures, its
// graph's names and values), from a preview that offers the PDF but not Word or Excel.
TEST_F(GraphReportTest, TheFeedReportsPdfHasABlockPerFeed) {
  const char* codes[] = {"MZ01", "HAY1", "ZZ9", "BR02", "SB03"};
  feed("MZ01", "Maize meal", "9.50", "2.50", "12.00");
  feed("HAY1", "Lucerne hay", "18.00", "28.00", "110.00");
  feed("ZZ9", "Nothing much", "0", "0", "0");
  feed("BR02", "Brewers grain", "26.00", "15.00", "70.00");
  feed("SB03", "Soya bean meal", "44.00", "7.00", "12.00");
  const auto report = feedGraphReport();
  reporting::RunResult result = reporting::runReport(*report, *session);
  ASSERT_EQ(result.outcome, reporting::Outcome::Completed);
  const reporting::Document doc = reporting::paginate(result.model);
  ASSERT_EQ(doc.pages.size(), 2u); // three 1.854-inch blocks to the 7-inch page

  const fs::path out = test::artifactFolder(dir / "artifacts");
  // Offered under the report's title.
  const fs::path pdf = reporting::defaultDocumentPath(out.string(), doc, ".pdf");
  EXPECT_EQ(pdf.filename(), "Feed graphs.pdf");
  ASSERT_EQ(reporting::writePdf(doc, pdf.string()), Attempt::done());
  const std::string info = output("pdfinfo", {pdf.string()});
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           PrintFeedGraph\n"), std::string::npos) << info;
  const std::string text = output("pdftotext", {"-layout", pdf.string(), "-"});
  EXPECT_EQ(count(text, "Feed graphs"), 2u) << text;
  for (const char* perBlock : {"MegaJoules :", "Cost per unit :", "Fibre", "Moist", "Prot"})
    EXPECT_EQ(count(text, perBlock), 5u) << perBlock << "\n" << text;
  for (const char* code : codes)
    EXPECT_EQ(count(text, code), 1u) << code;
  // Blocks in record order, each value over its bar.
  EXPECT_LT(text.find("MZ01"), text.find("HAY1"));
  EXPECT_LT(text.find("ZZ9"), text.find("BR02"));
  EXPECT_NE(text.find("110"), std::string::npos);
  EXPECT_NE(text.find("44"), std::string::npos);
  // The first page as a picture, for a person to look at.
  output("pdftoppm", {"-png", "-r", "110", "-f", "1", "-l", "1", pdf.string(),
                      (out / "PrintFeedGraph-page").string()});

  reporting::ReportPreviewWindow preview(*session, doc);
  for (const auto& [name, offered] :
       {std::pair{"?PREVIEW:PDF", true}, std::pair{"?PREVIEW:WORD", false},
        std::pair{"?PREVIEW:EXCEL", false}, std::pair{"?PREVIEW:PRINT", true}}) {
    auto* button = preview.findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(!button->isHidden(), offered) << name;
  }
  const fs::path stray = out / "PrintFeedGraph.docx";
  fs::remove(stray);
  preview.save(reporting::ReportPreviewWindow::Format::Word);
  EXPECT_FALSE(fs::exists(stray));
}

// The weight report's page and the rations' as pictures, for a person to look at.
TEST_F(GraphReportTest, PreviewsOfTheWeightAndRationReports) {
  animalLines();
  ration("R2", "Finisher", "14.00");
  ration("R1", "Starter", "16.50");
  const fs::path out = test::artifactFolder(dir / "artifacts");
  for (const auto& report : {weightFeedReport("AB123456"), rationGraphReport()}) {
    reporting::RunResult result = reporting::runReport(*report, *session);
    ASSERT_EQ(result.outcome, reporting::Outcome::Completed);
    const reporting::Document doc = reporting::paginate(result.model);
    test::keepPreview(*session, doc, dir / "artifacts", report->procedureName() + "-preview.png");
    output("pdftoppm", {"-png", "-r", "110", "-f", "1", "-l", "1",
                        (out / (report->procedureName() + "-preview.pdf")).string(),
                        (out / (report->procedureName() + "-page")).string()});
  }
}

} // namespace
} // namespace ptl::graphs

// The slaughter report as documents: written as PDF, Excel and Word under its procedure's name and
// read back with the tools a user's machine has (poppler for the PDF, unzip for the packages).

#include "slaughter_fixture.h"

#include "platform/base/process.h"
#include "platform/reporting/render.h"
#include "reports/tests/program_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace ptl;

namespace {

namespace fs = std::filesystem;

using SlaughterDocumentsTest = test::SlaughterTest;

using test::output;

using test::printedLine;

} // namespace

TEST_F(SlaughterDocumentsTest, PdfXlsxAndDocxHoldTheLinesAndFigures) {
  twoTaggedGroups();
  Run r = runSlaughter();
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  const fs::path out = dir / "documents";
  fs::create_directories(out);
  const fs::path pdf = reporting::defaultDocumentPath(out.string(), r.doc, ".pdf");
  const fs::path xlsx = reporting::defaultDocumentPath(out.string(), r.doc, ".xlsx");
  const fs::path docx = reporting::defaultDocumentPath(out.string(), r.doc, ".docx");
  EXPECT_EQ(pdf.filename(), "Slaughter report.pdf");
  EXPECT_EQ(xlsx.filename(), "Slaughter report.xlsx");
  EXPECT_EQ(docx.filename(), "Slaughter report.docx");
  ASSERT_EQ(reporting::writePdf(r.doc, pdf.string()), Attempt::done());
  ASSERT_EQ(reporting::writeXlsx(r.doc, xlsx.string()), Attempt::done());
  ASSERT_EQ(reporting::writeDocx(r.doc, docx.string()), Attempt::done());
  // Kept for a person to look at, beside the previews' pictures.
  if (const char* artifacts = std::getenv("PTL_ARTIFACT_DIR")) {
    std::error_code ignored;
    fs::copy_file(pdf, fs::path(artifacts) / pdf.filename(), fs::copy_options::overwrite_existing,
                  ignored);
  }

  const std::string info = output("pdfinfo", {pdf.string()});
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           PrintSlaughter\n"), std::string::npos) << info;
  const std::string layout = output("pdftotext", {"-layout", pdf.string(), "-"});
  const std::vector<std::vector<std::string>> printed = {
      {"Slaughter report"},
      {"Animal", "Slaugh mass / Last mass = %", "Grade", "Unit price", "Income"},
      {"Sales group :", "3"},
      {"A1", "250.00", "/", "500.00", "=", "50.00", "%", "C", "Commercial", "45.00", "11,250.00"},
      {"Average :", "55.00", "%", "27,750.00"},
      {"Total average :", "57.50", "%", "4", "Animals", "Total", "50,650.00"},
      {"Grade counts :", "Average price per mass :", "50,650.00", "/", "1,030.00"},
      {"C", "Commercial", "2", "=", "50.00", "%", "=", "49.17"},
      {"B", "Good", "1", "=", "25.00", "%"},
  };
  for (const auto& line : printed)
    EXPECT_TRUE(std::regex_search(layout, printedLine(line))) << line.front() << "\n" << layout;

  // The sheet keeps the figures as numbers, the average price too (it was once a text), and the
  // words as texts in their rows.
  const std::string sheet = output("unzip", {"-p", xlsx.string(), "xl/worksheets/sheet1.xml"});
  const std::string& strings = sheet;
  EXPECT_EQ(sheet.find("<t>49.17</t>"), std::string::npos);
  for (const char* number : {"11250", "27750", "50650", "1030", "57.5", "49.17"})
    EXPECT_TRUE(std::regex_search(sheet, std::regex(std::string("<v>") + number + "</v>")))
        << number;
  for (const char* text : {"Slaughter report", "Grade counts :", "Commercial", "Animals"})
    EXPECT_NE(strings.find(std::string("<t>") + text + "</t>"), std::string::npos) << text;

  const std::string body = output("unzip", {"-p", docx.string(), "word/document.xml"});
  for (const char* text : {"Slaughter report", "Total average :", "50,650.00", "49.17", "Prime"})
    EXPECT_NE(body.find(std::string(">") + text + "</w:t>"), std::string::npos) << text;
}

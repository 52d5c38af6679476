// The lists as documents: a list of each shape - one line a record, a break on a parent record, a
// line a group with grand totals over pages - run, laid out and written as PDF, Excel and Word,
// then read back with the tools a user's machine has (poppler for the PDF, unzip for the
// packages).

#include "list_fixture.h"
#include "reports/lists/group_lists.h"
#include "reports/lists/table_lists.h"

#include "platform/base/process.h"
#include "platform/reporting/render.h"
#include "reports/tests/program_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::lists;
using reporting::Outcome;
using reporting::Report;

namespace {

namespace fs = std::filesystem;

using test::output;

std::string unzipped(const fs::path& archive, const std::string& member) {
  return output("unzip", {"-p", archive.string(), member});
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

using test::printedLine;

// The numbers of the sheet: the values of its cells that are no shared string (nor any other
// text).
std::set<std::string> numericCells(const std::string& sheet) {
  std::set<std::string> found;
  const std::regex cell(R"re(<c r="[A-Z]+[0-9]+"([^>]*?)>(?:<f>[^<]*</f>)?<v>([^<]*)</v></c>)re");
  for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell);
       it != std::sregex_iterator(); ++it)
    if ((*it)[1].str().find("t=") == std::string::npos)
      found.insert((*it)[2]);
  return found;
}

struct DocumentCase {
  const char* name;
  std::function<std::unique_ptr<Report>()> build;
  std::function<void()> seed;
  const char* procedureName;
  const char* title;
  int pages;
  std::vector<std::string> headings;
  // The texts of one printed line of a record, left to right, and those of them that are
  // texts (not numbers or dates).
  std::vector<std::string> record;
  std::vector<std::string> recordTexts;
  // What those numbers are in the sheet, and how they print (never a shared string).
  std::vector<std::string> numbers;
  std::vector<std::string> printedNumbers;
  // A line printed once only, on the last page; empty when the list has none.
  std::string closing;
};

class ListDocumentsTest : public test::ListTest {
protected:
  void purchase(ULONG number, const char* price, LONG animals, const char* mass) {
    add<FLB10>([&](FLB10& b) {
      b.PurchaseGroup = number;
      b.PurchaseDate = date(2024, 3, 1 + static_cast<int>(number % 28));
      b.PurchasePrice = num(price);
      b.AddCosts = num("10");
      b.NumberAnimals = animals;
      b.GroupMass = num(mass);
      b.BuyersCode = "B1";
    });
  }
};

} // namespace

TEST_F(ListDocumentsTest, EachShapeOfListWritesItsPdfXlsxAndDocx) {
  const DocumentCase cases[] = {
      {"one line a record",
       accountsList,
       [&] {
         add<FLA90>([](FLA90& t) {
           t.AccType = 2;
           t.Description = "Expenses";
         });
         add<FLA10>([](FLA10& a) {
           a.AccCode = "4000";
           a.Description = "Veterinary & Dips";
           a.AccType = 2;
         });
         add<FLA10>([](FLA10& a) {
           a.AccCode = "1000";
           a.Description = "Bank";
         });
       },
       "PrnAccounts",
       "List of Accounts",
       1,
       {"Code", "Description", "Account Type"},
       {"4000", "Veterinary & Dips", "Expenses"},
       {"4000", "Veterinary & Dips", "Expenses"},
       {},
       {},
       ""},
      {"a break on the parent record",
       treatmentMixList,
       [&] {
         treatment("VAC", "Vaccine");
         mix("INTAKE", "Intake mix", "45.25");
         mixLine("INTAKE", "VAC", "2.5", "-31.5");
       },
       "PrnProcess",
       "List of Veterinary treatments-mix",
       1,
       {"Code", "Description", "Account", "Treatment", "Dosage", "Cost"},
       {"VAC", "Vaccine", "2.50", "-31.50"},
       {"VAC", "Vaccine"},
       {"2.5", "-31.5", "45.25"},
       {"2.50", "-31.50", "45.25"},
       ""},
      {"a line a group with grand totals",
       purchaseGroupsList,
       [&] {
         buyer("B1", "First buyer");
         for (ULONG g = 1; g <= 70; ++g)
           purchase(g, g == 7 ? "12500.5" : "1000", 2, "500");
       },
       "PrnPurchases",
       "List of Purchase Groups",
       2,
       {"Pur#", "Date", "Price", "Add Costs", "Count", "Mass", "Buyer", "Sale site"},
       {"7", "08/03/2024", "12,500.50", "10.00", "2", "500", "First buyer"},
       {"First buyer"},
       // The price of group 7, the totals of the prices, the additional costs and the animals.
       {"12500.5", "81500.5", "700", "140"},
       {"12,500.50", "81,500.50", "700.00"},
       "Totals"},
  };

  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a data set and a folder of its own.
    const std::string folder = std::string("set-") + c.procedureName;
    session = newSession(folder);
    c.seed();
    std::unique_ptr<Report> report = c.build();
    Run r = run(*report);
    ASSERT_EQ(r.outcome, Outcome::Completed);
    ASSERT_EQ(r.doc.pages.size(), static_cast<std::size_t>(c.pages));

    const fs::path out = dir / folder / "documents";
    fs::create_directories(out);
    const fs::path pdf = reporting::defaultDocumentPath(out.string(), r.doc, ".pdf");
    const fs::path xlsx = reporting::defaultDocumentPath(out.string(), r.doc, ".xlsx");
    const fs::path docx = reporting::defaultDocumentPath(out.string(), r.doc, ".docx");
    ASSERT_EQ(reporting::writePdf(r.doc, pdf.string()), Attempt::done());
    ASSERT_EQ(reporting::writeXlsx(r.doc, xlsx.string()), Attempt::done());
    ASSERT_EQ(reporting::writeDocx(r.doc, docx.string()), Attempt::done());
    // Named as the report is called, never by the window's inner name.
    EXPECT_NE(pdf.filename().string().find(".pdf"), std::string::npos);
    EXPECT_EQ(pdf.stem().string().find(c.procedureName), std::string::npos) << pdf.filename();

    // The PDF: its pages, its title the procedure's name, every page with its header.
    const std::string info = output("pdfinfo", {pdf.string()});
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("Title:           " + std::string(c.procedureName) + "\n"),
              std::string::npos)
        << info;
    const std::string layout = output("pdftotext", {"-layout", pdf.string(), "-"});
    std::vector<std::string> pages;
    std::size_t from = 0;
    for (auto feed = layout.find('\f'); feed != std::string::npos; feed = layout.find('\f', from)) {
      pages.push_back(layout.substr(from, feed - from));
      from = feed + 1;
    }
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(c.pages)) << layout;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      EXPECT_EQ(count(pages[p], c.title), 1) << pages[p];
      for (const std::string& heading : c.headings)
        EXPECT_NE(pages[p].find(heading), std::string::npos) << heading << "\n" << pages[p];
      EXPECT_TRUE(
          std::regex_search(pages[p], std::regex("Page +" + std::to_string(p + 1) + " *\n")))
          << pages[p];
      if (!c.closing.empty()) {
        EXPECT_EQ(count(pages[p], c.closing), p + 1 == pages.size() ? 1 : 0) << pages[p];
      }
    }
    EXPECT_TRUE(std::regex_search(layout, printedLine(c.record))) << layout;
    for (const std::string& shown : c.printedNumbers)
      EXPECT_NE(layout.find(shown), std::string::npos) << shown;

    // The sheet: the numbers as numbers, the texts as texts in their rows (written as they come).
    const std::string sheet = unzipped(xlsx, "xl/worksheets/sheet1.xml");
    const std::string& strings = sheet;
    const std::set<std::string> numbers = numericCells(sheet);
    for (const std::string& n : c.numbers)
      EXPECT_TRUE(numbers.count(n)) << n << " is no number of the sheet\n" << sheet;
    for (const std::string& shown : c.printedNumbers)
      EXPECT_EQ(strings.find("<t>" + shown + "</t>"), std::string::npos) << shown << " as a text";
    std::vector<std::string> texts = c.headings;
    texts.push_back(c.title);
    texts.insert(texts.end(), c.recordTexts.begin(), c.recordTexts.end());
    if (!c.closing.empty())
      texts.push_back(c.closing);
    for (const std::string& t : texts)
      EXPECT_NE(strings.find("<t>" + xmlEscaped(t) + "</t>"), std::string::npos) << t << "\n"
                                                                                 << strings;

    // The Word document: the texts, numbers as printed, on as many pages.
    const std::string body = unzipped(docx, "word/document.xml");
    for (const std::string& t : texts)
      EXPECT_NE(body.find(">" + xmlEscaped(t) + "</w:t>"), std::string::npos) << t;
    for (const std::string& t : c.record)
      EXPECT_NE(body.find(">" + xmlEscaped(t) + "</w:t>"), std::string::npos) << t;
    EXPECT_EQ(count(body, "<w:pageBreakBefore/>"), c.pages - 1);
    if (!c.closing.empty()) {
      EXPECT_EQ(count(body, ">" + c.closing + "</w:t>"), 1);
    }
  }
}

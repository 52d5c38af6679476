// A report's texts in the user's language, from the language file the program ships: a list
// prints its title, headings and band texts in Afrikaans or English, recording keeps each
// report's texts as the shipped file numbers them, and the Afrikaans preview is looked at.

#include "platform/reporting/fonts.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "reports/analyses/sales_analyses.h"
#include "reports/animals/adg_report.h"
#include "reports/animals/animal_cost_report.h"
#include "reports/animals/slaughter_report.h"
#include "reports/animals/weigh_list.h"
#include "reports/lists/group_lists.h"
#include "reports/lists/setup_lists.h"
#include "reports/lists/table_lists.h"
#include "reports/lists/tests/list_fixture.h"
#include "reports/print_report.h"
#include "reports/report_translation.h"
#include "ui/control_types.h"
#include "ui/language_file.h"
#include "ui/language_install.h"
#include "ui/language_source.h"
#include "ui/testing/language_file_reset.h"
#include "ui/translator_windows.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ptl;
using namespace ptl::lists;

namespace {

namespace fs = std::filesystem;

std::string readSource(const char* name) {
  std::ifstream in(fs::path(PTL_LANG_SOURCES) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using ListFactory = std::unique_ptr<reporting::Report> (*)();

const ListFactory kLists[] = {
    treatmentMixList,  accountsList, leftHerdList,       buyersList,
    saleSitesList,     clientsList,  breedsList,         feedsList,
    vetTreatmentsList, campsList,    unitsList,          interestRatesList,
    gradesList,        rationsList,  purchaseGroupsList, salesGroupsList,
};

class ReportLanguageTest : public test::ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    LanguageFile& file = LanguageFile::instance();
    test::resetLanguageFile(file);
    file.setUserPort(&translatorPort);
    file.setProgramFile((dir / "prog" / "ptlapp").string());
  }
  void TearDown() override {
    LanguageFile& file = LanguageFile::instance();
    test::resetLanguageFile(file);
    file.setUserPort(nullptr);
    file.setProgramFile({});
    ListTest::TearDown();
  }

  // The reports library's shipped texts installed beside the program, and the translator started
  // as the program starts it: both warnings on, in `mode` and `language`.
  void startTranslator(BYTE mode, SHORT language) {
    std::vector<std::string> errors;
    std::vector<SourceLanguage> languages = parseLanguages(readSource("languages.lang"), &errors);
    shipped = parseLanguageSource(readSource("PTL02.lang"), "PTL02");
    ASSERT_TRUE(errors.empty() && shipped.errors.empty());
    InstallResult installed =
        installLanguageFile((dir / "prog").string(), "PTL",
                            shippedLanguageFile(languages, qtControlTypes(), shipped.structures));
    ASSERT_TRUE(installed.ok) << installed.error;
    PROTAALCLASS().INIT("Program Path", "PTL", mode, language, 1, 1);
  }

  // Prints `report` as its procedure does, and keeps the pages the user would be shown.
  reporting::Document print(reporting::Report& report) {
    reporting::Document doc;
    services.set(ReportFrameHooks{[&doc](Session& s, const reporting::Report& r) {
      reporting::NoProgress progress;
      return responseOf(runReportInto(s, r, progress, doc));
    }});
    EXPECT_EQ(printReport(*session, report), kReportCompleted);
    return doc;
  }

  void addRecords() {
    add<FLA10>([](FLA10& a) {
      a.AccCode = "4000";
      a.Description = "Veterinary costs";
    });
    buyer("B1", "First buyer");
    add<FLB10>([&](FLB10& b) {
      b.PurchaseGroup = 1;
      b.PurchaseDate = date(2024, 3, 1);
      b.PurchasePrice = num("12500.50");
      b.NumberAnimals = 10;
      b.GroupMass = num("2500");
      b.BuyersCode = "B1";
    });
    treatment("VAC", "Vaccine");
    mix("INTAKE", "Intake mix", "45", "4000");
    mixLine("INTAKE", "VAC", "1", "45");
  }

  ScriptedUserPort translatorPort;
  LanguageSource shipped;
};

// What the user reads of three lists: the title and page header, the headings, and the texts of
// a group's footer, in the language chosen. English is the design; Afrikaans comes from the
// shipped file.
TEST_F(ReportLanguageTest, AListPrintsItsTextsInTheUsersLanguage) {
  addRecords();
  struct Case {
    SHORT language;
    ListFactory list;
    std::string title;
    std::vector<std::string> header; // the page header's lines after the title
    std::string footer;              // a text of a band below the headings
  };
  const Case cases[] = {
      {1,
       accountsList,
       "List of Accounts",
       {"as at :|15/07/2024|Page|1", "Code|Description|Account Type"},
       ""},
      {2,
       accountsList,
       "Lys van rekeninge",
       {"per :|15/07/2024|Bladsy|1", "Kode|Beskrywing|Rekeningtipe"},
       ""},
      {1,
       purchaseGroupsList,
       "List of Purchase Groups",
       {"as at :|15/07/2024|Page|1", "Pur#|Date|Price|Add Costs|Count|Mass|Buyer|Sale site"},
       "Totals"},
      {2,
       purchaseGroupsList,
       "Lys van aankoopgroepe",
       {"per :|15/07/2024|Bladsy|1", "Aank#|Datum|Prys|Add. koste|Aantal|Massa|Koper|Verkoopplek"},
       "Totale"},
      {1,
       treatmentMixList,
       "List of Veterinary treatments-mix",
       {"as at :|15/07/2024|Page|1", "Code|Description|Account", "Treatment|Dosage|Cost"},
       "Cost / animal"},
      {2,
       treatmentMixList,
       "Lys van behandelingsmengsels",
       {"per :|15/07/2024|Bladsy|1", "Kode|Beskrywing|Rekening", "Behandeling|Dosis|Koste"},
       "Koste / dier"},
  };
  startTranslator(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PROTAALCLASS().STELTAAL(c.language);
    std::unique_ptr<reporting::Report> report = c.list();
    reporting::Document doc = print(*report);
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_EQ(doc.title, c.title) << "the preview's caption";
    std::vector<std::string> header = this->header(*report, doc.pages[0]);
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header[0], c.title);
    EXPECT_EQ(std::vector<std::string>(header.begin() + 1, header.end()), c.header);
    if (!c.footer.empty()) {
      EXPECT_NE(find(doc.pages[0], c.footer), nullptr) << c.footer;
    }
  }
  for (const auto& m : translatorPort.shown)
    ADD_FAILURE() << m.caption << ": " << m.text;
}

// While the translator records, a report that is printed records its texts as the structure
// "report" of its procedure: exactly the controls, in the order, that the shipped file holds.
TEST_F(ReportLanguageTest, RecordingKeepsEveryListsTextsAsTheShippedFileNumbersThem) {
  startTranslator(2, 1);
  for (ListFactory list : kLists) {
    std::unique_ptr<reporting::Report> report = list();
    report->printsWhenEmpty = true;
    print(*report);
    SCOPED_TRACE(report->procedureName());
    LanguageFile::Definition recorded = LanguageFile::instance().findDefinition(
        kReportsApplication, report->procedureName(), kReportStructure, 1);
    ASSERT_TRUE(recorded.found);
    const SourceStructure* source = nullptr;
    for (const SourceStructure& s : shipped.structures)
      if (s.procedure == report->procedureName() && s.structure == kReportStructure)
        source = &s;
    ASSERT_NE(source, nullptr);
    const ControlList entries = unpackDefinition(recorded.text);
    ASSERT_EQ(entries.size(), source->controls.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const SourceControl& c = source->controls[i];
      EXPECT_EQ(entries[i].NO, c.number);
      EXPECT_EQ(entries[i].TIPE, c.type);
      ASSERT_TRUE(c.parts[0].has_value()) << c.number;
      EXPECT_EQ(std::string(clipped(entries[i].TEKS)), c.parts[0]->texts.at(0));
    }
  }
  for (const auto& m : translatorPort.shown)
    ADD_FAILURE() << m.caption << ": " << m.text;
}

// Where a text's letters stand on the page, left to right, in mils: measured with the font it is
// drawn with, placed in its rectangle as its alignment places it.
std::pair<double, double> ink(const reporting::Item& item) {
  QFont f(reporting::resolvedFontFamily(item.font.name));
  f.setPixelSize(item.font.size * 1000 / 72); // a pixel of a mil
  f.setBold(item.font.bold);
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  const double w = QFontMetricsF(f).horizontalAdvance(QString::fromStdString(item.text));
  const double x = item.rect.x;
  switch (item.align) {
  case reporting::Align::Left:
    return {x, x + w};
  case reporting::Align::Center:
    return {x + (item.rect.width - w) / 2, x + (item.rect.width + w) / 2};
  case reporting::Align::Right:
  case reporting::Align::Decimal:
    break;
  }
  return {x + item.rect.width - w, x + item.rect.width};
}

// The texts of a page header's lines, each with where its letters stand, left to right.
struct Placed {
  double left, right;
  std::string text;
};
std::vector<std::vector<Placed>> headerLines(const reporting::Report& report,
                                             const reporting::Page& page) {
  std::map<int, std::vector<Placed>> byLine;
  for (const reporting::Item& i : page.items)
    if (i.kind == reporting::Item::Kind::Text && i.rect.y < report.page.area.y) {
      auto [left, right] = ink(i);
      byLine[i.line].push_back({left, right, i.text});
    }
  std::vector<std::vector<Placed>> out;
  for (auto& [line, placed] : byLine) {
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.left < b.left; });
    out.push_back(std::move(placed));
  }
  return out;
}

// The Afrikaans words are mostly longer than the English ones: on no list does a text of the
// page header run into its neighbour in Afrikaans where it stands clear of it in English.
TEST_F(ReportLanguageTest, NoAfrikaansTextOfAPageHeaderRunsIntoItsNeighbour) {
  startTranslator(1, 1);
  for (ListFactory list : kLists) {
    std::vector<std::vector<Placed>> lines[2];
    std::string name;
    for (SHORT language : {SHORT(1), SHORT(2)}) {
      PROTAALCLASS().STELTAAL(language);
      std::unique_ptr<reporting::Report> report = list();
      report->printsWhenEmpty = true;
      reporting::Document doc = print(*report);
      ASSERT_FALSE(doc.pages.empty());
      lines[language - 1] = headerLines(*report, doc.pages[0]);
      name = report->procedureName();
    }
    SCOPED_TRACE(name);
    const auto& english = lines[0];
    const auto& afrikaans = lines[1];
    ASSERT_EQ(english.size(), afrikaans.size());
    for (std::size_t l = 0; l < english.size(); ++l) {
      ASSERT_EQ(english[l].size(), afrikaans[l].size());
      for (std::size_t k = 1; k < english[l].size(); ++k) {
        if (english[l][k - 1].right >= english[l][k].left)
          continue; // as close in the design
        EXPECT_LT(afrikaans[l][k - 1].right, afrikaans[l][k].left)
            << "\"" << afrikaans[l][k - 1].text << "\" runs into \"" << afrikaans[l][k].text
            << "\"";
      }
    }
  }
}

// No heading of a report is cut short in Afrikaans: each has the room its words take, on the lists
// and on the reports of the animals and of the sales.
TEST_F(ReportLanguageTest, NoAfrikaansHeadingIsCutShort) {
  std::vector<std::function<std::unique_ptr<reporting::Report>()>> reports(std::begin(kLists),
                                                                           std::end(kLists));
  reports.push_back([] { return animals::animalCostReport(false); });
  reports.push_back([] { return animals::animalCostReport(true); });
  reports.push_back([] { return animals::adgReport(false, 0); });
  reports.push_back([] { return animals::weighList(0); });
  reports.push_back([] { return animals::slaughterReport(); });
  reports.push_back([] { return analyses::monthlySalesAnalysis(); });
  reports.push_back([] { return analyses::purchaseGroupSalesAnalysis(); });
  startTranslator(1, 2);
  for (const auto& make : reports) {
    std::unique_ptr<reporting::Report> report = make();
    report->printsWhenEmpty = true;
    reporting::Document doc = print(*report);
    SCOPED_TRACE(report->procedureName());
    ASSERT_FALSE(doc.pages.empty());
    for (const reporting::Item& i : doc.pages[0].items) {
      if (i.kind != reporting::Item::Kind::Text || i.rect.y >= report->page.area.y ||
          i.rect.width <= 0 || i.align == reporting::Align::Decimal)
        continue;
      auto [left, right] = ink(i);
      EXPECT_LE(right - left, i.rect.width + 1) << "\"" << i.text << "\" is cut short";
    }
  }
  for (const auto& m : translatorPort.shown)
    ADD_FAILURE() << m.caption << ": " << m.text;
}

// The preview of a list in Afrikaans as its user sees it; the picture is kept for a person to
// look at.
TEST_F(ReportLanguageTest, TheAfrikaansPreviewShowsTheListAndItsButtonsInAfrikaans) {
  addRecords();
  startTranslator(1, 2);
  std::unique_ptr<reporting::Report> report = purchaseGroupsList();
  reporting::Document doc = print(*report);
  reporting::ReportPreviewWindow w(*session, doc);
  translateOpenedWindow(&w, "PreviewWindow", doc.procedureName, kReportsApplication);
  w.setWindowState(Qt::WindowMaximized);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle().toStdString(), "Lys van aankoopgroepe");
  auto* printButton = w.findChild<QToolButton*>("?PREVIEW:PRINT");
  ASSERT_NE(printButton, nullptr);
  EXPECT_EQ(printButton->text().toStdString(), "&Druk...");

  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  fs::path folder = out ? fs::path(out) : dir / "artifacts";
  fs::create_directories(folder);
  QApplication::sendPostedEvents();
  w.grab().save(
      QString::fromStdString((folder / "report_list_purchase_groups_afrikaans.png").string()));
  for (const auto& m : translatorPort.shown)
    ADD_FAILURE() << m.caption << ": " << m.text;
}

} // namespace
